// The rename page's source folder box as a user types into it: Enter opens the typed folder
// (its completer's pop-up open or not), text never opened does not stay in the box, and the
// input list's preview goes with the list on Clear.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include "TestUtils.h"
#include "batch/BatchConvert.h"
#include "batch/BatchRenameTab.h"
#include "batch/InputListModel.h"
#include "controls/FileListModel.h"
#include "controls/FileListView.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"

using namespace twtest;

namespace {

// Waits for what a user would see; Ms only bounds a failing wait.
bool WaitFor(const std::function<bool()> &Done, int Ms = 30000) {
  QElapsedTimer T;
  T.start();
  while (!Done() && T.elapsed() < Ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QTest::qWait(5);
  }
  return Done();
}

QStringList EntryPaths(const TInputNode *Node) {
  QStringList L;
  for (int I = 0; I < Node->Count(); ++I)
    L << Node->Child(I)->Entry.Path;
  return L;
}

bool NoPopup() {
  return QApplication::activePopupWidget() == nullptr;
}

// The box has the keyboard (its window active, the caret in it) and no completion list is open:
// what a user sees before going on. A pop-up that opened and closed hands the activation back
// to the window through the window system, later under load.
bool Typing(QLineEdit *Box) {
  return WaitFor([Box] { return NoPopup() && Box->hasFocus(); });
}

// Types Text into the box as a user does: click, select all, keys. The click activates the
// window first, as a click-to-focus window manager does (a progress window that showed while
// files were added took the activation here, where no window manager hands it back).
void TypeInto(QLineEdit *Box, const QString &Text) {
  ASSERT_TRUE(WaitFor(NoPopup));
  Box->window()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Box->window(), 30000));
  QTest::mouseClick(Box, Qt::LeftButton);
  ASSERT_TRUE(Typing(Box));
  QTest::keyClick(Box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(Box, Text);
}

// Enter where the application sends it: to the completer's pop-up while that is open.
void PressEnter(QLineEdit *Box) {
  QWidget *Target = QApplication::activePopupWidget();
  QTest::keyClick(Target ? Target : static_cast<QWidget *>(Box), Qt::Key_Return);
}

bool MakeJpeg(const QString &File) {
  TPxBitmap B(16, 12, pxRGB24);
  B.Fill(double(0x336699));
  TImgIO IO;
  IO.SetAttachedPxBitmap(&B);
  IO.SaveToFileJpeg(File);
  return !IO.AbortFlag();
}

} // namespace

TEST(RenameSourceBox, EnterOpensTheTypedFolderAndAddAllTakesItsFiles) {
  TMessager::SetAnswerHook([](const QString &, TMsgDlgType, TMsgDlgButtons) { return int(mrOk); });
  TempDir D;
  ASSERT_TRUE(QDir(D.path()).mkpath("first"));
  ASSERT_TRUE(QDir(D.path()).mkpath("second"));
  const QString First = D.path() + "/first/", Second = D.path() + "/second/";
  ASSERT_TRUE(MakeJpeg(First + "one.jpg"));
  ASSERT_TRUE(MakeJpeg(Second + "two.jpg"));
  ASSERT_TRUE(MakeJpeg(Second + "three.jpg"));
  TBatchConvert Window(nullptr, nullptr);
  Window.BuildRenameTab();
  TBatchRenameTab &T = *Window.RenameTab;
  T.OpenSourceFolder(First);
  Window.resize(900, 640);
  Window.show();
  Window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
  QTabBar *Tabs = Window.Pages->tabBar();
  QTest::mouseClick(Tabs, Qt::LeftButton, {}, Tabs->tabRect(Window.Pages->indexOf(&T)).center());
  ASSERT_TRUE(T.isVisible());

  // The second folder typed, then Enter (to the pop-up of completions when that is open: the
  // list comes once the folder's listing is read, which may be before or after Enter).
  TypeInto(T.SourceFolder, D.path() + "/second");
  PressEnter(T.SourceFolder);
  EXPECT_EQ(T.SourceFolder->text(), Second);
  QTest::mouseClick(T.BntAddAll, Qt::LeftButton);
  EXPECT_EQ(EntryPaths(T.InputList->Root()), (QStringList{Second + "three.jpg", Second + "two.jpg"}));

  // The preview of an entry goes with the list.
  if (!T.ChkPreview->isChecked())
    QTest::mouseClick(T.ChkPreview, Qt::LeftButton, {}, QPoint(8, T.ChkPreview->height() / 2));
  const QModelIndex Row = T.InputList->index(0, 0);
  QTest::mouseClick(T.TreeView->viewport(), Qt::LeftButton, {}, T.TreeView->visualRect(Row).center());
  ASSERT_TRUE(WaitFor([&] { return T.ThumbIOView1->isVisible() && !T.FileInfo1->text().isEmpty(); }));
  // With no file selected the preview and its lines go; selecting the file again brings them back.
  QTest::mouseClick(T.TreeView->viewport(), Qt::LeftButton, Qt::ControlModifier, T.TreeView->visualRect(Row).center());
  EXPECT_FALSE(T.ThumbIOView1->isVisible());
  EXPECT_EQ(T.FileInfo1->text(), "");
  QTest::mouseClick(T.TreeView->viewport(), Qt::LeftButton, {}, T.TreeView->visualRect(Row).center());
  ASSERT_TRUE(WaitFor([&] { return T.ThumbIOView1->isVisible() && !T.FileInfo1->text().isEmpty(); }));
  QTest::mouseClick(T.BntClear, Qt::LeftButton);
  EXPECT_FALSE(T.ThumbIOView1->isVisible());
  EXPECT_EQ(T.FileInfo1->text(), "");

  // A folder typed but never opened leaves the box when the user goes on: Add All adds the
  // listed folder's files and the box names that folder.
  TypeInto(T.SourceFolder, First);
  ASSERT_TRUE(Typing(T.SourceFolder));
  QTest::mouseClick(T.BntAddAll, Qt::LeftButton);
  EXPECT_EQ(T.SourceFolder->text(), Second);
  EXPECT_EQ(EntryPaths(T.InputList->Root()), (QStringList{Second + "three.jpg", Second + "two.jpg"}));
  TMessager::SetAnswerHook(nullptr);
}

// "Add =>" adds the source list's selection at the top level even with a folder entry selected,
// and selecting a folder entry takes the entry preview away.
TEST(RenameSourceBox, AddGoesToTheTopLevelAndAFolderEntryHidesThePreview) {
  TMessager::SetAnswerHook([](const QString &, TMsgDlgType, TMsgDlgButtons) { return int(mrOk); });
  TempDir D;
  ASSERT_TRUE(QDir(D.path()).mkpath("src/sub"));
  ASSERT_TRUE(MakeJpeg(D.file("src/a.jpg")));
  ASSERT_TRUE(MakeJpeg(D.file("src/sub/x.jpg")));
  TBatchConvert Window(nullptr, nullptr);
  Window.BuildRenameTab();
  TBatchRenameTab &T = *Window.RenameTab;
  T.OpenSourceFolder(D.file("src"));
  Window.resize(900, 640);
  Window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
  QTabBar *Tabs = Window.Pages->tabBar();
  QTest::mouseClick(Tabs, Qt::LeftButton, {}, Tabs->tabRect(Window.Pages->indexOf(&T)).center());
  if (!T.ChkPreview->isChecked())
    QTest::mouseClick(T.ChkPreview, Qt::LeftButton, {}, QPoint(8, T.ChkPreview->height() / 2));
  ASSERT_EQ(T.ShellList->Model()->Record(0)->FileName, "sub");
  auto ClickSource = [&](int Row) {
    QTest::mouseClick(T.ShellList->ActiveView()->viewport(), Qt::LeftButton, {}, T.ShellList->RowRect(Row).center());
  };
  auto ClickEntry = [&](int Row) {
    QTest::mouseClick(T.TreeView->viewport(), Qt::LeftButton, {},
                      T.TreeView->visualRect(T.InputList->index(Row, 0)).center());
  };

  ClickSource(0);
  QTest::mouseClick(T.BntAdd, Qt::LeftButton);
  ASSERT_EQ(EntryPaths(T.InputList->Root()), QStringList{D.file("src/sub")});
  ClickEntry(0);
  ClickSource(1);
  QTest::mouseClick(T.BntAdd, Qt::LeftButton);
  EXPECT_EQ(EntryPaths(T.InputList->Root()), (QStringList{D.file("src/sub"), D.file("src/a.jpg")}));
  ASSERT_EQ(T.InputList->Root()->Count(), 2);
  EXPECT_EQ(EntryPaths(T.InputList->Root()->Child(0)), QStringList{D.file("src/sub/x.jpg")});

  ClickEntry(1);
  ASSERT_TRUE(WaitFor([&] { return T.ThumbIOView1->isVisible() && !T.FileInfo1->text().isEmpty(); }));
  ClickEntry(0);
  EXPECT_FALSE(T.ThumbIOView1->isVisible());
  EXPECT_EQ(T.FileInfo1->text(), "");
  TMessager::SetAnswerHook(nullptr);
}

TEST(RenameSourceBox, ACameraRawEntryShowsNoInfoLines) {
  TempDir D;
  ASSERT_TRUE(MakeJpeg(D.file("a.jpg")));
  ASSERT_TRUE(WriteFile(D.file("b.nef"), "not really a raw file"));
  TBatchConvert Window(nullptr, nullptr);
  Window.BuildRenameTab();
  TBatchRenameTab &T = *Window.RenameTab;
  T.OpenSourceFolder(D.path());
  Window.resize(900, 640);
  Window.show();
  Window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
  QTabBar *Tabs = Window.Pages->tabBar();
  QTest::mouseClick(Tabs, Qt::LeftButton, {}, Tabs->tabRect(Window.Pages->indexOf(&T)).center());
  QTest::mouseClick(T.BntAddAll, Qt::LeftButton);
  ASSERT_EQ(EntryPaths(T.InputList->Root()), (QStringList{D.file("a.jpg"), D.file("b.nef")}));
  if (!T.ChkPreview->isChecked())
    QTest::mouseClick(T.ChkPreview, Qt::LeftButton, {}, QPoint(8, T.ChkPreview->height() / 2));
  const auto Click = [&T](int Entry) {
    QTest::mouseClick(T.TreeView->viewport(), Qt::LeftButton, {},
                      T.TreeView->visualRect(T.InputList->index(Entry, 0)).center());
  };
  Click(0);
  ASSERT_TRUE(WaitFor([&] { return T.FileInfo1->text() == "16 x 12"; }));
  EXPECT_FALSE(T.FileInfo2->text().isEmpty());
  Click(1);
  T.WaitForPreviews();
  QCoreApplication::processEvents();
  EXPECT_TRUE(T.ThumbIOView1->isVisible());
  for (QLabel *L : {T.FileInfo1, T.FileInfo2, T.FileInfo3})
    EXPECT_EQ(L->text(), "") << L->objectName().toStdString();
}
