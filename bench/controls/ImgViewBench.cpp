// Frames of an offscreen TImgView (client 1920 x 1080) on the 6000 x 4000 photo-like image of
// the render benchmarks: 60-pixel scroll steps at 100 % (only the exposed strip is rendered),
// and repaints at fit, unfiltered and smoothed (rfHermite), both as a full re-render (the image
// changed) and as a plain repaint (overlays only). Each frame is composed and painted into the
// offscreen backing store, as a real paint would. Compare with tw_bench_imgproc's Render rows.
#include <algorithm>
#include <cstdlib>

#include <benchmark/benchmark.h>

#include <QApplication>

#include "BenchView.h"
#include "OffscreenBenchMain.h"
#include "PhotoImage.h"
#include "controls/ImgView.h"

namespace {

void Scroll(benchmark::State &State, TResampleFilter Filter) {
  TBenchView B(Filter);
  B.View.SetZoomDirect(100);
  B.View.SetViewXY(1000, 1000);
  B.Frame();
  int Step = 60;
  for (auto _ : State) {
    // Back and forth along a diagonal, never reaching an edge.
    if (B.View.ViewX() > 3500 || B.View.ViewX() < 500)
      Step = -Step;
    B.View.SetViewXY(B.View.ViewX() + Step, B.View.ViewY() + Step / 2);
    B.Frame();
  }
}

void FitRepaint(benchmark::State &State, TResampleFilter Filter, bool Rerender) {
  TBenchView B(Filter);
  B.Fit();
  B.Frame();
  for (auto _ : State) {
    if (Rerender)
      B.View.Update();
    else
      B.View.Invalidate();
    B.Frame();
  }
}

const bool Registered = [] {
  const std::pair<TResampleFilter, const char *> Filters[] = {{rfNone, "Unfiltered"}, {rfHermite, "Hermite"}};
  for (const auto &[F, Name] : Filters) {
    benchmark::RegisterBenchmark((std::string("ImgView/Scroll60/100%/") + Name).c_str(), Scroll, F)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((std::string("ImgView/Repaint/fit/") + Name).c_str(), FitRepaint, F, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((std::string("ImgView/Rerender/fit/") + Name).c_str(), FitRepaint, F, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  return true;
}();

} // namespace

int main(int argc, char **argv) {
  return RunOffscreenBenchmarks(argc, argv);
}
