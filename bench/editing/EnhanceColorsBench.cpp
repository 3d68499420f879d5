// The colour dialog's preview of the 6000 x 4000 photo-like image on a 1920 x 1080 monitor, as
// the dialog runs it: the opening fill (the viewer's image reduced with rfFastLinear to the
// fitted size and kept as the preview's in-memory undo entry), and one slider step (restore
// the unprocessed preview, the chain with all eight values off neutral, repaint of the back
// buffer; the 10 ms slider timer left out) in fit mode and at actual size.
// Target: a fit-mode step in 33 ms.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "OffscreenBenchMain.h"
#include "PhotoImage.h"
#include "controls/ImgView.h"
#include "editing/EnhanceColors.h"
#include "imagecore/ImgProc.h"
#include "imagecore/NoAutoUndo.h"
#include "imagecore/PxBitmap.h"

namespace {

constexpr int MonitorWidth = 1920;
constexpr int MonitorHeight = 1080;

// The viewer holding the photo and the dialog's monitor-sized preview.
struct TColourPreview {
  TImgView Viewer, Preview;
  TColourPreview() {
    Viewer.SetSharedBitmap(&PhotoSource(false));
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
  // One slider step; Flip alternates a value so every step computes anew.
  void Step(bool Flip) {
    TEditDialog::RestoreUnprocessed(Preview);
    TEnhanceColors::ApplyAdjustments(Preview, Flip ? 12 : 13, 15, 20, 25, 1.3, 10, -10, 5);
    Preview.viewport()->repaint();
  }
};

void OpeningFill(benchmark::State &State) {
  TColourPreview C;
  for (auto _ : State)
    C.Fill(false);
  State.counters["width"] = C.Preview.PxBitmap()->GetWidth();
  State.counters["height"] = C.Preview.PxBitmap()->GetHeight();
}

void SliderStep(benchmark::State &State, bool ActualSize) {
  TColourPreview C;
  C.Fill(ActualSize);
  bool Flip = false;
  for (auto _ : State) {
    C.Step(Flip);
    Flip = !Flip;
  }
}

const bool Registered = [] {
  benchmark::RegisterBenchmark("EnhanceColors/OpeningFill", OpeningFill)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("EnhanceColors/Step/fit", SliderStep, false)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("EnhanceColors/Step/actual", SliderStep, true)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  return true;
}();

} // namespace

int main(int argc, char **argv) {
  return RunOffscreenBenchmarks(argc, argv);
}
