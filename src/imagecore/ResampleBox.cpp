// Integer box reduction of pxRGB24 parts: the cheap first step of strong filtered reductions.
#include "imagecore/Resample.h"

#include <vector>

#include "imagecore/PxBitmap.h"
#include "imagecore/ResampleBands_p.h"
#include "imagecore/Resample_p.h"

namespace {

// Sum[I] += Row[I] for I < Count; a constant count makes the loop vector code.
template <int Count, typename TSum> void AddRow(const uint8_t *__restrict Row, TSum *__restrict Sum) {
  for (int I = 0; I < Count; ++I)
    Sum[I] = static_cast<TSum>(Sum[I] + Row[I]);
}

// Sum / Count rounded, for sums of Count bytes. Below 65536 pixels a multiply by the rounded-up
// reciprocal 2^40 / Count and a shift give the exact quotient: the numerator stays below 256 Count,
// so its error (numerator x reciprocal's excess / 2^40) stays below 1 / Count.
class TRoundedMean {
public:
  explicit TRoundedMean(int64_t Count)
      : FCount(uint64_t(std::max<int64_t>(Count, 1))),
        FReciprocal(FCount < 65536 ? ((uint64_t(1) << 40) + FCount - 1) / FCount : 0) {}
  uint8_t operator()(uint64_t Sum) const {
    const uint64_t N = Sum + FCount / 2;
    return static_cast<uint8_t>(FReciprocal ? (N * FReciprocal) >> 40 : N / FCount);
  }

private:
  uint64_t FCount;
  uint64_t FReciprocal;
};

} // namespace

void BoxReduceRGB24Part(const TSourcePart &Source, int KX, int KY, TPxBitmap *Dest) {
  if (!Source.Bitmap || !Dest || Source.Bitmap == Dest || Source.Bitmap->GetPixelFormat() != pxRGB24 ||
      Source.W <= 0 || Source.H <= 0 || KX < 1 || KY < 1)
    return;
  const int SW = Source.W, SH = Source.H;
  const int DW = (SW + KX - 1) / KX, DH = (SH + KY - 1) / KY;
  Dest->Allocate(DW, DH, pxRGB24);
  TPxAccessScope SS(Source.Bitmap, pxaRead), SD(Dest, pxaWrite);
  const TBandRows Src(Source.Bitmap, Source.X, Source.Y), Dst(Dest);
  const int Bytes = SW * 3;
  auto Reduce = [&]<typename TSum>(int First, int End, TSum) {
    // Column sums of a block's rows first (contiguous bytes, vector code), then the blocks' sums.
    std::vector<TSum> Columns(static_cast<size_t>(Bytes));
    for (int J = First; J < End; ++J) {
      const int Y0 = J * KY, Y1 = std::min(SH, Y0 + KY);
      std::fill(Columns.begin(), Columns.end(), TSum(0));
      for (int Y = Y0; Y < Y1; ++Y) {
        const uint8_t *Row = Src.Row(Y);
        TSum *Sum = Columns.data();
        int I = 0;
        for (; I + 64 <= Bytes; I += 64)
          AddRow<64>(Row + I, Sum + I);
        for (; I < Bytes; ++I)
          Sum[I] = static_cast<TSum>(Sum[I] + Row[I]);
      }
      // The mean of each block, rounded: full blocks share one divider, the last may be narrower.
      const int Rows = Y1 - Y0, LastWidth = SW - (DW - 1) * KX;
      const TRoundedMean Full(int64_t(KX) * Rows), Last(int64_t(LastWidth) * Rows);
      uint8_t *D = Dst.Row(J);
      for (int X = 0; X < DW; ++X) {
        const int X0 = X * KX, X1 = std::min(SW, X0 + KX);
        uint64_t B = 0, G = 0, R = 0;
        for (int I = X0; I < X1; ++I) {
          B += Columns[3 * I];
          G += Columns[3 * I + 1];
          R += Columns[3 * I + 2];
        }
        const TRoundedMean &Mean = X + 1 < DW ? Full : Last;
        D[3 * X] = Mean(B);
        D[3 * X + 1] = Mean(G);
        D[3 * X + 2] = Mean(R);
      }
    }
  };
  // 16-bit column sums while a block's rows cannot overflow them: half the memory traffic.
  auto Band = [&](int First, int End, TProgressSteps *) {
    if (KY <= 257)
      Reduce(First, End, uint16_t(0));
    else
      Reduce(First, End, uint32_t(0));
  };
  RunBands(DH, BandThreadCount(Src, Dst, int64_t(SW) * SH), Band);
}
