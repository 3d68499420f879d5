/*
 * Follows a file or folder from a second start of the program to the instance already running.
 * HandOverText turns the arguments into one text, SplitHandOverText takes it apart again, and the
 * main window receives it as WM_COPYDATA. The receiver shows the file, requests its folder, which
 * opens later from the event loop, and adapts the layout to LaunchMode. A screen rectangle can
 * travel in front of the path, divided from it by HandOverSeparator. Tests that look at the folder
 * therefore run events first, while the answer to the message is there at once.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <QDir>
#include <QToolButton>

#include "MainWinTestUtils.h"
#include "ViewerProbe.h"
#include "TestUtils.h"
#include "browser/FolderList.h"
#include "app/HandOver.h"
#include "settings/ProgramSettings.h"
#include "browser/MainFrame.h"
#include "browser/FolderNav.h"
#include "viewer/FullScreenWindow.h"
#include "controls/FileListModel.h"
#include "controls/ShellFolderTree.h"
#include "platform/base/Messages.h"
#include "platform/base/Timer.h"
#include "viewer/FullScreenRoom.h"

using namespace twtest;

namespace {

// Calls the window directly in place of a second process and returns its answer; the text travels
// as UTF-8.
intptr_t HandOver(TMainWin &Win, const QString &Text) {
  return SendMessage(&Win, WM_COPYDATA, 0, 0, Text.toUtf8());
}

// Lets the deferred folder open (10 ms) run: until Done, at most 5 s (a loaded machine is slow).
void SettleHandOver(const std::function<bool()> &Done = {}) {
  QElapsedTimer T;
  T.start();
  // Without Done it simply waits 50 ms, enough for the 10 ms open to happen if it was going to.
  while (T.elapsed() < (Done ? 30000 : 50) && !(Done && Done()))
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

TEST(HandOver, ScreenRectSwitch) {
  TMainWin Win;
  struct {
    const char *Switch;
    QRect Expected;
  } const Cases[] = {
      {"-TW=100,200,800,600", QRect(100, 200, 800, 600)},
      {"-TW=0,0,640,480", QRect(0, 0, 640, 480)}, // zero left and top are fine
      {"-TW=10,20,0,480", QRect(1, 1, 1, 1)},     // width 0
      {"-TW=10,20,640", QRect(1, 1, 1, 1)},       // three values
      {"-TW=10,20,640,0", QRect(1, 1, 1, 1)},     // height 0
      {"-TW=-5,0,640,480", QRect(1, 1, 1, 1)},    // negative left
      {"-TW=,0,640,480", QRect(1, 1, 1, 1)},      // empty left
      {"-TW=1,2,3,X", QRect(1, 1, 1, 1)},         // not a number
      {"-TW=1,2,3,4,5", QRect(1, 1, 1, 1)},       // a fifth value spoils the height
      // Edges beyond the coordinate range
      {"-TW=2000000000,0,2000000000,480", QRect(1, 1, 1, 1)},
      {"-TW=0,2000000000,640,2000000000", QRect(1, 1, 1, 1)},
      {"-TW=0,0,2147483647,2147483647", QRect(0, 0, 2147483647, 2147483647)},
  };
  for (const auto &C : Cases) {
    // A rectangle no valid case produces, so finding it afterwards means that the switch was
    // refused and the old value kept.
    Win.FScreenRect = QRect(1, 1, 1, 1);
    // All four numbers must parse, and the far edges must fit into an int: 2000000000 + 2000000000
    // is beyond 2147483647 and refused, while 0 + 2147483647 just fits.
    Win.ParseScreenRectSwitch(QString::fromLatin1(C.Switch));
    EXPECT_EQ(Win.FScreenRect, C.Expected) << C.Switch;
  }
}

TEST(HandOver, TextForTheArgumentsOfASecondStart) {
  TempDir D;
  // The working folder of the second start is passed in as a value, so the test does not change
  // that of its own process.
  const QString Cwd = D.file("cwd");
  ASSERT_TRUE(WriteFile(Cwd + "/a.jpg", "x"));
  ASSERT_TRUE(QDir().mkpath(Cwd + "/sub"));
  TempDir Other;
  const QString Elsewhere = Other.file("b.jpg");
  ASSERT_TRUE(WriteFile(Elsewhere, "x"));
  // The same absolute path, relative to the folder: it must not be picked for the absolute one.
  ASSERT_TRUE(WriteFile(Cwd + Other.path() + "/c.jpg", "x"));
  const QString Sep = HandOverSeparator;

  // One argument is a path, unless it is a -TW switch. With two, the first is sent as the switch
  // whatever it says, and the second is the path. With three, only the second is used. Relative
  // paths are joined to Cwd and cleaned, so sub/../a.jpg becomes a.jpg.
  struct {
    QStringList Args;
    QString Expected;
  } const Cases[] = {
      {{}, ""},
      {{"a.jpg"}, Cwd + "/a.jpg"},
      {{"sub/../a.jpg"}, Cwd + "/a.jpg"},
      {{"sub"}, Cwd + "/sub"},
      {{Elsewhere}, Elsewhere},
      // Absolute and missing: never joined to the folder; sent, so that the instance says so.
      {{Other.path() + "/c.jpg"}, Other.path() + "/c.jpg"},
      {{"missing.jpg"}, Cwd + "/missing.jpg"},
      {{"-TW=0,0,640,480"}, ""}, // a switch alone is no file
      {{"-tw=0,0,640,480", "a.jpg"}, "-tw=0,0,640,480" + Sep + Cwd + "/a.jpg"},
      {{"anything", "a.jpg"}, "anything" + Sep + Cwd + "/a.jpg"},
      {{"-TW=0,0,640,480", "missing.jpg"}, "-TW=0,0,640,480" + Sep + Cwd + "/missing.jpg"},
      {{"-TW=0,0,640,480", "a.jpg", "sub"}, Cwd + "/a.jpg"}, // three: the second, no separator
      {{"a.jpg", "missing.jpg", "sub"}, Cwd + "/missing.jpg"},
  };
  for (const auto &C : Cases)
    EXPECT_EQ(HandOverText(C.Args, Cwd), C.Expected) << qPrintable(C.Args.join(' '));

  // The text is cut at the first separator only, so a path that contains the separator stays
  // whole. The switch is turned into capitals, and the receiver thus accepts it in either
  // spelling.
  const THandOverFields Fields = SplitHandOverText("-tw=1,2,3,4" + Sep + "/x" + Sep + "y");
  EXPECT_TRUE(Fields.HasSeparator);
  EXPECT_EQ(Fields.Switch, "-TW=1,2,3,4");
  EXPECT_EQ(Fields.Path, "/x" + Sep + "y");
  EXPECT_FALSE(SplitHandOverText("/x").HasSeparator);
}

TEST(HandOver, SecondStartWithoutAnAnsweringInstanceEndsWithOne) {
  TempDir D;
  // No one listens on this socket, so the start has to give up and return 1.
  EXPECT_EQ(RunSecondStart(D.file("none.sock"), {}, D.path(), {200, 200}), 1);
}

TEST(HandOver, NothingHappensBeforeTheFrameExistsButTheAnswerIsOne) {
  TempDir D;
  ASSERT_TRUE(WriteFile(D.file("a.jpg"), "x"));
  // The window is only created here, not started, so it has no frame yet.
  auto Win = CreateMainWin({}, [](TProgramSettings &S) { S.LaunchMode = 0; });
  EXPECT_EQ(HandOver(*Win, "-TW=0,0,640,480" + HandOverSeparator + D.file("a.jpg")), 1);
  EXPECT_EQ(Win->FScreenRect, QRect());
  EXPECT_FALSE(Win->MainFrame());
  // Nothing to compare: the message just has to get through without a frame.
  SendMessage(Win.get(), WM_ACTIVATEINSTANCE, 0, 0, "tok");
}

TEST(HandOver, ReceiverOpensFilesAndFolders) {
  TempDir D;
  const QString File = D.file("a b.jpg");
  ASSERT_TRUE(WriteFile(File, "x"));
  ASSERT_TRUE(QDir().mkpath(D.file("sub")));
  // A path far beyond the old 500-character cut.
  QString Deep = D.path();
  // Six levels of 100 characters each: the whole path passes 600 characters, while each name stays
  // below the usual limit of 255.
  for (int I = 0; I < 6; ++I)
    Deep += '/' + QString(100, QChar('d' + I));
  ASSERT_TRUE(WriteFile(Deep + "/long.jpg", "x"));
  ASSERT_GT((Deep + "/long.jpg").size(), 600);

  auto Win = StartMainWin({}, [](TProgramSettings &S) { S.LaunchMode = 3; }); // no layout change
  TMainFrame *Fr = Win->MainFrame();
  ASSERT_TRUE(Fr);
  const QString Sep = HandOverSeparator;

  struct {
    const char *What;
    QString Text;
    QString File;   // CurrentFile afterwards
    QString Folder; // FCurrentFolder afterwards
    QRect Rect;
  } const Cases[] = {
      {"file", File, File, D.path() + '/', {}},
      {"lower-case switch", "-tw=0,0,640,480" + Sep + File, File, D.path() + '/', QRect(0, 0, 640, 480)},
      {"unknown switch", "whatever" + Sep + File, File, D.path() + '/', {}},
      {"long path", Deep + "/long.jpg", Deep + "/long.jpg", Deep + '/', {}},
      {"folder", D.file("sub"), "", D.file("sub/"), {}},
      {"missing", D.file("missing.jpg"), "", "", {}},
      {"relative", "a b.jpg", "", "", {}},
      {"empty", "", "", "", {}},
  };
  for (const auto &C : Cases) {
    // Clears what the previous case left behind; otherwise a case that opens nothing would find
    // the old file, folder or rectangle.
    TViewerProbe::CurrentFile(Fr->Rooms().View()).clear();
    Fr->Rooms().Nav().ClearOpenFolder();
    Fr->Rooms().List().SetFocusFileAfterFill(QString());
    Win->FScreenRect = QRect();
    EXPECT_EQ(HandOver(*Win, C.Text), 1) << C.What;
    // When nothing is to open there is no condition to wait for, so a fixed time passes in which a
    // wrong open would show.
    if (C.Folder.isEmpty())
      SettleHandOver();
    else
      SettleHandOver([&] { return Fr->Rooms().Nav().CurrentFolder() == C.Folder; });
    EXPECT_EQ(Fr->GetCurrentFile(), C.File) << C.What;
    EXPECT_EQ(Fr->Rooms().Nav().CurrentFolder(), C.Folder) << C.What;
    EXPECT_EQ(Win->FScreenRect, C.Rect) << C.What;
    if (!C.File.isEmpty()) {
      // The fill focuses the file, found by its exact path.
      const TMyMCThumbnail *R = Fr->ListView->Model()->Record(Fr->ListView->CurrentRow());
      // ASSERT, because the record is used on the next line.
      ASSERT_TRUE(R) << C.What;
      EXPECT_EQ(R->FullPath(), C.File) << C.What;
    }
  }

  // The folder is opened only when it is not the current one.
  Fr->Rooms().Nav().ClearOpenFolder();
  // The serial grows by one with each request to open a folder. A file in another folder raises
  // it; the same file again, with its folder open, leaves it alone.
  int Requests = Fr->Rooms().Nav().PendingSerial();
  HandOver(*Win, File);
  EXPECT_EQ(Fr->Rooms().Nav().PendingSerial(), Requests + 1);
  SettleHandOver([&] { return !Fr->Rooms().Nav().CurrentFolder().isEmpty(); });
  EXPECT_EQ(Fr->Rooms().Nav().CurrentFolder(), D.path() + '/');
  Requests = Fr->Rooms().Nav().PendingSerial();
  HandOver(*Win, File);
  EXPECT_EQ(Fr->Rooms().Nav().PendingSerial(), Requests);

  // A tree rooted elsewhere is re-rooted at the desktop.
  Fr->DirTree->RootAt(D.file("sub"));
  HandOver(*Win, File);
  // Checked right after the message: the new root does not wait for the folder to open.
  EXPECT_TRUE(Fr->DirTree->IsRootedAtDesktop());
}

TEST(HandOver, ReceiverBringsTheLayoutInLineWithTheLaunchMode) {
  TempDir D;
  const QString File = D.file("a.jpg");
  ASSERT_TRUE(WriteFile(File, "x"));
  const QString Tw = "-TW=0,0,640,480" + HandOverSeparator;

  enum TLayout { Browser, Windowed, FullScreen };
  struct {
    int LaunchMode;
    TLayout Layout;
    QString Text;
    // The names serve only as keys: the checks below look for the effect of each routine, not for
    // the call.
    QStringList Expected; // routines noted after SelectAndShowFile
    bool TimerArmed;
  } const Cases[] = {
      {1, Browser, File, {}, true},
      {1, Windowed, File, {}, true},
      {1, FullScreen, File, {"TFullScreenWindow::BringToFront"}, false},
      {1, FullScreen, Tw + File, {"TFullScreenWindow::BringToFront"}, false},
      {1, Browser, Tw + File, {}, true},
      {2, Browser, File, {"TMainFrame::BntTreeClick"}, false},
      {2, Windowed, File, {}, false},
      {0, Windowed, File, {"TMainFrame::BntTreeClick"}, false},
      {0, Browser, File, {}, false},
      {0, FullScreen, File, {"TMainFrame::BntTreeClick"}, false},
      {2, FullScreen, File, {"TMainFrame::BntTreeClick"}, false},
      {3, FullScreen, File, {"TFullScreenWindow::BringToFront"}, false},
      {3, Browser, File, {}, false},
  };
  for (const auto &C : Cases) {
    auto Win = StartMainWin({}, [&](TProgramSettings &S) { S.LaunchMode = C.LaunchMode; });
    TMainFrame *Fr = Win->MainFrame();
    // The start may have chosen either layout, so the button is clicked only if it differs. Full
    // screen is entered from the unchecked state.
    if (Fr->BntTree->isChecked() != (C.Layout == Browser))
      Fr->BntTree->click(); // the layout button
    if (C.Layout == FullScreen) {
      Fr->Rooms().Full().ToggleFullScreen();
    }
    // Taken after full screen is entered, so only the hand-over can change it. From here on the
    // name hides the enumerator Browser.
    const bool Browser = Fr->BntTree->isChecked();
    HandOver(*Win, C.Text);
    // Full screen stays and its window comes to the front.
    if (C.Expected.contains("TFullScreenWindow::BringToFront")) {
      EXPECT_TRUE(Fr->IsFullScreen()) << C.LaunchMode << ' ' << C.Layout;
    }
    // The layout switch flips the tool-bar button.
    EXPECT_EQ(Fr->BntTree->isChecked() != Browser, C.Expected.contains("TMainFrame::BntTreeClick"))
        << C.LaunchMode << ' ' << C.Layout;
    // The delayed switch to full screen is for mode 1 only, and only if full screen is not already
    // on.
    EXPECT_EQ(Fr->GoFullScreenTimer->Enabled(), C.TimerArmed) << C.LaunchMode << ' ' << C.Layout;
    if (C.TimerArmed) {
      EXPECT_EQ(Fr->GoFullScreenTimer->Interval(), 30);
    }
    // In full screen a valid switch re-fits the full-screen window.
    if (C.Layout == FullScreen && C.Text.startsWith(Tw)) {
      // The rectangle takes effect at once, since the window is already in full screen.
      EXPECT_EQ(Fr->Rooms().Full().FullScreenWindow()->geometry(), QRect(0, 0, 640, 480));
    }
  }
}

TEST(HandOver, FolderInFullScreenGoesThroughTheFullScreenWindow) {
  TempDir D;
  auto Win = StartMainWin({}, [](TProgramSettings &S) { S.LaunchMode = 0; });
  // In full screen the request takes another route, but it must end with the same folder open.
  Win->MainFrame()->Rooms().Full().ToggleFullScreen();
  HandOver(*Win, D.path());
  SettleHandOver([&] { return Win->MainFrame()->Rooms().Nav().CurrentFolder() == D.path() + '/'; });
  EXPECT_EQ(Win->MainFrame()->Rooms().Nav().CurrentFolder(), D.path() + '/');
}

TEST(HandOver, ActivationKeepsTheStartsToken) {
  auto Win = StartMainWin({}, [](TProgramSettings &S) { S.LaunchMode = 0; });
  SendMessage(Win.get(), WM_ACTIVATEINSTANCE, 0, 0, "startup-42");
  // The token is kept in the window and not in the environment, which child processes would
  // inherit.
  EXPECT_EQ(Win->FActivationToken, "startup-42");
  EXPECT_TRUE(Win->isVisible());                                 // brought forward
  EXPECT_FALSE(qEnvironmentVariableIsSet("DESKTOP_STARTUP_ID")); // not left for child processes
}
