/*
 * Does colour arithmetic on packed values and pixel records, keeping no state between calls.
 * PixelToGray and RoundedGray use the same weights, but the first truncates while the second
 * rounds and only orders the two colours of TwoColorBitmapToMono. That function builds its mono
 * copy in the same pass that counts the colours, and gives up at the end of the row where a third
 * one appears. The HSV pair works on levels 0..99 instead of bytes, so a round trip is not exact.
 */
#include "imagecore/PxColorRoutines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "imagecore/Hash1.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxNumbers.h"

namespace {

uint32_t Packed(const TPxPixelBGR24 &C) {
  return (uint32_t(C.r) << 16) | (uint32_t(C.g) << 8) | C.b;
}

// The rounded grey that decides which colour is the darker one.
double RoundedGray(const TPxPixelBGR24 &C) {
  // Pure red gives 53.55, which becomes 54 here but 53 in PixelToGray.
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
      // A colour is counted only when its key is new to Seen, so the first two new ones fill
      // Colour1 and Colour2 in order of appearance.
      if (Seen.AddKey(Packed(C))) {
        if (++Colours == 1)
          Colour1 = C;
        else if (Colours == 2)
          Colour2 = C;
      }
      // The first pixel has already set Colour1 at this point, so it gets bit 0. A third colour
      // would also get bit 1, but the check after the row then discards the whole copy.
      Mono->SetPixel1Bit(X, Y, !(C == Colour1));
    }
    if (Colours > 2)
      return nullptr;
  }
  if (Colours < 2)
    return nullptr;
  // With white found first and black second the greys are 255 and 0, so bits and colours are
  // exchanged together; doing only one of them would show the picture inverted. Equal greys change
  // nothing.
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

TPxPixelBGR24 MakeRGBPixel(int R, int G, int B) {
  // The casts keep the low 8 bits and do not clamp: 256 becomes 0 and -1 becomes 255. Use
  // ClampToByte first where a value may be out of range.
  return PxBGR(static_cast<uint8_t>(R), static_cast<uint8_t>(G), static_cast<uint8_t>(B));
}

TPxPixelBGR24 ColorToRGBPixel(TColor Color) {
  const int32_t C = ColorToRGB(Color);
  return PxBGR(GetRValue(C), GetGValue(C), GetBValue(C));
}

uint32_t SwapColorRedBlue(uint32_t Value) {
  // 0x00112233 becomes 0x00332211; green and the top byte stay in place.
  return (Value & 0xFF00FF00u) | ((Value & 0xFF) << 16) | ((Value >> 16) & 0xFF);
}

bool SameRGB(const TPxPixelBGR24 &A, const TPxPixelBGR24 &B) {
  return A.r == B.r && A.g == B.g && A.b == B.b;
}

uint8_t ClampToByte(int64_t V) {
  return static_cast<uint8_t>(std::clamp<int64_t>(V, 0, 255));
}

int ClampInt(int V, int Low, int High) {
  return Low >= V ? Low : std::min(V, High);
}

int IntMax(int A, int B) {
  return std::max(A, B);
}

int IntMin(int A, int B) {
  return std::min(A, B);
}

double MinFloat(double A, double B) {
  // Comparisons with NaN are false, so B is returned when either argument is NaN.
  return A < B ? A : B;
}

double MaxFloat(double A, double B) {
  return A > B ? A : B;
}

void ExchangeInts(int &A, int &B) {
  std::swap(A, B);
}

void ExchangeBytes(uint8_t &A, uint8_t &B) {
  std::swap(A, B);
}

void NormalizeRectCoords(int &X1, int &Y1, int &X2, int &Y2) {
  if (X1 > X2)
    std::swap(X1, X2);
  if (Y1 > Y2)
    std::swap(Y1, Y2);
}

int CeilToInt(double X) {
  if (std::isnan(X))
    return 0;
  return -FloorInt(-X);
}

int FloorToInt(double X) {
  if (std::isnan(X))
    return 0;
  return FloorInt(X);
}

void RGBToHSV(uint32_t Colour, int &H, int &S, int &V) {
  auto Level = [](uint32_t C) { return static_cast<int>(std::nearbyint(C / 255.0 * 99)); };
  const int R = Level((Colour >> 16) & 0xFF), G = Level((Colour >> 8) & 0xFF), B = Level(Colour & 0xFF);
  const int Max = std::max({R, G, B}), Min = std::min({R, G, B});
  V = Max;
  // Max is at most 99, so a difference of 1 still gives at least 1. S is therefore 0 only when all
  // channels are equal, and D below is never 0.
  S = Max == 0 ? 0 : (Max - Min) * 99 / Max;
  if (S == 0) {
    H = 0;
    return;
  }
  const int D = Max - Min;
  // Each branch places the hue within 60 degrees of its strongest channel. Packed 0xFF8000 has
  // levels 99, 50, 0 and gives 50 * 60 / 99 = 30.
  if (R == Max)
    H = (G - B) * 60 / D;
  else if (G == Max)
    H = (B - R) * 60 / D + 120;
  else
    H = (R - G) * 60 / D + 240;
  if (H < 0)
    H += 360;
}

TPxPixelBGR24 HSVToRGBPixel(int H, int S, int V) {
  H %= 360; // any hue, not only one turn out of range
  if (H < 0)
    H += 360;
  S = std::clamp(S, 0, 99);
  V = std::clamp(V, 0, 99);
  auto Byte = [](int C) { return static_cast<uint8_t>(std::nearbyint(C / 99.0 * 255)); };
  if (S == 0)
    return PxBGR(Byte(V), Byte(V), Byte(V));
  const int F = H % 60;
  // P is the lowest channel, Q falls and U rises across the 60 degree sector; 5940 is 99 * 60. For
  // H = 30, S = V = 99 they are 0, 50 and 50, so case 0 yields levels 99, 50, 0.
  const int P = V - S * V / 99;
  const int Q = V - S * V * F / 5940;
  const int U = V - S * V * (60 - F) / 5940;
  int R, G, B;
  switch (H / 60) {
  case 0: R = V, G = U, B = P; break;
  case 1: R = Q, G = V, B = P; break;
  case 2: R = P, G = V, B = U; break;
  case 3: R = P, G = Q, B = V; break;
  case 4: R = U, G = P, B = V; break;
  default: R = V, G = P, B = Q; break;
  }
  return PxBGR(Byte(R), Byte(G), Byte(B));
}

int NearestPaletteIndex(const TPxPixelBGR24 *Palette, int Count, const TPxPixelBGR24 &Colour) {
  int Best = 0, BestDistance = -1;
  for (int I = 0; I < Count; ++I) {
    const TPxPixelBGR24 &P = Palette[I];
    const int D = std::abs(P.r - Colour.r) + std::abs(P.g - Colour.g) + std::abs(P.b - Colour.b);
    // BestDistance is -1 until the first entry is measured; the strict comparison keeps the
    // earlier of equal entries.
    if (BestDistance < 0 || D < BestDistance) {
      Best = I;
      BestDistance = D;
    }
  }
  return Best;
}
