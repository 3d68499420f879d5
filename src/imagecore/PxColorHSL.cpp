/*
 * Converts a pixel to hue, saturation and lightness as reals and back to bytes. Both directions
 * share one hue scale, with red, green and blue at 0, 1/3 and 2/3, so a converted hue can be
 * shifted and turned back. Greys have no hue and report 0.
 */
#include "imagecore/PxColorHSL.h"

#include <algorithm>
#include <cmath>

namespace {

uint8_t ToByte(double V) {
  return static_cast<uint8_t>(std::clamp(std::nearbyint(V * 255), 0.0, 255.0));
}

} // namespace

void RGBToHSL(const TPxPixelBGR24 &Color, double &H, double &S, double &L) {
  const double R = Color.r / 255.0, G = Color.g / 255.0, B = Color.b / 255.0;
  const double Max = std::max({R, G, B}), Min = std::min({R, G, B});
  L = (Max + Min) / 2;
  if (Max == Min) {
    H = S = 0;
    return;
  }
  const double D = Max - Min;
  // The two forms agree at L = 0.5. Max > Min here, so neither divisor can be 0.
  S = L >= 0.5 ? D / (2 - Max - Min) : D / (Max + Min);
  double Hue;
  if (Max == R)
    Hue = (G - B) / D;
  else if (Max != G)
    Hue = (R - G) / D + 4;
  else
    Hue = (B - R) / D + 2;
  H = Hue / 6;
  // Only the red case with G < B goes negative: -0.5 / 6 wraps to about 0.917.
  if (H < 0)
    H += 1;
}

TPxPixelBGR24 HSLToRGBPixel(double H, double S, double L) {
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
  // M1 and M2 are the lowest and highest channel values, and their mean is L.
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
