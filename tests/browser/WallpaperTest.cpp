// Wallpaper files: the size each style writes on a 1280 x 1024 screen, the part "Cover" takes,
// what the desktop is given, and clearing.

#include <memory>
#include <vector>

#include <QFile>

#include "BrowserFixture.h"
#include "viewer/Viewer.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "platform/DesktopBackend.h"
#include "browser/ToolLaunchers.h"

using namespace browsertest;

namespace {

struct TWallpaperCall {
  QString FileName;
  bool Tile, Stretch;
};

class TFakeDesktop : public TDesktopBackend {
public:
  explicit TFakeDesktop(std::vector<TWallpaperCall> *Calls) : FCalls(Calls) {}
  bool SetWallpaper(const QString &FileName, bool Tile, bool Stretch) override {
    FCalls->push_back({FileName, Tile, Stretch});
    return true;
  }

private:
  std::vector<TWallpaperCall> *FCalls;
};

class WallpaperTest : public TBrowserTest {
protected:
  void SetUp() override {
    TBrowserTest::SetUp();
    SetDesktopBackend(std::make_unique<TFakeDesktop>(&Calls));
    Start();
    Fr->Rooms().View().MonitorSizeProvider = [] { return QSize(1280, 1024); };
  }
  void TearDown() override {
    TBrowserTest::TearDown();
    SetDesktopBackend(nullptr);
  }
  // Source holds a W x H image: black left of column Split, white from it on.
  void MakeSource(int W, int H, int Split = 0) {
    Source.PxBitmap()->Allocate(W, H, pxRGB24);
    for (int Y = 0; Y < H; ++Y) {
      uint8_t *Row = Source.PxBitmap()->GetScanline(Y);
      for (int X = 0; X < W; ++X)
        std::fill_n(Row + 3 * X, 3, X < Split ? 0 : 255);
    }
  }
  QSize Written() {
    TImgIO IO;
    IO.ParamsFromFile(Fr->WallpaperFileName());
    return IO.AbortFlag() ? QSize() : QSize(IO.IOParams()->WIDTH, IO.IOParams()->HEIGHT);
  }

  std::vector<TWallpaperCall> Calls;
  TImgView Source, Scratch;
};

} // namespace

TEST_F(WallpaperTest, StylesWriteTheScreenSizes) {
  enum TStyle { Center, Fit, Tile };
  const struct {
    TStyle Style;
    int W, H;
    QSize Expected;
  } Cases[] = {
      {Center, 1024, 768, {1024, 768}}, // fits: unchanged
      {Tile, 1024, 768, {1024, 768}},
      {Fit, 1024, 768, {1280, 960}},    // enlarged to the edges
      {Center, 4000, 1000, {1280, 320}}, // wider than the screen
      {Tile, 1000, 4096, {250, 1024}},   // taller
      {Fit, 1280, 1024, {1280, 1024}},
      {Fit, 2560, 1024, {1280, 512}},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Style << " " << C.W << "x" << C.H);
    MakeSource(C.W, C.H);
    Calls.clear();
    QFile::remove(Fr->WallpaperFileName());
    const bool Set = C.Style == Center ? Fr->MakeWallpaperCentered(&Source, &Scratch)
                     : C.Style == Fit  ? Fr->MakeWallpaperFitted(&Source, &Scratch)
                                       : Fr->MakeWallpaperTiled(&Source, &Scratch);
    EXPECT_TRUE(Set);
    EXPECT_EQ(Written(), C.Expected);
    // The source keeps its image and gains no undo entry.
    EXPECT_EQ(Source.PxBitmap()->GetWidth(), C.W);
    EXPECT_EQ(Source.Proc()->UndoCount(), 0);
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].FileName, Fr->WallpaperFileName());
    EXPECT_EQ(Calls[0].Tile, C.Style == Tile);
    EXPECT_FALSE(Calls[0].Stretch);
  }
}

TEST_F(WallpaperTest, CoverTakesThePartSeen) {
  // At zoom 1 scrolled to the right end: the rightmost 1280 columns, all white.
  MakeSource(2000, 900, 720);
  ASSERT_TRUE(Fr->MakeWallpaperAsSeen(&Source, &Scratch, 1.0, 0.0, 1.0));
  EXPECT_EQ(Written(), QSize(1280, 900));
  TImgIO IO;
  TPxBitmap Out;
  IO.SetAttachedPxBitmap(&Out);
  IO.LoadFromFileBMP(Fr->WallpaperFileName());
  IO.SetAttachedPxBitmap(nullptr);
  for (int X : {0, 639, 1279})
    EXPECT_GE(Out.GetScanline(450)[3 * X], 250) << X;
  EXPECT_FALSE(Calls.back().Tile);

  // At zoom 0.5 from the middle: twice the screen's pixels, shrunk to fill it exactly.
  MakeSource(4000, 3000);
  ASSERT_TRUE(Fr->MakeWallpaperAsSeen(&Source, &Scratch, 0.5, 0.0, 0.5));
  EXPECT_EQ(Written(), QSize(1280, 1024));
  EXPECT_EQ(Source.PxBitmap()->GetWidth(), 4000);
}

TEST_F(WallpaperTest, ClearingKeepsTheFile) {
  MakeSource(100, 80);
  ASSERT_TRUE(Fr->MakeWallpaperCentered(&Source, &Scratch));
  Fr->Rooms().Tools().Context_ClearClick();
  ASSERT_EQ(Calls.size(), 2u);
  EXPECT_TRUE(Calls[1].FileName.isEmpty());
  EXPECT_FALSE(Calls[1].Tile);
  EXPECT_FALSE(Calls[1].Stretch);
  EXPECT_TRUE(QFile::exists(Fr->WallpaperFileName()));
}
