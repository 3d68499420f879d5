#pragma once
// TMetafile: a Windows metafile (WMF, placeable or not, and EMF). The header is read here for
// the kind and the size; the records are converted to SVG by a separate program (libwmf's
// wmf2svg, emf2svg-conv) under a time limit, so a hostile file cannot take the program down, and
// the SVG is drawn by Qt's SVG renderer. One thread per object.

#include <memory>

#include <QByteArray>
#include <QString>

class QPainter;
class QRectF;
class QSvgRenderer;

class TMetafile {
public:
  TMetafile();
  ~TMetafile();
  TMetafile(const TMetafile &) = delete;
  TMetafile &operator=(const TMetafile &) = delete;

  // False, with Error() telling why, when the file is no metafile or cannot be converted.
  bool LoadFromFile(const QString &FileName);
  void Clear();
  bool Empty() const { return !FRenderer; }
  // EMF rather than WMF.
  bool Enhanced() const { return FEnhanced; }
  // Size in pixels at 96 DPI: a placeable WMF's bounding box over its units per inch, an EMF's
  // frame (0.01 mm); a WMF without placeable header takes the converted picture's size.
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // Draws the picture scaled into Rect.
  void Draw(QPainter &Painter, const QRectF &Rect) const;
  const QString &Error() const { return FError; }

  // Converter time limit in milliseconds.
  static int ConvertTimeoutMs;

  struct THeader {
    bool Valid = false;
    bool Enhanced = false;
    bool Placeable = false;
    int Width = 0, Height = 0;
  };
  // Reads the header of a metafile's first bytes.
  static THeader ReadHeader(const QByteArray &Head);

private:
  bool Fail(const QString &Message);

  std::unique_ptr<QSvgRenderer> FRenderer;
  bool FEnhanced = false;
  int FWidth = 0, FHeight = 0;
  QString FError;
};
