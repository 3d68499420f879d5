// The list's mouse: the drag start past 19 pixels and none after a cancel until the next press,
// the double click and Enter, the status text after a release.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QDrag>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QAbstractItemView>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "BrowserInputFixture.h"
#include "browser/CustomOrderRoom.h"
#include "browser/FileCommands.h"
#include "settings/ProgramSettings.h"
#include "app/RenameFileWindow.h"
#include "platform/DropFileSource.h"
#include "platform/FileListMime.h"
#include "platform/ShellUtils.h"
#include "platform/base/Timer.h"
#include "platform/base/VirtualKeys.h"
#include "browser/FolderNav.h"
#include "browser/ListInput.h"

using namespace browsertest;
using twtest::TempDir;
using twtest::WriteFile;

namespace {

class ListMouse : public ::testing::Test {
protected:
  void SetUp() override {
    QDir(Dir.path()).mkdir("sub");
    // Real pictures: the preview clears the selection of a file it cannot show.
    QImage Picture(16, 12, QImage::Format_RGB32);
    Picture.fill(Qt::darkCyan);
    for (const char *Name : {"a.png", "b.png", "c.png"})
      Picture.save(Dir.file(Name));
    WriteFile(Dir.file("clip.avi"), "x");
    Win = Browser([](TProgramSettings &S) { S.BrowserContent = 2; }); // images and videos
    Fr = Win->MainFrame();
    Fr->Rooms().Nav().GoToFolder(Dir.path());
    ASSERT_EQ(Names(*Fr), QStringList({"sub", "a.png", "b.png", "c.png", "clip.avi"}));
    Port = Fr->ListView->ActiveView()->viewport();
    Fr->Rooms().Files().DropFileSource1()->DragRunner = [this](QDrag &Drag) {
      Dragged << ReadFileList(*Drag.mimeData()).Paths;
      Own = IsOwnListDrag(*Drag.mimeData());
      return DragOutcome;
    };
  }
  QPoint Centre(int Row) const { return Fr->ListView->RowRect(Row).center(); }
  // A point on the item's name, under its picture.
  QPoint OnName(int Row) const {
    const QRect R = Fr->ListView->RowRect(Row);
    return QPoint(R.center().x(), R.bottom() - 4);
  }
  void Mouse(QEvent::Type Type, QPoint P, Qt::MouseButtons Buttons, Qt::MouseButton Button = Qt::NoButton,
             Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    QMouseEvent E(Type, QPointF(P), QPointF(Port->mapToGlobal(P)), Button, Buttons, Mods);
    QCoreApplication::sendEvent(Port, &E);
  }
  void Press(QPoint P) { Mouse(QEvent::MouseButtonPress, P, Qt::LeftButton, Qt::LeftButton); }
  void MoveHeld(QPoint P) { Mouse(QEvent::MouseMove, P, Qt::LeftButton); }
  void Release(QPoint P) { Mouse(QEvent::MouseButtonRelease, P, Qt::NoButton, Qt::LeftButton); }

  TempDir Dir;
  std::unique_ptr<TMainWin> Win;
  TMainFrame *Fr = nullptr;
  QWidget *Port = nullptr;
  QList<QStringList> Dragged;
  bool Own = false;
  Qt::DropAction DragOutcome = Qt::CopyAction;
};

TEST_F(ListMouse, DragStartsPastNineteenPixelsWithTheSelection) {
  Fr->ListView->SetCurrentRow(1, true);
  Fr->ListView->SelectRow(3, true);
  const QPoint P = Centre(1);
  Press(P); // on a selected item: the selection stays for the drag
  EXPECT_EQ(Fr->Rooms().ListInput().DragOriginIndex(), 1);
  EXPECT_EQ(Fr->Rooms().ListInput().DragAnchor(), P);
  MoveHeld(P + QPoint(19, -19));
  EXPECT_TRUE(Dragged.isEmpty());
  MoveHeld(P + QPoint(0, 20));
  ASSERT_EQ(Dragged.size(), 1);
  EXPECT_EQ(Dragged[0], QStringList({Dir.file("a.png"), Dir.file("c.png")}));
  EXPECT_TRUE(Own);
  Release(P);
  EXPECT_EQ(Fr->Rooms().ListInput().DragAnchor(), QPoint(-1, -1));
}

TEST_F(ListMouse, NoDragAfterACancelUntilTheNextPress) {
  DragOutcome = Qt::IgnoreAction;
  Fr->ListView->SetCurrentRow(2, true);
  const QPoint P = Centre(2);
  Press(P);
  MoveHeld(P + QPoint(25, 0));
  ASSERT_EQ(Dragged.size(), 1);
  EXPECT_EQ(Fr->Rooms().Files().DropFileSource1()->Tag, 1);
  EXPECT_EQ(Fr->Rooms().Order().GetDropIndex(), -1);
  MoveHeld(P + QPoint(40, 0));
  EXPECT_EQ(Dragged.size(), 1);
  Release(P);
  Fr->ListView->SetCurrentRow(2, true);
  Press(P);
  EXPECT_EQ(Fr->Rooms().Files().DropFileSource1()->Tag, 0);
  MoveHeld(P + QPoint(25, 0));
  EXPECT_EQ(Dragged.size(), 2);
  // A move without the button forgets the anchor.
  Mouse(QEvent::MouseMove, P, Qt::NoButton);
  EXPECT_EQ(Fr->Rooms().ListInput().DragOriginIndex(), -1);
  MoveHeld(P + QPoint(60, 0));
  EXPECT_EQ(Dragged.size(), 2);
}

TEST_F(ListMouse, ReleaseShowsTheSelectedCount) {
  Fr->ListView->SetCurrentRow(1, true);
  Fr->ListView->SelectRow(2, true);
  Fr->Rooms().ListInput().ListViewMouseUp();
  EXPECT_EQ(Fr->SelectedNumberPanel->text(), QStringLiteral("2 Selected"));
}

TEST_F(ListMouse, DoubleClickAndEnter) {
  // A plain double click on a file: full screen.
  Fr->ListView->SetCurrentRow(1, true);
  Fr->Rooms().ListInput().NoteListMouseShift({});
  Fr->Rooms().ListInput().ListViewDblClick(Fr->ListView);
  EXPECT_TRUE(Fr->GoFullScreenTimer->Enabled());
  Fr->GoFullScreenTimer->SetEnabled(false);
  // With Ctrl held: nothing.
  Fr->Rooms().ListInput().NoteListMouseShift(ssCtrl);
  Fr->Rooms().ListInput().ListViewDblClick(Fr->ListView);
  EXPECT_FALSE(Fr->GoFullScreenTimer->Enabled());
  EXPECT_FALSE(Fr->IsWindowedViewer());
  // Ctrl+Enter: the windowed viewer.
  int Key = VK_RETURN;
  Fr->Rooms().ListInput().ListViewKeyDown(Fr->ListView->ActiveView(), Key, ssCtrl);
  EXPECT_TRUE(Fr->IsWindowedViewer());
  Fr->BntTreeClick(nullptr);
  ASSERT_FALSE(Fr->IsWindowedViewer());

  // A video: its program on a double click (none here: S49 says so), the viewer on Enter.
  ASSERT_FALSE(HasAssociatedProgram(Dir.file("clip.avi"))) << "a video player would start";
  TMessages Messages;
  Fr->ListView->SetCurrentRow(4, true);
  Fr->Rooms().ListInput().NoteListMouseShift({});
  Fr->Rooms().ListInput().ListViewDblClick(Fr->ListView);
  EXPECT_EQ(Messages.Shown.size(), 1);
  EXPECT_FALSE(Fr->GoFullScreenTimer->Enabled());
  Key = VK_RETURN;
  Fr->Rooms().ListInput().ListViewKeyDown(Fr->ListView->ActiveView(), Key, {});
  EXPECT_TRUE(Fr->GoFullScreenTimer->Enabled());
  Fr->GoFullScreenTimer->SetEnabled(false);

  // A folder opens.
  Fr->ListView->SetCurrentRow(0, true);
  Fr->Rooms().ListInput().ListViewDblClick(Fr->ListView);
  Settle(0, [&] { return Fr->Rooms().Nav().CurrentFolder() == Dir.file("sub/"); });
  EXPECT_EQ(Fr->Rooms().Nav().CurrentFolder(), Dir.file("sub/"));
}

TEST_F(ListMouse, ASlowSecondClickRenamesTheFocusedFile) {
  QStringList Asked;
  twtest::TModalForms Forms(mrOk, [&](QDialog *D) {
    auto *Dlg = static_cast<TRenameFileWindow *>(D);
    Asked << Dlg->OldName;
    Dlg->NewName = QStringLiteral("renamed.png");
  });
  QTest::mouseClick(Port, Qt::LeftButton, Qt::NoModifier, Centre(2));
  ASSERT_EQ(Fr->ListView->SelectedRows(), QList<int>{2});
  // A double click on it, even a late one, renames nothing.
  QTest::qWait(850);
  QTest::mouseDClick(Port, Qt::LeftButton, Qt::NoModifier, Centre(2));
  Fr->GoFullScreenTimer->SetEnabled(false);
  QTest::qWait(QApplication::doubleClickInterval() + 100);
  EXPECT_TRUE(Asked.isEmpty());
  // A quick second click renames nothing either; a slow one on the name renames the file on disk.
  QTest::mouseClick(Port, Qt::LeftButton, Qt::NoModifier, Centre(3));
  QTest::mouseClick(Port, Qt::LeftButton, Qt::NoModifier, Centre(3));
  QTest::qWait(QApplication::doubleClickInterval() + 100);
  EXPECT_TRUE(Asked.isEmpty());
  QTest::qWait(850);
  ASSERT_TRUE(Fr->ListView->OnCaption(3, OnName(3)));
  QTest::mouseClick(Port, Qt::LeftButton, Qt::NoModifier, OnName(3));
  Settle(QApplication::doubleClickInterval() + 2000, [&] { return !Asked.isEmpty(); });
  EXPECT_EQ(Asked, QStringList({"c.png"}));
  EXPECT_TRUE(QFile::exists(Dir.file("renamed.png")));
  EXPECT_FALSE(QFile::exists(Dir.file("c.png")));
}

TEST_F(ListMouse, RealClicksSelectWholeItems) {
  // A click selects the whole item, so the selection counts it.
  QTest::mouseClick(Port, Qt::LeftButton, Qt::NoModifier, Centre(2));
  EXPECT_EQ(Fr->ListView->SelectedRows(), QList<int>{2});
  EXPECT_EQ(Fr->SelectedNumberPanel->text(), QStringLiteral("1 Selected"));
  QTest::mouseClick(Port, Qt::LeftButton, Qt::ControlModifier, Centre(3));
  EXPECT_EQ(Fr->ListView->SelectedRows(), (QList<int>{2, 3}));
}

} // namespace
