/*
 * Draws lines, rectangles, text and image copies through one QPainter that opens on demand and
 * stays open between calls. Because the painter keeps its settings, drawing calls set the
 * composition mode they need each time. EndPaint closes it, and CopyRect does that to its source
 * before reading the source's pixels. GetPixel and SetPixel bypass the painter and work on the
 * image directly; a device canvas gives them an empty image, in which no position is valid.
 */
#include "Canvas.h"

#include <cstdlib>
#include <vector>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include "platform/base/Exceptions.h"

namespace {

// Cosmetic dash pattern: 18 pixels drawn, 6 left out.
constexpr int DashOn = 18;
constexpr int DashPeriod = 24;

QRect ToQRect(const TRect &R) {
  return QRect(R.Left, R.Top, R.Width(), R.Height());
}

// The colour-table index nearest to Rgb (palette images).
int NearestIndex(const QImage &Img, QRgb Rgb) {
  int Best = 0;
  // -1 means no entry has been compared yet. Equal distances keep the lower index, and an empty
  // table gives 0. With black and white in the table, (200, 200, 200) is 120000 from black and
  // 9075 from white, so white's index is returned.
  int BestDist = -1;
  const QList<QRgb> Table = Img.colorTable();
  for (int I = 0; I < Table.size(); ++I) {
    const int DR = qRed(Table[I]) - qRed(Rgb), DG = qGreen(Table[I]) - qGreen(Rgb),
              DB = qBlue(Table[I]) - qBlue(Rgb);
    const int D = DR * DR + DG * DG + DB * DB;
    if (BestDist < 0 || D < BestDist) {
      BestDist = D;
      Best = I;
    }
  }
  return Best;
}

} // namespace

TCanvas::TCanvas(QImage *Target) : FTarget(Target) {}

TCanvas::TCanvas(QPaintDevice *Device)
    : FTarget(nullptr), FDevice(Device), FNoImage(std::make_unique<QImage>()) {
  // FNoImage is declared after FTarget and so is initialised later; its pointer can only be taken
  // here in the body.
  FTarget = FNoImage.get();
}

QPaintDevice *TCanvas::Device() const {
  return FDevice ? FDevice : FTarget;
}

int TCanvas::PixelsPerInchX() const {
  if (FDevice)
    return FDevice->logicalDpiX();
  const int Dpm = FTarget->dotsPerMeterX();
  // An inch is 0.0254 m: 3780 dots per metre give 96.012, rounded to 96.
  return Dpm > 0 ? qRound(Dpm * 0.0254) : 96;
}

int TCanvas::PixelsPerInchY() const {
  if (FDevice)
    return FDevice->logicalDpiY();
  const int Dpm = FTarget->dotsPerMeterY();
  return Dpm > 0 ? qRound(Dpm * 0.0254) : 96;
}

int TCanvas::PixelWidth() const {
  return FDevice ? FDevice->width() : FTarget->width();
}

int TCanvas::PixelHeight() const {
  return FDevice ? FDevice->height() : FTarget->height();
}

TCanvas::~TCanvas() {
  EndPaint();
}

bool TCanvas::Painting() const {
  return FPainter && FPainter->isActive();
}

void TCanvas::EndPaint() {
  if (FPainter) {
    if (FPainter->isActive())
      FPainter->end();
    FPainter.reset();
  }
}

QPainter *TCanvas::Painter() {
  if (Painting())
    return FPainter.get();
  if (!FDevice && FTarget->isNull())
    return nullptr;
  if (!FDevice && FTarget->format() == QImage::Format_Indexed8)
    throw EInvalidOperation(QStringLiteral("Cannot draw on an 8-bit palette bitmap"));
  FPainter = std::make_unique<QPainter>();
  if (!FPainter->begin(Device())) {
    FPainter.reset();
    throw EInvalidOperation(QStringLiteral("Cannot draw on this bitmap"));
  }
  // The hints are set once per opening. A caller that changes them through Painter() changes later
  // drawing here too, until EndPaint.
  FPainter->setRenderHint(QPainter::Antialiasing, false);
  FPainter->setRenderHint(QPainter::TextAntialiasing, false);
  FPainter->setRenderHint(QPainter::SmoothPixmapTransform, false);
  return FPainter.get();
}

void TCanvas::ApplyPenMode(QPainter *P) const {
  switch (FPen.Mode) {
  // Inverting ignores the pen colour. Inverting or XOR drawing the same pixels a second time
  // restores them.
  case pmNot: P->setCompositionMode(QPainter::RasterOp_NotDestination); break;
  case pmXor: P->setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
  default: P->setCompositionMode(QPainter::CompositionMode_Source); break;
  }
}

void TCanvas::FillRect(const TRect &R) {
  if (FBrush.Style == bsClear || IsRectEmpty(R))
    return;
  QPainter *P = Painter();
  if (!P)
    return;
  P->setCompositionMode(QPainter::CompositionMode_Source);
  P->fillRect(ToQRect(R), ToQColor(FBrush.Color));
}

void TCanvas::MoveTo(int X, int Y) {
  FPenPos = TPoint(X, Y);
}

void TCanvas::LineTo(int X, int Y) {
  // Thin lines are stepped pixel by pixel to keep the end point out and the dashes exact; wider
  // ones use Qt's own dashes and round caps.
  if (FPen.Width <= 1) {
    DrawPixelLine(FPenPos.X, FPenPos.Y, X, Y);
  } else {
    QPainter *P = Painter();
    if (!P)
      return;
    ApplyPenMode(P);
    QPen Pen(ToQColor(FPen.Color), FPen.Width, FPen.Style == psDash ? Qt::DashLine : Qt::SolidLine,
             Qt::RoundCap, Qt::RoundJoin);
    P->setPen(Pen);
    P->drawLine(FPenPos.X, FPenPos.Y, X, Y);
  }
  FPenPos = TPoint(X, Y);
}

// One-pixel line from (X1, Y1) up to but excluding (X2, Y2), by Bresenham's steps.
void TCanvas::DrawPixelLine(int X1, int Y1, int X2, int Y2) {
  const int DX = std::abs(X2 - X1), DY = std::abs(Y2 - Y1);
  const int SX = X1 < X2 ? 1 : -1, SY = Y1 < Y2 ? 1 : -1;
  // The longer axis moves at every step, so this counts the pixels, and dashes are measured along
  // that axis: 0 to 17 are drawn, 18 to 23 skipped. The pattern restarts with each line.
  const int Steps = std::max(DX, DY);
  if (Steps == 0)
    return;
  QPolygon Points;
  Points.reserve(Steps);
  int X = X1, Y = Y1, Err = DX - DY;
  for (int I = 0; I < Steps; ++I) {
    if (FPen.Style != psDash || I % DashPeriod < DashOn)
      Points.append(QPoint(X, Y));
    // E2 is taken once because both tests need the error from before either correction. From (0,
    // 0) to (4, 2) the points are (0, 0), (1, 0), (2, 1) and (3, 1).
    const int E2 = 2 * Err;
    if (E2 > -DY) {
      Err -= DY;
      X += SX;
    }
    if (E2 < DX) {
      Err += DX;
      Y += SY;
    }
  }
  QPainter *P = Painter();
  if (!P)
    return;
  ApplyPenMode(P);
  P->setPen(QPen(ToQColor(FPen.Color), 0));
  P->drawPoints(Points);
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  if (X2 <= X1 || Y2 <= Y1)
    return;
  FillRect(TRect(X1, Y1, X2, Y2));
  // Each side leaves out its end point and the next one starts there. With a thin solid pen, a 4
  // by 3 rectangle gets 3 + 2 + 3 + 2 = 10 pixels, each once, so XOR does not cancel the corners.
  const TPoint Saved = FPenPos;
  MoveTo(X1, Y1);
  LineTo(X2 - 1, Y1);
  LineTo(X2 - 1, Y2 - 1);
  LineTo(X1, Y2 - 1);
  LineTo(X1, Y1);
  FPenPos = Saved;
}

int TCanvas::TextWidth(const QString &Text) {
  return QFontMetrics(FFont.ToQFont()).horizontalAdvance(Text);
}

int TCanvas::TextHeight(const QString &Text) {
  Q_UNUSED(Text);
  return QFontMetrics(FFont.ToQFont()).height();
}

void TCanvas::TextOut(int X, int Y, const QString &Text) {
  const QFont F = FFont.ToQFont();
  const QFontMetrics M(F);
  const int W = M.horizontalAdvance(Text);
  FillRect(TRect(X, Y, X + W, Y + M.height()));
  QPainter *P = Painter();
  if (!P)
    return;
  // FillRect may have left the painter replacing pixels; glyphs must be blended over the
  // background instead.
  P->setCompositionMode(QPainter::CompositionMode_SourceOver);
  P->setFont(F);
  P->setPen(ToQColor(FFont.Color));
  // drawText takes the baseline, so the ascent is added to the top edge.
  P->drawText(X, Y + M.ascent(), Text);
  FPenPos = TPoint(X + W, Y);
}

void TCanvas::CopyRect(const TRect &Dest, TCanvas *Source, const TRect &Src) {
  if (!Source || Source->FDevice || IsRectEmpty(Dest) || IsRectEmpty(Src) || Source->FTarget->isNull())
    return;
  // Closing comes before Painter(): when Source is this canvas, the painter opened below must not
  // be the one closed here.
  Source->EndPaint();
  QPainter *P = Painter();
  if (!P)
    return;
  P->setCompositionMode(QPainter::CompositionMode_Source);
  // Comparing images also catches two canvases on one image. The part is copied out first, as
  // overlapping areas would otherwise read pixels already overwritten.
  if (!FDevice && Source->FTarget == FTarget) {
    const QImage Part = FTarget->copy(ToQRect(Src));
    P->drawImage(ToQRect(Dest), Part);
  } else {
    P->drawImage(ToQRect(Dest), *Source->FTarget, ToQRect(Src));
  }
}

TColor TCanvas::GetPixel(int X, int Y) const {
  if (!FTarget->valid(X, Y))
    return TColor(-1);
  return FromQRgb(FTarget->pixel(X, Y));
}

void TCanvas::SetPixel(int X, int Y, TColor Color) {
  if (!FTarget->valid(X, Y))
    return;
  const QRgb Rgb = ToQColor(Color).rgb();
  // For these palette formats setPixel takes a table index, not a colour.
  if (FTarget->format() == QImage::Format_Mono || FTarget->format() == QImage::Format_MonoLSB ||
      FTarget->format() == QImage::Format_Indexed8)
    FTarget->setPixel(X, Y, static_cast<uint>(NearestIndex(*FTarget, Rgb)));
  else
    FTarget->setPixel(X, Y, Rgb);
}
