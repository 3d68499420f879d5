// Row access on file-stored images and whole-image Assign.
#include <cstring>

#include <benchmark/benchmark.h>

#include "imagecore/PxBitmap.h"

namespace {

// Times row access and whole-image Assign on one image size, with the storage chosen by the file
// threshold: 0 puts the pixels in a file, and 2^40 bytes, far above the image's 12 MB, keeps them
// in memory. Rates are in bytes of pixel rows.
constexpr int Width = 4000;
constexpr int Height = 1000; // 12 MB of pxRGB24

// The threshold is set first so that it already holds when Allocate creates the storage.
void MakeImage(TPxBitmap &B, int64_t Threshold) {
  B.SetFileThreshold(Threshold);
  B.Allocate(Width, Height, pxRGB24);
}

void BM_FileRows(benchmark::State &State) {
  const auto Access = static_cast<TPxScanlineAccess>(State.range(0));
  TPxBitmap B;
  MakeImage(B, 0);
  B.SetAccess(Access);
  for (auto _ : State) {
    for (int Y = 0; Y < Height; ++Y) {
      uint8_t *Row = B.GetScanline(Y);
      // In the writing modes one byte per row changes. Y stays below Width, so the offset is
      // simply Y.
      if (Access & pxaWrite)
        Row[Y % Width] = static_cast<uint8_t>(Y);
      benchmark::DoNotOptimize(Row[0]);
    }
    B.ReleaseMappedRows();
  }
  State.SetBytesProcessed(State.iterations() * int64_t(B.GetRowLen()) * Height);
}
BENCHMARK(BM_FileRows)->Arg(pxaRead)->Arg(pxaWrite)->Arg(pxaReadWrite)->Unit(benchmark::kMillisecond);

void BM_FileHeldRows(benchmark::State &State) {
  TPxBitmap B;
  MakeImage(B, 0);
  for (auto _ : State) {
    // Three rows are held at once before release. The last group starts at 996, so row 999 is not
    // visited and the byte count uses 333 * 3 = 999 rows.
    for (int Y = 0; Y + 2 < Height; Y += 3) {
      benchmark::DoNotOptimize(B.GetScanlineMapped(Y));
      benchmark::DoNotOptimize(B.GetScanlineMapped(Y + 1));
      benchmark::DoNotOptimize(B.GetScanlineMapped(Y + 2));
      B.ReleaseMappedRows();
    }
  }
  State.SetBytesProcessed(State.iterations() * int64_t(B.GetRowLen()) * (Height / 3) * 3);
}
BENCHMARK(BM_FileHeldRows)->Unit(benchmark::kMillisecond);

// Arg 0: memory to memory, 1: file to file (whole-file copy), 2: file to memory.
void BM_Assign(benchmark::State &State) {
  const int Mode = static_cast<int>(State.range(0));
  TPxBitmap Source, Dest;
  MakeImage(Source, Mode == 0 ? int64_t(1) << 40 : 0);
  // Dest gets only a threshold; its size comes from Assign.
  Dest.SetFileThreshold(Mode == 1 ? 0 : int64_t(1) << 40);
  for (auto _ : State)
    Dest.Assign(&Source);
  State.SetBytesProcessed(State.iterations() * int64_t(Source.GetRowLen()) * Height);
}
BENCHMARK(BM_Assign)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
