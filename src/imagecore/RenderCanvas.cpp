// TPxBitmap: drawing on a canvas, directly (nearest pixels) or through a resampled copy in
// bands.
#include "imagecore/PxBitmap.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <QImage>
#include <QPainter>

#include "imagecore/PxGeometry.h"
#include "imagecore/PxNumbers.h"
#include "imagecore/Resample.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/base/Exceptions.h"

namespace {

// Rows First .. First + Count - 1 of a 1-bit, 8-bit or 24-bit bitmap as a QImage (Mono,
// Indexed8 or BGR888, as the clipboard block would hold them).
QImage RowsToImage(TPxBitmap *B, int First, int Count) {
  const TPxPixelFormatId F = B->GetPixelFormat();
  const QImage::Format QF = F == px1Bit    ? QImage::Format_Mono
                            : F == pxRGB24 ? QImage::Format_BGR888
                                           : QImage::Format_Indexed8;
  QImage Img(B->GetWidth(), Count, QF);
  // QImage reports a failed allocation as a null image, not by throwing.
  if (Img.isNull())
    OutOfMemoryError();
  if (F == px1Bit) {
    Img.setColorTable(MonoColorTable());
  } else if (F == px8Gray) {
    // Indexed8 pixels are palette indices, so grey needs a table that maps each value to itself.
    QList<QRgb> T(256);
    for (int I = 0; I < 256; ++I)
      T[I] = qRgb(I, I, I);
    Img.setColorTable(T);
  } else if (F == px8Palette) {
    QList<QRgb> T(256);
    for (int I = 0; I < 256; ++I) {
      const TPxPixelBGR24 C = B->GetPaletteColor(I);
      T[I] = qRgb(C.r, C.g, C.b);
    }
    Img.setColorTable(T);
  }
  // The two row lengths may differ in padding; copying the shorter keeps both the read and the
  // write inside their rows.
  const size_t Len = static_cast<size_t>(std::min<qsizetype>(Img.bytesPerLine(), B->GetRowLen()));
  TPxAccessScope Scope(B, pxaRead);
  for (int Y = 0; Y < Count; ++Y)
    std::memcpy(Img.scanLine(Y), B->GetScanline(First + Y), Len);
  return Img;
}

// The formats RowsToImage can map. Anything else would be taken there for 8-bit indices, so
// callers convert to pxRGB24 first.
bool Drawable(TPxPixelFormatId F) {
  return F == px1Bit || F == px8Gray || F == px8Palette || F == pxRGB24;
}

// Draws Img into Target of the canvas: nearest pixels, replacing what is there.
void DrawNearest(TCanvas *Canvas, const QRect &Target, const QImage &Img) {
  QPainter *P = Canvas->Painter();
  if (!P)
    return;
  // The painter belongs to the canvas, so its hint and composition mode are put back afterwards.
  P->save();
  P->setRenderHint(QPainter::SmoothPixmapTransform, false);
  P->setCompositionMode(QPainter::CompositionMode_Source);
  P->drawImage(Target, Img);
  P->restore();
}

} // namespace

// Without filter and gamma the painter scales the pixels itself; otherwise a copy of the target
// size is made, gamma-corrected if it is 24-bit, and drawn 1:1 in bands.
void TPxBitmap::StretchDrawToCanvas(TCanvas *Canvas, int X, int Y, int Width, int Height,
                                    TResampleFilter Filter, double Gamma) {
  if (!Canvas || IsEmpty() || Width <= 0 || Height <= 0)
    return;
  const TPxPixelFormatId F = GetPixelFormat();
  // Gamma 0 and 1 both mean no correction.
  if (Filter == rfNone && (Gamma == 0 || Gamma == 1)) {
    if (Drawable(F)) {
      DrawNearest(Canvas, QRect(X, Y, Width, Height), RowsToImage(this, 0, GetHeight()));
    } else {
      TPxBitmap Copy;
      // Converting a copy leaves this bitmap's own format alone.
      Copy.Assign(this);
      Copy.ConvertTo(pxRGB24);
      DrawNearest(Canvas, QRect(X, Y, Width, Height), RowsToImage(&Copy, 0, Copy.GetHeight()));
    }
    return;
  }
  TPxBitmap Temp;
  if (Filter != rfNone && F == px1Bit) {
    // Projection filters keep a 1-bit result; the others get 24 bits to hold shades.
    Temp.Allocate(Width, Height, IsProjectionFilter(Filter) ? px1Bit : pxRGB24);
    Resample1Bit(this, &Temp, Filter);
  } else if (Filter != rfNone && F == pxRGB24) {
    Temp.Allocate(Width, Height, pxRGB24);
    ResampleRGB24(this, &Temp, Filter);
  } else {
    // Also taken by other formats when a filter is given: they are stretched by nearest pixel.
    Temp.Allocate(Width, Height, F);
    StretchNearest(this, &Temp);
  }
  if (Temp.GetPixelFormat() == pxRGB24 && Gamma > 0 && Gamma != 1) {
    std::array<uint8_t, 256> T;
    // With Gamma 2, 64 becomes the root of 64 / 255, about 0.501, times 255, rounded to 128.
    // Values above 1 brighten; 0 and 255 stay put.
    for (int I = 0; I < 256; ++I)
      T[I] = static_cast<uint8_t>(std::clamp(RoundHalfEven(RaisePower(I / 255.0, 1 / Gamma) * 255), 0, 255));
    for (int Row = 0; Row < Height; ++Row) {
      uint8_t *P = Temp.GetScanline(Row);
      for (int K = 0; K < 3 * Width; ++K)
        P[K] = T[P[K]];
    }
  }
  TPxBitmap Converted;
  TPxBitmap *Draw = &Temp;
  if (!Drawable(Temp.GetPixelFormat())) {
    Converted.Assign(&Temp);
    Converted.ConvertTo(pxRGB24);
    Draw = &Converted;
  }
  // Bands bounded by the memory threshold, at least one row each.
  const int64_t RowBytes = CalcRowLen(Width, 24);
  // Rows of 3000 bytes under a threshold of 3000000 make bands of 1000 rows. The lower bound of 1
  // also keeps the loop advancing when a single row exceeds the threshold.
  const int Band = static_cast<int>(std::clamp<int64_t>(FFileThreshold / RowBytes, 1, Height));
  for (int First = 0; First < Height; First += Band) {
    const int Count = std::min(Band, Height - First);
    const QImage Img = RowsToImage(Draw, First, Count);
    DrawNearest(Canvas, QRect(X, Y + First, Width, Count), Img);
  }
}

// Own size, no filter and gamma 0 lead to the direct path above.
void TPxBitmap::DrawToCanvas(TCanvas *Canvas, int X, int Y) {
  StretchDrawToCanvas(Canvas, X, Y, GetWidth(), GetHeight(), rfNone, 0);
}
