#include "imagecore/PxBlur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "imagecore/PxBitmap.h"
#include "imagecore/PxRows_p.h"
#include "imagecore/ResampleBands_p.h"

namespace {

inline uint8_t Scaled(uint32_t Acc) {
  return static_cast<uint8_t>(std::min<uint32_t>((Acc + 32768) >> 16, 255));
}

// Acc[I] += W x S[I] for I < N, in blocks the compiler turns into vector code.
inline void MulAdd(uint32_t *__restrict Acc, const uint8_t *__restrict S, uint32_t W, int N) {
  int I = 0;
  for (; I + 16 <= N; I += 16)
    for (int K = 0; K < 16; ++K)
      Acc[I + K] += W * S[I + K];
  for (; I < N; ++I)
    Acc[I] += W * S[I];
}

// Convolves the samples X1..X2 - 1 (BPP interleaved channels) of each of the rows in place.
// Line buffer: the row's samples with Radius copies of its first and last pixel on each side.
void BlurRows(const TPxRows &Rows, int Y1, int Y2, int X1, int X2, int BPP, const TPxGaussKernel &K,
              TProgressSteps *Steps) {
  const int R = K.Radius, N = X2 - X1, Samples = N * BPP;
  std::vector<uint8_t> Line(static_cast<size_t>(N + 2 * R) * BPP);
  std::vector<uint32_t> Acc(static_cast<size_t>(Samples));
  for (int Y = Y1; Y < Y2; ++Y) {
    uint8_t *Row = Rows[Y] + static_cast<int64_t>(X1) * BPP;
    for (int I = 0; I < R; ++I) {
      std::memcpy(Line.data() + I * BPP, Row, static_cast<size_t>(BPP));
      std::memcpy(Line.data() + static_cast<int64_t>(R + N + I) * BPP,
                  Row + static_cast<int64_t>(N - 1) * BPP, static_cast<size_t>(BPP));
    }
    std::memcpy(Line.data() + static_cast<int64_t>(R) * BPP, Row, static_cast<size_t>(Samples));
    std::fill(Acc.begin(), Acc.end(), 0);
    for (int Off = -R; Off <= R; ++Off)
      if (const uint32_t W = K.At(Off))
        MulAdd(Acc.data(), Line.data() + static_cast<int64_t>(R + Off) * BPP, W, Samples);
    for (int I = 0; I < Samples; ++I)
      Row[I] = Scaled(Acc[I]);
    if (Steps)
      Steps->Reach(Y - Y1 + 1);
  }
}

// Convolves every column X1..X2 - 1 of the rectangle at once, row by row; the original rows the
// window still needs after they were overwritten are kept in a ring of Radius + 1 rows.
void BlurColumns(const TPxRows &Rows, int Y1, int Y2, int X1, int X2, int BPP, const TPxGaussKernel &K) {
  const int R = K.Radius, Samples = (X2 - X1) * BPP;
  const int64_t Start = static_cast<int64_t>(X1) * BPP;
  std::vector<uint8_t> Ring(static_cast<size_t>(R + 1) * Samples);
  std::vector<uint32_t> Acc(static_cast<size_t>(Samples));
  for (int Y = Y1; Y < Y2; ++Y) {
    uint8_t *Slot = Ring.data() + static_cast<int64_t>((Y - Y1) % (R + 1)) * Samples;
    std::memcpy(Slot, Rows[Y] + Start, static_cast<size_t>(Samples));
    std::fill(Acc.begin(), Acc.end(), 0);
    for (int Off = -R; Off <= R; ++Off) {
      const uint32_t W = K.At(Off);
      if (W == 0)
        continue;
      const int S = std::clamp(Y + Off, Y1, Y2 - 1);
      // Rows up to Y are overwritten (or about to be): their originals are in the ring.
      const uint8_t *P =
          S <= Y ? Ring.data() + static_cast<int64_t>((S - Y1) % (R + 1)) * Samples : Rows[S] + Start;
      MulAdd(Acc.data(), P, W, Samples);
    }
    uint8_t *Out = Rows[Y] + Start;
    for (int I = 0; I < Samples; ++I)
      Out[I] = Scaled(Acc[I]);
  }
}

// The rectangle X1..X2 - 1, Y1..Y2 - 1 blurred in place: the rows in bands of rows, then the
// columns in bands of columns, each band on a core of its own when the job is large enough.
// Progress: RowSteps after each row, ColumnSteps once the columns are done (both may be null).
void BlurArea(const TPxRows &Rows, int Y1, int Y2, int X1, int X2, int BPP, const TPxGaussKernel &K,
              TProgressSteps *RowSteps, TProgressSteps *ColumnSteps) {
  const int Threads = BandThreadCount(int64_t(X2 - X1) * (Y2 - Y1));
  RunBands(
      Y2 - Y1, Threads,
      [&](int First, int End, TProgressSteps *P) { BlurRows(Rows, Y1 + First, Y1 + End, X1, X2, BPP, K, P); },
      RowSteps);
  if (RowSteps)
    RowSteps->Finish();
  RunBands(
      X2 - X1, Threads,
      [&](int First, int End, TProgressSteps *) { BlurColumns(Rows, Y1, Y2, X1 + First, X1 + End, BPP, K); },
      ColumnSteps);
  if (ColumnSteps)
    ColumnSteps->Finish();
}

} // namespace

TPxGaussKernel MakeGaussKernel(double Sigma) {
  TPxGaussKernel K;
  double G[201], Sum = 0;
  for (int I = -100; I <= 100; ++I) {
    const double T = I / Sigma;
    G[I + 100] = std::exp(-T * T / 2);
    Sum += G[I + 100];
  }
  for (int I = 0; I < 201; ++I) {
    const double W = G[I] * 65536 / Sum;
    K.Weights[I] = std::isfinite(W) ? static_cast<uint32_t>(std::clamp(std::nearbyint(W), 0.0, 65536.0)) : 0;
  }
  K.Radius = 100;
  while (K.Radius > 1 && K.At(K.Radius) == 0 && K.At(-K.Radius) == 0)
    --K.Radius;
  return K;
}

void BlurBitmap(TPxBitmap *Bitmap, QObject *Sender, const TPxProgressEvent &OnProgress, double Radius) {
  if (!Bitmap || !(Radius > 0) || Bitmap->IsEmpty())
    return;
  const TPxPixelFormatId F = Bitmap->GetPixelFormat();
  if (F != px8Gray && F != pxRGB24)
    return;
  const TPxGaussKernel K = MakeGaussKernel(Radius);
  const int W = Bitmap->GetWidth(), H = Bitmap->GetHeight(), BPP = F == pxRGB24 ? 3 : 1;
  const double T = 100.0 / (W + H);
  TPxRows Rows(Bitmap, pxaReadWrite);
  TProgressSteps RowSteps(Sender, OnProgress, H, [T](int Y) { return static_cast<int>(Y * T); });
  TProgressSteps ColumnSteps(Sender, OnProgress, W, [T, H](int X) { return static_cast<int>((H + X) * T); });
  BlurArea(Rows, 0, H, 0, W, BPP, K, &RowSteps, &ColumnSteps);
  Rows.Commit();
  Bitmap->SetFull(false);
}

void BlurRect(TPxBitmap *Bitmap, int X1, int Y1, int X2, int Y2, double Radius) {
  if (!Bitmap || !(Radius > 0) || Bitmap->IsEmpty() || Bitmap->GetPixelFormat() != px8Gray)
    return;
  X1 = std::max(X1, 0);
  Y1 = std::max(Y1, 0);
  X2 = std::min(X2, Bitmap->GetWidth() - 1);
  Y2 = std::min(Y2, Bitmap->GetHeight() - 1);
  if (X1 > X2 || Y1 > Y2)
    return;
  const TPxGaussKernel K = MakeGaussKernel(Radius);
  TPxRows Rows(Bitmap, pxaReadWrite);
  BlurArea(Rows, Y1, Y2 + 1, X1, X2 + 1, 1, K, nullptr, nullptr);
  Rows.Commit();
  Bitmap->SetFull(false);
}
