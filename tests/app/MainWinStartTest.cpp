/*
 * Drives the main window from stored settings and command-line arguments through creation, the
 * deferred start and closing, and checks the state it ends in. The start tests build a window with
 * CreateMainWin and then call LoadingTimerTimer by hand, so no event loop has to run and no timer
 * has to expire. Creation empties the settings and cache folders, so files that the start should
 * find there are written between creation and the tick. The main frame appears with the tick,
 * except in launch mode 1, where creation itself runs the start. Window geometry, message texts
 * and menu fonts are checked without a start.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidget>
#include <QToolButton>

#include "MainWinTestUtils.h"
#include "viewer/Viewer.h"
#include "TestUtils.h"
#include "browser/FolderList.h"
#include "settings/ProgramSettings.h"
#include "settings/StringCollection10.h"
#include "settings/StringCollection30.h"
#include "browser/FolderListComboBox.h"
#include "browser/MainFrame.h"
#include "browser/FolderNav.h"
#include "browser/MessageWithNoMorebox.h"
#include "controls/FileListModel.h"
#include "controls/ShellFolderTree.h"
#include "platform/base/Timer.h"
#include "platform/base/AppPaths.h"

using namespace twtest;

namespace {

// Folder names in the browser end in a slash, which homePath leaves off, so it is added here for
// the comparisons.
const QString Home() {
  return QDir::homePath() + '/';
}

} // namespace

// Plain rectangles go in, so screens the test machine lacks can be covered. Without a usable
// stored position the default client size is centred: on 1280x1024 it is 1130x760, so the left
// edge is (1280 - 1130) / 2 = 75 and the top is (1024 - 760) / 2 = 132. On the second screen the
// screen's own left edge is added, 1280 + 75 = 1355.
TEST(MainWinStart, WindowGeometry) {
  struct TCase {
    const char *What;
    QRect Screen, Desktop;
    // A stored position counts only if SW and SH match the desktop and the size is acceptable: a
    // width of 1281 is refused on a 1280 desktop, and so is a width of 100. An accepted position
    // is pulled back into view: X 5000 becomes 1280 - 100 = 1180, which leaves 100 pixels visible,
    // and -5000, -9 becomes 0, 0.
    int X, Y, W, H, SW, SH; // stored lastX .. lastScreenHeight
    bool Maximized;
    QRect Bounds;
    QSize Client;
    // The two results are independent. A position from another desktop is dropped while its
    // Maximized flag still applies, and the 800x600 row maximises although the setting is false.
    bool Stored, Maximize;
  };
  const QRect S1280(0, 0, 1280, 1024);
  // clang-format off
  const TCase Cases[] = {
    // what, screen, desktop, stored X..SH and Maximized;
    //  expected bounds, default client, stored used, maximise
    {"1280x1024, nothing stored", S1280, S1280, 0, 0, 0, 0, 0, 0, false,
     {75, 132, 1130, 760}, {1130, 760}, false, false},
    {"1600x1200", {0, 0, 1600, 1200}, {0, 0, 1600, 1200}, 0, 0, 0, 0, 0, 0, false,
     {165, 150, 1270, 900}, {1270, 900}, false, false},
    {"1024x768", {0, 0, 1024, 768}, {0, 0, 1024, 768}, 0, 0, 0, 0, 0, 0, false,
     {77, 99, 870, 570}, {870, 570}, false, false},
    {"800x600 maximises", {0, 0, 800, 600}, {0, 0, 800, 600}, 0, 0, 0, 0, 0, 0, false,
     {35, 60, 730, 480}, {730, 480}, false, true},
    {"second screen", {1280, 0, 1280, 1024}, {0, 0, 2560, 1024}, 0, 0, 0, 0, 0, 0, false,
     {1355, 132, 1130, 760}, {1130, 760}, false, false},
    {"stored on this desktop", S1280, S1280, 10, 20, 900, 700, 1280, 1024, false,
     {10, 20, 900, 700}, {1130, 760}, true, false},
    {"stored on another desktop", S1280, S1280, 10, 20, 900, 700, 1600, 1200, true,
     {75, 132, 1130, 760}, {1130, 760}, false, true},
    {"left edge far right", S1280, S1280, 5000, 20, 900, 700, 1280, 1024, false,
     {1180, 20, 900, 700}, {1130, 760}, true, false},
    {"left edge far left", S1280, S1280, -5000, -9, 900, 700, 1280, 1024, true,
     {0, 0, 900, 700}, {1130, 760}, true, true},
    {"too small", S1280, S1280, 10, 20, 100, 700, 1280, 1024, false,
     {75, 132, 1130, 760}, {1130, 760}, false, false},
    {"too wide", S1280, S1280, 10, 20, 1281, 700, 1280, 1024, false,
     {75, 132, 1130, 760}, {1130, 760}, false, false},
  };
  // clang-format on
  for (const TCase &C : Cases) {
    TProgramSettings S;
    S.lastX = C.X, S.lastY = C.Y, S.lastWidth = C.W, S.lastHeight = C.H;
    S.lastScreenWidth = C.SW, S.lastScreenHeight = C.SH, S.Maximized = C.Maximized;
    const TWindowGeometry G = ComputeWindowGeometry(C.Screen, C.Desktop, S);
    EXPECT_EQ(G.Bounds, C.Bounds) << C.What;
    EXPECT_EQ(G.DefaultClient, C.Client) << C.What;
    EXPECT_EQ(G.UseStored, C.Stored) << C.What;
    // Expected to be the opposite of UseStored in each row, so the table has no column for it.
    EXPECT_EQ(G.ResetFullScreenPosition, !C.Stored) << C.What;
    EXPECT_EQ(G.Maximize, C.Maximize) << C.What;
  }
}

// Covers what creation alone takes from the arguments. Relative names are resolved against the
// current folder, so the test moves the process into D. Cwd is declared after D and therefore
// destroyed first, which takes the process out of the folder before D goes.
TEST(MainWinStart, FileArgumentAndScreenRect) {
  TempDir D;
  ASSERT_TRUE(WriteFile(D.file("a.jpg"), "x"));
  ASSERT_TRUE(QDir().mkpath(D.file("sub")));
  TCurrentFolder Cwd(D.path());
  struct {
    // The file may come first or second, also after a switch or an unrelated word, but three
    // arguments give no file even though each names an existing one. The four numbers of -tw
    // become x, y, width and height, and they are kept even when the other argument is a folder.
    QStringList Args;
    bool HasFile;
    QRect Rect;
  } const Cases[] = {
      {{}, false, {}},
      {{"a.jpg"}, true, {}},
      {{D.file("a.jpg")}, true, {}},
      {{"sub"}, false, {}}, // a folder is opened by the deferred start
      {{"missing.jpg"}, false, {}},
      {{"-tw=1,2,300,400", "a.jpg"}, true, {1, 2, 300, 400}},
      {{"-tw=1,2,300,400", "sub"}, false, {1, 2, 300, 400}},
      {{"other", "a.jpg"}, true, {}},
      {{"a.jpg", "a.jpg", "a.jpg"}, false, {}},
  };
  for (const auto &C : Cases) {
    // Launch mode 0 leaves the start to the timer. In mode 1 creation would run it at once, and
    // the check for a missing frame below would fail.
    auto Win = CreateMainWin(C.Args, [](TProgramSettings &S) { S.LaunchMode = 0; });
    EXPECT_EQ(Win->FHasFileArgument, C.HasFile) << qPrintable(C.Args.join(' '));
    EXPECT_EQ(Win->FScreenRect, C.Rect) << qPrintable(C.Args.join(' '));
    EXPECT_EQ(Win->windowTitle(), "Tallowick Image Viewer 4.1 Beta");
    EXPECT_FALSE(Win->FReady);
    EXPECT_FALSE(Win->MainFrame());
  }
}

// StartUpFolder holds "0" for the system default, "1" for the last folder of the history, or a
// path. A folder on the command line is used instead of the default, and a folder that no longer
// exists falls back to the home folder.
TEST(MainWinStart, StartFolder) {
  TempDir D;
  const QString Pics = D.file("pics") + '/';
  const QString Hist = D.file("hist") + '/';
  ASSERT_TRUE(QDir().mkpath(Pics) && QDir().mkpath(Hist) && QDir().mkpath(D.file("rel")));
  TCurrentFolder Cwd(D.path());
  struct {
    const char *What;
    QStringList Args;
    QString StartUpFolder;
    // The first line counts as the last folder: with Hist above Pics the start opens Hist.
    QString History; // lines of HisFolderList.db; empty: no file
    QString Expected;
  } const Cases[] = {
      {"system default", {}, "0", "", Home()},
      {"last folder, no history", {}, "1", "", Home()},
      {"last folder", {}, "1", Hist + "\r\n" + Pics + "\r\n", Hist},
      {"last folder gone", {}, "1", D.file("gone/") + "\r\n", Home()},
      {"a folder", {}, Pics, "", Pics},
      {"a missing folder", {}, D.file("gone/"), "", Home()},
      {"command line", {Pics}, "0", "", Pics},
      {"relative command line", {"rel"}, "0", "", D.file("rel/")},
      {"second of two", {"-TW=0,0,640,480", Pics}, "0", "", Pics},
  };
  for (const auto &C : Cases) {
    auto Win = CreateMainWin(C.Args, [&](TProgramSettings &S) { S.StartUpFolder = C.StartUpFolder; });
    if (!C.History.isEmpty()) {
      // CreateMainWin has just emptied this folder, so a history written earlier would be lost,
      // and one written after the tick would come too late for the start.
      ASSERT_TRUE(WriteFile(Win->ConfigFolder() + "HisFolderList.db", C.History.toUtf8()));
    }
    Win->LoadingTimerTimer(Win->LoadingTimer);
    ASSERT_TRUE(Win->MainFrame()) << C.What;
    // A relative argument comes back absolute and with a closing slash, so "rel" is expected as
    // D.file("rel/").
    EXPECT_EQ(Win->MainFrame()->Rooms().Nav().CurrentFolder(), C.Expected) << C.What;
    EXPECT_TRUE(Win->MainFrame()->Rooms().Nav().TreeReady()) << C.What;
    EXPECT_FALSE(Win->MainFrame()->FImmediateDisplay) << C.What;
    EXPECT_TRUE(Win->FReady);
  }
}

// A stored root limits the folder tree to one subtree, and the start folder has to lie within it.
// With the root at root/in/ and the start at root/, the window opens root/in/ instead. A root that
// no longer exists is dropped, and the start folder is then used as if no root had been stored.
TEST(MainWinStart, TreeRoot) {
  TempDir D;
  const QString Root = D.file("root") + '/';
  const QString Inside = Root + "in/";
  ASSERT_TRUE(QDir().mkpath(Inside));
  struct {
    const char *What;
    QString LastFolderRoot, Start;
    QString ExpectedRoot, ExpectedFolder;
  } const Cases[] = {
      {"no root", "", Inside, "", Inside},
      {"inside the root", Root, Inside, Root, Inside},
      {"outside the root", Inside, Root, Inside, Inside}, // the tree's selected folder
      {"root gone", D.file("gone/"), Inside, "", Inside},
  };
  for (const auto &C : Cases) {
    auto Win = StartMainWin({}, [&](TProgramSettings &S) {
      S.LastFolderRoot = C.LastFolderRoot;
      S.StartUpFolder = C.Start;
    });
    EXPECT_EQ(Win->MainFrame()->DirTree->RootFolder(), C.ExpectedRoot) << C.What;
    EXPECT_EQ(Win->MainFrame()->Rooms().Nav().CurrentFolder(), C.ExpectedFolder) << C.What;
    EXPECT_EQ(Win->ProgramSettings()->LastFolderRoot.str(), C.ExpectedRoot)
        << C.What; // a gone root is cleared
  }
}

// The count restarts at 1 when the database file is absent or the stored version differs, so 50
// becomes 1. Otherwise it rises by one, and the donation form appears once the new count is 30 or
// more: 29 becomes 30 and shows it, 10 becomes 11 and does not. Switching the form off leaves the
// counting as it is.
TEST(MainWinStart, RunCounter) {
  struct {
    const char *What;
    bool DBExists;
    const char *Version;
    int RunCounts;
    bool Donate;
    int ExpectedCount;
    bool DonateShown;
  } const Cases[] = {
      {"first run", false, "4.1 Beta", 50, false, 1, false},
      {"new version", true, "4.0", 50, false, 1, false},
      {"ordinary run", true, "4.1 Beta", 10, true, 11, false},
      {"reaches 30", true, "4.1 Beta", 29, true, 30, true},
      {"past 30", true, "4.1 Beta", 40, true, 41, true},
      {"donation off", true, "4.1 Beta", 40, false, 41, false},
  };
  for (const auto &C : Cases) {
    auto Win = CreateMainWin({}, [&](TProgramSettings &S) {
      S.ProductVersion = C.Version;
      S.RunCounts = C.RunCounts;
      S.ShowDonateDialog = C.Donate;
    });
    if (C.DBExists) {
      // The presence of the file is what marks an earlier run; two letters are enough content for
      // this test. It is written after CreateMainWin because that call removes the cache folder.
      ASSERT_TRUE(WriteFile(CacheFolder() + "RERovida.db", "db"));
    }
    // Has to exist before the tick, since the donation form would otherwise open its modal loop
    // and wait for a user.
    TModalForms Forms;
    Win->LoadingTimerTimer(Win->LoadingTimer);
    const TProgramSettings &S = *Win->ProgramSettings();
    EXPECT_EQ(S.RunCounts, C.ExpectedCount) << C.What;
    EXPECT_EQ(S.ProductVersion.str(), "4.1 Beta") << C.What;
    EXPECT_EQ(Forms.Shown.contains("DonateWindow"), C.DonateShown) << C.What;
  }
}

TEST(MainWinStart, StartFileInEachLaunchMode) {
  TempDir D;
  // The leading blank shows whether a step on the way trims the name, because the trimmed name
  // would belong to no existing file.
  const QString File = D.file(" leading blank.jpg");
  ASSERT_TRUE(WriteFile(File, "x"));
  // Kept in the temporary folder for now, as each CreateMainWin call empties the settings folder
  // where it is needed.
  ASSERT_TRUE(WriteFile(D.file("hist.db"), (D.path() + "/\r\n").toUtf8()));
  TCurrentFolder Cwd(D.path());

  // Browser: the file is shown in its folder, the run counter is left alone.
  {
    // With the current version stored and the database present, a start without a file would raise
    // 7 to 8. Finding 7 afterwards therefore shows that counting was skipped, and not that the
    // count was reset to 1.
    auto Win = CreateMainWin({" leading blank.jpg"}, [](TProgramSettings &S) {
      S.LaunchMode = 0;
      S.RunCounts = 7;
      S.ProductVersion = "4.1 Beta";
    });
    ASSERT_TRUE(WriteFile(CacheFolder() + "RERovida.db", "db"));
    ASSERT_TRUE(Win->FHasFileArgument);
    Win->LoadingTimerTimer(Win->LoadingTimer);
    TMainFrame *Fr = Win->MainFrame();
    EXPECT_EQ(Fr->GetCurrentFile(), File); // exactly, with its blank
    EXPECT_TRUE(Fr->Rooms().List().GetFocusFileAfterFill().isEmpty()); // the fill took it
    EXPECT_EQ(Fr->Rooms().Nav().CurrentFolder(), D.path() + '/');
    EXPECT_TRUE(Fr->Rooms().Nav().TreeReady());
    EXPECT_EQ(Win->ProgramSettings()->RunCounts, 7);
    EXPECT_FALSE(Fr->Rooms().View().IsStartFileUnmatched());
    // The list has to have its current row on the file too, not just the frame its name. The
    // record is asserted first because a null pointer would crash the next check.
    const TMyMCThumbnail *R = Fr->ListView->Model()->Record(Fr->ListView->CurrentRow());
    ASSERT_TRUE(R);
    EXPECT_EQ(R->FullPath(), File);
  }
  // Windowed viewer: the frame opens the file and loads the history itself.
  {
    auto Win = CreateMainWin({File}, [](TProgramSettings &S) { S.LaunchMode = 2; });
    // The frame reads the history during the tick, so the copy has to be in place before it. The
    // one entry counted below is the single line of this file.
    QFile::copy(D.file("hist.db"), Win->ConfigFolder() + "HisFolderList.db");
    Win->LoadingTimerTimer(Win->LoadingTimer);
    TMainFrame *Fr = Win->MainFrame();
    EXPECT_TRUE(Fr->IsWindowedViewer());
    EXPECT_EQ(Fr->GetCurrentFile(), File);
    EXPECT_EQ(Fr->HistroyList->count(), 1);
    EXPECT_TRUE(Fr->Rooms().Nav().TreeReady());
    EXPECT_FALSE(Fr->FOpenedFromBrowser);
  }
  // Full screen: the creation handler runs the deferred start at once; activation adds nothing.
  {
    auto Win = CreateMainWin({File}, [](TProgramSettings &S) { S.LaunchMode = 1; });
    ASSERT_TRUE(Win->MainFrame());
    EXPECT_EQ(Win->MainFrame()->GetCurrentFile(), File);
    EXPECT_EQ(Win->FStartFileForBrowser, File);
    // An activation normally arms the timer, as the next test shows. Here it has to stay off
    // because the start is already done.
    Win->FormActivate();
    EXPECT_FALSE(Win->LoadingTimer->Enabled());
  }
}

// The first activation arms a 10 ms timer, and its tick builds the frame. Afterwards
// FFirstActivation is false and the timer's Tag is 1. The test sets the flag back to true, so the
// flag alone cannot be what prevents a second start.
TEST(MainWinStart, RunsOnceWhateverActivatesIt) {
  auto Win = CreateMainWin({}, [](TProgramSettings &S) {
    S.StartUpFolder = "0";
    S.RunCounts = 3;
  });
  // Showing the window arms the start where no window manager activates it.
  Win->show();
  EXPECT_FALSE(Win->FFirstActivation);
  EXPECT_TRUE(Win->LoadingTimer->Enabled());
  EXPECT_EQ(Win->LoadingTimer->Interval(), 10);
  Win->LoadingTimerTimer(Win->LoadingTimer);
  TMainFrame *Frame = Win->MainFrame();
  ASSERT_TRUE(Frame);
  EXPECT_EQ(Frame->parentWidget(), Win->MainPanel);
  EXPECT_FALSE(Win->LoadingTimer->Enabled());
  EXPECT_EQ(Win->LoadingTimer->Tag(), 1);
  // Taken after the first start, which changes the count itself, so a later difference can only
  // come from a second one.
  const int Count = Win->ProgramSettings()->RunCounts;

  // A second activation and a second tick start nothing.
  Win->FFirstActivation = true;
  Win->FormActivate();
  EXPECT_FALSE(Win->LoadingTimer->Enabled());
  // Calls the handler directly, although the timer is off, to show that it does nothing by itself
  // once the start has run. A repeated start would show up as another frame or a higher count.
  Win->LoadingTimerTimer(Win->LoadingTimer);
  EXPECT_EQ(Win->MainFrame(), Frame);
  EXPECT_EQ(Win->ProgramSettings()->RunCounts, Count);
  // The keypad's plus and minus zoom once the frame is there.
  EXPECT_EQ(Win->ZoomIn1->shortcut(), QKeySequence(QKeyCombination(Qt::KeypadModifier, Qt::Key_Plus)));
}

// The same key press is sent before and after the start. sendEvent delivers it before returning,
// so the window's state can be checked on the very next line.
TEST(MainWinStart, EscapeEndsTheProgramOnlyOnceStarted) {
  auto Win = CreateMainWin({}, [](TProgramSettings &S) { S.StartUpFolder = "0"; });
  Win->show();
  QKeyEvent Esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(Win.get(), &Esc);
  EXPECT_TRUE(Win->isVisible()); // still starting: keys do nothing
  Win->LoadingTimerTimer(Win->LoadingTimer);
  // Removes the file that creation or the start may have left, so that the last check can only be
  // met by a save during closing.
  QFile::remove(Win->ConfigFolder() + "TWSettings.db");
  // Answers the confirmation that Escape brings up by clicking its OK button. The cast is
  // unchecked and relies on this message being the only form shown, which the comparison of Shown
  // below confirms.
  TModalForms Confirm(mrOk, [](QDialog *Box) { static_cast<TMessageWithNoMorebox *>(Box)->BntOKClick(); });
  QCoreApplication::sendEvent(Win.get(), &Esc);
  EXPECT_EQ(Confirm.Shown, QStringList({"MessageWithNoMorebox"}));
  EXPECT_FALSE(Win->isVisible());
  EXPECT_FALSE(Win->FReady);
  EXPECT_TRUE(QFileInfo::exists(Win->ConfigFolder() + "TWSettings.db")); // closing saved the settings
}

// The texts are there as soon as the window is constructed, so FormCreate is not called. They are
// compared exactly, including spelling, the bare \r line breaks and the & before a short-cut
// letter.
TEST(MainWinStart, StringCollectionsHoldTheirTexts) {
  TMainWin Win;
  const QString S22 = Win.ImgMsgs->S22();
  EXPECT_EQ(S22, "Overlay (Right on Left)\r\rThis helps to indentify the difference\r"
                 "between \"Before Saving\" and \"After Saving\".");
  EXPECT_EQ(QString(Win.ImgMsgs->S23()),
            "Tips:\r\r1) Scroll mouse wheel to zoom.\r\r2) Press 1 for 100%, 2 for 200% ...");
  EXPECT_EQ(QString(Win.ImgMsgs->S24()), "Click for File Format Options");
  EXPECT_TRUE(Win.ImgMsgs->S25().isEmpty());
  EXPECT_EQ(QString(Win.ImgOptions->S24()), "High (Smaller File Size)");
  EXPECT_EQ(QString(Win.MyStringCollection->S09()), "Restart the application to use the selected language.");
  EXPECT_TRUE(Win.MyStringCollection->S02().isEmpty());
  EXPECT_EQ(QString(Win.StandardMsgs->S05()), "Yes to &All");
  EXPECT_EQ(QString(Win.StandardMsgs->S06()), "N&o to All");
}

// The menu bar and its menus show the desktop's menu font, not the window's Arial; large fonts
// drop to 8 points on screens of 120 dpi and more.
TEST(MainWinStart, MenusTakeTheDesktopMenuFont) {
  // The menu font belongs to the whole application, so it is kept here and put back for the tests
  // that follow. The checks in between are EXPECTs, which carry on after a failure, so the
  // restoring line is still reached.
  const QFont Before = QApplication::font("QMenu");
  QFont Desktop(QStringLiteral("DejaVu Serif"));
  Desktop.setPointSize(11);
  // Set before the window is created, so that its menus can take the font while they are being
  // built.
  QApplication::setFont(Desktop, "QMenu");
  {
    auto Win = CreateMainWin();
    for (const QWidget *W : {static_cast<QWidget *>(Win->skSkinMainMenuBar1),
                             static_cast<QWidget *>(Win->SubMenu(QStringLiteral("FileMenu")))}) {
      EXPECT_EQ(W->font().family(), QStringLiteral("DejaVu Serif")) << W->objectName().toStdString();
      EXPECT_EQ(W->font().pointSize(), 11) << W->objectName().toStdString();
    }
  }
  // The window went out of scope with the block above, so its menus do not see the font change
  // back.
  QApplication::setFont(Before, "QMenu");

  // The drop to 8 points needs both class 7 and at least 120 dpi: 11 points become 8 at 120 dpi
  // but stay 11 at 119, and class 6 keeps 11 even at 144. A font already at 8 points stays at 8.
  const struct {
    int Points, OSClass, Dpi, Expected;
  } Cases[] = {{11, 7, 120, 8}, {11, 7, 119, 11}, {8, 7, 144, 8}, {11, 6, 144, 11}, {9, 7, 96, 9}};
  for (const auto &C : Cases) {
    QFont F(QStringLiteral("DejaVu Sans"));
    F.setPointSize(C.Points);
    EXPECT_EQ(TMainWin::MainMenuFont(F, C.OSClass, C.Dpi).pointSize(), C.Expected)
        << C.Points << " pt, class " << C.OSClass << ", " << C.Dpi << " dpi";
  }
}
