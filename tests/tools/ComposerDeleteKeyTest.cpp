// The wallpaper composer's canvas takes the Delete key: the selected picture goes.

#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include "MainWinTestUtils.h"
#include "TestUtils.h"
#include "browser/MainFrame.h"
#include "controls/ImgVect.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "platform/DesktopBackend.h"
#include "tools/wallpaper/WallpaperAnywhere.h"

using namespace twtest;

namespace {

// A desktop with a black background that sets nothing.
class TQuietDesktop : public TDesktopBackend {
public:
  bool SetWallpaper(const QString &, bool, bool) override { return false; }
  bool DesktopColor(TColor &Color) override {
    Color = clBlack;
    return true;
  }
};

} // namespace

TEST(ComposerKeys, DeleteOnTheCanvasRemovesTheSelectedPicture) {
  // Installed before the main window starts, so that neither it nor the composer works with the
  // real desktop.
  SetDesktopBackend(std::make_unique<TQuietDesktop>());
  TempDir Dir;
  {
    TPxBitmap B(300, 200, pxRGB24);
    B.Fill(RGB(200, 40, 40));
    TImgIO IO;
    IO.SetAttachedPxBitmap(&B);
    IO.SaveToFile(Dir.file("pic.png"));
    ASSERT_FALSE(IO.AbortFlag());
  }
  auto Win = StartMainWin({}, [](TProgramSettings &S) { S.LaunchMode = 0; });
  TMainFrame *Fr = Win->MainFrame();
  ASSERT_NE(Fr, nullptr);
  {
    // The inner block destroys the composer before the main window it was given.
    TWallpaperAnywhere W(Fr, Win.get());
    // Stopped so that its handler can't run in the middle of the test.
    W.Timer1->stop();
    W.FormShow();
    W.addAFile(Dir.file("pic.png"));
    // The same picture is added twice and only one copy is selected, so a count of 1 after the key
    // shows that the selection went and not everything.
    W.addAFile(Dir.file("pic.png"));
    ASSERT_EQ(W.ImgV->ObjectsCount(), 2);
    ASSERT_EQ(W.ImgV->SelectedObjectsCount(), 1);
    W.ImgV->setFocus();
    QTest::keyClick(W.ImgV, Qt::Key_Delete);
    EXPECT_EQ(W.ImgV->ObjectsCount(), 1);
  }
  // The window goes first, while the quiet desktop is still in place.
  Win.reset();
  SetDesktopBackend(nullptr);
}
