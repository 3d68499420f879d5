// Transition frames at 1920 x 1080: for every effect a run between two generated photos, drawn in
// order (effects build on the previous frame) at 90 evenly spaced progress values, with the
// median and the worst frame as counters; and one paint of a stored frame by a view.
//   scripts/bench tw_bench_slideshow [--benchmark_filter=...]

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include "PhotoImage.h"
#include "controls/TransitionEffectsDraw.h"
#include "controls/TransitionExtra.h"
#include "controls/ImgView.h"
#include "controls/TransitionView.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/RandomGenerator.h"

namespace {

constexpr int FrameWidth = 1920, FrameHeight = 1080, Frames = 90;

QImage PhotoAsImage() {
  TPxBitmap B;
  MakePhotoImage(B, FrameWidth, FrameHeight, false);
  QImage I(FrameWidth, FrameHeight, QImage::Format_RGB32);
  for (int Y = 0; Y < FrameHeight; ++Y) {
    const uint8_t *S = B.GetScanline(Y);
    QRgb *D = reinterpret_cast<QRgb *>(I.scanLine(Y));
    for (int X = 0; X < FrameWidth; ++X, S += 3)
      D[X] = qRgb(S[2], S[1], S[0]);
  }
  return I;
}

// Two different photos: the generated one and the same turned about with its colours swapped.
struct TPhotos {
  QImage Start = PhotoAsImage();
  QImage End = Start.mirrored(true, true).rgbSwapped();
};

// The processor time of the process (painting may use worker threads) in ms: beside the wall
// time, for machines shared with other work.
double ProcessMs() {
  timespec T;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &T);
  return T.tv_sec * 1e3 + T.tv_nsec / 1e6;
}

const TPhotos &Photos() {
  static const TPhotos P;
  return P;
}

void BM_TransitionEffect(benchmark::State &State) {
  const auto Effect = static_cast<TPxTransitionType>(State.range(0));
  const TPhotos &P = Photos();
  QImage Frame(FrameWidth, FrameHeight, QImage::Format_RGB32);
  TRandomGenerator Random(1);
  std::vector<double> Times, CpuTimes;
  for (auto _ : State) {
    int Drawn = 0;
    for (int K = 0; K < Frames; ++K) {
      const int Progress = K * 1024 / (Frames - 1);
      const auto T0 = std::chrono::steady_clock::now();
      const double C0 = ProcessMs();
      DrawTransitionFrame(Effect, Progress, P.Start, P.End, Frame, clBlack, Random, Drawn);
      CpuTimes.push_back(ProcessMs() - C0);
      Times.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - T0).count());
    }
    benchmark::DoNotOptimize(Frame.constBits());
  }
  std::sort(Times.begin(), Times.end());
  State.counters["median_ms"] = Times[Times.size() / 2];
  State.counters["worst_ms"] = Times.back();
  std::sort(CpuTimes.begin(), CpuTimes.end());
  State.counters["median_cpu_ms"] = CpuTimes[CpuTimes.size() / 2];
  if (const TEffect *Row = TransitionEffectEntry(int(Effect)))
    State.SetLabel(Row->Name);
}
BENCHMARK(BM_TransitionEffect)->DenseRange(1, 163)->Iterations(2)->Unit(benchmark::kMillisecond);

// The view painting the frame the engine stored, mid-transition.
void BM_PaintStoredFrame(benchmark::State &State) {
  const TPhotos &P = Photos();
  TTransitionView View;
  View.resize(FrameWidth, FrameHeight);
  View.show();
  View.Transition().SetTickSource([] { return 0u; });
  View.SetPicture(P.Start);
  View.PrepareTransition();
  View.SetPicture(P.End);
  View.RunTransition(pxttCrossDissolve, 1000000);
  View.Transition().TimerStep();
  QImage Screen(FrameWidth, FrameHeight, QImage::Format_RGB32);
  for (auto _ : State)
    View.render(&Screen); // one paint event drawing the stored frame
  benchmark::DoNotOptimize(Screen.constBits());
  View.Transition().Stop();
}
BENCHMARK(BM_PaintStoredFrame)->Unit(benchmark::kMillisecond);

// The same paint by the image view the slideshow plays in.
void BM_ImgViewPaintStoredFrame(benchmark::State &State) {
  TImgView View;
  View.SetScrollBars(ivsbNone);
  View.resize(FrameWidth, FrameHeight);
  View.show();
  View.Transition().SetTickSource([] { return 0u; });
  MakePhotoImage(*View.PxBitmap(), FrameWidth, FrameHeight, false);
  View.Update();
  View.PrepareTransition();
  MakePhotoImage(*View.PxBitmap(), FrameWidth, FrameHeight, false);
  View.Update();
  View.RunTransition(pxttCrossDissolve, 1000000);
  View.Transition().TimerStep();
  QImage Screen(FrameWidth, FrameHeight, QImage::Format_RGB32);
  for (auto _ : State)
    View.viewport()->render(&Screen);
  benchmark::DoNotOptimize(Screen.constBits());
  View.Transition().Stop();
}
BENCHMARK(BM_ImgViewPaintStoredFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
