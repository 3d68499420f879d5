// The preview on a second monitor. With one screen (the suite's default) it never shows; the
// two-screen cases run when the offscreen platform is given two screens (a ctest entry of their
// own does that) and are skipped otherwise.

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>

#include "ViewerFixture.h"
#include "settings/ProgramSettings.h"
#include "app/SettingsWindow.h"
#include "browser/PreviewSwitch.h"
#include "viewer/FullPreviewOn2ndMonitor.h"
#include "viewer/ViewerInput.h"
#include "viewer/FullScreenRoom.h"
#include "viewer/InfoPanel.h"

using namespace viewertest;

namespace {

class SecondMonitorTest : public TViewerTest {
protected:
  void StartWithPreview(bool Minimized = false) {
    Start([&](TProgramSettings &S) {
      S.PreviewOn2ndScreen = true;
      S.PreviewMinimized = Minimized;
      S.ConfirmOnESCExit = false;
    });
  }
  TFullPreviewOn2ndMonitor *Window() const { return Fr->Rooms().Full().SecondMonitorPreview(); }
  static void Key(QWidget *W, int Key, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    QKeyEvent Press(QEvent::KeyPress, Key, Mods);
    QApplication::sendEvent(W, &Press);
  }
  // The preview sits on the second monitor, the navigator in its place.
  void ExpectOnSecondMonitor() {
    ASSERT_NE(Window(), nullptr);
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_EQ(Window()->geometry(), QGuiApplication::screens()[1]->geometry());
    EXPECT_EQ(Fr->ImagePanel->parentWidget(), Window());
    EXPECT_TRUE(Fr->Rooms().Full().PreviewOnSecondMonitor());
    EXPECT_TRUE(Fr->Rooms().ViewInput().NavigatorPanelInner()->isVisibleTo(Fr->ImageMainPanel1));
    EXPECT_EQ(Fr->NavImg.Tag, 1);
    EXPECT_EQ(Fr->PreviewSwitch->Caption(), "Navigator");
    EXPECT_EQ(Fr->Rooms().Info().ImageInfoPanel()->parentWidget(), Fr->ImagePanel);
    EXPECT_EQ(Fr->Rooms().Info().ImageInfoPanel()->x(), -350);
  }
  void ExpectInFrame() {
    EXPECT_EQ(Fr->ImagePanel->parentWidget(), Fr->ImageMainPanel1);
    EXPECT_FALSE(Fr->Rooms().Full().PreviewOnSecondMonitor());
    EXPECT_FALSE(Fr->Rooms().ViewInput().NavigatorPanelInner()->isVisibleTo(Fr->ImageMainPanel1));
    EXPECT_EQ(Fr->NavImg.Tag, 0);
    if (Window()) {
      EXPECT_FALSE(Window()->isVisible());
    }
  }
};

class SecondMonitorTwoScreens : public SecondMonitorTest {
protected:
  void SetUp() override {
    if (QGuiApplication::screens().size() < 2)
      GTEST_SKIP() << "one screen (the two-screen ctest entry runs these)";
    SecondMonitorTest::SetUp();
  }
};

TEST_F(SecondMonitorTest, OneScreenNeverShows) {
  if (QGuiApplication::screens().size() > 1)
    GTEST_SKIP() << "more than one screen";
  StartWithPreview();
  Fr->Rooms().Full().SetPreviewOnSecondMonitor(true);
  Fr->Rooms().Full().KeepPreviewOffMainMonitor();
  EXPECT_EQ(Window(), nullptr);
  ExpectInFrame();
}

TEST_F(SecondMonitorTwoScreens, StartsThereAndFollowsTheLayouts) {
  StartWithPreview();
  ExpectOnSecondMonitor();

  // Rolled up: back in the frame; unrolled: out again.
  Fr->PreviewSwitch->SetRolled(false);
  ExpectInFrame();
  Fr->PreviewSwitch->SetRolled(true);
  ExpectOnSecondMonitor();

  // The windowed viewer takes the image panel back; the browser sends it out again.
  Fr->BntTreeClick(nullptr);
  ExpectInFrame();
  Fr->BntTreeClick(nullptr);
  ExpectOnSecondMonitor();
}

// The settings window's box acts at OK, in the browser layout.
TEST_F(SecondMonitorTwoScreens, TheSettingsBoxActsAtOK) {
  Start([](TProgramSettings &S) { S.PreviewOn2ndScreen = false; });
  ExpectInFrame();
  auto Toggle = [&] {
    twtest::TModalForms Forms(mrOk, [](QDialog *D) {
      auto *W = static_cast<TSettingsWindow *>(D);
      W->ChkPreviewOn2ndScreen->click();
      W->BntOK->click();
    });
    Win->Settings1Click(nullptr);
    ASSERT_EQ(Forms.Shown, QStringList({"SettingsWindow"}));
  };
  Toggle();
  EXPECT_TRUE(Settings().PreviewOn2ndScreen);
  ExpectOnSecondMonitor();
  Toggle();
  EXPECT_FALSE(Settings().PreviewOn2ndScreen);
  ExpectInFrame();
}

TEST_F(SecondMonitorTwoScreens, RolledUpPreviewStaysInTheFrame) {
  StartWithPreview(true);
  Fr->Rooms().Full().SetPreviewOnSecondMonitor(true);
  EXPECT_EQ(Window(), nullptr);
  EXPECT_FALSE(Fr->Rooms().Full().PreviewOnSecondMonitor());
}

TEST_F(SecondMonitorTwoScreens, KeptOffTheMainMonitor) {
  StartWithPreview();
  ASSERT_NE(Window(), nullptr);
  Window()->setGeometry(QGuiApplication::screens()[0]->geometry());
  Fr->Rooms().Full().KeepPreviewOffMainMonitor();
  EXPECT_EQ(Window()->geometry(), QGuiApplication::screens()[1]->geometry());
}

TEST_F(SecondMonitorTwoScreens, EscapeThereEndsTheProgram) {
  StartWithPreview();
  ASSERT_NE(Window(), nullptr);
  Win->show();
  // Asked first when the setting says so: Cancel keeps the program.
  Settings().ConfirmOnESCExit = true;
  {
    twtest::TModalForms Forms(mrCancel);
    Key(&Fr->Img, Qt::Key_Escape);
    EXPECT_EQ(Forms.Shown, QStringList({"MessageWithNoMorebox"}));
  }
  EXPECT_TRUE(Win->isVisible());

  // Other keys go on to the viewer untouched.
  EXPECT_FALSE(Window()->FormKeyDown('A', TShiftState()));

  Settings().ConfirmOnESCExit = false;
  Key(&Fr->Img, Qt::Key_Escape);
  EXPECT_FALSE(Win->isVisible());
}

TEST_F(SecondMonitorTwoScreens, AltXEndsTheProgram) {
  StartWithPreview();
  ASSERT_NE(Window(), nullptr);
  Win->show();
  Key(&Fr->Img, Qt::Key_X, Qt::AltModifier);
  EXPECT_FALSE(Win->isVisible());
}

} // namespace
