// Area-weighted resampling: both axes are cut into segments at every source and destination
// pixel boundary; each segment adds its area times an interpolated sample of its source pixel.
#include "imagecore/Resample.h"

#include <array>
#include <cmath>
#include <vector>

#include "imagecore/PxBitmap.h"
#include "imagecore/ResampleBands_p.h"
#include "imagecore/Resample_p.h"

namespace {

struct TSegments {
  std::vector<int> Src, Dst;
  std::vector<double> Width, Frac; // width in source pixels; far end inside the source pixel
};

TSegments BuildSegments(int SrcSize, int DstSize, double G) {
  TSegments S;
  const size_t Reserve = static_cast<size_t>(SrcSize) + DstSize;
  S.Src.reserve(Reserve);
  S.Dst.reserve(Reserve);
  S.Width.reserve(Reserve);
  S.Frac.reserve(Reserve);
  auto Add = [&](int C, int D, double W, double M) {
    S.Src.push_back(std::min(C, SrcSize - 1));
    S.Dst.push_back(D);
    S.Width.push_back(W);
    S.Frac.push_back(M);
  };
  double Pos = 0, NextSrc = 1, NextDst = G;
  int C = 0, D = 0;
  while (D < DstSize) {
    if (NextSrc < NextDst - 0.0001 && C < SrcSize - 1) {
      Add(C, D, NextSrc - Pos, 1.0);
      Pos = NextSrc;
      ++C;
      NextSrc += 1;
    } else {
      // A source boundary this close to the destination boundary ends the source pixel too.
      const bool Both = NextSrc <= NextDst + 0.0001;
      Add(C, D, NextDst - Pos, Both ? 1.0 : NextDst - C);
      Pos = NextDst;
      ++D;
      NextDst = (D + 1) * G;
      if (Both) {
        ++C;
        NextSrc += 1;
      }
    }
  }
  return S;
}

// Four source rows around row R (R - 1 .. R + 2, clamped into the image), copied so that a
// file-stored source needs one mapped row at a time.
class TRowWindow {
public:
  TRowWindow(const TBandRows &Source, int Width, int Height) : FSource(Source), FHeight(Height) {
    const size_t Len = static_cast<size_t>(Width) * 3;
    for (auto &Row : FRows)
      Row.resize(Len);
  }
  void MoveTo(int R) {
    if (R == FRow)
      return;
    if (R == FRow + 1) {
      std::swap(FRows[0], FRows[1]);
      std::swap(FRows[1], FRows[2]);
      std::swap(FRows[2], FRows[3]);
      Load(3, R + 2);
    } else {
      for (int K = 0; K < 4; ++K)
        Load(K, R - 1 + K);
    }
    FRow = R;
  }
  // Row R + Offset (Offset -1 .. 2).
  const uint8_t *Row(int Offset) const { return FRows[Offset + 1].data(); }

private:
  void Load(int Slot, int Y) {
    const uint8_t *S = FSource.Row(std::clamp(Y, 0, FHeight - 1));
    std::memcpy(FRows[Slot].data(), S, FRows[Slot].size());
  }
  const TBandRows &FSource;
  int FHeight;
  int FRow = -10;
  std::array<std::vector<uint8_t>, 4> FRows;
};

// Trunc that takes a value a hair below a whole number (round-off of sums and weights that add up
// to 1) as that number, so a flat colour stays flat.
double TruncNear(double V) {
  return std::trunc(V + 1e-6);
}

double Lerp(double A, double B, double T) {
  return A + (B - A) * T;
}

} // namespace

double CubicInterpolate4(double P0, double P1, double P2, double P3, double T) {
  auto W = [](double D) {
    D = std::fabs(D);
    if (D < 1)
      return D * D * D - 2 * D * D + 1;
    if (D < 2)
      return -D * D * D + 5 * D * D - 8 * D + 4;
    return 0.0;
  };
  const double V = P0 * W(T + 1) + P1 * W(T) + P2 * W(1 - T) + P3 * W(2 - T);
  return std::clamp(V, 0.0, 255.0);
}

namespace {

struct TAreaRow {
  const TRowWindow &Window;
  const TSegments &XS;
  int SW;
  double *Acc;
};

double Px(const uint8_t *Row, int SW, int C, int Ch) {
  return double(Row[std::clamp(C, 0, SW - 1) * 3 + Ch]);
}

double CubicX(const uint8_t *Row, int SW, int C, int Ch, double T) {
  return CubicInterpolate4(Px(Row, SW, C - 1, Ch), Px(Row, SW, C, Ch), Px(Row, SW, C + 1, Ch),
                           Px(Row, SW, C + 2, Ch), T);
}

// One source-row segment of height H (far end MY) added to the accumulators; the sampling rule
// is chosen once per call (Mode 0 enlarges both ways, 1 only x, 2 only y, 3 neither).
template <int Mode, bool Cubic> void AccumulateRow(const TAreaRow &R, double H, double MY) {
  const uint8_t *R0 = R.Window.Row(0);
  const uint8_t *R1 = R.Window.Row(1);
  const int SW = R.SW;
  const int Count = static_cast<int>(R.XS.Src.size());
  for (int XI = 0; XI < Count; ++XI) {
    const int C = R.XS.Src[XI];
    const double Area = R.XS.Width[XI] * H, MX = R.XS.Frac[XI];
    double *A = R.Acc + static_cast<size_t>(R.XS.Dst[XI]) * 3;
    for (int Ch = 0; Ch < 3; ++Ch) {
      double V;
      if constexpr (Mode == 3) {
        V = R0[C * 3 + Ch];
      } else if constexpr (!Cubic) {
        if constexpr (Mode == 0)
          V = Lerp(Lerp(Px(R0, SW, C, Ch), Px(R0, SW, C + 1, Ch), MX),
                   Lerp(Px(R1, SW, C, Ch), Px(R1, SW, C + 1, Ch), MX), MY);
        else if constexpr (Mode == 1)
          V = Lerp(Px(R0, SW, C, Ch), Px(R0, SW, C + 1, Ch), MX);
        else
          V = Lerp(Px(R0, SW, C, Ch), Px(R1, SW, C, Ch), MY);
      } else if constexpr (Mode == 0) {
        double T[4];
        for (int K = 0; K < 4; ++K)
          T[K] = TruncNear(CubicX(R.Window.Row(K - 1), SW, C, Ch, MX));
        V = CubicInterpolate4(T[0], T[1], T[2], T[3], MY);
      } else if constexpr (Mode == 1) {
        V = CubicX(R0, SW, C, Ch, MX);
      } else {
        V = CubicInterpolate4(Px(R.Window.Row(-1), SW, C, Ch), Px(R0, SW, C, Ch), Px(R1, SW, C, Ch),
                              Px(R.Window.Row(2), SW, C, Ch), MY);
      }
      A[Ch] += Area * V;
    }
  }
}

using TAccumulate = void (*)(const TAreaRow &, double, double);

TAccumulate AccumulatorOf(int Mode, bool Cubic) {
  switch (Mode) {
  case 0: return Cubic ? AccumulateRow<0, true> : AccumulateRow<0, false>;
  case 1: return Cubic ? AccumulateRow<1, true> : AccumulateRow<1, false>;
  case 2: return Cubic ? AccumulateRow<2, true> : AccumulateRow<2, false>;
  default: return AccumulateRow<3, false>;
  }
}

} // namespace

void AreaResampleRGB24(TPxBitmap *Source, TPxBitmap *Dest, bool Cubic, QObject *Sender,
                       const TPxProgressEvent &OnProgress) {
  if (Source)
    AreaResamplePart(WholeImage(Source), Dest, Cubic, Sender, OnProgress);
}

void AreaResamplePart(const TSourcePart &Source, TPxBitmap *Dest, bool Cubic, QObject *Sender,
                      const TPxProgressEvent &OnProgress) {
  if (!Source.Bitmap || !Dest || Source.Bitmap == Dest || Source.Bitmap->GetPixelFormat() != pxRGB24 ||
      Dest->GetPixelFormat() != pxRGB24)
    return;
  const int SW = Source.W, SH = Source.H;
  const int DW = Dest->GetWidth(), DH = Dest->GetHeight();
  if (SW <= 0 || SH <= 0 || DW <= 0 || DH <= 0)
    return;
  const double GX = double(SW) / DW, GY = double(SH) / DH;
  const int Mode = GX < 1 && GY < 1 ? 0 : GX < 1 ? 1 : GY < 1 ? 2 : 3;
  const TSegments XS = BuildSegments(SW, DW, GX);
  const TSegments YS = BuildSegments(SH, DH, GY);
  const double Norm = 1.0 / (GX * GY);
  // First segment of every destination row (each row has at least one).
  const int YCount = static_cast<int>(YS.Src.size());
  std::vector<int> RowStart(static_cast<size_t>(DH) + 1, YCount);
  for (int YI = YCount - 1; YI >= 0; --YI)
    RowStart[YS.Dst[YI]] = YI;
  const int DestLen = Dest->GetRowLen();
  TPxAccessScope SS(Source.Bitmap, pxaRead), SD(Dest, pxaWrite);
  const TBandRows Src(Source.Bitmap, Source.X, Source.Y), Dst(Dest);
  const TAccumulate Accumulate = AccumulatorOf(Mode, Cubic);
  TProgressSteps Steps(Sender, OnProgress, DH,
                       [DH](int I) { return static_cast<int>(double(I + 1) / DH * 100); });
  auto Band = [&](int First, int End, TProgressSteps *Progress) {
    std::vector<double> Acc(static_cast<size_t>(DW) * 3);
    TRowWindow Window(Src, SW, SH);
    const TAreaRow Row{Window, XS, SW, Acc.data()};
    for (int YI = RowStart[First]; YI < RowStart[End]; ++YI) {
      Window.MoveTo(YS.Src[YI]);
      Accumulate(Row, YS.Width[YI], YS.Frac[YI]);
      const bool RowEnds = YI + 1 == YCount || YS.Dst[YI + 1] != YS.Dst[YI];
      if (!RowEnds)
        continue;
      uint8_t *D = Dst.Row(YS.Dst[YI]);
      for (int K = 0; K < DW * 3; ++K)
        D[K] = static_cast<uint8_t>(std::clamp(TruncNear(Acc[K] * Norm), 0.0, 255.0));
      std::memset(D + 3 * DW, 0, static_cast<size_t>(DestLen - 3 * DW));
      std::fill(Acc.begin(), Acc.end(), 0.0);
      if (Progress)
        Progress->Reach(YS.Dst[YI] + 1);
    }
  };
  RunBands(DH, BandThreadCount(Src, Dst, static_cast<int64_t>(std::max(SW, DW)) * std::max(SH, DH)), Band,
           &Steps);
  Steps.Finish();
}
