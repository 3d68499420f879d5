// TPxMask: drawing the selection (inverted overlay, dashed outline, outer darkness).
#include "PxMask.h"

#include <cmath>

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include "imagecore/PxBitRows.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Graphics.h"

namespace {

// Source coordinate of each destination step in 14-bit fixed point.
std::vector<int> MapAxis(int S, int SLen, int DLen) {
  std::vector<int> R(static_cast<size_t>(DLen));
  // DLen must be at least 1; both drawing methods that get here check that first. Enlarging 2
  // pixels to 4 gives Step 8192 and the offsets 0, 0, 1, 1; shrinking 100 to 50 gives Step 32768
  // and the offsets 0, 2, 4 and so on.
  const int64_t Step = (static_cast<int64_t>(SLen) << 14) / DLen;
  for (int I = 0; I < DLen; ++I)
    R[I] = S + static_cast<int>((I * Step) >> 14);
  return R;
}

} // namespace

// DrawOuterDarkness relies on the same answer when it asks for the right and lower neighbours at
// the view's edge.
bool TPxMask::CacheSet(int U, int V) const {
  if (U < 0 || V < 0 || U >= FOutlineWidth || V >= FOutlineHeight)
    return true; // beyond the view: unknown, so it draws no border
  return FOutline[static_cast<size_t>(V) * FOutlineWidth + U] != 0;
}

// The contents are rebuilt on each call, since selection or scroll position may have changed; an
// unchanged display size merely saves the reallocation.
void TPxMask::FillOutlineCache(const TPxMaskView &View) {
  if (View.DW != FOutlineWidth || View.DH != FOutlineHeight) {
    FOutline.assign(static_cast<size_t>(View.DW) * View.DH, 0);
    FOutlineWidth = View.DW;
    FOutlineHeight = View.DH;
  } else {
    std::fill(FOutline.begin(), FOutline.end(), 0);
  }
  // The axis maps are filled before the exit for an empty selection, because DrawOuterDarkness
  // reads them in that case too, with a cache of zeros meaning that nothing is selected.
  FOutlineXs = MapAxis(View.SX, View.SW, View.DW);
  FOutlineYs = MapAxis(View.SY, View.SH, View.DH);
  if (IsEmpty())
    return;
  for (int V = 0; V < View.DH; ++V) {
    const int MY = FOutlineYs[V];
    if (MY < FY1 || MY > FY2 || MY < 0 || MY >= FHeight)
      continue;
    const uint8_t *Row = GetScanline(MY);
    uint8_t *C = FOutline.data() + static_cast<size_t>(V) * View.DW;
    for (int U = 0; U < View.DW; ++U) {
      const int MX = FOutlineXs[U];
      if (MX < FX1 || MX > FX2 || MX < 0 || MX >= FWidth)
        continue;
      C[U] = FBitsPerPixel == 8 ? Row[MX] != 0 : IsBitSet(Row, MX);
    }
  }
}

void TPxMask::DrawInverted(TCanvas *Canvas, const TRect &Dest, const TRect &Source) {
  if (!Canvas || FBitsPerPixel != 1 || IsEmpty() || IsRectEmpty(Dest) || IsRectEmpty(Source))
    return;
  // The source rectangle as white (selected) and black pixels; XOR inverts under the white ones.
  const int W = Source.Width(), H = Source.Height();
  QImage Img(W, H, QImage::Format_RGB32);
  if (Img.isNull())
    return;
  // Source may reach beyond the mask: IsPixelSet answers false there, which gives black pixels
  // that XOR leaves without effect.
  for (int Y = 0; Y < H; ++Y) {
    auto *Line = reinterpret_cast<QRgb *>(Img.scanLine(Y));
    for (int X = 0; X < W; ++X)
      Line[X] = IsPixelSet(Source.Left + X, Source.Top + Y) ? 0xFFFFFFFFu : 0xFF000000u;
  }
  QPainter *P = Canvas->Painter();
  if (!P)
    return;
  P->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  P->drawImage(QRect(Dest.Left, Dest.Top, Dest.Width(), Dest.Height()), Img);
  // Back to normal drawing, or later output through this painter would be XORed as well.
  P->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TPxMask::DrawOutline(TCanvas *Canvas, const TPxMaskView &View, TColor Colour1, TColor Colour2,
                          int Phase) {
  if (!Canvas || View.DW < 1 || View.DH < 1 || IsEmpty())
    return;
  FillOutlineCache(View);
  QPolygon Points1, Points2;
  for (int V = 0; V < View.DH; ++V) {
    const int MY = FOutlineYs[V];
    if (MY < FY1 || MY > FY2)
      continue;
    for (int U = 0; U < View.DW; ++U) {
      if (!CacheSet(U, V))
        continue;
      const int MX = FOutlineXs[U];
      // At the view's edges a pixel is a border when the selection ends there too.
      bool Border = (U == 0 && MX <= FX1) || (U == View.DW - 1 && (MX >= FX2 || View.SW >= FWidth)) ||
                    (V == 0 && MY <= FY1) || (V == View.DH - 1 && (MY >= FY2 || View.SH >= FHeight));
      // One unselected pixel among the eight neighbours makes a border, so the line runs on the
      // selection's own outermost pixels, not around them.
      for (int J = -1; J <= 1 && !Border; ++J)
        for (int I = -1; I <= 1 && !Border; ++I)
          Border = !CacheSet(U + I, V + J);
      if (!Border)
        continue;
      // Bit 2 of the sum flips every 4 pixels along a row or column: sums 0 to 3 go to Points2, 4
      // to 7 to Points1. Raising Phase by 1 therefore shifts the dashes by one pixel.
      const int CX = U + View.DX, CY = V + View.DY;
      ((CX + CY + Phase) & 4 ? Points1 : Points2).append(QPoint(CX, CY));
    }
  }
  QPainter *P = Canvas->Painter();
  if (!P)
    return;
  P->setCompositionMode(QPainter::CompositionMode_Source);
  // Width 0 is Qt's cosmetic pen, one pixel wide whatever the painter's scale.
  P->setPen(QPen(ToQColor(Colour1), 0));
  P->drawPoints(Points1);
  P->setPen(QPen(ToQColor(Colour2), 0));
  P->drawPoints(Points2);
}

void TPxMask::DrawOuterDarkness(TBitmap *Bitmap, const TPxMaskView &View) {
  // Tests for missing storage, not for an empty selection: with nothing selected the whole visible
  // mask is shaded.
  if (!Bitmap || Bitmap->PixelFormat() != pf24bit || View.DW < 1 || View.DH < 1 || FBits.empty())
    return;
  FillOutlineCache(View);
  // An 8-bit mask gets the checker whatever percentage is set.
  const bool Checker = FOuterDarkness == -1 || FBitsPerPixel == 8;
  const int BW = Bitmap->Width(), BH = Bitmap->Height();
  // Scales a colour byte to the percentage kept: 200 at 30 percent becomes 60. The clamp matters
  // for percentages above 100 or below 0.
  auto Dark = [this](uint8_t C) {
    return static_cast<uint8_t>(std::clamp(std::nearbyint(C * FOuterDarkness / 100.0), 0.0, 255.0));
  };
  for (int V = 0; V < View.DH; ++V) {
    const int BY = V + View.DY, MY = FOutlineYs[V];
    if (BY < 0 || BY >= BH || MY < 0 || MY >= FHeight)
      continue;
    uint8_t *Row = Bitmap->ScanLine(BY);
    for (int U = 0; U < View.DW; ++U) {
      const int BX = U + View.DX, MX = FOutlineXs[U];
      if (BX < 0 || BX >= BW || MX < 0 || MX >= FWidth)
        continue;
      uint8_t *Px = Row + static_cast<int64_t>(BX) * 3;
      const bool Selected = FOutline[static_cast<size_t>(V) * View.DW + U] != 0;
      if (Checker) {
        // The pattern follows bitmap coordinates, so it turns every second pixel grey as on a
        // chessboard and leaves the others readable.
        if (!Selected && ((BX + BY) & 1) == 0)
          Px[0] = Px[1] = Px[2] = 97;
      } else if (!Selected || !CacheSet(U + 1, V) || !CacheSet(U, V + 1)) {
        // Selected pixels whose right or lower neighbour is unselected are darkened too, so the
        // bright area ends one display pixel early on those sides.
        Px[0] = Dark(Px[0]);
        Px[1] = Dark(Px[1]);
        Px[2] = Dark(Px[2]);
      }
    }
  }
}
