// Painting a 6000 x 4000 photo-like image into a 1920 x 1080 back buffer, centred, at fit and at
// 25 to 400 percent, unfiltered and with rfHermite and rfLanczos3, with and without an alpha
// channel. Only the visible part of the image is drawn, as a view does. Counter: megapixels
// drawn per second.
#include <algorithm>
#include <cmath>
#include <string>

#include <benchmark/benchmark.h>

#include "PhotoImage.h"
#include "imagecore/PxBitmap.h"

namespace {

constexpr int BufferWidth = 1920;
constexpr int BufferHeight = 1080;

// Zoom in percent; 0 fits the image into the buffer.
void Render(benchmark::State &State, int Zoom, TResampleFilter Filter, bool Alpha) {
  TPxBitmap &S = PhotoSource(Alpha);
  TPxBitmap Buffer;
  Buffer.SetFileThreshold(int64_t(1) << 40);
  Buffer.Allocate(BufferWidth, BufferHeight, pxRGB24);
  const double Z = Zoom == 0
                       ? std::min(double(BufferWidth) / PhotoWidth, double(BufferHeight) / PhotoHeight)
                       : Zoom / 100.0;
  const int DXSrc = std::min(PhotoWidth, static_cast<int>(std::ceil(BufferWidth / Z)));
  const int DYSrc = std::min(PhotoHeight, static_cast<int>(std::ceil(BufferHeight / Z)));
  const int XSrc = (PhotoWidth - DXSrc) / 2, YSrc = (PhotoHeight - DYSrc) / 2;
  const int DXDst = static_cast<int>(std::lround(DXSrc * Z)),
            DYDst = static_cast<int>(std::lround(DYSrc * Z));
  const int XDst = (BufferWidth - DXDst) / 2, YDst = (BufferHeight - DYDst) / 2;
  for (auto _ : State) {
    TPxRowTable Rows;
    TPxLookup XL, YL;
    S.RenderToTPxBitmap(&Buffer, Rows, XL, YL, nullptr, XDst, YDst, DXDst, DYDst, XSrc, YSrc, DXSrc, DYSrc,
                        Alpha, true, 255, Filter, true, 0);
    benchmark::DoNotOptimize(Buffer.GetScanline(BufferHeight / 2)[0]);
  }
  const double Drawn = double(std::min(DXDst, BufferWidth)) * std::min(DYDst, BufferHeight);
  State.counters["MP/s"] = benchmark::Counter(Drawn / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

const bool Registered = [] {
  const std::pair<TResampleFilter, const char *> Filters[] = {
      {rfNone, "Unfiltered"}, {rfHermite, "Hermite"}, {rfLanczos3, "Lanczos3"}};
  for (int Zoom : {0, 25, 50, 100, 200, 400})
    for (const auto &[Filter, FilterName] : Filters)
      for (bool Alpha : {false, true}) {
        const std::string Name = std::string("Render/") +
                                 (Zoom ? std::to_string(Zoom) + "%" : std::string("fit")) + "/" + FilterName +
                                 (Alpha ? "/alpha" : "/opaque");
        benchmark::RegisterBenchmark(Name.c_str(), Render, Zoom, Filter, Alpha)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
      }
  return true;
}();

} // namespace
