#pragma once
// TBitmap: the class library's platform bitmap over a QImage, with a TCanvas to draw on it.
// Pixel formats map to QImage formats: pf1bit Format_Mono (colour table 0 black, 1 white unless
// set otherwise), pf8bit Format_Indexed8, pf15bit Format_RGB555, pf16bit Format_RGB16, pf24bit
// Format_BGR888 (bytes blue, green, red), pf32bit and pfDevice Format_RGB32; any other QImage
// format reads as pfCustom. Rows are top-down and 32-bit aligned. ScanLine detaches the image
// from other copies and ends the canvas's painter; a row address stays valid until the size or
// format changes or the image is painted on. A QImage that cannot be had raises EOutOfMemory;
// pf4bit raises EInvalidOperation (Qt has no 4-bit format). One thread at a time.

#include <cstdint>
#include <memory>

#include <QImage>
#include <QList>

class TCanvas;

enum TPixelFormat : uint8_t {
  pfDevice,
  pf1bit,
  pf4bit,
  pf8bit,
  pf15bit,
  pf16bit,
  pf24bit,
  pf32bit,
  pfCustom
};

class TBitmap {
public:
  TBitmap();
  TBitmap(int Width, int Height, TPixelFormat Format);
  ~TBitmap();
  TBitmap(const TBitmap &) = delete;
  TBitmap &operator=(const TBitmap &) = delete;

  int Width() const { return FImage.width(); }
  int Height() const { return FImage.height(); }
  bool Empty() const { return FImage.isNull(); }
  // Resizing keeps the top-left pixels; new pixels are 0.
  void SetWidth(int Value) { SetSize(Value, Height()); }
  void SetHeight(int Value) { SetSize(Width(), Value); }
  void SetSize(int AWidth, int AHeight);

  TPixelFormat PixelFormat() const;
  // Converts the pixels (no dithering; 1-bit by a threshold).
  void SetPixelFormat(TPixelFormat Value);
  // 1-bit with the black-and-white colour table.
  bool Monochrome() const;
  void SetMonochrome(bool Value);

  uint8_t *ScanLine(int Row);
  const uint8_t *ConstScanLine(int Row) const { return FImage.constScanLine(Row); }
  int BytesPerLine() const { return static_cast<int>(FImage.bytesPerLine()); }

  // Colour table of 1- and 8-bit bitmaps (Qt's 0xAARRGGBB entries).
  QList<QRgb> ColorTable() const { return FImage.colorTable(); }
  void SetColorTable(const QList<QRgb> &Table);

  TCanvas *Canvas();
  // Ends painting on the canvas, so rows can be read and the image changed.
  void EndPaint();
  bool Painting() const;

  // Takes Source's size, format, colour table and pixels (a deep copy).
  void Assign(const TBitmap *Source);

  // The image, for exchange with Qt (views, clipboard, files). Changing it through the mutable
  // reference must not happen while rows are held.
  const QImage &Image() const { return FImage; }
  QImage &Image();
  void SetImage(const QImage &Value);

private:
  void Recreate(int AWidth, int AHeight, QImage::Format Format, const QList<QRgb> &Table);

  QImage FImage;
  QImage::Format FEmptyFormat = QImage::Format_RGB32; // the format while FImage is null
  std::unique_ptr<TCanvas> FCanvas;
};

// The QImage format of a pixel format (pf4bit and pfCustom: Format_Invalid).
QImage::Format QImageFormatOf(TPixelFormat Format);
// The black-and-white table of 1-bit bitmaps.
QList<QRgb> MonoColorTable();
