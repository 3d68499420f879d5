// Every resampling filter and the nearest-pixel stretch, from a 6000 x 4000 photo-like image to
// a screen size and to a thumbnail. Counter: source megapixels per second.
#include <string>

#include <benchmark/benchmark.h>

#include "PhotoImage.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/Resample.h"

namespace {

// rfNone stands for StretchNearest.
void Resample(benchmark::State &State, TResampleFilter Filter, int W, int H) {
  TPxBitmap &S = PhotoSource();
  for (auto _ : State) {
    TPxBitmap D;
    D.SetFileThreshold(int64_t(1) << 40);
    D.Allocate(W, H, pxRGB24);
    if (Filter == rfNone)
      StretchNearest(&S, &D);
    else
      ResampleRGB24(&S, &D, Filter);
    benchmark::DoNotOptimize(D.GetScanline(0)[0]);
  }
  State.counters["MP/s"] = benchmark::Counter(double(PhotoWidth) * PhotoHeight / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
}

const bool Registered = [] {
  const char *Names[] = {"StretchNearest", "Triangle", "Hermite",   "Bell",     "BSpline",
                         "Lanczos3",       "Mitchell", "Nearest",   "Linear",   "FastLinear",
                         "Bilinear",       "Bicubic",  "ProjectBW", "ProjectWB"};
  for (int F = rfNone; F <= rfProjectWB; ++F)
    for (const auto &[W, H] : {std::pair{1920, 1280}, std::pair{256, 170}}) {
      const std::string Name =
          std::string("Resample/") + Names[F] + "/" + std::to_string(W) + "x" + std::to_string(H);
      benchmark::RegisterBenchmark(Name.c_str(), Resample, static_cast<TResampleFilter>(F), W, H)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  return true;
}();

} // namespace
