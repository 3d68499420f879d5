// One screen of the thumbnail view (1280 x 800) painted offscreen per frame, over 10,000 records
// whose thumbnails are present, scrolling one row per frame. Target: at most 16 ms a frame.

#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>

#include "controls/FileListModel.h"
#include "controls/FileListView.h"
#include "controls/ThumbnailDelegate.h"
#include "imagecore/PxBitmap.h"

namespace {

// The first and third bytes of a pixel depend on N and wrap at 256, so neighbouring records get
// different pictures: for N = 300 they start at 300 - 256 = 44 and 2100 - 2048 = 52.
std::unique_ptr<TPxBitmap> Thumb(int N) {
  auto B = std::make_unique<TPxBitmap>(120, 90, pxRGB24);
  for (int Y = 0; Y < 90; ++Y) {
    uint8_t *Row = B->GetScanline(Y);
    for (int X = 0; X < 120; ++X) {
      Row[3 * X] = static_cast<uint8_t>(X * 2 + N);
      Row[3 * X + 1] = static_cast<uint8_t>(Y * 2);
      Row[3 * X + 2] = static_cast<uint8_t>(N * 7);
    }
  }
  B->SetLocation(pxTBitmap);
  return B;
}

void BM_PaintThumbnailScreen(benchmark::State &State) {
  TFileListView View;
  View.resize(1280, 800);
  TThumbCellSettings S;
  S.EnableImageTagging = true;
  View.ThumbDelegate()->SetSettings(S);
  View.ApplyCellSize();
  std::vector<TFileListRow> Rows;
  Rows.reserve(10000);
  for (int I = 0; I < 10000; ++I) {
    TFileListRow Row;
    Row.Record = std::make_unique<TMyMCThumbnail>();
    Row.Record->SetName(QStringLiteral("DSC_%1 holiday picture.jpg").arg(I, 5, 10, QLatin1Char('0')));
    Row.Record->FolderPath = QStringLiteral("/photos/");
    Row.Record->ImageWidth = 4000;
    Row.Record->ImageHeight = 3000;
    Row.Record->ImageType = 3;
    Row.Record->ThumbReady = true;
    // Each thumbnail has 120 * 90 * 3 = 32,400 bytes of pixels, about 324 MB over the 10,000
    // records, all made before the timed loop.
    Row.Record->SetThumbShared(Thumb(I));
    Rows.push_back(std::move(Row));
  }
  View.Model()->SetBlankCaptions(true);
  View.Model()->SetRows(std::move(Rows));
  View.show();
  // Runs the pending show and layout events now, so that they don't fall into the first timed
  // frame and the scroll bar has its range.
  QApplication::processEvents();
  QImage Screen(1280, 800, QImage::Format_ARGB32_Premultiplied);
  QScrollBar *Bar = View.IconView()->verticalScrollBar();
  const int Step = View.ThumbDelegate()->CellSize().height();
  int Y = 0;
  for (auto _ : State) {
    // Goes back to the top when the next step would pass the end: with a step of 300 and a maximum
    // of 1000, Y runs 300, 600, 900, 0.
    Y = Y + Step > Bar->maximum() ? 0 : Y + Step;
    Bar->setValue(Y);
    QPainter P(&Screen);
    View.IconView()->viewport()->render(&P);
    P.end();
    benchmark::DoNotOptimize(Screen.constBits());
  }
}
BENCHMARK(BM_PaintThumbnailScreen)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  // Must come before the QApplication, whose constructor picks the platform plugin; the view in
  // turn needs that object to exist.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
