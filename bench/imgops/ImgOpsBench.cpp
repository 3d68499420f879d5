// The Gaussian blur at radius 2 and 20, rotation by 10 degrees with antialiasing through the shear
// rotator (quality 0) and the bicubic rotator (quality 2), and HSLvar(30, 20, 10), each on a fresh
// copy of a 6000 x 4000 photo-like image (the copy is not timed). Counter: source megapixels per
// second.
#include <memory>

#include <benchmark/benchmark.h>

#include "PhotoImage.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxBlur.h"

namespace {

// Times Op on a fresh copy of the image in every iteration.
template <typename OpFn> void OnCopy(benchmark::State &State, OpFn Op) {
  for (auto _ : State) {
    State.PauseTiming();
    auto Copy = std::make_unique<TPxBitmap>();
    Copy->SetFileThreshold(int64_t(1) << 40);
    Copy->Assign(&PhotoSource());
    State.ResumeTiming();
    Op(Copy.get());
    benchmark::DoNotOptimize(Copy->GetScanline(0)[0]);
    State.PauseTiming();
    Copy.reset();
    State.ResumeTiming();
  }
  State.counters["MP/s"] = benchmark::Counter(double(PhotoWidth) * PhotoHeight / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
}

void Blur(benchmark::State &State, double Radius) {
  OnCopy(State, [Radius](TPxBitmap *B) { BlurBitmap(B, nullptr, {}, Radius); });
}

void Rotate(benchmark::State &State, int Quality) {
  OnCopy(State, [Quality](TPxBitmap *B) {
    TImgProc P;
    P.SetAutoUndo(false);
    P.SetAttachedBitmap(B);
    P.Rotate(10, true, Quality, -1);
  });
}

void HSLvar(benchmark::State &State) {
  OnCopy(State, [](TPxBitmap *B) {
    TImgProc P;
    P.SetAutoUndo(false);
    P.SetAttachedBitmap(B);
    P.HSLvar(30, 20, 10);
  });
}

BENCHMARK_CAPTURE(Blur, Radius2, 2.0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Blur, Radius20, 20.0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Rotate, Shear10, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Rotate, Bicubic10, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(HSLvar)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
