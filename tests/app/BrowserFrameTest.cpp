// The browser frame on folders the tests make: the fill, sorting, texts, layouts, the tree's
// navigation and the settings it keeps.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QSplitter>
#include <QToolButton>

#include "../browser/HistoryTestUtils.h"
#include "MainWinTestUtils.h"
#include "TestUtils.h"
#include "browser/FolderList.h"
#include "app/InputBox.h"
#include "settings/ProgramSettings.h"
#include "app/WaitingMessageWindow.h"
#include "browser/FolderListComboBox.h"
#include "browser/MainFrame.h"
#include "browser/FolderNav.h"
#include "browser/ThumbCacheLink.h"
#include "browser/PreviewSwitch.h"
#include "controls/FileListModel.h"
#include "controls/ShellFolderTree.h"
#include "platform/Messager.h"
#include "platform/base/Timer.h"
#include "viewer/Viewer.h"
#include "viewer/ViewerInput.h"

using namespace twtest;

namespace {

// Runs events for Ms, or until Done (at most 5 s: a loaded machine is slow).
void SettleFrame(int Ms = 40, const std::function<bool()> &Done = {}) {
  // Without Done the loop runs for Ms. With Done the value of Ms is ignored, which is why callers
  // pass 0, and the loop ends as soon as the condition holds. Running out of time is not reported,
  // so callers check the state again afterwards.
  QElapsedTimer T;
  T.start();
  while (T.elapsed() < (Done ? 30000 : Ms) && !(Done && Done()))
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Keeps the model's order and includes the folders, so comparing the result checks the sorting as
// well as the content.
QStringList Names(const TMainFrame &Fr) {
  QStringList L;
  for (const TMyMCThumbnail *R : Fr.ListView->Model()->Records())
    L << R->FileName;
  return L;
}

// sub/, Zeta/, img2.jpg (10 B), img10.jpg (1025 B), IMG1.png (3000 B), notes.txt, .hidden.jpg
void MakeFolder(const TempDir &D) {
  QDir(D.path()).mkdir("sub");
  QDir(D.path()).mkdir("Zeta");
  // The sizes add up to 10 + 1025 + 3000 = 4035 bytes, and 1025 is one byte over 1 KB to show how
  // sizes are rounded.
  WriteFile(D.file("img2.jpg"), QByteArray(10, 'x'));
  WriteFile(D.file("img10.jpg"), QByteArray(1025, 'x'));
  WriteFile(D.file("IMG1.png"), QByteArray(3000, 'x'));
  WriteFile(D.file("notes.txt"), "x");
  WriteFile(D.file(".hidden.jpg"), "x");
}


} // namespace

TEST(BrowserFrame, FillListsFoldersThenFilesWithCountsAndTexts) {
  TempDir D;
  MakeFolder(D);
  auto Win = StartedBrowser();
  TMainFrame *Fr = Win->MainFrame();
  Fr->Rooms().Nav().GoToFolder(D.path());
  // The current folder carries a trailing slash although the path passed in has none, so the
  // comparisons in these tests append one.
  EXPECT_EQ(Fr->Rooms().Nav().CurrentFolder(), D.path() + '/');
  // Folders come before files. Names are compared without regard to case and with digits as
  // numbers, so img2 precedes img10. The text file and the hidden file are left out.
  EXPECT_EQ(Names(*Fr), QStringList({"sub", "Zeta", "IMG1.png", "img2.jpg", "img10.jpg"}));
  EXPECT_EQ(Fr->FolderNumberPanel->text(), "2 Folders");
  // 4035 / 1024 = 3.94; the folders add nothing to the size.
  EXPECT_EQ(Fr->FileNumberPanel->text(), "3 Files (3.94 KB)");
  const TFileListModel *M = Fr->ListView->Model();
  EXPECT_EQ(M->Texts(0).Size, "");
  // Row 4 is img10.jpg: its 1025 bytes are rounded up to 2KB, not to the nearest KB.
  EXPECT_EQ(M->Texts(4).Size, "2KB");
  EXPECT_EQ(M->Texts(4).Type, ""); // not read yet
  EXPECT_FALSE(M->Texts(4).Date.isEmpty());
  // The first file is focused; the thumbnail view's captions are blank.
  EXPECT_EQ(Fr->ListView->CurrentRow(), 2);
  EXPECT_EQ(M->data(M->index(2, 0), Qt::DisplayRole).toString(), TFileListModel::BlankCaption);
  EXPECT_FALSE(Fr->NoItemsMessage->isVisible());

  // Folders off, and a content choice that lists nothing: the folder count goes, S71 shows.
  Win->ProgramSettings()->ShowFolders = 2;
  // The filter is rebuilt after the setting changes and before the folder is opened. Opening the
  // folder that is already open scans it again, so the new choices show in the list.
  Win->ProgramSettings()->BrowserContent = 1;
  Fr->Rooms().List().BuildExtensionFilter();
  Fr->Rooms().Nav().GoToFolder(D.path());
  EXPECT_TRUE(Names(*Fr).isEmpty());
  EXPECT_EQ(Fr->FolderNumberPanel->text(), "");
  EXPECT_EQ(Fr->FileNumberPanel->text(), "0 Files (0 Bytes)");
  EXPECT_EQ(Fr->NoItemsMessage->text(), "No supported files in the selected folder");
}

TEST(BrowserFrame, FocusAfterFill) {
  TempDir D;
  MakeFolder(D);
  auto Win = StartedBrowser();
  TMainFrame *Fr = Win->MainFrame();
  // A file asked for by its exact path; a name differing in case is another file.
  Fr->Rooms().List().SetFocusFileAfterFill(D.file("img10.jpg"));
  // The focus request is set before the folder is opened, because the fill is what looks it up.
  Fr->Rooms().Nav().GoToFolder(D.path());
  EXPECT_EQ(Fr->ListView->CurrentRow(), 4);
  // One fill uses the request up, so it cannot move the focus in a later folder.
  EXPECT_TRUE(Fr->Rooms().List().GetFocusFileAfterFill().isEmpty());
  Fr->Rooms().List().SetFocusFileAfterFill(D.file("IMG10.JPG"));
  Fr->Rooms().Nav().GoToFolder(D.path());
  // A request that matches nothing leaves no current row; it does not fall back to the first file
  // as a fill without a request does.
  EXPECT_EQ(Fr->ListView->CurrentRow(), -1);
  // Up from a subfolder focuses the folder just left.
  Fr->Rooms().Nav().GoToFolder(D.file("Zeta"));
  Fr->Rooms().Nav().MarkTreeReady();
  Fr->Rooms().Nav().ParentButtonClick();
  // The parent folder opens from the event loop, not inside the click, so the test has to wait for
  // it.
  SettleFrame(0, [&] { return Fr->Rooms().Nav().CurrentFolder() == D.path() + '/'; });
  EXPECT_EQ(Fr->Rooms().Nav().CurrentFolder(), D.path() + '/');
  // Row 1 is Zeta. Without the focus on the folder just left, the current row would be 2, the
  // first file.
  EXPECT_EQ(Fr->ListView->CurrentRow(), 1);
  EXPECT_TRUE(Fr->ListView->SelectedRows() == QList<int>({1}));
}

TEST(BrowserFrame, DimensionOrdersAtOpenFallBackToTheName) {
  TempDir D;
  MakeFolder(D);
  // 3 and 8 are the two directions of one column, as the header clicks in the next test show; 12
  // and -1 lie outside the range 0 to 9.
  for (int Order : {3, 8, 12, -1}) {
    auto Win = StartedBrowser([&](TProgramSettings &S) { S.LastSortOrder = Order; });
    TMainFrame *Fr = Win->MainFrame();
    Fr->Rooms().Nav().GoToFolder(D.path());
    // The fallback is written to the settings as well, so the stored order, the combo box and the
    // list agree.
    EXPECT_EQ(Win->ProgramSettings()->LastSortOrder, 0) << Order;
    EXPECT_EQ(Fr->SortByList->currentText(), "Filename") << Order;
    EXPECT_EQ(Names(*Fr), QStringList({"sub", "Zeta", "IMG1.png", "img2.jpg", "img10.jpg"})) << Order;
  }
  // 7 is a valid order and must survive the start. Only the two folders are compared; the order of
  // the files is left open.
  auto Win = StartedBrowser([](TProgramSettings &S) { S.LastSortOrder = 7; });
  Win->MainFrame()->Rooms().Nav().GoToFolder(D.path());
  EXPECT_EQ(Names(*Win->MainFrame()).mid(0, 2), QStringList({"Zeta", "sub"})); // folders by name descending
}

TEST(BrowserFrame, SortCommandsHeadersAndShuffle) {
  TempDir D;
  MakeFolder(D);
  auto Win = StartedBrowser();
  TMainFrame *Fr = Win->MainFrame();
  Fr->Rooms().Nav().GoToFolder(D.path());
  TProgramSettings &S = *Win->ProgramSettings();
  SettleFrame(0, [&] { return Fr->Rooms().ThumbLink().ThumbThreadDone(); }); // sorts wait for the thumbnails

  Fr->SortByList->setCurrentIndex(6); // "(Size)"
  Fr->Rooms().List().SortByListClick();
  EXPECT_EQ(S.LastSortOrder, 6);
  // Files run from large to small: 3000, 1025, 10 bytes. Folders have no size to compare and
  // follow by name, also descending.
  EXPECT_EQ(Names(*Fr), QStringList({"Zeta", "sub", "IMG1.png", "img10.jpg", "img2.jpg"}));

  // Header clicks: a second click on the same column turns the order round.
  const struct {
    // Each column has an order N from 0 to 4 and its reverse N + 5. The list starts at 6, the
    // reverse order of column 3, so the first click on that column gives 1 and the next 6 again. A
    // click on another column starts at its N.
    int Column, Order;
  } Clicks[] = {{3, 1}, {3, 6}, {4, 2}, {4, 7}, {1, 4}, {1, 9}, {2, 3}, {2, 8}, {0, 0}, {0, 5}, {0, 0}};
  for (const auto &C : Clicks) {
    Fr->Rooms().List().ListViewColumnClick(C.Column);
    EXPECT_EQ(S.LastSortOrder, C.Order) << C.Column;
    EXPECT_EQ(Fr->SortByList->currentIndex(), C.Order) << C.Column;
  }
  // The last click left order 0, which the refused commands below must keep.
  EXPECT_EQ(Names(*Fr), QStringList({"sub", "Zeta", "IMG1.png", "img2.jpg", "img10.jpg"}));

  // While thumbnails are being made: S18, and the combo goes back.
  TMessageLog Messages;
  // The flag is set by hand, so the busy state does not depend on how fast a real thread works.
  Fr->Rooms().ThumbLink().SetThumbThreadDone(false);
  // Index 2 is what the user would have picked; the refusal has to put the combo box back to 0, or
  // it would show an order the list does not have.
  Fr->SortByList->setCurrentIndex(2);
  Fr->Rooms().List().SortByListClick();
  Fr->Rooms().List().ListViewColumnClick(3);
  Fr->Rooms().List().ShuffleFiles();
  // Three commands, three messages: the combo box, the header and the shuffle each refuse on their
  // own.
  EXPECT_EQ(Messages.Shown, QStringList(3, "Background thread is busy scanning the current folder, try it later!"));
  EXPECT_EQ(Fr->SortByList->currentIndex(), 0);
  EXPECT_EQ(S.LastSortOrder, 0);
  // Without this the shuffles below would be refused too.
  Fr->Rooms().ThumbLink().SetThumbThreadDone(true);

  // The shuffle leaves the folders in place and keeps the sort setting.
  for (int I = 0; I < 5; ++I) {
    Fr->Rooms().List().ShuffleFiles();
    const QStringList N = Names(*Fr);
    EXPECT_EQ(N.mid(0, 2), QStringList({"sub", "Zeta"}));
    // The files are compared as a set, since a shuffle may give any order, even the one before it.
    EXPECT_EQ(QSet<QString>(N.begin() + 2, N.end()), QSet<QString>({"IMG1.png", "img2.jpg", "img10.jpg"}));
  }
  EXPECT_EQ(S.LastSortOrder, 0);
}

TEST(BrowserFrame, ReportTextsFollowTheRecords) {
  TempDir D;
  MakeFolder(D);
  auto Win = StartedBrowser();
  TMainFrame *Fr = Win->MainFrame();
  Fr->Rooms().Nav().GoToFolder(D.path());
  // Row 2 is IMG1.png, the first record after the two folders. Its image data are filled in by
  // hand, so the test does not need a picture that can be decoded.
  TMyMCThumbnail *R = Fr->ListView->Model()->Record(2);
  R->ImageWidth = 640;
  R->ImageHeight = 480;
  R->ImageType = 8;
  Fr->DetailsButton->click();
  EXPECT_EQ(Fr->ListView->ViewStyle(), vsReport);
  EXPECT_EQ(Fr->ListView->Model()->Texts(2).Type, ""); // not ready: empty
  // The size and type were already in the record, but they are shown only once it is marked ready.
  R->ThumbReady = true;
  // The texts are marked stale before the refresh, so that the refresh takes the record's new
  // values.
  Fr->Rooms().List().MarkItemTextsStale();
  Fr->Rooms().List().RefreshItemTexts(false, false);
  EXPECT_EQ(Fr->ListView->Model()->Texts(2).Type, "PNG");
  EXPECT_EQ(Fr->ListView->Model()->Texts(2).Dimension, "640 x 480");
  const QModelIndex I = Fr->ListView->Model()->index(2, 0);
  EXPECT_EQ(I.data().toString(), "IMG1.png"); // report captions are the names
  EXPECT_EQ(Fr->Rooms().List().ListViewInfoTip(2), ""); // tips only in the thumbnail view
  Fr->TumbnailsButton->click();
  EXPECT_TRUE(Fr->Rooms().List().ListViewInfoTip(2).startsWith("@IMG1.png\r"));
  // 640 x 480 = 307200 pixels, which is 0.31 million.
  EXPECT_TRUE(Fr->Rooms().List().ListViewInfoTip(2).contains("640 x 480 (0.31 MP)  PNG"));
  Fr->IconListButton->click();
  EXPECT_EQ(Fr->ListView->ViewStyle(), vsList);
  EXPECT_TRUE(Fr->IconListButton->isChecked());
}

TEST(BrowserFrame, UnreadableFolderSaysWhy) {
  TempDir D;
  MakeFolder(D);
  auto Win = StartedBrowser();
  TMainFrame *Fr = Win->MainFrame();
  // The enumerator is replaced instead of taking away the folder's permissions, since root could
  // still read such a folder and the test would fail there.
  Fr->Rooms().List().SetFolderEnumerator([](const QString &, const TScanOptions &) {
    TScanResult R;
    R.Error = EACCES;
    return R;
  });
  Fr->Rooms().Nav().GoToFolder(D.path());
  EXPECT_EQ(Fr->ListView->Count(), 0);
  // The reason is built with strerror here too, so the comparison holds in any language of the
  // system.
  EXPECT_EQ(Fr->NoItemsMessage->text(),
            "The folder cannot be read: " + QString::fromLocal8Bit(std::strerror(EACCES)));
  Fr->Rooms().List().SetFolderEnumerator(EnumerateFolder);
  Fr->Rooms().Nav().GoToFolder(D.path());
  // The error must not stick: the same folder opens again with its two folders and three files.
  EXPECT_EQ(Fr->ListView->Count(), 5);
}

TEST(BrowserFrame, VanishedFilesAndOddNamesLeaveAClearState) {
  TempDir D;
  MakeFolder(D);
  // The byte 0xff never occurs in valid UTF-8, so the name cannot be written as ordinary text.
  WriteFile(QFile::decodeName(QFile::encodeName(D.path()) + "/odd\xff.jpg"), "x");
  // One link points to a file that does not exist, the other to itself, so neither can be followed
  // to a file.
  ASSERT_EQ(::symlink("missing", QFile::encodeName(D.file("dangling.jpg")).constData()), 0);
  ASSERT_EQ(::symlink("loop.jpg", QFile::encodeName(D.file("loop.jpg")).constData()), 0);
  auto Win = StartedBrowser();
  TMainFrame *Fr = Win->MainFrame();
  Fr->Rooms().Nav().GoToFolder(D.path());
  // MakeFolder accounts for five entries, so only one of the three additions is listed.
  EXPECT_EQ(Fr->ListView->Count(), 6);
  // Everything on disk goes; the list still sorts, tips and paints.
  QDir(D.path()).removeRecursively();
  // Sorting and shuffling have to work from the records alone, as there is no file left to ask.
  Fr->Rooms().List().ListViewColumnClick(3);
  Fr->Rooms().List().ShuffleFiles();
  // Row 3 holds a file after any shuffle, because the two folders keep rows 0 and 1.
  EXPECT_FALSE(Fr->Rooms().List().ListViewInfoTip(3).isEmpty());
  Win->show();
  EXPECT_FALSE(Fr->grab().isNull());
  // Opening it again finds it gone: empty, no crash.
  Fr->Rooms().List().OpenFolder(TFolderID{SF_FILESYSTEMFOLDER, D.path()});
  // The records of the vanished files must not stay in the list when the folder cannot be opened.
  EXPECT_EQ(Fr->ListView->Count(), 0);
}

TEST(BrowserFrame, LayoutsSwitchBothWays) {
  TempDir D;
  auto Win = StartedBrowser();
  Win->show();
  TMainFrame *Fr = Win->MainFrame();
  SettleFrame(50);
  // The preview's roll bar names what it does when the pointer rests on it.
  EXPECT_EQ(Fr->PreviewSwitch->toolTip(), "Preview On / Off");
  // Taken after the window is shown and its events have run, so this is the width the layout
  // really gave.
  const int Left = Fr->LeftPanel->width();
  Fr->BntTree->click();
  EXPECT_TRUE(Fr->IsWindowedViewer());
  EXPECT_FALSE(Fr->ShellPanel->isVisible());
  EXPECT_FALSE(Fr->DirTree->isVisible());
  // The width is saved when the panel goes, and the way back restores it from there.
  EXPECT_EQ(Fr->FSavedLeftPanelWidth, Left);
  // The menu and the tool tip name the view a click leads to, not the one on screen.
  EXPECT_EQ(Win->ShowFolderBrowserMenu->text(), "Browser View");
  EXPECT_EQ(Fr->BntTree->toolTip(), "Switch to Browser View");
  Fr->BntTree->click();
  SettleFrame(20);
  EXPECT_TRUE(Fr->IsBrowserView());
  EXPECT_TRUE(Fr->ShellPanel->isVisible());
  EXPECT_EQ(Fr->LeftPanel->width(), Left);
  EXPECT_EQ(Win->ShowFolderBrowserMenu->text(), "Windowed View");
  EXPECT_EQ(Fr->BntTree->toolTip(), "Switch to Windowed View");

  // Rolling the preview up and down.
  Fr->PreviewSwitch->SetRolled(false);
  // SetRolled takes the opposite of the setting: false minimizes the preview, true opens it.
  EXPECT_TRUE(Win->ProgramSettings()->PreviewMinimized);
  EXPECT_TRUE(Fr->PreviewIsMinimized());
  Fr->PreviewSwitch->SetRolled(true);
  EXPECT_FALSE(Win->ProgramSettings()->PreviewMinimized);

  // A narrow tool bar hides its buttons from the right, never the end buttons.
  Fr->ImageControlPanel->resize(380, 34);
  // The handler is called directly, so the check does not wait for a resize event.
  Fr->ImageControlPanelResize();
  EXPECT_TRUE(Fr->BntTree->isVisibleTo(Fr));
  EXPECT_TRUE(Fr->BntFullScreen2->isVisibleTo(Fr));
  EXPECT_FALSE(Fr->BntSettings->isVisibleTo(Fr));
  EXPECT_FALSE(Fr->BntCompareImage->isVisibleTo(Fr));
  EXPECT_TRUE(Fr->BntZoomOut->isVisibleTo(Fr));
  // A button stays only if its left edge plus 25 is still left of BntTree. With BntTree at 300,
  // for example, a button at 274 stays and one at 275 goes.
  for (QToolButton *B : {Fr->BntResize, Fr->BntCrop, Fr->BntSlideShow, Fr->BntEmail})
    EXPECT_EQ(B->isVisibleTo(Fr), B->x() + 25 < Fr->BntTree->x()) << B->objectName().toStdString();
  Fr->ImageControlPanel->resize(1100, 34);
  Fr->ImageControlPanelResize();
  // Hiding is not final: the handler shows the buttons again once there is room.
  EXPECT_TRUE(Fr->BntSettings->isVisibleTo(Fr));
}

TEST(BrowserFrame, TreeChangesOpenOnceAfterTheySettle) {
  TempDir D;
  MakeFolder(D);
  auto Win = StartedBrowser();
  TMainFrame *Fr = Win->MainFrame();
  Fr->Rooms().Nav().GoToFolder(D.path());
  int Opens = 0; // folder scans
  // Counts each scan and passes it on to the real one. It is installed after the first GoToFolder,
  // so that scan is not counted.
  Fr->Rooms().List().SetFolderEnumerator([&Opens](const QString &F, const TScanOptions &O) {
    ++Opens;
    return EnumerateFolder(F, O);
  });
  // A file clicked just before the tree moves is not shown once the other folder opens.
  const int Row = Names(*Fr).indexOf("img10.jpg");
  // The click is sent to the viewport as mouse events, because the delayed display under test
  // starts from a click and not from a changed row.
  QWidget *Port = Fr->ListView->ActiveView()->viewport();
  const QPointF At = Fr->ListView->RowRect(Row).center();
  for (const QEvent::Type Type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    // The last button argument is the state after the event: the left button is held during the
    // press, and none is held at the release.
    QMouseEvent E(Type, At, Port->mapToGlobal(At), Qt::LeftButton,
                  Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Port, &E);
  }
  TTimer *DrawImageTimer = Fr->Rooms().View().GetDrawImageTimer();
  ASSERT_TRUE(DrawImageTimer->Enabled()); // the 30 ms delayed display
  Fr->DirTree->SelectPath(D.file("sub"));
  // The selection stops the timer at once, before the other folder opens; otherwise the old file
  // could still be shown in between.
  EXPECT_FALSE(DrawImageTimer->Enabled());
  Fr->DirTree->SelectPath(D.file("Zeta"));
  EXPECT_EQ(Opens, 0); // nothing before the timer
  SettleFrame(0, [&] { return Opens > 0; });
  // The first wait ends at the first scan. These extra 100 ms give a second scan, for the skipped
  // folder sub, time to show up.
  SettleFrame(100);
  EXPECT_EQ(Opens, 1);
  EXPECT_EQ(Fr->Rooms().Nav().CurrentFolder(), D.file("Zeta/"));
  // The open folder selected again opens nothing.
  Opens = 0;
  Fr->DirTree->SelectPath(D.file("Zeta"));
  // Called directly as well, because selecting the node that is already selected need not report a
  // change.
  Fr->Rooms().Nav().DirTreeChange();
  SettleFrame();
  EXPECT_EQ(Opens, 0);
  // A go-to of a missing folder opens the home folder.
  Fr->Rooms().Nav().GoToFolder(D.file("missing"));
  EXPECT_EQ(Fr->Rooms().Nav().CurrentFolder(), QDir::homePath() + '/');
}

TEST(BrowserFrame, NewFolder) {
  TempDir D;
  MakeFolder(D);
  WriteFile(D.file("taken"), "a file");
  auto Win = StartedBrowser();
  TMainFrame *Fr = Win->MainFrame();
  Fr->Rooms().Nav().GoToFolder(D.path());
  SettleFrame(0, [&] { return Fr->Rooms().ThumbLink().ThumbThreadDone(); }); // a rescan waits for the thumbnails
  QString Answer;
  // The hook holds Answer by reference, so it is installed once and each case below only changes
  // the text.
  SetInputBoxHook([&](const QString &Caption, const QString &Prompt, QString &Value) {
    EXPECT_EQ(Caption, "Create Folder");
    EXPECT_EQ(Prompt, "New folder name:");
    Value = Answer;
    return true;
  });
  TMessageLog Messages;
  // A null Message means that no box appears. An empty one stands for the message that contains
  // the test folder's path, which is known only at run time.
  const struct {
    const char *Answer, *Message;
  } Cases[] = {
      {"a/b", "Invalid folder name! No \"\\\" or \"/\" is allowed."},
      {"a\\b", "Invalid folder name! No \"\\\" or \"/\" is allowed."},
      {"sub", "Folder already exists."},
      {"taken", ""}, // filled in below: a file holds the name
      {"   ", nullptr},
  };
  for (const auto &C : Cases) {
    Messages.Shown.clear();
    Answer = C.Answer;
    Fr->NewFolderButton->click();
    if (!C.Message)
      EXPECT_TRUE(Messages.Shown.isEmpty());
    else if (*C.Message)
      EXPECT_EQ(Messages.Shown, QStringList(C.Message)) << C.Answer;
    else
      EXPECT_EQ(Messages.Shown, QStringList("Cannot create the specified folder: " + D.file("taken") +
                                            ": the name is taken. A file or folder named \"taken\" is already there."))
          << C.Answer;
  }
  Answer = "  New one ";
  Messages.Shown.clear();
  Fr->NewFolderButton->click();
  // The blanks around the name are cut off before the folder is made, and the list is scanned
  // again without a further command.
  EXPECT_TRUE(Messages.Shown.isEmpty());
  EXPECT_TRUE(QFileInfo(D.file("New one")).isDir());
  EXPECT_TRUE(Names(*Fr).contains("New one"));
  // The hook refers to local variables of this test, so it has to go before they do.
  SetInputBoxHook(nullptr);
}

TEST(BrowserFrame, TreeRenameRefusesSlashesAndNeverReplaces) {
  TempDir D;
  MakeFolder(D);
  // A file inside Zeta shows whether a refused rename left that folder's content alone.
  WriteFile(D.file("Zeta/inside.jpg"), "x");
  auto Win = StartedBrowser();
  TMainFrame *Fr = Win->MainFrame();
  Fr->Rooms().Nav().GoToFolder(D.file("sub"));
  // Opening sub selected its node in the tree, so this is the node to be renamed.
  QTreeWidgetItem *Node = Fr->DirTree->SelectedNode();
  ASSERT_TRUE(Node);
  TMessageLog Messages;
  // DirTreeEdited returns the new path if the rename was done and an empty string if the node has
  // to keep its name.
  EXPECT_EQ(Fr->Rooms().Nav().DirTreeEdited(Node, "x/y"), "");
  EXPECT_EQ(Fr->Rooms().Nav().DirTreeEdited(Node, "Zeta"), "");
  EXPECT_EQ(Messages.Shown,
            QStringList({"Invalid folder name! No \"\\\" or \"/\" is allowed.",
                         "Cannot rename \"sub\" to \"Zeta\": the name is taken. A file or folder named \"Zeta\" is "
                         "already there."}));
  EXPECT_TRUE(QFile::exists(D.file("Zeta/inside.jpg"))); // the other folder is whole
  // The blanks are cut first, so this equals the old name: no rename and no message.
  EXPECT_EQ(Fr->Rooms().Nav().DirTreeEdited(Node, " sub "), ""); // the same name: nothing happens
  EXPECT_FALSE(Fr->Rooms().Nav().TreeRenamed());
  // A real rename: the browser follows the new name after the next smart-refresh tick.
  EXPECT_EQ(Fr->Rooms().Nav().DirTreeEdited(Node, " renamed "), D.file("renamed"));
  EXPECT_TRUE(QFileInfo(D.file("renamed")).isDir());
  EXPECT_TRUE(Fr->Rooms().Nav().TreeRenamed());
  // DirTreeEdited is called without the tree's editor, so the test itself gives the node the
  // returned path.
  Fr->DirTree->SetNodeFolder(Node, D.file("renamed"));
  // The tick is run by hand. It does not open the folder itself but starts a timer of 100 ms,
  // hence the wait below.
  Fr->Rooms().List().SmartRefreshTimerTimer();
  EXPECT_EQ(Fr->ListViewFocusTimer->Interval(), 100);
  SettleFrame(0, [&] { return Fr->Rooms().Nav().CurrentFolder() == D.file("renamed/"); });
  EXPECT_EQ(Fr->Rooms().Nav().CurrentFolder(), D.file("renamed/"));
}

TEST(BrowserFrame, TreeRootIsRemembered) {
  TempDir D;
  MakeFolder(D);
  auto Win = StartedBrowser();
  TMainFrame *Fr = Win->MainFrame();
  Fr->Rooms().Nav().GoToFolder(D.file("sub"));
  // Sets the folder the menu command works on; it is the parent of the open folder, not the open
  // one.
  Fr->Rooms().Nav().SetTreeContext(D.path() + '/');
  Fr->Rooms().Nav().RootHere1Click();
  // The setting holds the path without the trailing slash, while the tree reports its root with
  // one.
  EXPECT_EQ(Win->ProgramSettings()->LastFolderRoot.str(), D.path());
  EXPECT_EQ(Fr->DirTree->RootFolder(), D.path() + '/');
  EXPECT_EQ(Fr->DirTree->SelectedFolder(), D.file("sub/")); // the open folder stays selected
  Fr->Rooms().Nav().RootAtDesktop1Click();
  // An empty setting stands for the desktop as root.
  EXPECT_TRUE(Win->ProgramSettings()->LastFolderRoot.str().isEmpty());
  EXPECT_TRUE(Fr->DirTree->IsRootedAtDesktop());
  EXPECT_EQ(Fr->DirTree->SelectedFolder(), D.file("sub/"));
}

TEST(BrowserFrame, SettingsKeptAtExit) {
  auto Win = StartedBrowser([](TProgramSettings &S) {
    WriteFile(ConfigFolder() + "DBPath.db", "*"); // the cache off: the setting gives the size
    S.MagnifierZoom = 17;
    S.MagnifierSize = 123;
    S.ThumbnailSize = 0;
  });
  TMainFrame *Fr = Win->MainFrame();
  // Neither 17 nor 123 is taken over: the frame starts with a factor of 2.0 and 500 pixels. The
  // factor is stored times ten, which gives the 20 checked below.
  EXPECT_DOUBLE_EQ(Fr->Rooms().ViewInput().MagnifierFactor(), 2.0);
  EXPECT_EQ(Fr->Rooms().ViewInput().MagnifierSizePx(), 500);
  EXPECT_EQ(Fr->Rooms().List().GetThumbnailWidth(), 60);
  Fr->HistroyList->clear(); // the start-up folder's entry
  // 57 entries are more than the 50 that are saved.
  for (int I = 0; I < 57; ++I)
    Fr->HistroyList->addItem(QStringLiteral("/folder%1/").arg(I));
  // The setting is changed behind the frame's back, so the 0 found after saving must come from the
  // frame.
  Win->ProgramSettings()->ThumbnailSize = 3;
  Fr->SaveFrameSettings();
  const TProgramSettings &S = *Win->ProgramSettings();
  EXPECT_EQ(S.MagnifierZoom, 20);
  EXPECT_EQ(S.MagnifierSize, 500);
  EXPECT_EQ(S.ThumbnailSize, 0); // index 0 is stored too
  const QStringList Lines = QString::fromUtf8(ReadFile(Win->ConfigFolder() + "HisFolderList.db")).split("\r\n");
  EXPECT_EQ(Lines.size(), 51); // 50 lines, each ended by CR LF
  EXPECT_EQ(Lines.first(), "/folder0/");
  // The first 50 entries are kept in list order; /folder50/ to /folder56/ are dropped.
  EXPECT_EQ(Lines[49], "/folder49/");
}

// Degrees, minutes and seconds add up as 51 + 30/60 + 26/3600 = 51.50722; S and W make the result
// negative, and blanks around the hemisphere letter do not matter. A text whose marks are missing
// or out of order gives 0 as a whole, while a single bad number counts 0 and the rest still adds
// up.
TEST(BrowserFrame, GPSTextToDegrees) {
  const struct {
    const char *Text, *Hemisphere;
    double Degrees;
  } Cases[] = {
      {"51 30'26\"", "N", 51 + 30 / 60.0 + 26 / 3600.0},
      {"51 30'26\"", " s ", -(51 + 30 / 60.0 + 26 / 3600.0)},
      {"0 7'39.5\"", "W", -(7 / 60.0 + 39.5 / 3600.0)},
      {"12 x'5\"", "E", 12 + 5 / 3600.0}, // a number that does not parse counts 0
      {" 51 30'26\"", "N", 0},             // the blank first
      {"51'30 26\"", "N", 0},              // out of order
      {"51 30 26", "N", 0},
      {"", "N", 0},
  };
  for (const auto &C : Cases)
    EXPECT_NEAR(TMainFrame::GPSTextToDegrees(C.Text, C.Hemisphere), C.Degrees, 1e-9) << C.Text;
}

TEST(BrowserFrame, RebuildKeepsSelectionAndTheWaitingWindowSitsOverTheList) {
  TempDir D;
  MakeFolder(D);
  auto Win = StartedBrowser();
  Win->show();
  TMainFrame *Fr = Win->MainFrame();
  Fr->Rooms().Nav().GoToFolder(D.path());
  Fr->ListView->SetCurrentRow(3, true);
  std::vector<std::unique_ptr<TMyMCThumbnail>> Extra;
  // The new record has a name but no file behind it; the rebuild takes the list over by move.
  Extra.push_back(std::make_unique<TMyMCThumbnail>());
  Extra.back()->SetName("new.jpg");
  Fr->Rooms().List().RebuildListItems(std::move(Extra));
  // The given records join the five already there and do not replace them.
  EXPECT_EQ(Fr->ListView->Count(), 6);
  EXPECT_EQ(Fr->ListView->SelectedRows(), QList<int>({3}));
  EXPECT_EQ(Fr->ListView->CurrentRow(), 3);
  // The fill by GoToFolder is not counted, only the rebuild.
  EXPECT_EQ(Fr->Rooms().List().GetRebuildCount(), 1);

  TWaitingMessageWindow Waiting(Win.get());
  Waiting.Tag = 1;
  Waiting.MessageLabel->setText("Sorting by size ...");
  Waiting.show();
  EXPECT_EQ(Waiting.size(), QSize(387, 55));
  const QPoint ListCentre = Fr->ListView->mapToGlobal(Fr->ListView->rect().center());
  // The horizontal and vertical offsets together may reach 2 pixels, which leaves room for
  // rounding when odd sizes are halved.
  EXPECT_LE((Waiting.frameGeometry().center() - ListCentre).manhattanLength(), 2);
}
