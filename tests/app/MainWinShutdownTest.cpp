/*
 * Closes the main window in different states and checks whether it really closes, what it asks or
 * reports, and whether the settings file is written. The tests delete that file before closing, so
 * finding it afterwards proves that this close wrote it. Message boxes and file dialogs are
 * answered by recorders and hooks.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "MainWinTestUtils.h"
#include "ShellTestUtils.h"
#include "TestUtils.h"
#include "settings/ProgramSettings.h"
#include "browser/MainFrame.h"
#include "controls/ImgDialogs.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "platform/WindowUtils.h"

using namespace twtest;

namespace {

std::unique_ptr<TMainWin> Started() {
  auto Win = StartMainWin({}, [](TProgramSettings &S) {
    S.LaunchMode = 0;
    S.StartUpFolder = "0";
  });
  // Shown explicitly, so that isVisible() can later tell a refused close from an accepted one.
  Win->show();
  return Win;
}

QString SettingsFile(const TMainWin &Win) {
  return Win.ConfigFolder() + "TWSettings.db";
}

// An edit in the viewer that has not been saved.
void EditImage(TMainFrame &Fr) {
  Fr.Img.PxBitmap()->Allocate(8, 8, pxRGB24);
  Fr.Img.Update();
  Fr.Img.Proc()->SaveUndo(1); // the image itself
  ASSERT_TRUE(Fr.HasUnsavedChanges());
}

} // namespace

TEST(MainWinShutdown, UnsavedEditAsksAndOnlyANoOrASavedImageCloses) {
  // Yes leads to a Save As dialog, which the hook cancels; with nothing saved, the window must
  // stay open just as after Cancel.
  const struct {
    int Answer;
    bool Closes;
  } Cases[] = {{mrCancel, false}, {mrYes, false} /* Save As cancelled */, {mrNo, true}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Answer);
    auto Win = Started();
    EditImage(*Win->MainFrame());
    QFile::remove(SettingsFile(*Win));
    TMessageRecorder Messages(C.Answer);
    int SaveDialogs = 0;
    TImgFileDialog::SetTestHook([&](TImgFileDialog &) {
      ++SaveDialogs;
      return false;
    });
    EXPECT_EQ(Win->close(), C.Closes);
    TImgFileDialog::SetTestHook(nullptr);
    ASSERT_EQ(Messages.Texts.size(), 1);
    EXPECT_EQ(Messages.Texts[0], "Do you want to save the changes you have made to this image ?");
    EXPECT_EQ(Messages.ButtonSets[0], mbYesNoCancel);
    EXPECT_EQ(SaveDialogs, C.Answer == mrYes ? 1 : 0);
    EXPECT_EQ(Win->isVisible(), !C.Closes);
    // FReady drops only when the close goes through, so a refused close leaves the window usable.
    EXPECT_EQ(Win->FReady, !C.Closes);
    EXPECT_EQ(QFileInfo::exists(SettingsFile(*Win)), C.Closes);
    EXPECT_TRUE(Win->MainFrame()->HasUnsavedChanges()); // the image is untouched
  }
}

TEST(MainWinShutdown, MaximisedWindowStoresItsRestoredBounds) {
  auto Win = Started();
  Win->showNormal();
  // The normal bounds are set before maximising, because these, and not the maximised size, are
  // what must be stored.
  SetNormalWindowRect(Win.get(), 40, 50, 700, 500);
  Win->showMaximized();
  ASSERT_TRUE(Win->isMaximized());
  ASSERT_TRUE(Win->close());
  // A second window reads the settings back from disk, so the values are checked as stored and not
  // as left in memory.
  TMainWin Loader;
  Loader.ChooseSettingsFolder();
  Loader.LoadSettings();
  const TProgramSettings &S = *Loader.ProgramSettings();
  EXPECT_TRUE(S.Maximized);
  EXPECT_EQ(S.lastX, 40);
  EXPECT_EQ(S.lastY, 50);
  EXPECT_EQ(S.lastWidth, 700);
  EXPECT_EQ(S.lastHeight, 500);
  EXPECT_GT(S.lastScreenWidth, 0);
  EXPECT_GT(S.lastScreenHeight, 0);
}

TEST(MainWinShutdown, ClosingBeforeTheFrameExistsWritesNoSettings) {
  auto Win = CreateMainWin();
  Win->show();
  QFile::remove(SettingsFile(*Win));
  EXPECT_TRUE(Win->close());
  EXPECT_FALSE(Win->isVisible());
  EXPECT_FALSE(QFileInfo::exists(SettingsFile(*Win)));
}

TEST(MainWinShutdown, BackgroundWorkStopsFirstAndSettingsAreWrittenOnce) {
  auto Win = Started();
  QFile::remove(SettingsFile(*Win));
  EXPECT_TRUE(Win->close());
  EXPECT_FALSE(Win->MainFrame()->IsFullScreen());
  EXPECT_TRUE(QFileInfo::exists(SettingsFile(*Win)));
  // Once closed, every way of closing again is inert.
  QFile::remove(SettingsFile(*Win));
  // FormClose is called directly and again through close(); with the file just deleted, a second
  // write by either would bring it back.
  Win->FormClose();
  Win->show();
  Win->close();
  EXPECT_FALSE(QFileInfo::exists(SettingsFile(*Win)));
  EXPECT_FALSE(Win->FReady);
}

TEST(MainWinShutdown, FailedSettingsWriteIsReportedAndTheProgramStillEnds) {
  auto Win = Started();
  QFile::remove(SettingsFile(*Win));
  // The folder gets a child so that it is not empty, which keeps the file name from being opened
  // or replaced as a file.
  ASSERT_TRUE(QDir().mkpath(SettingsFile(*Win) + "/blocked")); // a folder where the file goes
  TMessageRecorder Messages;
  EXPECT_TRUE(Win->close());
  EXPECT_FALSE(Win->isVisible());
  ASSERT_EQ(Messages.Texts.size(), 1);
  EXPECT_EQ(Messages.Types[0], mtError);
  EXPECT_TRUE(Messages.Texts[0].contains("TWSettings.db"));
  // Frees the name again for later settings files.
  QDir(SettingsFile(*Win)).removeRecursively();
}
