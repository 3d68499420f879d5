// The viewer's frames on the 6000 x 4000 photo-like image in a 1920 x 1080 offscreen view: at
// every step of the zoom ladder the first frame after the zoom (unfiltered, as the delayed
// filter paints it) and the filtered frame (rfHermite, the Smooth box's filter); and the lens
// moving over the fitted image, a 300-pixel round lens and the full-view lens, each frame one
// block copy from the image (24 megapixels take scale 1: the view's own bitmap is the source).
// Target: 16 ms a frame; tw_bench_imgproc's Render rows of the same zooms are the floor. The
// ladder's CPU column is the whole process's (every band thread), the load-independent cost.
#include <algorithm>
#include <string>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "BenchView.h"
#include "OffscreenBenchMain.h"
#include "PhotoImage.h"
#include "controls/ImgView.h"
#include "viewer/MagnifierLens.h"
#include "viewer/ZoomLadder.h"

namespace {

// One zoom step: each frame zooms to the step (from a neighbouring zoom) and paints, so the
// whole client area is rendered anew, as after a key or wheel step.
void LadderStep(benchmark::State &State, double Zoom, TResampleFilter Filter) {
  TBenchView B(Filter);
  B.View.SetZoomDirect(Zoom);
  B.View.SetViewXY(B.View.ZoomedWidth() / 2 - ClientWidth / 2, B.View.ZoomedHeight() / 2 - ClientHeight / 2);
  B.Frame();
  bool Flip = false;
  for (auto _ : State) {
    B.View.SetZoomDirect(Flip ? Zoom : Zoom * 1.0001);
    Flip = !Flip;
    B.Frame();
  }
}

// The lens following the pointer across the fitted view: a lens box's frame is the fill and one
// block copy, clipped to the lens's shape.
void LensMove(benchmark::State &State, int Size) {
  TBenchView B(rfHermite);
  B.View.SetZoomDirect(B.FitZoom());
  B.Frame();
  const bool FullView = Size == 0;
  const int W = FullView ? ClientWidth : Size, H = FullView ? ClientHeight : Size;
  QImage Box(W, H, QImage::Format_RGB32);
  QPainterPath Round;
  Round.addEllipse(0, 0, W, H);
  TPxBitmap &Source = PhotoSource(false);
  int X = 100, Step = 7;
  for (auto _ : State) {
    if (X < 50 || X > ClientWidth - 50)
      Step = -Step;
    X += Step;
    const int Y = ClientHeight / 2 + (X % 200) - 100;
    QPainter P(&Box);
    if (!FullView)
      P.setClipPath(Round);
    P.fillRect(0, 0, W, H, Qt::gray);
    const double FX = FullView ? double(X) / ClientWidth : 0.5, FY = FullView ? double(Y) / ClientHeight : 0.5;
    const TLensBlock Block = MagnifierLensBlock(1.0, W, H, B.View.ScrToBmpX(X), B.View.ScrToBmpY(Y), PhotoWidth,
                                                PhotoHeight, FullView, FX, FY);
    PaintLensBlock(P, &Source, Block);
    P.end();
    benchmark::DoNotOptimize(Box.constBits());
  }
}

const bool Registered = [] {
  for (double Zoom : zoomladder::ZoomLevels) {
    const std::string Step = std::to_string(static_cast<int>(Zoom)) + "%";
    benchmark::RegisterBenchmark(("Viewer/Ladder/" + Step + "/first").c_str(), LadderStep, Zoom, rfNone)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime();
    benchmark::RegisterBenchmark(("Viewer/Ladder/" + Step + "/filtered").c_str(), LadderStep, Zoom, rfHermite)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime();
  }
  benchmark::RegisterBenchmark("Viewer/Lens/round300", LensMove, 300)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("Viewer/Lens/fullview", LensMove, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
  return true;
}();

} // namespace

int main(int argc, char **argv) {
  return RunOffscreenBenchmarks(argc, argv);
}
