// An offscreen TImgVect (client 1920 x 1080) at fit zoom on the 6000 x 4000 photo-like image,
// with 1,000 mixed objects as the draw board makes them (compositing, anti-aliasing, shadows
// 2, 2, radius 3, intensity 80): arrows, boxes, highlighters, ellipses, 50-point polylines, text
// boxes and copies of one shared picture. Rows: a repaint after one object moved, a zoom change
// to its first frame (what the user waits for) and to its exact frame (objects made on every
// core, and on one), the plain renderer's repaint, a whole frame composed from the objects'
// images as they are, and the view's fit repaint without objects as the floor (as ImgViewBench's
// ImgView/Repaint/fit/Unfiltered).
#include <algorithm>
#include <cmath>

#include <benchmark/benchmark.h>

#include <QApplication>

#include "OffscreenBenchMain.h"
#include "PhotoImage.h"
#include "controls/ImgVect.h"
#include "imagecore/ResampleBands_p.h"

namespace {

constexpr int ClientWidth = 1920;
constexpr int ClientHeight = 1080;
constexpr int ObjectCount = 1000;

double FitZoom() {
  return std::min(double(ClientWidth) / PhotoWidth, double(ClientHeight) / PhotoHeight) * 100;
}

struct TBenchVect {
  TImgVect View;
  int Moved = -1;
  explicit TBenchVect(bool WithObjects) {
    View.SetScrollBars(ivsbNone);
    View.resize(ClientWidth, ClientHeight);
    View.show();
    View.SetSharedBitmap(&PhotoSource(false));
    View.SetZoomDirect(FitZoom());
    View.SetAlphaRendering(true);
    View.SetObjAntialias(true);
    if (WithObjects)
      AddObjects();
    QApplication::processEvents();
  }
  void AddObjects() {
    TPxBitmap Stamp;
    Stamp.Allocate(96, 96, pxRGB24);
    for (int Y = 0; Y < 96; ++Y)
      for (int X = 0; X < 96; ++X)
        *Stamp.GetPixelRGB24Address(X, Y) = TPxPixelBGR24{uint8_t(X * 2), uint8_t(Y * 2), 180};
    uint32_t Seed = 7;
    auto Rand = [&](int N) {
      Seed = Seed * 1664525u + 1013904223u;
      return int((Seed >> 8) % uint32_t(N));
    };
    for (int I = 0; I < ObjectCount; ++I) {
      const int H = View.AddNewObject();
      TVectObject *O = View.Object(H);
      const int X = Rand(PhotoWidth - 500), Y = Rand(PhotoHeight - 400);
      O->Left = X, O->Top = Y, O->Right = X + 120 + Rand(300), O->Bottom = Y + 80 + Rand(250);
      O->PenWidth = 3 + Rand(6);
      O->PenColor = TColor(Rand(0xFFFFFF));
      O->SoftShadow = TPxVSoftShadow{true, 3, 2, 2, 80};
      switch (I % 7) {
      case 0:
        View.SetObjectKind(H, okLine);
        O->EndStyle = 1;
        break;
      case 1:
        View.SetObjectKind(H, okBox);
        O->BrushStyle = 0;
        O->BrushColor = clSilver;
        break;
      case 2:
        View.SetObjectKind(H, okBox);
        O->StyleOption = true;
        O->BrushColor = clYellow;
        O->SoftShadow.Enabled = false;
        break;
      case 3: View.SetObjectKind(H, okEllipse); break;
      case 4:
        View.SetObjectKind(H, okPolyline);
        for (int P = 0; P < 50; ++P)
          O->Points.emplace_back(P * 6, int(40 + 35 * std::sin(P * 0.4)));
        O->PointsBox = TRect(0, 0, 294, 75);
        break;
      case 5:
        View.SetObjectKind(H, okTextBox);
        View.SetObjectText(H, QStringLiteral("A note of a few words on the image, wrapped in its box."));
        O->BrushStyle = 0;
        O->BrushColor = clWhite;
        O->PenWidth = 1;
        break;
      default:
        View.SetObjectKind(H, okBitmap);
        View.SetObjectBitmap(H, &Stamp);
        break;
      }
      if (I == ObjectCount / 2)
        Moved = H;
    }
  }
  void Frame() { View.viewport()->repaint(); }
};

void MoveRepaint(benchmark::State &State, bool Compositing) {
  TBenchVect B(true);
  B.View.SetAlphaRendering(Compositing);
  B.Frame();
  int Step = 4;
  for (auto _ : State) {
    Step = -Step;
    B.View.SetObjectLeft(B.Moved, B.View.GetObjectLeft(B.Moved) + Step);
    B.Frame();
  }
}

// Each iteration changes the zoom from a view at rest: the first frame shows the objects'
// older images scaled, the exact frame follows once the new ones are made between events.
void ZoomChange(benchmark::State &State, int Threads, bool Exact) {
  const TBandSettings Saved = BandSettings();
  BandSettings().MaxThreads = Threads;
  TBenchVect B(true);
  B.Frame();
  bool Big = false;
  for (auto _ : State) {
    Big = !Big;
    B.View.SetZoomDirect(FitZoom() * (Big ? 0.9 : 1.0));
    B.Frame();
    if (!Exact)
      State.PauseTiming();
    while (B.View.ObjectsPending())
      QApplication::processEvents();
    B.Frame();
    if (!Exact)
      State.ResumeTiming();
  }
  BandSettings() = Saved;
}

void WholeFrame(benchmark::State &State) {
  TBenchVect B(true);
  B.Frame();
  for (auto _ : State) {
    B.View.Invalidate();
    B.Frame();
  }
}

void FloorRepaint(benchmark::State &State) {
  TBenchVect B(false);
  B.Frame();
  for (auto _ : State) {
    B.View.Invalidate();
    B.Frame();
  }
}

const bool Registered = [] {
  benchmark::RegisterBenchmark("ImgVect/MoveRepaint/1000/Compositing", MoveRepaint, true)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("ImgVect/ZoomFirstFrame/1000/Compositing", ZoomChange, 0, false)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("ImgVect/ZoomExactFrame/1000/Compositing", ZoomChange, 0, true)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("ImgVect/ZoomExactFrame/1000/Compositing/OneThread", ZoomChange, 1, true)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("ImgVect/MoveRepaint/1000/Plain", MoveRepaint, false)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("ImgVect/WholeFrame/1000/Compositing", WholeFrame)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("ImgVect/Repaint/fit/NoObjects", FloorRepaint)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  return true;
}();

} // namespace

int main(int argc, char **argv) {
  return RunOffscreenBenchmarks(argc, argv);
}
