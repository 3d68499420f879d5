#pragma once
// Hue, saturation and lightness of blue-green-red pixels, all three as reals 0..1. Inline: the
// colour adjustments call them for every pixel.

#include <algorithm>
#include <array>

#include "imagecore/PxDefs.h"
#include "imagecore/PxNumbers.h"

namespace PxHSLDetail {

// i / 255.0 for every channel value, the same doubles as the division.
inline constexpr std::array<double, 256> Unit = [] {
  std::array<double, 256> T{};
  for (int I = 0; I < 256; ++I)
    T[I] = I / 255.0;
  return T;
}();

// V x 255 rounded half to even and clamped to a channel value.
inline uint8_t ToByte(double V) {
  return static_cast<uint8_t>(RoundHalfEvenSmall(std::clamp(V * 255, 0.0, 255.0)));
}

} // namespace PxHSLDetail

inline void RGBToHSL(const TPxPixelBGR24 &Color, double &H, double &S, double &L) {
  using PxHSLDetail::Unit;
  // The largest and smallest channel compared as bytes: the same order as their reals.
  const uint8_t MaxByte = std::max({Color.r, Color.g, Color.b}), MinByte = std::min({Color.r, Color.g, Color.b});
  const double Max = Unit[MaxByte], Min = Unit[MinByte];
  L = (Max + Min) / 2;
  if (MaxByte == MinByte) {
    H = S = 0;
    return;
  }
  const double R = Unit[Color.r], G = Unit[Color.g], B = Unit[Color.b];
  const double D = Max - Min;
  S = L >= 0.5 ? D / (2 - Max - Min) : D / (Max + Min);
  double Hue;
  if (MaxByte == Color.r)
    Hue = (G - B) / D;
  else if (MaxByte != Color.g)
    Hue = (R - G) / D + 4;
  else
    Hue = (B - R) / D + 2;
  H = Hue / 6;
  if (H < 0)
    H += 1;
}

// H is wrapped by +-1 once, S and L clamped to 0..1; channels rounded half to even.
inline TPxPixelBGR24 HSLToRGBPixel(double H, double S, double L) {
  using PxHSLDetail::ToByte;
  if (H < 0)
    H += 1;
  else if (H > 1)
    H -= 1;
  S = std::clamp(S, 0.0, 1.0);
  L = std::clamp(L, 0.0, 1.0);
  if (S == 0) {
    const uint8_t V = ToByte(L);
    return TPxPixelBGR24{V, V, V};
  }
  const double M2 = L > 0.5 ? L + S - L * S : L * (1 + S);
  const double M1 = 2 * L - M2;
  auto Hue = [M1, M2](double X) {
    if (X < 0)
      X += 1;
    else if (X > 1)
      X -= 1;
    if (6 * X < 1)
      return M1 + (M2 - M1) * 6 * X;
    if (2 * X < 1)
      return M2;
    if (3 * X < 2)
      return M1 + (M2 - M1) * (2.0 / 3.0 - X) * 6;
    return M1;
  };
  return PxBGR(ToByte(Hue(H + 1.0 / 3.0)), ToByte(Hue(H)), ToByte(Hue(H - 1.0 / 3.0)));
}
