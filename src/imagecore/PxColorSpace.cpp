/*
 * Converts single pixels between BGR and two other encodings, CMYK stored as complements and
 * byte-sized L*a*b*. The CMYK pair uses truncating integer division, so a round trip may lose a
 * step. The Lab pair goes through linear light and XYZ: Linear and LabF lead in, LabFInverse and
 * Gamma lead out in the reverse order.
 */
#include "PxColorSpace.h"

#include <algorithm>
#include <cmath>

TPxPixelBGR24 CMYKToBGR(uint32_t CMYK) {
  const uint32_t C = CMYK & 0xFF, M = (CMYK >> 8) & 0xFF, Y = (CMYK >> 16) & 0xFF, K = CMYK >> 24;
  return PxBGR(static_cast<uint8_t>(C * K / 255), static_cast<uint8_t>(M * K / 255),
               static_cast<uint8_t>(Y * K / 255));
}

uint32_t BGRToCMYK(int32_t RGB) {
  const uint32_t R = (RGB >> 16) & 0xFF, G = (RGB >> 8) & 0xFF, B = RGB & 0xFF;
  uint32_t K = std::max({R, G, B});
  // Black would divide by 0; with K = 1 its three colour bytes are still 0. For red 200, green
  // 100, blue 50, K is 200 and the bytes are 255, 127, 63, which convert back to 200, 99, 49.
  if (K == 0)
    K = 1;
  return (R * 255 / K) | ((G * 255 / K) << 8) | ((B * 255 / K) << 16) | (K << 24);
}

namespace {

// sRGB primaries, D65 white.
constexpr double WhiteX = 0.95047, WhiteY = 1.0, WhiteZ = 1.08883;

double Linear(uint8_t V) {
  const double C = V / 255.0;
  return C <= 0.04045 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4);
}

uint8_t Gamma(double C) {
  // Lab values outside the sRGB range can give a negative C; it takes the linear branch and ends
  // as 0 in the clamp below.
  C = C <= 0.0031308 ? 12.92 * C : 1.055 * std::pow(std::max(C, 0.0), 1.0 / 2.4) - 0.055;
  return static_cast<uint8_t>(std::clamp(std::lround(C * 255.0), 0L, 255L));
}

double LabF(double T) {
  return T > 0.008856 ? std::cbrt(T) : 7.787 * T + 16.0 / 116.0;
}

double LabFInverse(double F) {
  // The cube is tested, not F, so the switch uses the same threshold as LabF.
  const double T = F * F * F;
  return T > 0.008856 ? T : (F - 16.0 / 116.0) / 7.787;
}

int8_t ClampAB(double V) {
  return static_cast<int8_t>(std::clamp(std::lround(V), -128L, 127L));
}

} // namespace

TPxLab RGBToLab(const TPxPixelBGR24 &Color) {
  const double R = Linear(Color.r), G = Linear(Color.g), B = Linear(Color.b);
  const double X = (0.4124564 * R + 0.3575761 * G + 0.1804375 * B) / WhiteX;
  const double Y = (0.2126729 * R + 0.7151522 * G + 0.0721750 * B) / WhiteY;
  const double Z = (0.0193339 * R + 0.1191920 * G + 0.9503041 * B) / WhiteZ;
  const double FX = LabF(X), FY = LabF(Y), FZ = LabF(Z);
  TPxLab Lab;
  Lab.L = static_cast<uint8_t>(std::clamp(std::lround((116.0 * FY - 16.0) * 255.0 / 100.0), 0L, 255L));
  Lab.a = ClampAB(500.0 * (FX - FY));
  Lab.b = ClampAB(200.0 * (FY - FZ));
  return Lab;
}

TPxPixelBGR24 LabToRGB(const TPxLab &Lab) {
  // Undoes the scaling in RGBToLab: byte 255 is L* 100, so FY = 116 / 116 = 1, the white point.
  const double FY = (Lab.L * 100.0 / 255.0 + 16.0) / 116.0;
  const double X = WhiteX * LabFInverse(FY + Lab.a / 500.0);
  const double Y = WhiteY * LabFInverse(FY);
  const double Z = WhiteZ * LabFInverse(FY - Lab.b / 200.0);
  const double R = 3.2404542 * X - 1.5371385 * Y - 0.4985314 * Z;
  const double G = -0.9692660 * X + 1.8760108 * Y + 0.0415560 * Z;
  const double B = 0.0556434 * X - 0.2040259 * Y + 1.0572252 * Z;
  return PxBGR(Gamma(R), Gamma(G), Gamma(B));
}
