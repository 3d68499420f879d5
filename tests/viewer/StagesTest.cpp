// Two-stage display and preloading: when a JPEG is read reduced, the swap and what it keeps,
// the faults of failed reads, and moving on while the readers are busy.

#include <QFileInfo>
#include <QLabel>
#include <QFile>
#include <QToolButton>

#include "ViewerFixture.h"
#include "ViewerProbe.h"
#include "settings/ProgramSettings.h"
#include "imagecore/ImgIO.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/Timer.h"
#include "viewer/FullScreenRoom.h"

using namespace viewertest;

namespace {

class StagesTest : public TViewerTest {
protected:
  // The 4000 x 3000 photo of the edge cases, a tenth of its size.
  QString Photo() {
    const QString F = Dir.file("photo.jpg");
    if (!QFile::exists(F))
      MakeImage(F, 400, 300);
    return F;
  }
  // The swap as its timer would run it once the mouse rests.
  void RunSecondStage() {
    Fr->Rooms().View().JPEGLoadTimerTimer(nullptr);
    Fr->Rooms().View().UpdateImageTimerTimer(nullptr);
  }
};

} // namespace

TEST_F(StagesTest, ReductionFollowsTheBoxAndTheOpenZoom) {
  struct TCase {
    const char *What;
    bool Windowed;
    int BestFit;
    bool Smooth;
    const char *FirstStage;
  } const Cases[] = {
      // Ratios 1.0 and 0.93, and the monitor is narrower than half the image: a quarter.
      {"browser preview", false, 1, true, "100x75"},
      {"windowed, actual size", true, 0, true, "400x300"},
      {"windowed, fit: half the image passes the monitor: half scale", true, 1, true, "200x150"},
      {"browser preview without smoothing", false, 1, false, "400x300"},
  };
  for (const TCase &C : Cases) {
    Start([&](TProgramSettings &S) {
      S.BestFitWhenOpen = C.BestFit;
      S.SmoothView2 = C.Smooth;
    });
    if (C.Windowed)
      Fr->BntTree->click();
    Fr->Img.resize(100, 70);
    Show(Photo(), ioJPEG);
    EXPECT_EQ(SizeOf(Fr->Img), C.FirstStage) << C.What;
    const bool Reduced = QString(C.FirstStage) != "400x300";
    EXPECT_EQ(Fr->GetReducedFromWidth(), Reduced ? 400 : 0) << C.What;
    EXPECT_EQ(Fr->Rooms().View().GetFullWidth(), 400) << C.What;
    EXPECT_EQ(Fr->Rooms().View().GetJPEGLoadTimer()->Enabled(), Reduced) << C.What;
    if (Reduced) {
      EXPECT_EQ(Fr->Rooms().View().GetJPEGLoadTimer()->Interval(), 1000);
      RunSecondStage();
      EXPECT_EQ(SizeOf(Fr->Img), "400x300") << C.What;
      EXPECT_EQ(Fr->GetReducedFromWidth(), 0) << C.What;
    }
    Win.reset();
  }
}

TEST_F(StagesTest, SwapWaitsForTheMouseAndKeepsZoomAndSelection) {
  Start();
  Show(Photo(), ioJPEG);
  ASSERT_EQ(SizeOf(Fr->Img), "100x75");
  Fr->Rooms().View().JPEGLoadTimerTimer(nullptr);
  ASSERT_TRUE(Fr->Rooms().View().GetUpdateImageTimer()->Enabled());
  // The mouse moved over the view just now: the timer's swap waits.
  TViewerProbe::LastActivityTick(Fr->Rooms().View()) = TMainFrame::TickCount();
  Fr->Rooms().View().UpdateImageTimerTimer(Fr->Rooms().View().GetUpdateImageTimer());
  EXPECT_EQ(SizeOf(Fr->Img), "100x75");
  EXPECT_TRUE(Fr->Rooms().View().GetUpdateImageTimer()->Enabled());
  // At rest: 398 % of the quarter image is 99.5 % of the full one, shown at exactly 100 %; a
  // selection touching the right edge reaches the full width.
  TViewerProbe::LastActivityTick(Fr->Rooms().View()) = 0;
  Fr->Img.SetZoom(398);
  Fr->Img.Select(50, 10, 100, 40);
  ASSERT_TRUE(WaitFor([&] { return Fr->Rooms().View().SecondStageThreads() == 0; }));
  Fr->Rooms().View().UpdateImageTimerTimer(Fr->Rooms().View().GetUpdateImageTimer());
  EXPECT_EQ(SizeOf(Fr->Img), "400x300");
  EXPECT_EQ(Fr->Img.Zoom(), 100);
  EXPECT_FALSE(Fr->Rooms().View().GetUpdateImageTimer()->Enabled());
  const TRect R = Fr->Img.SelectionRect();
  EXPECT_EQ(R.Left, 200);
  EXPECT_EQ(R.Top, 40);
  EXPECT_EQ(R.Right, 399);
  EXPECT_EQ(R.Bottom, 159);
}

TEST_F(StagesTest, SizeOnScreenIsTheSameForBothStages) {
  // "As Seen on Screen" of a reduced first stage: what the screen shows, not the full image at
  // the reduced stage's zoom.
  Start();
  Show(Photo(), ioJPEG);
  ASSERT_EQ(SizeOf(Fr->Img), "100x75");
  const QSize First = Fr->Rooms().Full().SizeOnScreen();
  RunSecondStage();
  ASSERT_EQ(SizeOf(Fr->Img), "400x300");
  const QSize Full = Fr->Rooms().Full().SizeOnScreen();
  EXPECT_NEAR(First.width(), Full.width(), 4);
  EXPECT_NEAR(First.height(), Full.height(), 4);
  EXPECT_LE(Full.width(), Fr->Img.width()); // fitted
}

TEST_F(StagesTest, AFailedFullReadKeepsTheReducedImage) {
  Start();
  Show(Photo(), ioJPEG);
  ASSERT_EQ(SizeOf(Fr->Img), "100x75");
  Truncate(Photo(), 200); // cut behind the reduced stage
  RunSecondStage();
  EXPECT_EQ(SizeOf(Fr->Img), "100x75");
  EXPECT_EQ(Fr->GetReducedFromWidth(), 0);
  EXPECT_FALSE(Fr->Rooms().View().GetJPEGLoadTimer()->Enabled());
  EXPECT_FALSE(Fr->Rooms().View().GetUpdateImageTimer()->Enabled());
}

TEST_F(StagesTest, PreloadIsTakenOnlyWhenItsReadHoldsTheFileAsItIs) {
  Start();
  MakeImage(Dir.file("a.jpg"), 40, 30);
  MakeImage(Dir.file("b.jpg"), 48, 32);
  for (bool ChangedMeanwhile : {false, true}) {
    Fr->Rooms().View().SetForceReload(true);
    Show(Dir.file("a.jpg"), ioJPEG, Dir.file("b.jpg"));
    EXPECT_EQ(Fr->Rooms().View().GetPreloadRequestFile(), Dir.file("b.jpg"));
    EXPECT_TRUE(Fr->Rooms().View().GetCacheTimer()->Enabled());
    Fr->Rooms().View().CacheTimerTimer(Fr->Rooms().View().GetCacheTimer());
    EXPECT_EQ(Fr->GetPreloadedFile(), Dir.file("b.jpg"));
    ASSERT_TRUE(WaitFor([&] { return Fr->Rooms().View().PreloadThreads() == 0; }));
    if (ChangedMeanwhile)
      MakeImage(Dir.file("b.jpg"), 30, 60); // another size on disk
    Show(Dir.file("b.jpg"), ioJPEG);
    EXPECT_TRUE(Fr->GetPreloadedFile().isEmpty());
    EXPECT_EQ(SizeOf(Fr->Img), ChangedMeanwhile ? "30x60" : "48x32") << ChangedMeanwhile;
    Fr->ClearNextImageCache();
  }
}

// A damaged JPEG read ahead says so when it is shown, as one read on the spot does.
TEST_F(StagesTest, APreloadedDamagedJpegSaysSo) {
  Start();
  MakeImage(Dir.file("a.jpg"), 40, 30);
  MakeImage(Dir.file("cut.jpg"), 64, 48);
  Truncate(Dir.file("cut.jpg"), QFileInfo(Dir.file("cut.jpg")).size() * 6 / 10);
  Show(Dir.file("a.jpg"), ioJPEG, Dir.file("cut.jpg"));
  Fr->Rooms().View().CacheTimerTimer(Fr->Rooms().View().GetCacheTimer());
  ASSERT_EQ(Fr->GetPreloadedFile(), Dir.file("cut.jpg"));
  ASSERT_TRUE(WaitFor([&] { return Fr->Rooms().View().PreloadThreads() == 0; }));
  Show(Dir.file("cut.jpg"), ioJPEG);
  EXPECT_TRUE(Fr->GetPreloadedFile().isEmpty());
  EXPECT_EQ(SizeOf(Fr->Img), "64x48");
  const QString Note = Fr->Rooms().View().GetImageStatusText()->text();
  EXPECT_TRUE(Note.contains("The file is damaged: the file ends early.")) << Note.toStdString();
}

TEST_F(StagesTest, MovingOnWhileReadersAreBusy) {
  Start();
  MakeImage(Dir.file("b.jpg"), 48, 32);
  MakeImage(Dir.file("c.jpg"), 36, 24);
  // A reduced, then B: A's full stage never shows.
  Show(Photo(), ioJPEG);
  ASSERT_GT(Fr->GetReducedFromWidth(), 0);
  Fr->Rooms().View().JPEGLoadTimerTimer(nullptr); // A's full read is running
  Show(Dir.file("b.jpg"), ioJPEG);
  EXPECT_FALSE(Fr->Rooms().View().GetJPEGLoadTimer()->Enabled());
  EXPECT_FALSE(Fr->Rooms().View().GetUpdateImageTimer()->Enabled());
  Fr->Rooms().View().UpdateImageTimerTimer(nullptr);
  EXPECT_EQ(SizeOf(Fr->Img), "48x32");
  // B preloading C's neighbour, then C: the preload is dropped, C shown.
  Show(Dir.file("c.jpg"), ioJPEG, Photo());
  Fr->Rooms().View().CacheTimerTimer(Fr->Rooms().View().GetCacheTimer());
  Show(Dir.file("b.jpg"), ioJPEG, Dir.file("c.jpg"));
  EXPECT_TRUE(Fr->GetPreloadedFile().isEmpty());
  EXPECT_EQ(SizeOf(Fr->Img), "48x32");
  // The frame goes away with both readers busy.
  Fr->Rooms().View().SetForceReload(true);
  Show(Photo(), ioJPEG, Dir.file("c.jpg"));
  Fr->Rooms().View().JPEGLoadTimerTimer(nullptr);
  Fr->Rooms().View().CacheTimerTimer(Fr->Rooms().View().GetCacheTimer());
  Win.reset();
}

TEST_F(StagesTest, PausedSecondStageResumesOnlyWhileTheFileExists) {
  Start();
  Show(Photo(), ioJPEG);
  ASSERT_TRUE(Fr->Rooms().View().GetJPEGLoadTimer()->Enabled());
  Fr->PauseDelayedImageUpdates(true, 0);
  EXPECT_FALSE(Fr->Rooms().View().GetJPEGLoadTimer()->Enabled());
  Fr->PauseDelayedImageUpdates(false, 0);
  EXPECT_TRUE(Fr->Rooms().View().GetJPEGLoadTimer()->Enabled());
  Fr->PauseDelayedImageUpdates(true, 0);
  QFile::remove(Photo());
  Fr->PauseDelayedImageUpdates(false, 0);
  EXPECT_FALSE(Fr->Rooms().View().GetJPEGLoadTimer()->Enabled());
  EXPECT_FALSE(Fr->Rooms().View().GetUpdateImageTimer()->Enabled());
}

TEST_F(StagesTest, CircleAndFreeHandSelectionsAreKeptAtTheSwap) {
  Start();
  const auto Near = [](const TRect &R, const TRect &Want) {
    return std::abs(R.Left - Want.Left) <= 4 && std::abs(R.Top - Want.Top) <= 4 &&
           std::abs(R.Right - Want.Right) <= 4 && std::abs(R.Bottom - Want.Bottom) <= 4;
  };
  for (const TImgViewSelectionKind Kind : {ivskEllipse, ivskPolygon}) {
    Fr->Rooms().View().SetForceReload(true);
    Show(Photo(), ioJPEG);
    ASSERT_EQ(SizeOf(Fr->Img), "100x75");
    if (Kind == ivskEllipse)
      Fr->Img.SelectEllipse(10, 10, 50, 40);
    else
      Fr->Img.SelectPolygon({{10, 10}, {50, 10}, {30, 40}});
    const TRect Before = Fr->Img.SelectionRect();
    TViewerProbe::LastActivityTick(Fr->Rooms().View()) = 0;
    RunSecondStage();
    ASSERT_EQ(SizeOf(Fr->Img), "400x300");
    EXPECT_EQ(Fr->Img.SelectionKind(), Kind);
    const TRect After = Fr->Img.SelectionRect();
    EXPECT_TRUE(Near(After, TRect(Before.Left * 4, Before.Top * 4, Before.Right * 4, Before.Bottom * 4)))
        << After.Left << "," << After.Top << " " << After.Right << "," << After.Bottom;
  }
}
