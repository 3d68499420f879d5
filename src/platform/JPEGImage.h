#pragma once
// TJPEGImage: the class library's JPEG picture as a holder of encoded bytes. Loading keeps the
// bytes as they are and takes the size from the frame header; saving writes them unchanged.
// Bytes that are no JPEG (no SOI, no frame header) raise EInvalidGraphic and leave the holder
// as it was.

#include <cstdint>

#include <QByteArray>
#include <QString>

class TStream;

class TJPEGImage {
public:
  TJPEGImage() = default;

  void LoadFromStream(TStream *Stream); // from the position to the end
  void LoadFromFile(const QString &FileName);
  void LoadFromBytes(const QByteArray &Bytes);
  void SaveToStream(TStream *Stream) const;
  void SaveToFile(const QString &FileName) const;

  bool Empty() const { return FData.isEmpty(); }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  const QByteArray &Bytes() const { return FData; }

private:
  QByteArray FData;
  int FWidth = 0;
  int FHeight = 0;
};
