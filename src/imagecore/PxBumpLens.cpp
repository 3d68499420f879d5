// The bump-map light and the lens.
#include "imagecore/PxEffects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "imagecore/PxBitmap.h"
#include "imagecore/PxNumbers.h"
#include "imagecore/PxRows_p.h"

namespace {

// Light table T[i][j] = Trunc(256 x (1 - distance of (i, j) from (128, 128) / 128)) mod 256 (0
// beyond), the centre the mean of its diagonal neighbours.
const std::vector<uint8_t> &LightTable() {
  // Built once, on the first call, and shared by later ones.
  static const std::vector<uint8_t> T = [] {
    std::vector<uint8_t> L(256 * 256);
    for (int I = 0; I < 256; ++I)
      for (int J = 0; J < 256; ++J) {
        const double U = (I - 128) / 128.0, V = (J - 128) / 128.0;
        const double D = std::max(0.0, 1 - std::sqrt(U * U + V * V));
        L[I * 256 + J] = static_cast<uint8_t>(static_cast<int>(D * 256) % 256);
      }
    // At the centre 256 % 256 wraps to 0, which would leave a dark dot at the brightest point;
    // both neighbours are 253, so the centre becomes 253.
    L[128 * 256 + 128] = static_cast<uint8_t>((L[129 * 256 + 129] + L[127 * 256 + 127]) / 2);
    return L;
  }();
  return T;
}

// Trunc of a real that may be huge or NaN, clamped first.
int TruncClamped(double V, int Low, int High) {
  // A NaN would pass through the clamp, and converting it to int is undefined, so it is handled
  // first.
  if (std::isnan(V))
    return std::clamp(0, Low, High);
  return static_cast<int>(std::clamp(std::trunc(V), double(Low), double(High)));
}

} // namespace

// Lights the rectangle as if grey levels were heights: the grey difference between a pixel's
// neighbours, shifted by its distance from the light, picks the entry of the light table.
void BumpMapRect(TPxBitmap *Bitmap, int X1, int Y1, int X2, int Y2, int LightX, int LightY, int Width,
                 int Height, int Opacity, const TPxPixelBGR24 &LightColour, const TPxProgressEvent &Progress,
                 QObject *Sender) {
  if (!Bitmap || Bitmap->GetPixelFormat() != pxRGB24 || Bitmap->IsEmpty() || Width == 0 || Height == 0)
    return;
  const int W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
  if (!ClipRect(Bitmap, X1, Y1, X2, Y2))
    return;
  // Grey map of the rectangle (0 elsewhere).
  std::vector<uint8_t> G(static_cast<size_t>(W) * H, 0);
  {
    // The grey values are taken before any pixel is written, so the slopes come from the unlit
    // picture; the read scope ends with this block.
    TPxAccessScope Scope(Bitmap, pxaRead);
    for (int Y = Y1; Y < Y2; ++Y) {
      const uint8_t *P = Bitmap->GetScanline(Y);
      for (int X = X1; X < X2; ++X)
        G[static_cast<size_t>(Y) * W + X] =
            static_cast<uint8_t>(PxGray8(P[3 * X + 2], P[3 * X + 1], P[3 * X]));
    }
  }
  auto Grey = [&](int X, int Y) { return int(G[static_cast<size_t>(Y) * W + X]); };
  const std::vector<uint8_t> &T = LightTable();
  const int Xr = X2 - 1, Yb = Y2 - 1;
  const int K[3] = {LightColour.b, LightColour.g, LightColour.r};
  TPxAccessScope Scope(Bitmap, pxaReadWrite);
  for (int Y = Y1; Y < Y2; ++Y) {
    uint8_t *P = Bitmap->GetScanline(Y);
    const int TyShift = TruncClamped(double(Y - LightY) / Height * 128, -100000, 100000);
    for (int X = X1; X < X2; ++X) {
      const int DX = Grey(std::min(X + 1, Xr), Y) - Grey(std::max(X - 1, X1), Y);
      const int DY = Grey(X, std::min(Y + 1, Yb)) - Grey(X, std::max(Y - 1, 0));
      const int TxShift = TruncClamped(double(X - LightX) / Width * 128, -100000, 100000);
      // A flat pixel at the light's position gives 128, 128, the table's bright centre. One Width
      // to the right of it the shift is 128, so Tx is 0 and the light has faded out.
      const int Tx = std::clamp(DX - TxShift + 128, 0, 255), Ty = std::clamp(DY - TyShift + 128, 0, 255);
      // Opacity is the share of the picture that is kept: at 60, a channel of 200 under light 253
      // with colour 255 gives 120 + 101.2, about 221.
      const double L = T[Tx * 256 + Ty] * (100.0 - Opacity) / 100;
      for (int C = 0; C < 3; ++C)
        P[3 * X + C] = RoundByte(P[3 * X + C] * double(Opacity) / 100 + L * K[C] / 255);
    }
    if (Progress)
      Progress(Sender, ProgressFormA(Y - Y1 + 1, Y2 - Y1));
  }
}

// Works backwards: for each target pixel inside the ellipse it finds the source pixel seen through
// the lens, and pixels outside it are copied as they are.
void LensBitmap(TPxBitmap *Bitmap, int X, int Y, int Width, int Height, double Refraction,
                const TPxProgressEvent &Progress, QObject *Sender) {
  if (!Bitmap || Bitmap->GetPixelFormat() != pxRGB24 || Bitmap->IsEmpty())
    return;
  const int W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
  const int64_t HW = Width / 2, HH = Height / 2;
  auto Clamp = [](int64_t V, int Hi) { return static_cast<int>(std::clamp<int64_t>(V, 0, Hi)); };
  // The right and bottom bounds are exclusive: X 50 and Width 40 cover columns 30 to 69. Near a
  // border the box is cut and the ellipse fits what is left, so X 10 covers 0 to 29 with its
  // centre at 15.
  const int LX1 = Clamp(X - HW, W - 1), LX2 = Clamp(X + HW, W - 1);
  const int LY1 = Clamp(Y - HH, H - 1);
  const int LH = Clamp(Y + HH, H - 1) - LY1, LW = LX2 - LX1;
  if (LW <= 0 || LH <= 0)
    return;
  const double A = LH * 0.5, B = LW * 0.5, E = std::max(Refraction, 1.0);
  const double MinAB = std::min(A, B);
  // Results are collected here because writing them straight into the bitmap would let later
  // pixels read ones already bent.
  std::vector<uint8_t> O(static_cast<size_t>(LW) * LH * 3);
  {
    TPxRows S(Bitmap, pxaRead);
    for (int C = 0; C < LW; ++C) {
      // Measured from pixel centres, so the offsets are symmetric: 40 columns run from -19.5 to
      // 19.5. V points upwards, hence the minus sign in SY.
      const double U = C - B + 0.5;
      for (int R = 0; R < LH; ++R) {
        const double V = A - R - 0.5;
        int SX = LX1 + C, SY = LY1 + R;
        // The ellipse equation solved for V; inside it the root below has a positive argument, up
        // to rounding.
        if (A * A - A * A * U * U / (B * B) > V * V) {
          const double Z = std::sqrt((1 - U * U / (B * B) - V * V / (A * A)) * MinAB * MinAB);
          // The same refraction on both axes: a ray at distance D from the centre meets the
          // surface at the angle T and leaves bent by Snell's law, so that the centre is enlarged
          // E times and the rim meets the unchanged picture around it.
          const auto Refract = [Z, E](double D) {
            const double T = std::asin(D / std::sqrt(D * D + Z * Z));
            return D - Z * std::tan(T - std::asin(std::sin(T) / E));
          };
          // With E = 1 the offsets come back unchanged, and B + U = C + 0.5 truncates to C, the
          // pixel itself. With E = 2 and Z = 20, an offset of 4 reads from about 2.01.
          const double OX = Refract(U), OY = Refract(V);
          SX = std::min(LX1 + TruncClamped(B + OX, 0, W - 1), W - 1);
          SY = std::min(LY1 + TruncClamped(A - OY, 0, H - 1), H - 1);
        }
        std::memcpy(O.data() + (static_cast<size_t>(R) * LW + C) * 3, S[SY] + int64_t(SX) * 3, 3);
      }
      if (Progress)
        Progress(Sender, static_cast<int>((C + 1) * 100 / (LW + 0.5)));
    }
  }
  TPxAccessScope Scope(Bitmap, pxaReadWrite);
  for (int R = 0; R < LH; ++R)
    std::memcpy(Bitmap->GetScanline(LY1 + R) + int64_t(LX1) * 3, O.data() + static_cast<size_t>(R) * LW * 3,
                static_cast<size_t>(LW) * 3);
}
