// Fast resampling: 17-bit fixed-point interpolation on enlarging axes, truncated run means on
// reducing ones, and the box reduction of 1-bit images to grey.
#include "imagecore/Resample.h"

#include <cmath>
#include <vector>

#include "imagecore/PxBitmap.h"
#include "imagecore/PxWorkBitmap.h"
#include "imagecore/ResampleBands_p.h"
#include "imagecore/Resample_p.h"

namespace {

// Scales a part of a bitmap into a destination whose size is already set. Tables built once per
// call tell which source positions each destination column and row reads; bands of destination
// rows then run a horizontal pass into work rows of their own and a vertical pass out of them. The
// bands share the tables but only read them. A 1-bit source that shrinks on both axes takes
// another path, which counts set bits per block through prefix sums. Both bitmaps are opened for
// access before their rows are taken.
enum TAxisMode { amInterpolate, amCopy, amMean };

// Per destination position along one axis: left index, 17-bit fraction, last index of the run.
struct TAxisTable {
  std::vector<int> Q, F, R;
};

// Scale is destination over source. With 10 source and 5 destination positions it is 0.5, and
// position 1 gets Q = 2, F = 0 and R = 4; R belongs to the run, so position 2 starts on the same
// index. Nudge lifts an end that the division left just under a whole number, which truncation
// would otherwise drop by one.
TAxisTable BuildAxis(int SrcSize, int DstSize, double Scale, bool Nudge) {
  TAxisTable A;
  A.Q.resize(static_cast<size_t>(DstSize));
  A.F.resize(static_cast<size_t>(DstSize));
  A.R.resize(static_cast<size_t>(DstSize));
  for (int I = 0; I < DstSize; ++I) {
    const double P = I / Scale;
    const double T = std::trunc(P);
    A.Q[I] = std::min(static_cast<int>(T), SrcSize - 1);
    // 131072 is 2^17, so F lies in 0 .. 131071; a position of 2.25 gives 32768.
    A.F[I] = static_cast<int>((P - T) * 131072);
    const double End = std::min(I + 1, DstSize - 1) / Scale + (Nudge ? 1e-10 : 0);
    // Never below Q, so a run holds at least one index and the means can divide by its length.
    A.R[I] = std::clamp(static_cast<int>(End), A.Q[I], SrcSize - 1);
  }
  return A;
}

// The source rows destination row J reads.
void RowsOfLine(const TAxisTable &Y, TAxisMode Mode, int J, int SH, int &Low, int &High) {
  switch (Mode) {
  case amCopy: Low = High = J; break;
  case amInterpolate:
    Low = Y.Q[J];
    High = std::min(Y.Q[J] + 1, SH - 1);
    break;
  case amMean:
    Low = Y.Q[J];
    High = Y.R[J];
    break;
  }
}

// Source (1-bit rows expanded to bytes) into Dest; C bytes per work pixel. GreyToRGB writes one
// channel as B = G = R. Force interpolates on both axes whatever their scale. A band of
// destination rows first runs the source rows it reads through the horizontal pass.
template <int C>
void FastLinear(const TSourcePart &Source, TPxBitmap *Dest, bool OneBit, bool GreyToRGB, bool Force,
                QObject *Sender, const TPxProgressEvent &OnProgress) {
  const int SW = Source.W, SH = Source.H;
  const int DW = Dest->GetWidth(), DH = Dest->GetHeight();
  const double XS = double(DW) / SW, YS = double(DH) / SH;
  // Equal sizes divide to exactly 1, so the comparison is reliable and a copying axis can count on
  // DW == SW.
  const TAxisMode XMode = Force || XS > 1 ? amInterpolate : XS == 1 ? amCopy : amMean;
  const TAxisMode YMode = Force || YS > 1 ? amInterpolate : YS == 1 ? amCopy : amMean;
  const TAxisTable X = BuildAxis(SW, DW, XS, true);
  const TAxisTable Y = BuildAxis(SH, DH, YS, false);
  // The extra 0.5 keeps the percentage under 100: step 200 of 200 gives 99.75, truncated to 99.
  const double T = 100.0 / (SH + DH + 0.5);
  TPxAccessScope SS(Source.Bitmap, pxaRead), SD(Dest, pxaWrite);
  const TBandRows Src(Source.Bitmap, Source.X, Source.Y), Dst(Dest);
  const int DestLen = Dest->GetRowLen();
  TProgressSteps Steps(Sender, OnProgress, SH + DH, [T](int I) { return static_cast<int>(I * T); });
  // Each band has its own work rows and sums, so a source row needed by two bands is filtered
  // twice rather than shared. A band must hold at least one destination row, since Low and High
  // start out as an empty range.
  auto Band = [&](int First, int End, TProgressSteps *Progress) {
    int Low = SH, High = -1;
    for (int J = First; J < End; ++J) {
      int L, H;
      RowsOfLine(Y, YMode, J, SH, L, H);
      Low = std::min(Low, L);
      High = std::max(High, H);
    }
    // Holds source rows Low .. High alone, hence the "- Low" wherever a row of it is fetched.
    TPxWorkBitmap Work(DW, High - Low + 1, 8 * C);
    std::vector<uint8_t> Expanded(OneBit ? static_cast<size_t>(SW) : 0);
    for (int Row = Low; Row <= High; ++Row) {
      const uint8_t *S = Src.Row(Row);
      if (OneBit) {
        ExpandBitsToBytes(S, Src.FirstBit(), Expanded.data(), SW);
        S = Expanded.data();
      }
      uint8_t *W = Work.GetScanline(Row - Low);
      if (XMode == amCopy) {
        std::memcpy(W, S, static_cast<size_t>(DW) * C);
      } else {
        for (int I = 0; I < DW; ++I) {
          const int Q = X.Q[I];
          if (XMode == amInterpolate) {
            // At the right edge both samples are the last column, which keeps the read inside the
            // row.
            const int Q2 = std::min(Q + 1, SW - 1);
            for (int Ch = 0; Ch < C; ++Ch)
              W[I * C + Ch] = static_cast<uint8_t>(Interpolate17(S[Q * C + Ch], S[Q2 * C + Ch], X.F[I]));
          } else {
            const int N = X.R[I] - Q + 1;
            for (int Ch = 0; Ch < C; ++Ch) {
              // The mean is truncated, not rounded: 10, 10 and 12 give 32 / 3 = 10.
              int Sum = 0;
              for (int K = Q; K <= X.R[I]; ++K)
                Sum += S[K * C + Ch];
              W[I * C + Ch] = static_cast<uint8_t>(Sum / N);
            }
          }
        }
      }
      if (Progress)
        Progress->Reach(Row + 1);
    }
    // High may lie before the last source row; this completes the source share of the steps before
    // destination rows count on from SH.
    if (Progress)
      Progress->Reach(SH);
    const int Bytes = DW * C;
    std::vector<uint8_t> Out(static_cast<size_t>(Bytes));
    std::vector<int> Sum(static_cast<size_t>(Bytes));
    for (int J = First; J < End; ++J) {
      if (YMode == amCopy) {
        std::memcpy(Out.data(), Work.GetScanline(J - Low), static_cast<size_t>(Bytes));
      } else if (YMode == amInterpolate) {
        const int H = Y.Q[J];
        const uint8_t *A = Work.GetScanline(H - Low);
        // The last source row has no row below to blend with, and RowsOfLine kept such a row out
        // of Work.
        if (H + 1 >= SH) {
          std::memcpy(Out.data(), A, static_cast<size_t>(Bytes));
        } else {
          const uint8_t *B = Work.GetScanline(H + 1 - Low);
          for (int K = 0; K < Bytes; ++K)
            Out[K] = static_cast<uint8_t>(Interpolate17(A[K], B[K], Y.F[J]));
        }
      } else {
        // Adds up horizontal means that are already truncated, so reducing both axes rounds down
        // twice.
        std::fill(Sum.begin(), Sum.end(), 0);
        for (int R = Y.Q[J]; R <= Y.R[J]; ++R) {
          const uint8_t *A = Work.GetScanline(R - Low);
          for (int K = 0; K < Bytes; ++K)
            Sum[K] += A[K];
        }
        const int N = Y.R[J] - Y.Q[J] + 1;
        for (int K = 0; K < Bytes; ++K)
          Out[K] = static_cast<uint8_t>(Sum[K] / N);
      }
      uint8_t *D = Dst.Row(J);
      if (GreyToRGB) {
        for (int I = 0; I < DW; ++I)
          std::memset(D + 3 * I, Out[I], 3);
        // Clears the bytes behind the last pixel, so the row's padding has a defined value.
        std::memset(D + 3 * DW, 0, static_cast<size_t>(DestLen - 3 * DW));
      } else {
        std::memcpy(D, Out.data(), static_cast<size_t>(Bytes));
        std::memset(D + Bytes, 0, static_cast<size_t>(DestLen - Bytes));
      }
      if (Progress)
        Progress->Reach(SH + J + 1);
    }
  };
  // The work is DW pixels for each source row and again for each destination row; the cast keeps
  // the product from overflowing int.
  RunBands(DH, BandThreadCount(Src, Dst, static_cast<int64_t>(DW) * (SH + DH)), Band, &Steps);
  Steps.Finish();
}

// Zero sizes are refused because the callers divide by them, and a shared bitmap because it would
// be written while being read.
bool Sized(const TSourcePart &Source, TPxBitmap *Dest) {
  return Source.Bitmap && Dest && Source.Bitmap != Dest && Source.W > 0 && Source.H > 0 &&
         Dest->GetWidth() > 0 && Dest->GetHeight() > 0;
}

// Dest becomes a copy of the part (its pixels, palette and alpha channel when it is the whole
// image; the pixels alone otherwise).
void AssignPart(const TSourcePart &Source, TPxBitmap *Dest) {
  TPxBitmap *S = Source.Bitmap;
  if (Source.X == 0 && Source.Y == 0 && Source.W == S->GetWidth() && Source.H == S->GetHeight()) {
    Dest->Assign(S);
    return;
  }
  TPxBitmap Part(Source.W, Source.H, S->GetPixelFormat());
  S->CopyRectTo(&Part, Source.X, Source.Y, 0, 0, Source.W, Source.H);
  Dest->Assign(&Part);
}

} // namespace

void FastResamplePart(const TSourcePart &Source, TPxBitmap *Dest, TPxPixelFormatId DestFormat,
                      QObject *Sender, const TPxProgressEvent &OnProgress) {
  if (!Sized(Source, Dest))
    return;
  const TPxPixelFormatId F = Source.Bitmap->GetPixelFormat();
  if (F != px8Gray && F != pxRGB24 && F != px1Bit)
    return;
  const int SW = Source.W, SH = Source.H;
  const int DW = Dest->GetWidth(), DH = Dest->GetHeight();
  // Comes before the format check, so at equal size DestFormat plays no part and Dest becomes a
  // copy of the source.
  if (SW == DW && SH == DH) {
    AssignPart(Source, Dest);
    return;
  }
  if (Dest->GetPixelFormat() != DestFormat)
    return;
  // A 1-bit source that keeps or gains size on either axis, such as 100 x 100 to 200 x 50,
  // interpolates on both. That path writes three bytes per pixel, so callers must pass pxRGB24 as
  // DestFormat for 1-bit sources.
  if (F == pxRGB24)
    FastLinear<3>(Source, Dest, false, false, false, Sender, OnProgress);
  else if (F == px8Gray)
    FastLinear<1>(Source, Dest, false, false, false, Sender, OnProgress);
  else if (double(DW) / SW >= 1 || double(DH) / SH >= 1)
    FastLinear<1>(Source, Dest, true, true, true, Sender, OnProgress);
  else
    BoxReduce1BitPart(Source, 0, 0, SW - 1, SH - 1, Dest);
}

void FastResampleGray8(TPxBitmap *Source, TPxBitmap *Dest, QObject *Sender,
                       const TPxProgressEvent &OnProgress) {
  if (Source && Source->GetPixelFormat() == px8Gray)
    FastResamplePart(WholeImage(Source), Dest, px8Gray, Sender, OnProgress);
}

void FastResampleRGB24(TPxBitmap *Source, TPxBitmap *Dest, QObject *Sender,
                       const TPxProgressEvent &OnProgress) {
  if (Source && Source->GetPixelFormat() == pxRGB24)
    FastResamplePart(WholeImage(Source), Dest, pxRGB24, Sender, OnProgress);
}

void FastResample1Bit(TPxBitmap *Source, TPxBitmap *Dest, QObject *Sender,
                      const TPxProgressEvent &OnProgress) {
  if (Source && Source->GetPixelFormat() == px1Bit)
    FastResamplePart(WholeImage(Source), Dest, pxRGB24, Sender, OnProgress);
}

void BoxReduce1Bit(TPxBitmap *Source, int X1, int Y1, int X2, int Y2, TPxBitmap *Dest) {
  if (Source)
    BoxReduce1BitPart(WholeImage(Source), X1, Y1, X2, Y2, Dest);
}

// X1 .. X2 and Y1 .. Y2 are inclusive and relative to the part. Each destination pixel becomes the
// share of set bits in its block, as a grey from 0 to 255; no progress is reported.
void BoxReduce1BitPart(const TSourcePart &Source, int X1, int Y1, int X2, int Y2, TPxBitmap *Dest) {
  if (!Sized(Source, Dest) || Source.Bitmap->GetPixelFormat() != px1Bit || Dest->GetPixelFormat() != pxRGB24)
    return;
  const int SW = Source.W, SH = Source.H;
  const int DW = Dest->GetWidth(), DH = Dest->GetHeight();
  const double EX = (double(X2) - X1 + 1) / DW, EY = (double(Y2) - Y1 + 1) / DH;
  auto ClampX = [SW](double V) { return static_cast<int>(std::clamp(V, 0.0, double(SW - 1))); };
  auto ClampY = [SH](double V) { return static_cast<int>(std::clamp(V, 0.0, double(SH - 1))); };
  std::vector<int> XA(static_cast<size_t>(DW)), XB(static_cast<size_t>(DW));
  // Blocks are centred on J * EX and include both ends. For 100 columns onto 25, EX is 4: J = 1
  // covers 2 .. 6, and J = 0 would cover -2 .. 2 but is clamped to 0 .. 2.
  for (int J = 0; J < DW; ++J) {
    XA[J] = ClampX(X1 + std::trunc(J * EX - EX / 2));
    XB[J] = ClampX(X1 + std::trunc(J * EX + EX / 2));
  }
  const int DestLen = Dest->GetRowLen();
  TPxAccessScope SS(Source.Bitmap, pxaRead), SD(Dest, pxaWrite);
  const TBandRows Src(Source.Bitmap, Source.X, Source.Y), Dst(Dest);
  const int Bit = Src.FirstBit();
  auto Band = [&](int First, int End, TProgressSteps *) {
    // Prefix[X] counts the set bits before column X, so any run costs one subtraction. Bits 1, 0,
    // 1, 1 give 0, 1, 1, 2, 3, and columns 1 .. 3 hold 3 - 1 = 2. Prefix[0] is never written and
    // stays 0.
    std::vector<int> Prefix(static_cast<size_t>(SW) + 1);
    std::vector<int64_t> Count(static_cast<size_t>(DW));
    for (int I = First; I < End; ++I) {
      const int YA = ClampY(Y1 + std::trunc(I * EY - EY / 2));
      const int YB = ClampY(Y1 + std::trunc(I * EY + std::trunc(EY) / 2));
      std::fill(Count.begin(), Count.end(), 0);
      for (int Y = YA; Y <= YB; ++Y) {
        const uint8_t *Row = Src.Row(Y);
        for (int X = 0; X < SW; ++X)
          Prefix[X + 1] = Prefix[X] + (IsBitSet(Row, Bit + X) ? 1 : 0);
        // A reversed X1 .. X2 makes EX negative and can put XB before XA; such a column adds
        // nothing and ends up 0.
        for (int J = 0; J < DW; ++J)
          if (XB[J] >= XA[J])
            Count[J] += Prefix[XB[J] + 1] - Prefix[XA[J]];
      }
      uint8_t *D = Dst.Row(I);
      for (int J = 0; J < DW; ++J) {
        // Only the clamped block counts, so edge pixels are averaged over fewer source pixels and
        // not darkened. 6 set bits of 15 give 255 * 6 / 15 = 102.
        const int64_t Pixels = static_cast<int64_t>(YB - YA + 1) * (XB[J] - XA[J] + 1);
        std::memset(D + 3 * J, Pixels > 0 ? static_cast<int>(255 * Count[J] / Pixels) : 0, 3);
      }
      std::memset(D + 3 * DW, 0, static_cast<size_t>(DestLen - 3 * DW));
    }
  };
  RunBands(DH, BandThreadCount(Src, Dst, static_cast<int64_t>(std::max(SW, DW)) * std::max(SH, DH)), Band);
}
