// Stepping through a multi-page TIFF and off its ends, by keys and by the wheel, in the windowed
// viewer and in full screen: leaving the file shows its neighbour, never the file beyond.

#include "Journey.h"
#include "TiffPages.h"
#include "ViewerSteps.h"
#include "formats/ImgIOUnit.h"
#include "imagecore/ImgIO.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "settings/ProgramSettings.h"

namespace journey {
namespace {

using MultiPageSteps = TJourney;

// Page colours, apart from every photo colour.
const QColor PageColor[3] = {{240, 140, 20}, {110, 70, 20}, {250, 170, 225}};

uint32_t ColorValue(const QColor &C) {
  return uint32_t(C.red()) | uint32_t(C.green()) << 8 | uint32_t(C.blue()) << 16;
}

// A TIFF of three flat pages in PageColor, written by the program's own TIFF writer (its
// codecs set up before the program starts, which sets them up afresh).
void MakeThreePageTiff(const QString &File) {
  InitImgIOUnit();
  twtest::WriteTiffPages(File, 160, 120, 3, [](TPxBitmap &B, int Page) { B.Fill(double(ColorValue(PageColor[Page]))); });
}

TEST_F(MultiPageSteps, LeavingThePagesShowsTheNeighbouringFile) {
  const QString F = Folder(QStringLiteral("pages"));
  // a.jpg, b.jpg, c.tif (3 pages), d.jpg, e.jpg
  for (int N : {1, 2, 4, 5})
    MakeImage(F + QChar(u'a' + N - 1) + QStringLiteral(".jpg"), PhotoColor(N));
  MakeThreePageTiff(F + QStringLiteral("c.tif"));
  PresetSettings([](TProgramSettings &S) {
    S.LaunchMode = 0;
    S.FirstTimeInFullScreen = true;
    S.RepeatMode = false;
    S.MouseWheelFunction = 0; // the wheel browses
  });
  Run({F}, [&] {
    ASSERT_TRUE(Eventually([&] { return SelectedItems(QStringLiteral("ListView")).size() == 1; }));
    ClickItem(QStringLiteral("ListView"), QStringLiteral("b.jpg"));
    ASSERT_TRUE(Eventually([&] { return Caption().contains(QStringLiteral("[ 2 / 5 ]")); }));

    const auto At = [&](int Place, const QColor &Color) {
      const QString Text = QStringLiteral("[ %1 / 5 ]").arg(Place);
      return Eventually([&] { return Caption().contains(Text) && ViewShows(Color); }, 20000);
    };
    const auto Key = [&](int K) { return [this, K] { PressKey(K); }; };
    const auto Wheel = [&](bool Up) { return [this, Up] { TurnWheel(*this, QStringLiteral("Img"), Up); }; };
    // On c.tif's last page (reached backwards from d.jpg), Act leaves the file forwards.
    const auto OffTheLastPage = [&](const std::function<void()> &Act) {
      PressKey(Qt::Key_End);
      EXPECT_TRUE(At(5, PhotoColor(5)));
      PressKey(Qt::Key_PageUp);
      EXPECT_TRUE(At(4, PhotoColor(4)));
      PressKey(Qt::Key_PageUp);
      EXPECT_TRUE(At(3, PageColor[2])) << "a multi-page TIFF reached backwards opens on its last page";
      Act();
      return At(4, PhotoColor(4));
    };
    // On c.tif's first page (reached forwards from b.jpg), Act leaves the file backwards.
    const auto OffTheFirstPage = [&](const std::function<void()> &Act) {
      PressKey(Qt::Key_Home);
      EXPECT_TRUE(At(1, PhotoColor(1)));
      PressKey(Qt::Key_PageDown);
      EXPECT_TRUE(At(2, PhotoColor(2)));
      PressKey(Qt::Key_PageDown);
      EXPECT_TRUE(At(3, PageColor[0]));
      Act();
      return At(2, PhotoColor(2));
    };
    // Through the pages: forwards page by page, then back.
    const auto ThroughThePages = [&] {
      PressKey(Qt::Key_Home);
      EXPECT_TRUE(At(1, PhotoColor(1)));
      PressKey(Qt::Key_PageDown);
      PressKey(Qt::Key_PageDown);
      bool Seen = At(3, PageColor[0]);
      for (int Page : {1, 2}) {
        PressKey(Qt::Key_PageDown);
        Seen = At(3, PageColor[Page]) && Seen;
      }
      PressKey(Qt::Key_PageUp);
      return At(3, PageColor[1]) && Seen;
    };
    const auto Rows = [&](const QString &Where) {
      return std::vector<TViewerRow>{
          {Where + QStringLiteral(": PgDn and PgUp turn the pages"), ThroughThePages},
          {Where + QStringLiteral(": PgDn off the last page"),
           [&] { return OffTheLastPage(Key(Qt::Key_PageDown)); }},
          {Where + QStringLiteral(": PgUp off the first page"),
           [&] { return OffTheFirstPage(Key(Qt::Key_PageUp)); }},
          {Where + QStringLiteral(": Right off the last page"),
           [&] { return OffTheLastPage(Key(Qt::Key_Right)); }},
          {Where + QStringLiteral(": Left off the first page"),
           [&] { return OffTheFirstPage(Key(Qt::Key_Left)); }},
          {Where + QStringLiteral(": wheel down off the last page"),
           [&] { return OffTheLastPage(Wheel(false)); }},
          {Where + QStringLiteral(": wheel up off the first page"),
           [&] { return OffTheFirstPage(Wheel(true)); }},
      };
    };

    Click(QStringLiteral("Switch to Windowed View"));
    ASSERT_TRUE(Eventually([&] { return !Shown(QStringLiteral("ListView")); })) << "no windowed viewer";
    Click(QStringLiteral("Img")); // the picture takes the keys
    RunControlTable(*this, Rows(QStringLiteral("windowed")));

    PressKey(Qt::Key_F);
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("FullScreenWindow")); })) << "no full screen";
    Click(QStringLiteral("Img"));
    RunControlTable(*this, Rows(QStringLiteral("full screen")));
  });
}

} // namespace
} // namespace journey
