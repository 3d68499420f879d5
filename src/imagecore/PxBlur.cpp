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

// One side of the kernel, w(0) .. w(Radius): the kernel is symmetric (w(-i) is w(i)), so the
// samples at -i and +i are added before they are weighed. Weights up to 32767 are also kept as
// 16-bit values, whose products the processor forms twice as many at a time.
struct THalfKernel {
  int Radius = 0;
  bool Narrow = true;
  int16_t W16[101] = {};
  uint32_t W32[101] = {};
  explicit THalfKernel(const TPxGaussKernel &K) : Radius(K.Radius) {
    for (int I = 0; I <= Radius; ++I) {
      W32[I] = K.At(I);
      Narrow = Narrow && W32[I] <= 32767;
      W16[I] = static_cast<int16_t>(std::min<uint32_t>(W32[I], 32767));
    }
  }
};

// Out[X0 + I] for I < N (at most Block): Scaled(w(0) Mid + the sum over K of w(K) (Lo[K] + Hi[K])),
// Lo[K] and Hi[K] (K = 1 .. Radius) holding the samples K before and K after. A whole block sums
// in registers. Integer sums in any order give the bytes of one multiply-add at a time.
template <typename TAcc, typename TWeight, int Block>
[[gnu::always_inline]] inline void SumBlock(const uint8_t *Mid, const uint8_t *const *Lo,
                                            const uint8_t *const *Hi, const TWeight *W, int Radius, int64_t X0,
                                            int N, uint8_t *Out) {
  TAcc A[Block];
  const uint8_t *M = Mid + X0;
  if (N == Block) {
    for (int I = 0; I < Block; ++I)
      A[I] = TAcc(TWeight(M[I]) * W[0]);
    for (int K = 1; K <= Radius; ++K) {
      const uint8_t *__restrict L = Lo[K] + X0, *__restrict H = Hi[K] + X0;
      const TWeight WK = W[K];
      for (int I = 0; I < Block; ++I)
        A[I] += TAcc(TWeight(L[I] + H[I]) * WK);
    }
  } else {
    for (int I = 0; I < N; ++I)
      A[I] = TAcc(TWeight(M[I]) * W[0]);
    for (int K = 1; K <= Radius; ++K)
      for (int I = 0; I < N; ++I)
        A[I] += TAcc(TWeight(Lo[K][X0 + I] + Hi[K][X0 + I]) * W[K]);
  }
  for (int I = 0; I < N; ++I)
    Out[X0 + I] = Scaled(static_cast<uint32_t>(A[I]));
}

// The hot loop of both passes (Count samples), built for AVX2 too where the processor has it.
__attribute__((target_clones("avx2", "default"))) void SymmetricRow(const uint8_t *Mid, const uint8_t *const *Lo,
                                                                    const uint8_t *const *Hi,
                                                                    const THalfKernel &K, int Count, uint8_t *Out) {
  constexpr int Block = 32;
  for (int64_t X0 = 0; X0 < Count; X0 += Block) {
    const int N = static_cast<int>(std::min<int64_t>(Block, Count - X0));
    if (K.Narrow)
      SumBlock<int32_t, int16_t, Block>(Mid, Lo, Hi, K.W16, K.Radius, X0, N, Out);
    else
      SumBlock<uint32_t, uint32_t, Block>(Mid, Lo, Hi, K.W32, K.Radius, X0, N, Out);
  }
}

// Convolves the samples X1..X2 - 1 (BPP interleaved channels) of each of the rows in place.
// Line buffer: the row's samples with Radius copies of its first and last pixel on each side.
void BlurRows(const TPxRows &Rows, int Y1, int Y2, int X1, int X2, int BPP, const THalfKernel &K,
              TProgressSteps *Steps) {
  const int R = K.Radius, N = X2 - X1, Samples = N * BPP;
  std::vector<uint8_t> Line(static_cast<size_t>(N + 2 * R) * BPP);
  const uint8_t *Mid = Line.data() + static_cast<int64_t>(R) * BPP;
  std::vector<const uint8_t *> Lo(static_cast<size_t>(R + 1)), Hi(static_cast<size_t>(R + 1));
  for (int I = 1; I <= R; ++I) {
    Lo[I] = Mid - static_cast<int64_t>(I) * BPP;
    Hi[I] = Mid + static_cast<int64_t>(I) * BPP;
  }
  for (int Y = Y1; Y < Y2; ++Y) {
    uint8_t *Row = Rows[Y] + static_cast<int64_t>(X1) * BPP;
    for (int I = 0; I < R; ++I) {
      std::memcpy(Line.data() + I * BPP, Row, static_cast<size_t>(BPP));
      std::memcpy(Line.data() + static_cast<int64_t>(R + N + I) * BPP,
                  Row + static_cast<int64_t>(N - 1) * BPP, static_cast<size_t>(BPP));
    }
    std::memcpy(Line.data() + static_cast<int64_t>(R) * BPP, Row, static_cast<size_t>(Samples));
    SymmetricRow(Mid, Lo.data(), Hi.data(), K, Samples, Row);
    if (Steps)
      Steps->Reach(Y - Y1 + 1);
  }
}

// Convolves every column X1..X2 - 1 of the rectangle at once, row by row; the original rows the
// window still needs after they were overwritten are kept in a ring of Radius + 1 rows.
void BlurColumns(const TPxRows &Rows, int Y1, int Y2, int X1, int X2, int BPP, const THalfKernel &K) {
  const int R = K.Radius, Samples = (X2 - X1) * BPP;
  const int64_t Start = static_cast<int64_t>(X1) * BPP;
  std::vector<uint8_t> Ring(static_cast<size_t>(R + 1) * Samples);
  std::vector<const uint8_t *> Lo(static_cast<size_t>(R + 1)), Hi(static_cast<size_t>(R + 1));
  // Rows up to Y are overwritten (or about to be): their originals are in the ring.
  auto Original = [&](int S, int Y) -> const uint8_t * {
    return S <= Y ? Ring.data() + static_cast<int64_t>((S - Y1) % (R + 1)) * Samples : Rows[S] + Start;
  };
  for (int Y = Y1; Y < Y2; ++Y) {
    uint8_t *Slot = Ring.data() + static_cast<int64_t>((Y - Y1) % (R + 1)) * Samples;
    std::memcpy(Slot, Rows[Y] + Start, static_cast<size_t>(Samples));
    for (int I = 1; I <= R; ++I) {
      Lo[I] = Original(std::max(Y - I, Y1), Y);
      Hi[I] = Original(std::min(Y + I, Y2 - 1), Y);
    }
    SymmetricRow(Slot, Lo.data(), Hi.data(), K, Samples, Rows[Y] + Start);
  }
}

// The rectangle X1..X2 - 1, Y1..Y2 - 1 blurred in place: the rows in bands of rows, then the
// columns in bands of columns, each band on a core of its own when the job is large enough.
// Progress: RowSteps after each row, ColumnSteps once the columns are done (both may be null).
void BlurArea(const TPxRows &Rows, int Y1, int Y2, int X1, int X2, int BPP, const TPxGaussKernel &Kernel,
              TProgressSteps *RowSteps, TProgressSteps *ColumnSteps) {
  const THalfKernel K(Kernel);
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
