// Kernel resampling: contribution lists per destination column and row, a horizontal pass into
// an intermediate of DW x SH, then a vertical pass into the destination.
#include "imagecore/Resample.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "imagecore/PxBitmap.h"
#include "imagecore/PxWorkBitmap.h"
#include "imagecore/ResampleBands_p.h"
#include "imagecore/Resample_p.h"

namespace {

double Sinc(double X) {
  if (X == 0)
    return 1;
  const double P = X * std::numbers::pi;
  return std::sin(P) / P;
}

// Weighted source indices of every destination position, flattened; weights are 8-bit fixed
// point (256 = 1.0), never 0, and as no kernel passes 1 never beyond 256 either way.
struct TContribTable {
  std::vector<int32_t> Start; // Count + 1 entries into Index/Weight
  std::vector<int32_t> Index;
  std::vector<int16_t> Weight;
  std::vector<int32_t> WeightSum;
};

int RoundWeight(double V) {
  return static_cast<int>(std::nearbyint(V));
}

TContribTable BuildContribs(int SrcSize, int DstSize, double Scale, TResampleFilter Filter) {
  TContribTable T;
  T.Start.reserve(static_cast<size_t>(DstSize) + 1);
  T.WeightSum.reserve(static_cast<size_t>(DstSize));
  const double Support = ResampleFilterSupport(Filter);
  const bool Enlarge = Scale >= 1;
  const double W = Enlarge ? Support : Support / Scale;
  const double F = Enlarge ? 1.0 : 1.0 / Scale;
  auto Reflect = [SrcSize](int64_t J) {
    if (J < 0)
      J = -J;
    if (J >= SrcSize)
      J = 2 * static_cast<int64_t>(SrcSize) - 1 - J;
    return static_cast<int32_t>(std::clamp<int64_t>(J, 0, SrcSize - 1));
  };
  for (int I = 0; I < DstSize; ++I) {
    T.Start.push_back(static_cast<int32_t>(T.Index.size()));
    const double Center = I / Scale;
    const auto Left = static_cast<int64_t>(std::floor(Center - W));
    const auto Right = static_cast<int64_t>(std::ceil(Center + W));
    int32_t Sum = 0;
    for (int64_t J = Left; J <= Right; ++J) {
      const int Weight = Enlarge ? RoundWeight(ResampleFilterKernel(Filter, Center - J) * 256)
                                 : RoundWeight(ResampleFilterKernel(Filter, (Center - J) / F) * 256 / F);
      if (Weight == 0)
        continue;
      T.Index.push_back(Reflect(J));
      T.Weight.push_back(static_cast<int16_t>(Weight));
      Sum += Weight;
    }
    if (static_cast<int32_t>(T.Index.size()) == T.Start.back()) {
      // Far reductions round every weight to 0: take the pixel nearest the centre instead of
      // leaving the result black.
      T.Index.push_back(Reflect(static_cast<int64_t>(std::ceil(Center - 0.5))));
      T.Weight.push_back(256);
      Sum = 256;
    }
    T.WeightSum.push_back(Sum);
  }
  T.Start.push_back(static_cast<int32_t>(T.Index.size()));
  return T;
}

// A weighted sum back to a byte: divided by the weight sum, or for weights that cancel out
// (sum 0) taken as 8-bit fixed point.
class TFinish {
public:
  explicit TFinish(int32_t WeightSum) : FDivide(WeightSum == 0 ? 1 : WeightSum), FZero(WeightSum == 0) {}
  uint8_t operator()(int32_t Sum) const {
    if (FZero)
      return static_cast<uint8_t>(std::min<uint32_t>(static_cast<uint32_t>(Sum) >> 8, 255));
    return FDivide(Sum);
  }
  template <int Count>
  [[gnu::always_inline]] void Run(const int32_t *__restrict Sums, uint8_t *__restrict Out) const {
    if (!FZero) {
      FDivide.Run<Count>(Sums, Out);
      return;
    }
    for (int I = 0; I < Count; ++I)
      Out[I] = (*this)(Sums[I]);
  }

private:
  TByteDivider FDivide;
  bool FZero;
};

// Destination columns 0 .. DW - 1 of a group's N rows from its interleaved tile (see
// THorizontalGroup); the hot loop of the kernel resamplers, built for AVX2 too where the
// processor has it (the same integer arithmetic, so the same bytes).
template <int C, int Group, int Lanes>
[[gnu::always_inline]] inline void
HorizontalColumnsOf(const uint8_t *Pixels, const int32_t *Start, const int32_t *Index, const int16_t *Weight,
                    const TFinish *Finish, int DW, uint8_t *const *Out, int N) {
  for (int I = 0; I < DW; ++I) {
    int32_t A[Lanes] = {};
    for (int32_t K = Start[I]; K < Start[I + 1]; ++K) {
      const uint8_t *__restrict P = Pixels + static_cast<int64_t>(Index[K]) * Lanes;
      const int16_t W = Weight[K];
      for (int L = 0; L < Lanes; ++L)
        A[L] += int16_t(P[L]) * W;
    }
    uint8_t Q[Lanes];
    Finish[I].template Run<Lanes>(A, Q);
    for (int R = 0; R < N; ++R)
      for (int Ch = 0; Ch < C; ++Ch)
        Out[R][I * C + Ch] = Q[Ch * Group + R];
  }
}

__attribute__((target_clones("avx2", "default"))) void
HorizontalColumns(int C, const uint8_t *Pixels, const int32_t *Start, const int32_t *Index,
                  const int16_t *Weight, const TFinish *Finish, int DW, uint8_t *const *Out, int N) {
  if (C == 1)
    HorizontalColumnsOf<1, 32, 32>(Pixels, Start, Index, Weight, Finish, DW, Out, N);
  else
    HorizontalColumnsOf<3, 10, 32>(Pixels, Start, Index, Weight, Finish, DW, Out, N);
}

// The horizontal pass of a group of source rows at once. Every row of a group takes the same
// source columns and weights, so the group's rows are first interleaved per pixel (Lanes bytes:
// channel c of group row r at c * Group + r, the lanes past C * Group 0) and each weight then
// multiplies one run of Lanes values, which the compiler turns into vector code.
template <int C> struct THorizontalGroup {
  static_assert(C == 1 || C == 3);
  static constexpr int Lanes = 32;
  static constexpr int Group = C == 1 ? 32 : 10;

  const TContribTable &T;
  const std::vector<TFinish> &Finish;
  int SW, DW;
  std::vector<uint8_t> Tile; // SW pixels of Lanes bytes

  THorizontalGroup(const TContribTable &Table, const std::vector<TFinish> &Finishers, int SourceWidth,
                   int DestWidth)
      : T(Table), Finish(Finishers), SW(SourceWidth), DW(DestWidth),
        Tile(static_cast<size_t>(SourceWidth) * Lanes) {}

  // Rows[0 .. N - 1] (N <= Group) into Out[0 .. N - 1].
  void Run(const uint8_t *const *Rows, uint8_t *const *Out, int N) {
    for (int R = 0; R < N; ++R) {
      const uint8_t *S = Rows[R];
      uint8_t *D = Tile.data() + R;
      for (int X = 0; X < SW; ++X, S += C, D += Lanes)
        for (int Ch = 0; Ch < C; ++Ch)
          D[Ch * Group] = S[Ch];
    }
    HorizontalColumns(C, Tile.data(), T.Start.data(), T.Index.data(), T.Weight.data(), Finish.data(), DW, Out,
                      N);
  }
};

// A[I] += the weighted sum of Rows[K][X0 + I] for I < Block; the sums are apart from the rows,
// which with a constant Block makes the loop vector code.
template <int Block>
[[gnu::always_inline]] inline void SumBlock(const uint8_t *const *Rows, const int16_t *Weight, int Taps,
                                            int X0, int32_t *__restrict A) {
  for (int K = 0; K < Taps; ++K) {
    const uint8_t *__restrict Row = Rows[K] + X0;
    const int16_t W = Weight[K];
    for (int I = 0; I < Block; ++I)
      A[I] += int16_t(Row[I]) * W;
  }
}

// One destination row from intermediate rows Rows[0 .. Taps - 1] with weights Weight: Count
// values, each written once (GreyToRGB: as B = G = R). Blocks of columns sum in registers.
__attribute__((target_clones("avx2", "default"))) void VerticalRow(const uint8_t *const *Rows,
                                                                   const int16_t *Weight, int Taps, int Count,
                                                                   const TFinish &Finish, bool GreyToRGB,
                                                                   uint8_t *D) {
  constexpr int Block = 32;
  for (int X0 = 0; X0 < Count; X0 += Block) {
    const int N = std::min(Block, Count - X0);
    int32_t A[Block] = {};
    if (N == Block) {
      SumBlock<Block>(Rows, Weight, Taps, X0, A);
    } else {
      for (int K = 0; K < Taps; ++K) {
        const uint8_t *Row = Rows[K] + X0;
        const int16_t W = Weight[K];
        for (int I = 0; I < N; ++I)
          A[I] += int16_t(Row[I]) * W;
      }
    }
    uint8_t Q[Block];
    Finish.Run<Block>(A, Q);
    if (GreyToRGB) {
      for (int I = 0; I < N; ++I)
        std::memset(D + 3 * (X0 + I), Q[I], 3);
    } else {
      std::memcpy(D + X0, Q, static_cast<size_t>(N));
    }
  }
}

// The finishing rule of every position of a table.
std::vector<TFinish> FinishersOf(const TContribTable &T) {
  std::vector<TFinish> F;
  F.reserve(T.WeightSum.size());
  for (int32_t S : T.WeightSum)
    F.emplace_back(S);
  return F;
}

// Source rows (bytes per pixel C; a 1-bit source expanded to bytes) through the horizontal lists
// into an intermediate, then the destination rows from the intermediate's rows. A band of
// destination rows makes the intermediate rows of the source rows it reads; one band of every
// row reports the progress values as the single pass did (per source row, then per destination
// column in their order as the rows complete).
template <int C> struct TKernelPass {
  using THorizontal = THorizontalGroup<C>;
  TSourcePart Source;
  TPxBitmap *Dest;
  TResampleFilter Filter;
  bool OneBitSource;
  bool GreyToRGB; // one channel written as B = G = R
  QObject *Sender;
  const TPxProgressEvent *OnProgress;

  void Run() {
    const int SW = Source.W, SH = Source.H;
    const int DW = Dest->GetWidth(), DH = Dest->GetHeight();
    if (SW == 0 || SH == 0 || DW <= 0 || DH <= 0)
      return;
    if (SW < 2 && SH < 2)
      return;
    const double XScale = (SW == 1 || DW == 1) ? double(DW) / SW : double(DW - 1) / (SW - 1);
    const double YScale = (SH == 1 || DH == 1) ? double(DH) / SH : double(DH - 1) / (SH - 1);
    const double T = 100.0 / (SH + DW + 0.5);
    const TContribTable H = BuildContribs(SW, DW, XScale, Filter);
    const TContribTable V = BuildContribs(SH, DH, YScale, Filter);
    const std::vector<TFinish> HFinish = FinishersOf(H), VFinish = FinishersOf(V);
    TPxAccessScope SS(Source.Bitmap, pxaRead), SD(Dest, pxaWrite);
    const TBandRows Src(Source.Bitmap, Source.X, Source.Y), Dst(Dest);
    const int DestLen = Dest->GetRowLen();
    TProgressSteps Steps(Sender, *OnProgress, SH + DW, [T](int I) { return static_cast<int>((I + 1) * T); });
    auto Band = [&](int First, int End, TProgressSteps *Progress) {
      int Low = SH, High = -1;
      for (int32_t K = V.Start[First]; K < V.Start[End]; ++K) {
        Low = std::min(Low, V.Index[K]);
        High = std::max(High, V.Index[K]);
      }
      TPxWorkBitmap Work(DW, High - Low + 1, 8 * C);
      // Rows of a 1-bit source are expanded to bytes and those of a file-stored one copied, as a
      // file maps one row at a time.
      const bool Hold = OneBitSource || !Src.Shared();
      std::vector<uint8_t> Held(Hold ? static_cast<size_t>(SW) * C * THorizontal::Group : 0);
      THorizontal Horizontal(H, HFinish, SW, DW);
      const uint8_t *In[THorizontal::Group];
      uint8_t *Out[THorizontal::Group];
      for (int Y0 = Low; Y0 <= High; Y0 += THorizontal::Group) {
        const int N = std::min(THorizontal::Group, High + 1 - Y0);
        for (int R = 0; R < N; ++R) {
          In[R] = Src.Row(Y0 + R);
          if (Hold) {
            uint8_t *E = Held.data() + static_cast<size_t>(R) * SW * C;
            if (OneBitSource)
              ExpandBitsToBytes(In[R], Src.FirstBit(), E, SW);
            else
              std::memcpy(E, In[R], static_cast<size_t>(SW) * C);
            In[R] = E;
          }
          Out[R] = Work.GetScanline(Y0 + R - Low);
        }
        Horizontal.Run(In, Out, N);
        if (Progress)
          Progress->Reach(Y0 + N);
      }
      if (Progress)
        Progress->Reach(SH);
      const int Bytes = DW * C;
      std::vector<const uint8_t *> Rows;
      for (int R = First; R < End; ++R) {
        Rows.clear();
        for (int32_t K = V.Start[R]; K < V.Start[R + 1]; ++K)
          Rows.push_back(Work.GetScanline(V.Index[K] - Low));
        uint8_t *D = Dst.Row(R);
        VerticalRow(Rows.data(), V.Weight.data() + V.Start[R], static_cast<int>(Rows.size()), Bytes,
                    VFinish[R], GreyToRGB, D);
        const int Written = GreyToRGB ? 3 * DW : Bytes;
        std::memset(D + Written, 0, static_cast<size_t>(DestLen - Written));
        if (Progress)
          Progress->Reach(SH + (R + 1 == DH ? DW : static_cast<int>(static_cast<int64_t>(R + 1) * DW / DH)));
      }
    };
    // Strong reductions write little but read every source pixel: both count.
    RunBands(DH,
             BandThreadCount(Src, Dst, static_cast<int64_t>(DW) * (SH + DH) + static_cast<int64_t>(SW) * SH),
             Band, &Steps);
    Steps.Finish();
  }
};

bool IsFastFilter(TResampleFilter F) {
  return F >= rfFastLinear && F <= rfProjectWB;
}

bool IsKernelFilter(TResampleFilter F) {
  return F >= rfTriangle && F <= rfLinear;
}

const TPxProgressEvent NoProgress;

} // namespace

double ResampleFilterSupport(TResampleFilter Filter) {
  switch (Filter) {
  case rfBell: return 1.5;
  case rfBSpline:
  case rfMitchell: return 2.0;
  case rfLanczos3: return 3.0;
  default: return 1.0;
  }
}

double ResampleFilterKernel(TResampleFilter Filter, double X) {
  const double A = std::fabs(X);
  switch (Filter) {
  case rfTriangle: return A < 1 ? 1 - A : 0;
  case rfHermite: return A < 1 ? (2 * A - 3) * A * A + 1 : 0;
  case rfBell:
    if (A < 0.5)
      return 0.75 - A * A;
    if (A < 1.5)
      return 0.5 * (A - 1.5) * (A - 1.5);
    return 0;
  case rfBSpline:
    if (A < 1)
      return 0.5 * A * A * A - A * A + 2.0 / 3.0;
    if (A < 2)
      return (2 - A) * (2 - A) * (2 - A) / 6;
    return 0;
  case rfLanczos3: return A < 3 ? Sinc(X) * Sinc(X / 3) : 0;
  case rfMitchell:
    if (A < 1)
      return (7 * A * A * A - 12 * A * A + 16.0 / 3.0) / 6;
    if (A < 2)
      return (-7.0 / 3.0 * A * A * A + 12 * A * A - 20 * A + 32.0 / 3.0) / 6;
    return 0;
  case rfNearest: return X > -0.5 && X <= 0.5 ? 1 : 0;
  case rfLinear:
    if (X < -1)
      return 0;
    if (X < 0)
      return 1 + X;
    if (X < 1)
      return 1 - X;
    return 0;
  default: return 0;
  }
}

TSourcePart WholeImage(TPxBitmap *Bitmap) {
  return TSourcePart{Bitmap, 0, 0, Bitmap->GetWidth(), Bitmap->GetHeight()};
}

void ResampleRGB24Part(const TSourcePart &Source, TPxBitmap *Dest, TResampleFilter Filter, QObject *Sender,
                       const TPxProgressEvent &OnProgress) {
  if (!Source.Bitmap || !Dest || Source.Bitmap == Dest)
    return;
  if (IsFastFilter(Filter)) {
    if (Source.Bitmap->GetPixelFormat() != pxRGB24)
      return;
    switch (Filter) {
    case rfFastLinear: FastResamplePart(Source, Dest, pxRGB24, Sender, OnProgress); break;
    case rfBilinear: AreaResamplePart(Source, Dest, false, Sender, OnProgress); break;
    case rfBicubic: AreaResamplePart(Source, Dest, true, Sender, OnProgress); break;
    default: ProjectResamplePart(Source, Dest, Filter == rfProjectWB, Sender, OnProgress); break;
    }
    return;
  }
  if (!IsKernelFilter(Filter) || Source.Bitmap->GetPixelFormat() != pxRGB24 ||
      Dest->GetPixelFormat() != pxRGB24)
    return;
  TKernelPass<3>{Source, Dest, Filter, false, false, Sender, &OnProgress}.Run();
}

void Resample1BitPart(const TSourcePart &Source, TPxBitmap *Dest, TResampleFilter Filter) {
  if (!Source.Bitmap || !Dest || Source.Bitmap == Dest)
    return;
  if (IsFastFilter(Filter)) {
    if (Source.Bitmap->GetPixelFormat() != px1Bit)
      return;
    if (IsProjectionFilter(Filter))
      ProjectResamplePart(Source, Dest, Filter == rfProjectWB, nullptr, NoProgress);
    else
      FastResamplePart(Source, Dest, pxRGB24, nullptr, NoProgress);
    return;
  }
  if (!IsKernelFilter(Filter) || Source.Bitmap->GetPixelFormat() != px1Bit ||
      Dest->GetPixelFormat() != pxRGB24)
    return;
  TKernelPass<1>{Source, Dest, Filter, true, true, nullptr, &NoProgress}.Run();
}

void ResampleGray8Part(const TSourcePart &Source, TPxBitmap *Dest, TResampleFilter Filter) {
  if (!Source.Bitmap || !Dest || Source.Bitmap == Dest || Source.Bitmap->GetPixelFormat() != px8Gray)
    return;
  if (IsFastFilter(Filter)) {
    FastResamplePart(Source, Dest, px8Gray, nullptr, NoProgress);
    return;
  }
  if (!IsKernelFilter(Filter) || Dest->GetPixelFormat() != px8Gray)
    return;
  TKernelPass<1>{Source, Dest, Filter, false, false, nullptr, &NoProgress}.Run();
}

void ResampleRGB24(TPxBitmap *Source, TPxBitmap *Dest, TResampleFilter Filter, QObject *Sender,
                   const TPxProgressEvent &OnProgress) {
  if (Source && Dest && Source != Dest)
    ResampleRGB24Part(WholeImage(Source), Dest, Filter, Sender, OnProgress);
}

void Resample1Bit(TPxBitmap *Source, TPxBitmap *Dest, TResampleFilter Filter) {
  if (Source && Dest && Source != Dest)
    Resample1BitPart(WholeImage(Source), Dest, Filter);
}

void ResampleGray8(TPxBitmap *Source, TPxBitmap *Dest, TResampleFilter Filter) {
  if (Source && Dest && Source != Dest)
    ResampleGray8Part(WholeImage(Source), Dest, Filter);
}
