// The colour dialog's preview of the 6000 x 4000 photo-like image on a 1920 x 1080 monitor, as
// the dialog runs it: the opening fill (the viewer's image reduced with rfFastLinear to the
// fitted size and kept as the preview's in-memory undo entry), and one slider step (restore
// the unprocessed preview, the chain with all eight values off neutral, repaint of the back
// buffer; the 10 ms slider timer left out) in fit mode and at actual size. The fit-mode step
// also runs on one thread (the work the cores share) and on an image of noise, where no colour
// repeats (the adjustments remember results by colour); every step reports its three parts.
// Target: a fit-mode step in 33 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include <QApplication>

#include "OffscreenBenchMain.h"
#include "PhotoImage.h"
#include "controls/ImgView.h"
#include "editing/EnhanceColors.h"
#include "imagecore/ImgProc.h"
#include "imagecore/NoAutoUndo.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/ResampleBands_p.h"

namespace {

constexpr int MonitorWidth = 1920;
constexpr int MonitorHeight = 1080;

// The viewer holding the photo and the dialog's monitor-sized preview.
struct TColourPreview {
  TImgView Viewer, Preview;
  explicit TColourPreview(TPxBitmap &Source = PhotoSource(false)) {
    Viewer.SetSharedBitmap(&Source);
    Preview.SetScrollBars(ivsbNone);
    Preview.SetZoomFilter(rfFastLinear);
    Preview.setFrameShape(QFrame::NoFrame);
    Preview.resize(MonitorWidth, MonitorHeight);
    Preview.show();
    QApplication::processEvents();
  }
  // The fill of TEditDialog::FillPreview for a whole image, then the view as the dialog sets it.
  void Fill(bool FullSize) {
    TPxBitmap *Source = Viewer.PxBitmap();
    const QSize Size = FullSize ? QSize(PhotoWidth, PhotoHeight)
                                : TEditDialog::FitSize(PhotoWidth, PhotoHeight, Preview.ClientWidth(),
                                                       Preview.ClientHeight());
    {
      TNoAutoUndo NoUndo(Viewer.Proc());
      if (FullSize)
        Preview.PxBitmap()->Assign(Source);
      else
        Viewer.Proc()->ResampleTo(Preview.PxBitmap(), Size.width(), Size.height(), rfFastLinear);
    }
    Preview.Update();
    TEditDialog::KeepUnprocessed(Preview);
    Preview.SetZoomDirect(100);
    if (FullSize)
      Preview.SetViewXY((Preview.ZoomedWidth() - Preview.ClientWidth()) / 2,
                        (Preview.ZoomedHeight() - Preview.ClientHeight()) / 2);
    Preview.viewport()->repaint();
  }
  // One slider step; Flip alternates a value so every step computes anew. Adds each part's time
  // (ms) to Parts: restore, adjustments, repaint.
  void Step(bool Flip, double (&Parts)[3]) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point T0 = Clock::now();
    TEditDialog::RestoreUnprocessed(Preview);
    const Clock::time_point T1 = Clock::now();
    TEnhanceColors::ApplyAdjustments(Preview, Flip ? 12 : 13, 15, 20, 25, 1.3, 10, -10, 5);
    const Clock::time_point T2 = Clock::now();
    Preview.viewport()->repaint();
    const Clock::time_point T3 = Clock::now();
    const auto Ms = [](Clock::duration D) { return std::chrono::duration<double, std::milli>(D).count(); };
    Parts[0] += Ms(T1 - T0);
    Parts[1] += Ms(T2 - T1);
    Parts[2] += Ms(T3 - T2);
  }
};

// PhotoWidth x PhotoHeight pixels of noise, made on first use.
TPxBitmap &NoiseSource() {
  static TPxBitmap *B = nullptr;
  if (!B) {
    B = new TPxBitmap;
    B->Allocate(PhotoWidth, PhotoHeight, pxRGB24);
    uint64_t Seed = 99;
    for (int Y = 0; Y < PhotoHeight; ++Y) {
      uint8_t *P = B->GetScanline(Y);
      for (int I = 0; I < 3 * PhotoWidth; ++I) {
        Seed = Seed * 6364136223846793005u + 1442695040888963407u;
        P[I] = static_cast<uint8_t>(Seed >> 56);
      }
    }
  }
  return *B;
}

void OpeningFill(benchmark::State &State) {
  TColourPreview C;
  for (auto _ : State)
    C.Fill(false);
  State.counters["width"] = C.Preview.PxBitmap()->GetWidth();
  State.counters["height"] = C.Preview.PxBitmap()->GetHeight();
}

void SliderStep(benchmark::State &State, bool ActualSize, bool OneThread, bool Noise) {
  const TBandSettings Saved = BandSettings();
  if (OneThread)
    BandSettings().MaxThreads = 1;
  TColourPreview C(Noise ? NoiseSource() : PhotoSource(false));
  C.Fill(ActualSize);
  bool Flip = false;
  double Parts[3] = {};
  for (auto _ : State) {
    C.Step(Flip, Parts);
    Flip = !Flip;
  }
  const double N = std::max<double>(1, double(State.iterations()));
  State.counters["restore_ms"] = Parts[0] / N;
  State.counters["adjust_ms"] = Parts[1] / N;
  State.counters["paint_ms"] = Parts[2] / N;
  BandSettings() = Saved;
}

const bool Registered = [] {
  benchmark::RegisterBenchmark("EnhanceColors/OpeningFill", OpeningFill)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("EnhanceColors/Step/fit", SliderStep, false, false, false)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("EnhanceColors/Step/fit/one-thread", SliderStep, false, true, false)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("EnhanceColors/Step/fit/noise", SliderStep, false, false, true)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("EnhanceColors/Step/fit/noise/one-thread", SliderStep, false, true, true)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("EnhanceColors/Step/actual", SliderStep, true, false, false)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  return true;
}();

} // namespace

int main(int argc, char **argv) {
  return RunOffscreenBenchmarks(argc, argv);
}
