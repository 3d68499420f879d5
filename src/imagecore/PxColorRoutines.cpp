#include "imagecore/PxColorRoutines.h"

#include <cmath>
#include <utility>

#include "imagecore/Hash1.h"
#include "imagecore/PxBitmap.h"

namespace {

uint32_t Packed(const TPxPixelBGR24 &C) {
  return (uint32_t(C.r) << 16) | (uint32_t(C.g) << 8) | C.b;
}

// The rounded grey that decides which colour is the darker one.
double RoundedGray(const TPxPixelBGR24 &C) {
  return std::nearbyint((C.r * GrayRedWeight + C.g * GrayGreenWeight + C.b * GrayBlueWeight) / 100.0);
}

} // namespace

int PixelToGray(uint32_t Colour) {
  const int R = int((Colour >> 16) & 0xFF);
  const int G = int((Colour >> 8) & 0xFF);
  const int B = int(Colour & 0xFF);
  return (R * GrayRedWeight + G * GrayGreenWeight + B * GrayBlueWeight) / 100;
}

std::unique_ptr<TPxBitmap> TwoColorBitmapToMono(TPxBitmap *Bitmap, TPxPixelBGR24 &Colour1,
                                                TPxPixelBGR24 &Colour2) {
  const int W = Bitmap->GetWidth();
  const int H = Bitmap->GetHeight();
  if (W <= 0 || H <= 0)
    return nullptr;
  auto Mono = std::make_unique<TPxBitmap>(W, H, px1Bit);
  THash1 Seen(13);
  int Colours = 0;
  for (int Y = 0; Y < H; ++Y) {
    for (int X = 0; X < W; ++X) {
      const TPxPixelBGR24 C = Bitmap->GetPixelAsRGB(X, Y);
      if (Seen.AddKey(Packed(C))) {
        if (++Colours == 1)
          Colour1 = C;
        else if (Colours == 2)
          Colour2 = C;
      }
      Mono->SetPixel1Bit(X, Y, !(C == Colour1));
    }
    if (Colours > 2)
      return nullptr;
  }
  if (Colours < 2)
    return nullptr;
  if (RoundedGray(Colour2) < RoundedGray(Colour1)) {
    for (int Y = 0; Y < H; ++Y) {
      uint8_t *Row = Mono->GetScanline(Y);
      for (int I = 0; I < (W + 7) / 8; ++I)
        Row[I] = uint8_t(~Row[I]);
    }
    std::swap(Colour1, Colour2);
  }
  return Mono;
}
