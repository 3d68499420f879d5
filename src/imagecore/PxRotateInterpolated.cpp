#include "imagecore/PxRotateInterpolated.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// A bicubic sum truncated to a byte, its overshoot below 0 as its absolute value. The weights
// sum to 1 only within rounding, so a flat 255 can come out as 254.999...: a sum that close
// to a whole value counts as that value.
inline uint8_t BicubicByte(double Sum) {
  return ToByte(std::trunc(std::fabs(Sum) + 1e-6));
}

// Cubic convolution weights (a = -1) of the samples at -1, 0, +1, +2 for a fraction F.
inline void CubicWeights(double F, double *Wt) {
  Wt[0] = -F * (1 - F) * (1 - F);
  Wt[1] = 1 - 2 * F * F + F * F * F;
  Wt[2] = F * (1 + F - F * F);
  Wt[3] = F * F * (F - 1);
}

// What every result row needs: the source (rows S, SW x SH, framed by Frame background pixels),
// the background pixel and the mapping of result columns back to the source.
struct TRotateJob {
  const uint8_t *const *S;
  int SW, SH;
  const uint8_t *Bg;
  const double *DXCos, *DXSin;
  double Sin, Cos, CX, CY, TY;
  int FW;
};

// Pixel (x, y) of the padded image, the background outside the source.
template <int BPP> inline const uint8_t *PaddedPixel(const TRotateJob &R, int X, int Y) {
  X -= Frame;
  Y -= Frame;
  if (X < 0 || X >= R.SW || Y < 0 || Y >= R.SH)
    return R.Bg;
  return R.S[Y] + int64_t(X) * BPP;
}

// The bicubic value of the padded image at (SX, SY) into Out.
template <int BPP>
[[gnu::always_inline]] inline void BicubicPixel(const TRotateJob &R, double SX, double SY, uint8_t *Out) {
  const int X0 = TruncInt(SX), Y0 = TruncInt(SY);
  double WX[4], WY[4];
  CubicWeights(SX - X0, WX);
  CubicWeights(SY - Y0, WY);
  double Sum[BPP] = {};
  for (int K = 0; K < 4; ++K) {
    double RowSum[BPP] = {};
    // Inside the padded image the four samples lie side by side.
    const int XS = X0 - 1 - Frame, YS = Y0 - 1 + K - Frame;
    if (XS >= 0 && XS + 3 < R.SW && YS >= 0 && YS < R.SH) {
      const uint8_t *Q = R.S[YS] + int64_t(XS) * BPP;
      for (int L = 0; L < 4; ++L, Q += BPP)
        for (int C = 0; C < BPP; ++C)
          RowSum[C] += WX[L] * Q[C];
    } else {
      for (int L = 0; L < 4; ++L) {
        const uint8_t *Q = PaddedPixel<BPP>(R, X0 - 1 + L, Y0 - 1 + K);
        for (int C = 0; C < BPP; ++C)
          RowSum[C] += WX[L] * Q[C];
      }
    }
    for (int C = 0; C < BPP; ++C)
      Sum[C] += WY[K] * RowSum[C];
  }
  for (int C = 0; C < BPP; ++C)
    Out[C] = BicubicByte(Sum[C]);
}

// Result row FJ (target row FJ + 3) into Row.
template <int BPP, int Quality> void RotateRow(const TRotateJob &R, int FJ, uint8_t *Row) {
  const double DY = FJ + Frame - R.TY, DYSin = DY * R.Sin, DYCos = DY * R.Cos;
  for (int I = 0; I < R.FW; ++I) {
    const double SX = R.DXCos[I] - DYSin + R.CX, SY = R.DXSin[I] + DYCos + R.CY;
    uint8_t *Out = Row + int64_t(I) * BPP;
    if constexpr (Quality == 1) {
      const int X0 = TruncInt(SX), Y0 = TruncInt(SY);
      const double FX = SX - std::floor(SX), FY = SY - std::floor(SY);
      const uint8_t *P00 = PaddedPixel<BPP>(R, X0, Y0), *P10 = PaddedPixel<BPP>(R, X0 + 1, Y0),
                    *P01 = PaddedPixel<BPP>(R, X0, Y0 + 1), *P11 = PaddedPixel<BPP>(R, X0 + 1, Y0 + 1);
      for (int C = 0; C < BPP; ++C) {
        const double Top = P00[C] + (P10[C] - P00[C]) * FX;
        const double Bottom = P01[C] + (P11[C] - P01[C]) * FX;
        Out[C] = ToByte(std::trunc(Top + (Bottom - Top) * FY));
      }
    } else {
      BicubicPixel<BPP>(R, SX, SY, Out);
    }
  }
}

#if defined(__x86_64__)
// The three channels of the pixel at P (and a 0 lane) as a vector.
__attribute__((target("avx2"))) inline __m256d Lanes3(const uint8_t *P) {
  const int32_t Bytes = P[0] | P[1] << 8 | P[2] << 16;
  return _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(Bytes)));
}

// RotateRow<3, 2> with the three channels of a pixel summed as one vector: the same products and
// sums in the same order (no fused multiply-adds), so the same bytes.
__attribute__((target("avx2"))) void BicubicRow3Avx2(const TRotateJob &R, int FJ, uint8_t *Row) {
  const double DY = FJ + Frame - R.TY, DYSin = DY * R.Sin, DYCos = DY * R.Cos;
  for (int I = 0; I < R.FW; ++I) {
    const double SX = R.DXCos[I] - DYSin + R.CX, SY = R.DXSin[I] + DYCos + R.CY;
    const int X0 = TruncInt(SX), Y0 = TruncInt(SY);
    double WX[4], WY[4];
    CubicWeights(SX - X0, WX);
    CubicWeights(SY - Y0, WY);
    // Inside the source (with one pixel more to read into the fourth lane) the samples are read
    // four bytes at a time; elsewhere pixel by pixel, the background outside.
    const int XS = X0 - 1 - Frame, YS = Y0 - 1 - Frame;
    const bool Inside = XS >= 0 && XS + 4 < R.SW && YS >= 0 && YS + 3 < R.SH;
    __m256d Sum = _mm256_setzero_pd();
    for (int K = 0; K < 4; ++K) {
      __m256d RowSum = _mm256_setzero_pd();
      for (int L = 0; L < 4; ++L) {
        __m256d P;
        if (Inside) {
          int32_t Bytes;
          std::memcpy(&Bytes, R.S[YS + K] + int64_t(XS + L) * 3, 4);
          P = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(Bytes)));
        } else {
          P = Lanes3(PaddedPixel<3>(R, X0 - 1 + L, Y0 - 1 + K));
        }
        RowSum = _mm256_add_pd(RowSum, _mm256_mul_pd(_mm256_set1_pd(WX[L]), P));
      }
      Sum = _mm256_add_pd(Sum, _mm256_mul_pd(_mm256_set1_pd(WY[K]), RowSum));
    }
    double S[4];
    _mm256_storeu_pd(S, Sum);
    uint8_t *Out = Row + int64_t(I) * 3;
    for (int C = 0; C < 3; ++C)
      Out[C] = BicubicByte(S[C]);
  }
}

bool HasAvx2() {
  static const bool Has = __builtin_cpu_supports("avx2");
  return Has;
}
#endif

template <int BPP> void RotateRowOf(const TRotateJob &R, int Quality, int FJ, uint8_t *Row) {
#if defined(__x86_64__)
  if (BPP == 3 && Quality == 2 && HasAvx2()) {
    BicubicRow3Avx2(R, FJ, Row);
    return;
  }
#endif
  if (Quality == 1)
    RotateRow<BPP, 1>(R, FJ, Row);
  else if (Quality == 2)
    RotateRow<BPP, 2>(R, FJ, Row);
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
    std::vector<const uint8_t *> SourceRows(static_cast<size_t>(SH));
    for (int Y = 0; Y < SH; ++Y)
      SourceRows[Y] = S[Y];
    const TRotateJob Job{SourceRows.data(), SW, SH, Bg, DXCos.data(), DXSin.data(), Sin, Cos, CX, CY, TY, FW};
    const size_t RowLen = static_cast<size_t>(New->GetRowLen()), Written = size_t(FW) * BPP;
    // Result row FJ is target row FJ + 3; progress counts the target's rows.
    auto Band = [&](int First, int End, TProgressSteps *P) {
      for (int FJ = First; FJ < End; ++FJ) {
        uint8_t *Row = D[FJ];
        // Every pixel is written; only the row's padding needs clearing.
        std::memset(Row + Written, 0, RowLen - Written);
        if (Quality == 1 || Quality == 2)
          RotateRowOf<BPP>(Job, Quality, FJ, Row);
        else
          std::memset(Row, 0, Written);
        if (P)
          P->Reach(FJ + Frame + 1);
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
