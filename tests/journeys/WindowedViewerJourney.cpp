// The windowed viewer by its tool-bar button: the zoom of the open setting and scroll bars, and
// back to the browser's fitted preview.

#include "Journey.h"
#include "ViewerSteps.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

#include "settings/ProgramSettings.h"

namespace journey {
namespace {

class WindowedViewer : public TJourney, public ::testing::WithParamInterface<int> {};

// The shown scroll bars of the view.
bool ScrollBarsShown(TJourney &J) {
  bool Shown = false;
  J.OnGui([&Shown] {
    if (auto *View = qobject_cast<QAbstractScrollArea *>(TJourney::Find(QStringLiteral("Img"))))
      Shown = View->horizontalScrollBar()->isVisible() || View->verticalScrollBar()->isVisible();
  });
  return Shown;
}

// BestFitWhenOpen 1 fits a large image, 0 shows it at 100 % with scroll bars.
TEST_P(WindowedViewer, OpenZoomScrollBarsAndBack) {
  const int Mode = GetParam();
  const QString Photos = Folder(QStringLiteral("large"));
  // Larger than any view of the window: fitting means less than 100 %.
  MakeImage(Photos + QStringLiteral("big.png"), PhotoColor(1), 2400, 1800);
  PresetSettings([Mode](TProgramSettings &S) {
    S.BestFitWhenOpen = Mode;
    S.LaunchMode = 0;
  });
  {
    Run({Photos}, [&] {
      // The only photo is selected at start (a click on it would rename it).
      ASSERT_TRUE(Eventually([&] {
        return SelectedItems(QStringLiteral("ListView")) == QStringList{QStringLiteral("big.png")};
      }));
      ASSERT_TRUE(Eventually([&] { return ViewShows(PhotoColor(1)); })) << "the preview shows nothing";
      EXPECT_LT(ZoomPercent(*this), 100);
      EXPECT_FALSE(ScrollBarsShown(*this)) << "the preview has scroll bars";

      Click(QStringLiteral("Switch to Windowed View"));
      ASSERT_TRUE(Eventually([&] { return !Shown(QStringLiteral("ListView")); })) << "no windowed viewer";
      Shot(QStringLiteral("windowed"));
      if (Mode == 0) {
        EXPECT_TRUE(Eventually([&] { return ZoomPercent(*this) == 100 && ScrollBarsShown(*this); }))
            << ZoomPercent(*this) << " %; at 100 % a large image shows scroll bars";
      } else {
        EXPECT_LT(ZoomPercent(*this), 100);
        EXPECT_FALSE(ScrollBarsShown(*this)) << "a fitted image shows scroll bars";
      }

      Click(QStringLiteral("Switch to Browser View"));
      ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("ListView")); })) << "not back in the browser";
      EXPECT_TRUE(Eventually([&] { return ZoomPercent(*this) < 100 && ViewShows(PhotoColor(1)); }))
          << "the preview is not fitted: " << ZoomPercent(*this);
      EXPECT_FALSE(ScrollBarsShown(*this)) << "the preview kept the viewer's scroll bars";
    });
  }
}

INSTANTIATE_TEST_SUITE_P(BestFitWhenOpen, WindowedViewer, ::testing::Values(1, 0));

} // namespace
} // namespace journey
