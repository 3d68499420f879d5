// The lens's arithmetic and its one block copy.

#include "MagnifierLens.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QImage>
#include <QPainter>

#include "imagecore/PxBitmap.h"

namespace {

// One axis of the lens block: source offset, destination offset and length.
void LensAxis(double S, int Box, int B, int Image, bool FullView, double F, int &Src, int &Dst, int &Len) {
  // C is the box's length in unscaled image pixels and O the image point at the box's start. A
  // negative O leaves a gap before the image: S 1.5, Box 300, B 50, F 0.5 give C 200, O -50, Dst
  // 75 and Src 0.
  const int C = static_cast<int>(std::ceil(Box / S));
  const double O = std::ceil(B - C * F);
  Dst = O < 0 ? static_cast<int>(std::ceil(-O * S)) : 0;
  Src = std::max(LensRound(S * B) - LensRound(Box * F), 0);
  const int Scaled = LensRound(Image * S);
  Len = std::min(Box, Scaled - Src);
  if (!FullView)
    return;
  // An image larger than the box needs no gap at its start while more source follows.
  if (Scaled > Box && Dst >= 1 && Scaled - Src - Len > 0)
    Dst = 0;
  // At the far end the block is moved back until it fills the box: Box 300, Scaled 1500, Src 1350
  // give Len 150, then Len 300 and Src 1200.
  if (Scaled > Box && Dst < 1 && Len < Box && Src > 0) {
    const int T = std::min(Box - Len, Src);
    Len += T;
    Src -= T;
  }
  if (Scaled <= Box && Src > 0) {
    Dst = 0;
    Src = 0;
    Len = std::min(Box, Scaled);
  }
  // The gap is capped so that a small image ends at the box's edge: Box 300 and Scaled 200 allow a
  // Dst of at most 100.
  if (Scaled <= Box && Src <= 0 && Dst > Box - Scaled) {
    Dst = Box - Scaled;
    Src = 0;
    Len = std::min(Box, Scaled);
  }
}

} // namespace

double MagnifierScale(int Width, int Height, double Factor, double Zoom) {
  const double Pixels = double(Width) * Height;
  double S = Factor;
  if (Pixels >= 6000000 || Factor == 1.0)
    S = 1.0;
  else if (Pixels >= 3000000)
    S = 1.5;
  // Tests the chosen scale, so a Factor of 1.5 on a smaller image falls under this rule too.
  if (S == 1.5 && Zoom / 100 * 1.5 <= 1)
    S = 1.0;
  return S;
}

TLensBlock MagnifierLensBlock(double Scale, int BoxW, int BoxH, int BX, int BY, int ImageW, int ImageH, bool FullView,
                              double FX, double FY) {
  TLensBlock R;
  LensAxis(Scale, BoxW, BX, ImageW, FullView, FX, R.SrcX, R.DstX, R.Width);
  LensAxis(Scale, BoxH, BY, ImageH, FullView, FY, R.SrcY, R.DstY, R.Height);
  return R;
}

void PaintLensBlock(QPainter &Painter, TPxBitmap *Source, TLensBlock Block) {
  // Rounding may make the scaled size differ from the source's by a pixel.
  Block.Width = std::min(Block.Width, Source->GetWidth() - Block.SrcX);
  Block.Height = std::min(Block.Height, Source->GetHeight() - Block.SrcY);
  // A block that starts beyond the source has a negative size by now and draws nothing.
  if (Block.Width <= 0 || Block.Height <= 0 || Block.SrcX < 0 || Block.SrcY < 0)
    return;
  QImage Out(Block.Width, Block.Height, QImage::Format_BGR888);
  // Out stores blue first, so pxRGB24 rows are copied whole, while other formats are converted
  // pixel by pixel.
  const bool Rgb = Source->GetPixelFormat() == pxRGB24;
  for (int Row = 0; Row < Block.Height; ++Row) {
    uchar *D = Out.scanLine(Row);
    if (Rgb) {
      std::memcpy(D, Source->GetScanline(Block.SrcY + Row) + size_t(Block.SrcX) * 3, size_t(Block.Width) * 3);
      continue;
    }
    for (int X = 0; X < Block.Width; ++X) {
      const TPxPixelBGR24 P = Source->GetPixelAsRGB(Block.SrcX + X, Block.SrcY + Row);
      D[3 * X] = P.b;
      D[3 * X + 1] = P.g;
      D[3 * X + 2] = P.r;
    }
  }
  Painter.drawImage(Block.DstX, Block.DstY, Out);
}
