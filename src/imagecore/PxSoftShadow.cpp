/*
 * Builds the shadow inside the alpha channel itself. The old alpha is copied, the channel is
 * blurred and shifted in place, and Composite then compares the two pixel by pixel: where the
 * shadow shows, it paints the colour and keeps the new alpha, elsewhere it puts the old alpha
 * back. The copy must be taken before the blur and after any change of canvas size, since both are
 * addressed with the same coordinates. The whole-image and the rectangle entry points differ in
 * margin, blur and colour but share these steps.
 */
#include "imagecore/PxSoftShadow.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "imagecore/PxBitRows.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxBlur.h"
#include "imagecore/PxConvolve.h"
#include "imagecore/PxNumbers.h"
#include "imagecore/PxRows_p.h"
#include "platform/base/Exceptions.h"

namespace {

enum class TComposite { Normal, ShadowOnly, Translucent };

// Radius 2 with offsets 3 and -5 gives 10 + 2 x 5 = 20. The offsets are widened to 64 bits first,
// so that the absolute value of the smallest int does not overflow.
int64_t Margin(double Radius, int OffsetX, int OffsetY) {
  const int64_t Offset = std::max(std::llabs(int64_t(OffsetX)), std::llabs(int64_t(OffsetY)));
  return std::max<int64_t>(TruncToInt32(Radius * 5) + 2 * Offset, 1);
}

// V + Offset, kept within -Size..Size (where everything has moved out already).
int Shifted(int V, int Offset, int Size) {
  return static_cast<int>(std::clamp<int64_t>(int64_t(V) + Offset, -int64_t(Size), Size));
}

// The alpha channel, marked as not fully opaque, and a copy of it (row-major, W per row).
std::vector<uint8_t> PrepareAlpha(TPxBitmap *Bitmap) {
  TPxBitmap *A = Bitmap->GetAlphaChannel();
  A->SetFull(false);
  const int W = A->GetWidth(), H = A->GetHeight();
  std::vector<uint8_t> O(static_cast<size_t>(W) * H);
  TPxAccessScope Scope(A, pxaRead);
  for (int Y = 0; Y < H; ++Y)
    std::memcpy(O.data() + static_cast<int64_t>(Y) * W, A->GetScanline(Y), static_cast<size_t>(W));
  return O;
}

// Paints the shadow over X1..X2, Y1..Y2 (inclusive, clipped): o the alpha before blurring (from
// Old), s the blurred and shifted alpha now in the alpha channel.
void Composite(TPxBitmap *Bitmap, const std::vector<uint8_t> &Old, int X1, int Y1, int X2, int Y2,
               const TPxPixelBGR24 &Colour, TComposite Mode) {
  // Old is indexed with the bitmap's width, so the alpha channel it was copied from must have the
  // bitmap's size.
  const int W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
  X1 = std::max(X1, 0);
  Y1 = std::max(Y1, 0);
  X2 = std::min(X2, W - 1);
  Y2 = std::min(Y2, H - 1);
  const TPxPixelFormatId F = Bitmap->GetPixelFormat();
  if (X1 > X2 || Y1 > Y2 || (F != pxRGB24 && F != px1Bit))
    return;
  TPxBitmap *A = Bitmap->GetAlphaChannel();
  TPxAccessScope SB(Bitmap, pxaReadWrite), SA(A, pxaReadWrite);
  for (int Y = Y1; Y <= Y2; ++Y) {
    uint8_t *P = Bitmap->GetScanline(Y);
    uint8_t *S = A->GetScanline(Y);
    const uint8_t *O = Old.data() + static_cast<int64_t>(Y) * W;
    for (int X = X1; X <= X2; ++X) {
      // Normal mode: old alpha 0 and shadow 90 paints the pixel and keeps 90, while old alpha 255
      // and shadow 180 goes back to 255 and leaves the colour alone. Translucent mode: old alpha
      // 60 and shadow 90 is painted, old alpha 120 is restored. A px1Bit bitmap follows the normal
      // rule in every mode.
      bool Paint;
      if (F == pxRGB24 && Mode == TComposite::Translucent)
        Paint = O[X] < 100 && O[X] != S[X];
      else
        Paint = (O[X] == 0 && S[X] != 0) || (F == pxRGB24 && Mode == TComposite::ShadowOnly);
      if (!Paint)
        S[X] = O[X];
      else if (F == pxRGB24)
        std::memcpy(P + 3 * X, &Colour, 3);
      else
        WriteBit(P, X, false);
    }
  }
}

int ShadowInRect(TPxBitmap *Bitmap, int X1, int Y1, int X2, int Y2, double Radius, int OffsetX, int OffsetY,
                 int Grey, TComposite Mode) {
  const bool Preset = Radius == 0;
  if (Preset)
    Radius = 2;
  // Worked out ahead of the bitmap test, so the margin is returned for a null or empty bitmap too.
  // The cap keeps it within an int.
  const int M = static_cast<int>(std::min<int64_t>(Margin(Radius, OffsetX, OffsetY), INT_MAX / 4));
  if (!Bitmap || Bitmap->IsEmpty())
    return M;
  const std::vector<uint8_t> Old = PrepareAlpha(Bitmap);
  TPxBitmap *A = Bitmap->GetAlphaChannel();
  const int W = A->GetWidth(), H = A->GetHeight();
  auto Clamp = [](int64_t V, int Hi) { return static_cast<int>(std::clamp<int64_t>(V, 0, Hi)); };
  // The blur reaches M / 2 beyond the rectangle, Composite below reaches M. As M holds twice the
  // larger offset, the shifted area still lies within M: radius 2 and offset 4 give M = 18, and 9
  // + 4 = 13. A narrower Composite would leave blurred alpha behind that is never restored.
  const int WX1 = Clamp(int64_t(X1) - M / 2, W - 1), WY1 = Clamp(int64_t(Y1) - M / 2, H - 1);
  const int WX2 = Clamp(int64_t(X2) + M / 2, W - 1), WY2 = Clamp(int64_t(Y2) + M / 2, H - 1);
  // WX2 and WY2 are the last column and row; the convolution is given the positions one past them,
  // BlurRect the last ones themselves.
  if (Preset)
    Convolve3x3Gray(A, BlurPreset(), WX1, WY1, WX2 + 1, WY2 + 1);
  else
    BlurRect(A, WX1, WY1, WX2, WY2, Radius);
  if (OffsetX != 0 || OffsetY != 0)
    A->MoveRect(WX1, WY1, WX2, WY2, Shifted(WX1, OffsetX, W), Shifted(WY1, OffsetY, H), 0);
  const uint8_t G = static_cast<uint8_t>(std::clamp(Grey, 0, 255));
  Composite(Bitmap, Old, Clamp(int64_t(X1) - M, W - 1), Clamp(int64_t(Y1) - M, H - 1),
            Clamp(int64_t(X2) + M, W - 1), Clamp(int64_t(Y2) + M, H - 1), PxBGR(G, G, G), Mode);
  return M;
}

} // namespace

void AddSoftShadowToBitmap(TPxBitmap *Bitmap, double Radius, int OffsetX, int OffsetY,
                           const TPxPixelBGR24 &ShadowRGB, int Lighten, bool Enlarge, bool ShadowOnly,
                           QObject *Sender, const TPxProgressEvent &OnProgress) {
  if (!Bitmap || Bitmap->IsEmpty())
    return;
  if (Enlarge) {
    // A 100 x 50 image with radius 4 and offset 5 has M = 20 + 10 = 30 and becomes 130 x 80. The
    // size is tested in 64 bits before the bitmap is touched.
    const int64_t M = Margin(Radius, OffsetX, OffsetY);
    const int64_t NW = Bitmap->GetWidth() + M, NH = Bitmap->GetHeight() + M;
    if (NW > INT_MAX / 8 || NH > INT_MAX / 8)
      throw EOutOfMemory(QStringLiteral("Image too large: %1 x %2").arg(NW).arg(NH));
    Bitmap->GetAlphaChannel()->SetFull(false);
    Bitmap->ResizeCanvas(static_cast<int>(NW), static_cast<int>(NH), 0, 0, 1, 1);
  }
  const std::vector<uint8_t> Old = PrepareAlpha(Bitmap);
  TPxBitmap *A = Bitmap->GetAlphaChannel();
  BlurBitmap(A, Sender, OnProgress, Radius);
  const int W = A->GetWidth(), H = A->GetHeight();
  if (OffsetX != 0 || OffsetY != 0)
    A->MoveRect(0, 0, W - 1, H - 1, Shifted(0, OffsetX, W), Shifted(0, OffsetY, H), 0);
  // A negative Lighten darkens: 20 - 50 becomes 0, and 230 + 50 becomes 255. The 64-bit sum cannot
  // overflow.
  auto Lit = [Lighten](uint8_t C) {
    return static_cast<uint8_t>(std::clamp<int64_t>(int64_t(C) + Lighten, 0, 255));
  };
  const TPxPixelBGR24 Colour = PxBGR(Lit(ShadowRGB.r), Lit(ShadowRGB.g), Lit(ShadowRGB.b));
  Composite(Bitmap, Old, 0, 0, W - 1, H - 1, Colour,
            ShadowOnly ? TComposite::ShadowOnly : TComposite::Normal);
}

int AddSoftShadowInRect(TPxBitmap *Bitmap, int X1, int Y1, int X2, int Y2, double Radius, int OffsetX,
                        int OffsetY, int Grey, bool ShadowOnly) {
  return ShadowInRect(Bitmap, X1, Y1, X2, Y2, Radius, OffsetX, OffsetY, Grey,
                      ShadowOnly ? TComposite::ShadowOnly : TComposite::Normal);
}

int AddSoftShadowInRectTranslucent(TPxBitmap *Bitmap, int X1, int Y1, int X2, int Y2, double Radius,
                                   int OffsetX, int OffsetY, int Grey) {
  return ShadowInRect(Bitmap, X1, Y1, X2, Y2, Radius, OffsetX, OffsetY, Grey, TComposite::Translucent);
}
