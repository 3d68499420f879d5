#include "imagecore/PxRotateInterpolated.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "imagecore/PxBitmap.h"
#include "imagecore/PxColorRoutines.h"
#include "imagecore/PxRows_p.h"
#include "imagecore/ResampleBands_p.h"

namespace {

constexpr int Frame = 3;

int TruncInt(double V) {
  return static_cast<int>(std::clamp(std::trunc(V), -1073741824.0, 1073741823.0));
}

inline uint8_t ToByte(double V) {
  return static_cast<uint8_t>(std::clamp(V, 0.0, 255.0));
}

// Cubic convolution weights (a = -1) of the samples at -1, 0, +1, +2 for a fraction F.
inline void CubicWeights(double F, double *Wt) {
  Wt[0] = -F * (1 - F) * (1 - F);
  Wt[1] = 1 - 2 * F * F + F * F * F;
  Wt[2] = F * (1 + F - F * F);
  Wt[3] = F * F * (F - 1);
}

template <int BPP>
void Rotate(TPxBitmap *Bitmap, const uint8_t *Bg, int Quality, double Angle, QObject *Sender,
            const TPxProgressEvent &OnProgress) {
  if (Bitmap->IsEmpty() || !std::isfinite(Angle))
    return;
  const int SW = Bitmap->GetWidth(), SH = Bitmap->GetHeight();
  // The padded image: the source framed by 3 background pixels on every side.
  const int W = SW + 2 * Frame, H = SH + 2 * Frame;
  const double A = Angle * M_PI / 180, Sin = std::sin(A), Cos = std::cos(A);
  const int TW = static_cast<int>(std::nearbyint(std::fabs(Sin) * (H - 1) + std::fabs(Cos) * (W - 1)));
  const int TH = static_cast<int>(std::nearbyint(std::fabs(Cos) * (H - 1) + std::fabs(Sin) * (W - 1)));
  const double CX = (W - 1) / 2.0, CY = (H - 1) / 2.0, TX = (TW - 1) / 2.0, TY = (TH - 1) / 2.0;
  // The result is the target without its frame: pixel (i, j) is target pixel (i + 3, j + 3).
  const int FW = std::max(1, TW - 2 * Frame), FH = std::max(1, TH - 2 * Frame);
  std::vector<double> DXCos(static_cast<size_t>(FW)), DXSin(static_cast<size_t>(FW));
  for (int I = 0; I < FW; ++I) {
    const double DX = I + Frame - TX;
    DXCos[I] = DX * Cos;
    DXSin[I] = DX * Sin;
  }
  auto New = NewBitmapLike(Bitmap, FW, FH, Bitmap->GetPixelFormat());
  {
    TPxRows S(Bitmap, pxaRead);
    TPxRows D(New.get(), pxaWrite);
    // Pixel (x, y) of the padded image, the background outside the source.
    auto Pixel = [&](int X, int Y) -> const uint8_t * {
      X -= Frame;
      Y -= Frame;
      if (X < 0 || X >= SW || Y < 0 || Y >= SH)
        return Bg;
      return S[Y] + int64_t(X) * BPP;
    };
    const size_t RowLen = static_cast<size_t>(New->GetRowLen());
    // Result row FJ is target row FJ + 3; progress counts the target's rows.
    auto Band = [&](int First, int End, TProgressSteps *P) {
      for (int FJ = First; FJ < End; ++FJ) {
        const int J = FJ + Frame;
        uint8_t *Row = D[FJ];
        std::memset(Row, 0, RowLen);
        const double DY = J - TY, DYSin = DY * Sin, DYCos = DY * Cos;
        for (int I = 0; I < FW && (Quality == 1 || Quality == 2); ++I) {
          const double SX = DXCos[I] - DYSin + CX, SY = DXSin[I] + DYCos + CY;
          uint8_t *Out = Row + int64_t(I) * BPP;
          const int X0 = TruncInt(SX), Y0 = TruncInt(SY);
          if (Quality == 1) {
            const double FX = SX - std::floor(SX), FY = SY - std::floor(SY);
            const uint8_t *P00 = Pixel(X0, Y0), *P10 = Pixel(X0 + 1, Y0), *P01 = Pixel(X0, Y0 + 1),
                          *P11 = Pixel(X0 + 1, Y0 + 1);
            for (int C = 0; C < BPP; ++C) {
              const double Top = P00[C] + (P10[C] - P00[C]) * FX;
              const double Bottom = P01[C] + (P11[C] - P01[C]) * FX;
              Out[C] = ToByte(std::trunc(Top + (Bottom - Top) * FY));
            }
          } else {
            double WX[4], WY[4];
            CubicWeights(SX - X0, WX);
            CubicWeights(SY - Y0, WY);
            double Sum[BPP] = {};
            for (int K = 0; K < 4; ++K) {
              double RowSum[BPP] = {};
              // Inside the padded image the four samples lie side by side.
              const int XS = X0 - 1 - Frame, YS = Y0 - 1 + K - Frame;
              if (XS >= 0 && XS + 3 < SW && YS >= 0 && YS < SH) {
                const uint8_t *Q = S[YS] + int64_t(XS) * BPP;
                for (int L = 0; L < 4; ++L, Q += BPP)
                  for (int C = 0; C < BPP; ++C)
                    RowSum[C] += WX[L] * Q[C];
              } else {
                for (int L = 0; L < 4; ++L) {
                  const uint8_t *Q = Pixel(X0 - 1 + L, Y0 - 1 + K);
                  for (int C = 0; C < BPP; ++C)
                    RowSum[C] += WX[L] * Q[C];
                }
              }
              for (int C = 0; C < BPP; ++C)
                Sum[C] += WY[K] * RowSum[C];
            }
            // An overshoot below 0 gives its absolute value.
            for (int C = 0; C < BPP; ++C)
              Out[C] = ToByte(std::trunc(std::fabs(Sum[C])));
          }
        }
        if (P)
          P->Reach(J + 1);
      }
    };
    TProgressSteps Steps(Sender, OnProgress, TH, [TH](int J) { return static_cast<int>(int64_t(J) * 100 / TH); });
    RunBands(FH, BandThreadCount(int64_t(FW) * FH), Band, &Steps);
    Steps.Finish();
    D.Commit();
  }
  ReplacePixels(Bitmap, New.get());
}

} // namespace

void RotateInterpolated24(TPxBitmap *Bitmap, TColor BackgroundColor, int Quality, QObject *Sender,
                          const TPxProgressEvent &OnProgress, double Angle) {
  if (!Bitmap || Bitmap->GetPixelFormat() != pxRGB24)
    return;
  const TPxPixelBGR24 C = ColorToRGBPixel(BackgroundColor);
  const uint8_t Bg[3] = {C.b, C.g, C.r};
  Rotate<3>(Bitmap, Bg, Quality, Angle, Sender, OnProgress);
}

void RotateInterpolated8(TPxBitmap *Bitmap, uint8_t BackgroundByte, int Quality, double Angle) {
  if (!Bitmap || (Bitmap->GetPixelFormat() != px8Gray && Bitmap->GetPixelFormat() != px8Palette))
    return;
  Rotate<1>(Bitmap, &BackgroundByte, Quality, Angle, nullptr, {});
}
