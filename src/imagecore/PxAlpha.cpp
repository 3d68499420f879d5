/*
 * Finds out whether a 24-bit image is really transparent anywhere, and merges an image with a
 * background colour so that it no longer needs its alpha channel. Both routines accept a null
 * bitmap, and the test changes nothing, so it can come before the merge.
 */
#include "PxAlpha.h"

#include "imagecore/PxBitmap.h"

bool AlphaHasTransparency(TPxBitmap *Bitmap) {
  if (!Bitmap || Bitmap->GetPixelFormat() != pxRGB24 || !Bitmap->HasAlphaChannel())
    return false;
  TPxBitmap *A = Bitmap->GetAlphaChannel();
  const int W = A->GetWidth(), H = A->GetHeight();
  TPxAccessScope Scope(A, pxaRead);
  for (int Y = 0; Y < H; ++Y) {
    const uint8_t *Row = A->GetScanline(Y);
    for (int X = 0; X < W; ++X)
      if (Row[X] != 255)
        return true;
  }
  return false;
}

void FlattenAlphaOnColor(TPxBitmap *Bitmap, TColor Colour) {
  if (!Bitmap || !Bitmap->HasAlphaChannel())
    return;
  if (Bitmap->GetPixelFormat() == pxRGB24) {
    const int32_t C = ColorToRGB(Colour);
    // Ordered blue, green, red to match the bytes of a pixel.
    const int K[3] = {GetBValue(C), GetGValue(C), GetRValue(C)};
    TPxBitmap *A = Bitmap->GetAlphaChannel();
    const int W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
    TPxAccessScope Scope(A, pxaRead);
    for (int Y = 0; Y < H; ++Y) {
      const uint8_t *Alpha = A->GetScanline(Y);
      uint8_t *P = Bitmap->GetScanline(Y);
      // Adding 127 before the division rounds to nearest. A byte of 100 over 200 at alpha 100
      // gives 10000 + 31000 = 41000, which becomes 161 instead of 160.
      for (int X = 0; X < W; ++X, P += 3)
        for (int I = 0; I < 3; ++I)
          P[I] = static_cast<uint8_t>((P[I] * Alpha[X] + K[I] * (255 - Alpha[X]) + 127) / 255);
    }
  }
  Bitmap->RemoveAlphaChannel();
}
