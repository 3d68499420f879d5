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
#include "controls/FileListView.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"

using namespace twtest;

namespace {

bool WaitFor(const std::function<bool()> &Done, int Ms = 3000) {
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

// Types Text into the box as a user does: click, select all, keys.
void TypeInto(QLineEdit *Box, const QString &Text) {
  QTest::mouseClick(Box, Qt::LeftButton);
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

  // The second folder typed, then Enter (to the pop-up of completions when that is open).
  TypeInto(T.SourceFolder, D.path() + "/");
  QTest::qWait(300);
  QTest::keyClicks(T.SourceFolder, "second");
  WaitFor([&] { return T.SourceFolder->completer()->popup()->isVisible(); }, 1000);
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
  QTest::mouseClick(T.BntAddAll, Qt::LeftButton);
  EXPECT_EQ(T.SourceFolder->text(), Second);
  EXPECT_EQ(EntryPaths(T.InputList->Root()), (QStringList{Second + "three.jpg", Second + "two.jpg"}));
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
