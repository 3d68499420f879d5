// The Hough search for the skew of a scanned page.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "imagecore/PxBitRows.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxEdgeDetect.h"

namespace {

constexpr int TableSize = 1800;
constexpr double FixedOne = 131072; // 17-bit fixed point

// V / 131072 to the nearest integer, halves away from zero.
inline int64_t Unfix(int64_t V) {
  return V >= 0 ? (V + 65536) >> 17 : -((-V + 65536) >> 17);
}

} // namespace

double HoughSkewAngle(TPxBitmap *Bitmap, QObject *Sender, const TPxProgressEvent &Progress, int AngleRange,
                      double Precision) {
  const double P = std::trunc(Precision * 10) / 10;
  if (!Bitmap || Bitmap->GetPixelFormat() != px1Bit || Bitmap->IsEmpty() || !(P >= 0.1 && P <= 1) ||
      AngleRange < 0 || AngleRange > 180)
    return 0;
  const int M = static_cast<int>(std::nearbyint(1 / P));
  const double Step = (1.0 / M) * 0.0174532925194444;
  std::vector<int64_t> Sin(TableSize), Cos(TableSize);
  for (int I = 0; I < TableSize; ++I) {
    Sin[I] = static_cast<int64_t>(std::sin(I * Step) * FixedOne);
    Cos[I] = static_cast<int64_t>(std::cos(I * Step) * FixedOne);
  }
  const int W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
  const int R = static_cast<int>(std::sqrt(double(W) * W + double(H) * H) / 2);
  const int Columns = 2 * R + 1, Rows = 180 * M;
  std::vector<int32_t> Acc(static_cast<size_t>(Columns) * Rows, 0);
  const int N = AngleRange * M / 2, O = 90 * M;
  const int Bytes = (W + 7) / 8;
  TPxAccessScope Scope(Bitmap, pxaRead);
  for (int Y = 0; Y < H; ++Y) {
    const uint8_t *Row = Bitmap->GetScanline(Y);
    const int64_t DY = Y - H / 2;
    for (int B = 0; B < Bytes; ++B) {
      // Eight white pixels (the padding of the last byte counts as white) cast no vote.
      const int Valid = std::min(8, W - 8 * B);
      const uint8_t Mask = static_cast<uint8_t>(0xFF << (8 - Valid));
      if ((Row[B] & Mask) == Mask)
        continue;
      for (int X = 8 * B; X < 8 * B + Valid; ++X) {
        if (IsBitSet(Row, X))
          continue;
        const int64_t DX = X - W / 2;
        for (int L = O - N; L <= O + N - 2; ++L) {
          // Votes outside the accumulator (possible for wide ranges on small pages) are dropped.
          const int64_t D = R + Unfix(Sin[L] * DY) + Unfix(Cos[L] * DX);
          if (D >= 0 && D <= 2 * R)
            ++Acc[static_cast<size_t>(L) * Columns + D];
        }
      }
    }
    if (Progress)
      Progress(Sender, static_cast<int>(int64_t(Y) * 100 / H));
  }
  int BestRow = 0;
  int32_t Best = 0;
  for (int L = O - N; L <= O + N - 1; ++L)
    for (int D = 0; D < Columns; ++D)
      if (Acc[static_cast<size_t>(L) * Columns + D] > Best) {
        Best = Acc[static_cast<size_t>(L) * Columns + D];
        BestRow = L;
      }
  return double(BestRow) / M - 90;
}
