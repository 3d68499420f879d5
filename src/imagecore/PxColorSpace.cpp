#include "PxColorSpace.h"

#include <algorithm>
#include <cmath>

#include "imagecore/PxNumbers.h"

TPxPixelBGR24 CMYKToBGR(uint32_t CMYK) {
  const uint32_t C = CMYK & 0xFF, M = (CMYK >> 8) & 0xFF, Y = (CMYK >> 16) & 0xFF, K = CMYK >> 24;
  return PxBGR(static_cast<uint8_t>(C * K / 255), static_cast<uint8_t>(M * K / 255),
               static_cast<uint8_t>(Y * K / 255));
}

uint32_t BGRToCMYK(int32_t RGB) {
  const uint32_t R = (RGB >> 16) & 0xFF, G = (RGB >> 8) & 0xFF, B = RGB & 0xFF;
  uint32_t K = std::max({R, G, B});
  if (K == 0)
    K = 1;
  return (R * 255 / K) | ((G * 255 / K) << 8) | ((B * 255 / K) << 16) | (K << 24);
}

namespace {

double Linear(uint8_t V) {
  double C = V / 255.0;
  C = C <= 0.03928 ? C / 12.92 : RaisePower((C + 0.055) / 1.055, 2.4);
  return C * 100.0;
}

double LabF(double T) {
  return T > 0.008856 ? std::cbrt(T) : 7.787 * T + 16.0 / 116.0;
}

int8_t ClampAB(double V) {
  if (V < -128)
    return -128;
  if (V > 127)
    return 127;
  return static_cast<int8_t>(std::trunc(V));
}

uint8_t LabChannel(double V) {
  if (V <= 0)
    return 0;
  if (V >= 1)
    return 255;
  return static_cast<uint8_t>(std::min(255.0, std::trunc(std::sqrt(V) * 256.0)));
}

} // namespace

TPxLab RGBToLab(const TPxPixelBGR24 &Color) {
  const double R = Linear(Color.r), G = Linear(Color.g), B = Linear(Color.b);
  const double X = 0.4124 * R + 0.3576 * G + 0.1805 * B;
  const double Y = 0.2126 * R + 0.7152 * G + 0.0722 * B;
  const double Z = 0.0193 * R + 0.1192 * G + 0.9505 * B;
  const double FX = LabF(X), FY = LabF(Y), FZ = LabF(Z);
  TPxLab Lab;
  const double L = (116.0 * FY - 16.0) / 550.0 * 255.0;
  Lab.L = L < 0 ? 0 : L > 255 ? 255 : static_cast<uint8_t>(std::trunc(L));
  Lab.a = ClampAB((FX - FY) * 500.0 / 200.0 * 128.0);
  Lab.b = ClampAB((FY - FZ) * 200.0 / 500.0 * 128.0);
  return Lab;
}

TPxPixelBGR24 LabToRGB(const TPxLab &Lab) {
  const int A = Lab.a == -128 ? 128 : Lab.a, B = Lab.b == -128 ? 128 : Lab.b;
  const double L1 = Lab.L / 255.0 * 100.0;
  const double A1 = (A + 127) / 255.0 * 200.0 - 100.0;
  const double B1 = (B + 127) / 255.0 * 200.0 - 100.0;
  const double FY = (L1 + 16.0) / 116.0, FX = FY + A1 / 500.0, FZ = FY - B1 / 200.0;
  double X, Y, Z;
  if (L1 >= 7.9996) {
    X = FX * FX * FX;
    Y = FY * FY * FY;
    Z = FZ * FZ * FZ;
  } else {
    Y = L1 / 903.3;
    X = Y + A1 / 3893.5;
    Z = Y - B1 / 1557.4;
  }
  const double R = 2.69 * X - 1.276 * Y - 0.414 * Z;
  const double G = -1.022 * X + 1.978 * Y + 0.044 * Z;
  const double Bl = 0.061 * X - 0.224 * Y + 1.163 * Z;
  return PxBGR(LabChannel(R), LabChannel(G), LabChannel(Bl));
}
