// The settings window's database change: moving the file, switching the cache off, going back
// to the settings folder, a copy that fails midway or is cancelled (on a worker, the window
// painting meanwhile), and a change of the thumbnail size alone.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QThread>

#include <atomic>

#include "JobProbe.h"
#include "MainWinTestUtils.h"
#include "ShellTestUtils.h"
#include "TestUtils.h"
#include "browser/FolderList.h"
#include "settings/ProgramSettings.h"
#include "app/SettingsWindow.h"
#include "platform/base/Timer.h"
#include "browser/MainFrame.h"
#include "browser/ThumbCacheLink.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "thumbdb/ThumbCache.h"
#include "platform/base/AppPaths.h"

using namespace twtest;

namespace {

// Compared word for word with the recorded messages, so a change to the program's wording has to
// be made here too.
const char *const S03 = "Cannot create the database file in the specified location.";
const char *const S04 = "Database settings have changed. This application must shut down.";

// A file that can't be opened reads as empty, the same as an empty file. Two missing files would
// thus compare equal, which is why the moving test first asserts that its old content isn't empty.
QByteArray ReadAll(const QString &FileName) {
  QFile F(FileName);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// A main window with its settings window open on it, and each message answered with Yes unless a
// test changes that. The member order matters: W is destroyed before the main window it points to,
// and the recorder outlives both.
struct TDatabaseFixture {
  TMessageRecorder Messages{mrYes};
  std::unique_ptr<TMainWin> Win;
  std::unique_ptr<TSettingsWindow> W;
  QString Config;
  // PathLine: the "DBPath.db" the program starts with (empty: none).
  explicit TDatabaseFixture(const QString &PathLine = {}) {
    Win = CreateMainWin({}, {}, [&](TMainWin &M) {
      M.ChooseSettingsFolder();
      QDir().mkpath(M.ConfigFolder());
      // The path file has to be in place before the loading step below, so that the program starts
      // with that database. Its line ends in CR LF, as the program writes it itself.
      if (!PathLine.isEmpty())
        WriteFile(M.ConfigFolder() + "DBPath.db", (PathLine + "\r\n").toUtf8());
    });
    // Calls the loading step directly instead of waiting for the timer to fire.
    Win->LoadingTimerTimer(Win->LoadingTimer);
    Config = Win->ConfigFolder();
    W = std::make_unique<TSettingsWindow>(Win.get());
    W->FormShow();
  }
  TMainFrame &F() { return *Win->MainFrame(); }
};

} // namespace

// Checks the order of a move: whole copy first, then the path file, and the old file's deletion
// last. Broken off at any point before that, the old database would still exist.
TEST(SettingsDatabase, MovingCopiesTheFileAndDeletesTheOldOneLast) {
  TempDir NewPlace;
  TDatabaseFixture Fx;
  const QString Old = CacheFolder() + "RERovida.db";
  const QByteArray Before = ReadAll(Old);
  ASSERT_FALSE(Before.isEmpty());
  bool NewWholeWhenDeleted = false, PathFileWhenDeleted = false;
  // Standing in for the deletion, this records what is on disk at that very moment; after the
  // click the order could no longer be seen. It still removes the file, because the test later
  // expects it to be gone.
  Fx.F().Rooms().ThumbLink().DeleteDBFile = [&](const QString &FileName) {
    EXPECT_EQ(FileName, Old);
    NewWholeWhenDeleted = ReadAll(NewPlace.file("RERovida.db")) == Before;
    PathFileWhenDeleted = QFile::exists(Fx.Config + "DBPath.db");
    return QFile::remove(FileName);
  };
  Fx.W->DBPath->setText(NewPlace.path()); // no trailing "/"
  Fx.W->BntOKClick();
  EXPECT_EQ(Fx.Messages.Texts, QStringList(S04));
  EXPECT_TRUE(NewWholeWhenDeleted);
  EXPECT_TRUE(PathFileWhenDeleted);
  EXPECT_FALSE(QFile::exists(Old));
  EXPECT_EQ(ReadAll(NewPlace.file("RERovida.db")), Before);
  // The folder was typed without a closing slash, and the stored line has one.
  EXPECT_EQ(ReadAll(Fx.Config + "DBPath.db"), (NewPlace.path() + "/\r\n").toUtf8());
  // Hidden files are listed too, so a leftover temporary copy would show up beside the database.
  EXPECT_EQ(QDir(NewPlace.path()).entryList(QDir::Files | QDir::Hidden), QStringList("RERovida.db"));
  EXPECT_TRUE(Fx.W->FShutdownRequested);
  EXPECT_FALSE(Fx.Win->FReady);
  // The main window's normal close follows once the window is down.
  TModalForms Forms(mrOk, [&](QDialog *D) { static_cast<TSettingsWindow *>(D)->FShutdownRequested = true; });
  // The OK click above cleared FReady, so it is set again by hand before the settings window is
  // opened a second time, now through the main window. There the form hook raises the shutdown
  // flag, and the main window is expected to close.
  Fx.Win->FReady = true;
  Fx.Win->show();
  Fx.Win->Settings1Click(nullptr);
  EXPECT_FALSE(Fx.Win->isVisible());
  EXPECT_EQ(Fx.Win->FConfigWindow, nullptr);
}

// The thumbnails made at the old size do not move along under the new size's mark.
TEST(SettingsDatabase, MovingWithANewSizeLeavesTheOldSizesThumbnailsBehind) {
  TempDir NewPlace, Album;
  TDatabaseFixture Fx;
  ASSERT_EQ(Fx.F().Rooms().List().GetThumbnailSizeIndex(), 2);
  // Puts at least one folder into the database; without it the final count of 0 would prove
  // nothing.
  ASSERT_GE(Fx.F().Rooms().ThumbLink().ThumbCache()->AssignFolderSlot(Album.path()), 0);
  ASSERT_GE(Fx.F().Rooms().ThumbLink().ThumbCache()->CountCachedFolders(), 1);
  Fx.W->DBPath->setText(NewPlace.path());
  // Index 4 replaces the starting index 2, so size and place change in a single OK.
  Fx.W->ThumbnailSizeListBox->setCurrentIndex(4);
  Fx.W->BntOKClick();
  EXPECT_EQ(Fx.Messages.Texts, QStringList(S04));
  EXPECT_FALSE(QFile::exists(CacheFolder() + "RERovida.db"));
  TThumbCache &Moved = *Fx.F().Rooms().ThumbLink().ThumbCache();
  ASSERT_EQ(Moved.FileName(), NewPlace.file("RERovida.db"));
  // The new file carries the current version and the new size index 4, while its folder count is
  // 0.
  EXPECT_EQ(Moved.ReadDBSettings(), std::make_pair(TThumbCache::DatabaseVersion, 4));
  EXPECT_EQ(Moved.CountCachedFolders(), 0);
}

TEST(SettingsDatabase, SwitchingOffWritesStarAndFolderAndKeepsTheFile) {
  TDatabaseFixture Fx;
  const QString Old = CacheFolder() + "RERovida.db";
  const QByteArray Before = ReadAll(Old);
  // Switching the database off also clears the tagging box, which is checked before OK is clicked.
  Fx.W->ChkUseThumbnailDatabase->setChecked(false);
  EXPECT_FALSE(Fx.W->ChkEnableImageTagging->isChecked());
  Fx.W->BntOKClick();
  EXPECT_EQ(Fx.Messages.Texts, QStringList(S04));
  // The star in front marks the cache as off, and the folder is kept behind it, so the place isn't
  // lost. The database file itself stays byte for byte the same.
  EXPECT_EQ(ReadAll(Fx.Config + "DBPath.db"), ("*" + CacheFolder() + "\r\n").toUtf8());
  EXPECT_EQ(ReadAll(Old), Before);
  EXPECT_FALSE(Fx.F().Rooms().ThumbLink().ThumbDBEnabled());
}

// The way back: the program starts with a database elsewhere and is pointed at the default folder.
// No path file means the default folder, so DBPath.db is deleted instead of rewritten, and the
// database moves home.
TEST(SettingsDatabase, TheDefaultFolderDeletesThePathFile) {
  TempDir Elsewhere;
  TDatabaseFixture Fx(Elsewhere.path());
  ASSERT_EQ(Fx.F().Rooms().ThumbLink().GetThumbDBFileName(), Elsewhere.file("RERovida.db"));
  const QByteArray Before = ReadAll(Elsewhere.file("RERovida.db"));
  EXPECT_EQ(Fx.W->DBPath->text(), Elsewhere.path() + "/");
  Fx.W->DBPath->setText(CacheFolder());
  Fx.W->BntOKClick();
  EXPECT_EQ(Fx.Messages.Texts, QStringList(S04));
  EXPECT_FALSE(QFile::exists(Fx.Config + "DBPath.db"));
  EXPECT_EQ(ReadAll(CacheFolder() + "RERovida.db"), Before);
  EXPECT_FALSE(QFile::exists(Elsewhere.file("RERovida.db")));
}

TEST(SettingsDatabase, ACopyFailingMidwayLeavesTheOldDatabaseWholeAndInUse) {
  TempDir NewPlace;
  TDatabaseFixture Fx;
  const QString Old = CacheFolder() + "RERovida.db";
  const QByteArray Before = ReadAll(Old);
  // Writes at most the first 1000 bytes and then reports failure, leaving a partial file at the
  // target that the program has to clear away.
  Fx.W->CopyDBFile = [](const QString &From, const QString &To) {
    QFile Out(To);
    Out.open(QIODevice::WriteOnly);
    Out.write(ReadAll(From).left(1000));
    return false;
  };
  // An unrelated change made in the same dialog; it must not reach the program settings when the
  // move fails.
  Fx.W->BrowserBKColor->SetColor(0x010203);
  Fx.W->DBPath->setText(NewPlace.path());
  Fx.W->BntOKClick();
  EXPECT_EQ(Fx.Messages.Texts, QStringList(S03));
  // Whole: the same size and readable (reopening the open folder's slot may touch its time).
  EXPECT_EQ(ReadAll(Old).size(), Before.size());
  EXPECT_EQ(Fx.F().Rooms().ThumbLink().ThumbCache()->ReadDBSettings().first, TThumbCache::DatabaseVersion);
  EXPECT_EQ(Fx.F().Rooms().ThumbLink().ThumbCache()->FileName(), Old);
  EXPECT_EQ(Fx.F().Rooms().ThumbLink().GetThumbDBFileName(), Old);
  EXPECT_TRUE(QDir(NewPlace.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
  EXPECT_FALSE(QFile::exists(Fx.Config + "DBPath.db"));
  EXPECT_NE(Fx.Win->ProgramSettings()->BrowserBKColor, TColor(0x010203));
  EXPECT_FALSE(Fx.W->FShutdownRequested);
  EXPECT_TRUE(Fx.Win->FReady);
  // After an accepted change the Tag is 1, as the size test below shows, so 0 means that this OK
  // didn't go through.
  EXPECT_EQ(Fx.W->property("Tag").toInt(), 0);
  // The old database still serves: the folder table opens.
  EXPECT_TRUE(Fx.F().Rooms().ThumbLink().OpenFolderTable());
  Fx.F().Rooms().ThumbLink().CloseFolderTable();
}

TEST(SettingsDatabase, ACancelledMoveRunsOffTheWindowAndLeavesTheOldDatabaseWhole) {
  TempDir NewPlace;
  TDatabaseFixture Fx;
  const QString Old = CacheFolder() + "RERovida.db";
  const QByteArray Before = ReadAll(Old);
  // Atomic because the copy runs on a worker thread while the window's thread sets Released.
  std::atomic<bool> OffWindow{false}, Released{false};
  // Half the file, then the copy waits for the Cancel click.
  Fx.W->CopyDBFile = [&](const QString &From, const QString &To) {
    OffWindow = QThread::currentThread() != qApp->thread();
    QFile Out(To);
    Out.open(QIODevice::WriteOnly);
    Out.write(ReadAll(From).left(int(Before.size() / 2)));
    // Waits at most 4000 times 5 ms, about 20 seconds, so the test ends with a failure instead of
    // hanging if the job's window never appears.
    for (int I = 0; I < 4000 && !Released; ++I)
      QThread::msleep(5);
    // Reports success although only half was written. What undoes the move must therefore be the
    // cancel and not a failed copy, and no error message is expected.
    return true;
  };
  twtest::TJobProbe Probe;
  // Lets the waiting copy go on only once the probe has met the job's window, so that window is
  // sure to come up while the copy is still running.
  Probe.OnWindow = [&] { Released = true; };
  Fx.W->DBPath->setText(NewPlace.path());
  Fx.W->BntOKClick();
  EXPECT_TRUE(OffWindow);
  EXPECT_TRUE(Probe.WindowSeen());
  // At least one paint shows that the window's thread wasn't blocked by the copy.
  EXPECT_GT(Probe.Paints(), 0);
  // Nothing changed: the old file whole and in use, no half copy, the dialog open, no shutdown.
  // Whole as in the failed copy above: the same size and readable.
  EXPECT_TRUE(Fx.Messages.Texts.isEmpty());
  EXPECT_EQ(ReadAll(Old).size(), Before.size());
  EXPECT_EQ(Fx.F().Rooms().ThumbLink().ThumbCache()->FileName(), Old);
  EXPECT_EQ(Fx.F().Rooms().ThumbLink().ThumbCache()->ReadDBSettings().first, TThumbCache::DatabaseVersion);
  EXPECT_TRUE(QDir(NewPlace.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
  EXPECT_FALSE(QFile::exists(Fx.Config + "DBPath.db"));
  EXPECT_FALSE(Fx.W->FShutdownRequested);
  EXPECT_TRUE(Fx.Win->FReady);
  EXPECT_TRUE(Fx.W->isVisible());
}

TEST(SettingsDatabase, ChangingOnlyTheSizeAsksTheBrowserAndKeepsRunning) {
  TDatabaseFixture Fx;
  ASSERT_EQ(Fx.F().Rooms().List().GetThumbnailSizeIndex(), 2);
  Fx.W->ThumbnailSizeListBox->setCurrentIndex(0);
  Fx.W->BntOKClick();
  // The recorder's Yes accepts the question, and index 0 is the 60 x 45 size named in it. The
  // database stays where it is, so no shutdown message follows.
  EXPECT_EQ(Fx.Messages.Texts, QStringList("Do you want to change the thumbnail size to 60 x 45 ?"));
  EXPECT_EQ(Fx.F().Rooms().List().GetThumbnailSizeIndex(), 0);
  EXPECT_TRUE(Fx.Win->FReady);
  EXPECT_FALSE(Fx.W->FShutdownRequested);
  EXPECT_EQ(Fx.W->property("Tag").toInt(), 1);
  EXPECT_FALSE(QFile::exists(Fx.Config + "DBPath.db"));
}

TEST(SettingsDatabase, AnUnsavedImageIsAskedAboutAndCancelStoresNothing) {
  TempDir NewPlace;
  TDatabaseFixture Fx;
  // A small bitmap with a saved undo step is enough to count as an unsaved change; the assertion
  // confirms it before the dialog is tried.
  Fx.F().Img.PxBitmap()->Allocate(8, 8, pxRGB24);
  Fx.F().Img.Proc()->SaveUndo(1);
  ASSERT_TRUE(Fx.F().HasUnsavedChanges());
  Fx.Messages.SetAnswer(mrCancel);
  Fx.W->BrowserBKColor->SetColor(0x010203);
  // Had OK gone through, this would have written a path file and switched the cache off, so the
  // checks below would notice it.
  Fx.W->ChkUseThumbnailDatabase->setChecked(false);
  Fx.W->BntOKClick();
  EXPECT_EQ(Fx.Messages.Texts, QStringList("Do you want to save the changes you have made to this image ?"));
  EXPECT_FALSE(QFile::exists(Fx.Config + "DBPath.db"));
  EXPECT_TRUE(Fx.F().Rooms().ThumbLink().ThumbDBEnabled());
  EXPECT_NE(Fx.Win->ProgramSettings()->BrowserBKColor, TColor(0x010203));
  EXPECT_TRUE(Fx.Win->FReady);
  // No goes on without saving.
  Fx.Messages.Clear();
  // The dialog still holds the changes from the cancelled try, so the second OK repeats them. It
  // records two messages: the save question, answered with No, and then the shutdown notice.
  Fx.Messages.SetAnswer(mrNo);
  Fx.W->BntOKClick();
  EXPECT_EQ(Fx.Messages.Texts.size(), 2);
  EXPECT_EQ(Fx.Messages.Texts.value(1), QString(S04));
  EXPECT_FALSE(Fx.Win->FReady);
}
