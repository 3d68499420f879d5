#pragma once
// TCanvas: drawing on a QImage (or another paint device, such as a printer) through a QPainter,
// with the pen, brush and font of the class library. Coordinates are pixels; rectangles exclude their right and bottom edge, and a line
// excludes its end point (as the program's drawing code expects). The painter opens on the first
// drawing call; the image's owner calls EndPaint before it resizes the image or hands out rows.
// GUI thread only (QFont). Drawing on an empty image does nothing; on an 8-bit palette image it
// raises EInvalidOperation (QPainter cannot paint there). Pixel reads and writes work on images
// only; on a device GetPixel answers -1 and SetPixel does nothing.

#include <memory>

#include <QString>

#include "platform/Graphics.h"
#include "platform/base/Types.h"

class QImage;
class QPaintDevice;
class QPainter;

class TCanvas {
public:
  // Target must outlive the canvas.
  explicit TCanvas(QImage *Target);
  // A device target: its painter opens on the first drawing call (for a printer, that starts
  // the job) and ends with EndPaint. Device must outlive the canvas.
  explicit TCanvas(QPaintDevice *Device);
  ~TCanvas();
  TCanvas(const TCanvas &) = delete;
  TCanvas &operator=(const TCanvas &) = delete;

  TPen &Pen() { return FPen; }
  TBrush &Brush() { return FBrush; }
  TFont &Font() { return FFont; }
  TPoint PenPos() const { return FPenPos; }
  void SetPenPos(const TPoint &P) { FPenPos = P; }

  void FillRect(const TRect &R);
  void MoveTo(int X, int Y);
  void LineTo(int X, int Y);
  // Outline with the pen, inside filled with the brush; X2, Y2 exclusive.
  void Rectangle(int X1, int Y1, int X2, int Y2);
  void Rectangle(const TRect &R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
  int TextWidth(const QString &Text);
  int TextHeight(const QString &Text);
  // Text with its top-left corner at (X, Y) on the brush (unless bsClear); the pen position
  // moves to the end of the text.
  void TextOut(int X, int Y, const QString &Text);
  // Copies (stretches) Src of Source's image into Dest of this one.
  void CopyRect(const TRect &Dest, TCanvas *Source, const TRect &Src);
  // One pixel; GetPixel answers -1 outside the image.
  TColor GetPixel(int X, int Y) const;
  void SetPixel(int X, int Y, TColor Color);

  bool Painting() const;
  void EndPaint();
  // The open painter (opened on demand), for drawing this layer does not wrap; nullptr for an
  // empty image.
  QPainter *Painter();
  // The image target; nullptr for a device.
  QImage *Image() const { return FDevice ? nullptr : FTarget; }
  QPaintDevice *Device() const;
  // Resolution in pixels per inch: a device's logical DPI, an image's dots per metre (96 when
  // unset); and the drawing area's size in pixels.
  int PixelsPerInchX() const;
  int PixelsPerInchY() const;
  int PixelWidth() const;
  int PixelHeight() const;

private:
  void DrawPixelLine(int X1, int Y1, int X2, int Y2);
  void ApplyPenMode(QPainter *P) const;

  QImage *FTarget;
  QPaintDevice *FDevice = nullptr;
  std::unique_ptr<QImage> FNoImage; // FTarget of a device canvas
  std::unique_ptr<QPainter> FPainter;
  TPen FPen;
  TBrush FBrush;
  TFont FFont;
  TPoint FPenPos;
};
