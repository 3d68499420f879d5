// Files of other programs dropped onto a folder of the tree: moved or copied as DragBehavior and
// the keys say, after the drop has returned; drops outside a folder or of no local file are refused.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>

#include "BrowserInputFixture.h"
#include "browser/FileCommands.h"
#include "settings/ProgramSettings.h"
#include "browser/TreeDropEffect.h"
#include "controls/ShellFolderTree.h"
#include "platform/DropTarget.h"
#include "platform/FileListMime.h"
#include "browser/FolderNav.h"

using namespace browsertest;
using twtest::TempDir;
using twtest::WriteFile;

namespace {

// Enter, move and drop of Data at the centre of Folder's node; the drop's action.
Qt::DropAction DropOnNode(TMainFrame &Fr, const QString &Folder, const QMimeData &Data,
                          Qt::KeyboardModifiers Mods = Qt::NoModifier, bool *EnterAccepted = nullptr) {
  Fr.DirTree->SelectPath(Folder);
  QTreeWidgetItem *Node = Fr.DirTree->SelectedNode();
  Fr.DirTree->scrollToItem(Node);
  const QPoint P = Node ? Fr.DirTree->visualItemRect(Node).center() : QPoint(1, 1);
  QWidget *Port = Fr.DirTree->viewport();
  const Qt::DropActions Offered = Qt::CopyAction | Qt::MoveAction;
  QDragEnterEvent Enter(P, Offered, &Data, Qt::LeftButton, Mods);
  QCoreApplication::sendEvent(Port, &Enter);
  if (EnterAccepted)
    *EnterAccepted = Enter.isAccepted();
  QDragMoveEvent Move(P, Offered, &Data, Qt::LeftButton, Mods);
  QCoreApplication::sendEvent(Port, &Move);
  QDropEvent Drop(QPointF(P), Offered, &Data, Qt::LeftButton, Mods);
  QCoreApplication::sendEvent(Port, &Drop);
  return Drop.isAccepted() ? Drop.dropAction() : Qt::IgnoreAction;
}

} // namespace

TEST(TreeDrop, MovesOnTheSameDiskByDefaultAndCopiesFoldersInTheBackground) {
  TempDir Src, Root;
  WriteFile(Src.file("a.jpg"), "aaaa");
  QDir(Src.path()).mkdir("album");
  WriteFile(Src.file("album/c.jpg"), "c");
  QDir(Root.path()).mkdir("dest");
  const QString Dest = Root.file("dest");
  auto Win = Browser();
  TMainFrame *Fr = Win->MainFrame();
  Fr->Rooms().Nav().GoToFolder(Dest);
  ASSERT_EQ(Fr->Rooms().Nav().CurrentFolder(), Dest + '/');
  ASSERT_TRUE(Fr->Rooms().Files().DirTreeDropTarget());
  ASSERT_EQ(Fr->Settings().DragBehavior, 0);

  QMimeData Data;
  WriteFileList(Data, {Src.file("a.jpg"), Src.file("album")});
  EXPECT_EQ(DropOnNode(*Fr, Dest, Data), Qt::MoveAction);
  // Nothing is moved inside the drop itself.
  EXPECT_TRUE(QFile::exists(Src.file("a.jpg")));
  Settle(0, [&] { return QFile::exists(Dest + "/album/c.jpg") && Names(*Fr).size() == 2; });
  EXPECT_EQ(twtest::ReadFile(Dest + "/a.jpg"), "aaaa");
  EXPECT_FALSE(QFile::exists(Src.file("a.jpg")));
  EXPECT_FALSE(QFile::exists(Src.file("album")));
  // The open folder is the target: the list shows the new items.
  EXPECT_EQ(Names(*Fr), QStringList({"album", "a.jpg"}));
  EXPECT_FALSE(Fr->FBusy);
}

// The list moves on and a drop arrives before the preview follows: the preview still shows the
// file chosen once the drop is done.
TEST(TreeDrop, TheFileChosenJustBeforeADropIsShownAfterIt) {
  TempDir Src, Root;
  WriteFile(Src.file("new.jpg"), "n");
  WriteFile(Root.file("a.jpg"), "a");
  WriteFile(Root.file("b.jpg"), "b");
  auto Win = Browser();
  TMainFrame *Fr = Win->MainFrame();
  Fr->Rooms().Nav().GoToFolder(Root.path());
  Fr->ListView->SetCurrentRow(0, true);
  Settle(0, [&] { return Fr->GetCurrentFile() == Root.file("a.jpg"); });
  ASSERT_EQ(Fr->GetCurrentFile(), Root.file("a.jpg"));
  Fr->ListView->SetCurrentRow(1, true);
  ASSERT_EQ(Fr->Rooms().Nav().GetFocusedFilePath(), Root.file("b.jpg"));
  ASSERT_EQ(Fr->GetCurrentFile(), Root.file("a.jpg")); // the preview follows a moment later
  QMimeData Data;
  WriteFileList(Data, {Src.file("new.jpg")});
  EXPECT_EQ(DropOnNode(*Fr, Root.path(), Data, Qt::ControlModifier), Qt::CopyAction);
  Settle(0, [&] { return Names(*Fr).size() == 3 && Fr->GetCurrentFile() == Root.file("b.jpg"); });
  EXPECT_EQ(Names(*Fr), QStringList({"a.jpg", "b.jpg", "new.jpg"}));
  EXPECT_EQ(Fr->Rooms().Nav().GetFocusedFilePath(), Root.file("b.jpg"));
  EXPECT_EQ(Fr->GetCurrentFile(), Root.file("b.jpg"));
}

// DragBehavior (0 move on the same disk, 1 move, 2 copy) and the keys: Ctrl copies, Shift moves.
TEST(TreeDrop, TheSettingAndTheKeysChooseMoveOrCopy) {
  struct TCase {
    int Behavior;
    Qt::KeyboardModifiers Mods;
    Qt::DropAction Action;
  } const Cases[] = {
      {0, Qt::NoModifier, Qt::MoveAction}, {0, Qt::ControlModifier, Qt::CopyAction},
      {1, Qt::NoModifier, Qt::MoveAction}, {1, Qt::ControlModifier, Qt::CopyAction},
      {2, Qt::NoModifier, Qt::CopyAction}, {2, Qt::ShiftModifier, Qt::MoveAction},
      {7, Qt::NoModifier, Qt::MoveAction},
  };
  TempDir Src, Root;
  QDir(Root.path()).mkdir("dest");
  const QString Dest = Root.file("dest");
  auto Win = Browser();
  TMainFrame *Fr = Win->MainFrame();
  Fr->Rooms().Nav().GoToFolder(Root.path());
  int N = 0;
  for (const TCase &C : Cases) {
    const QString Name = QStringLiteral("f%1.png").arg(N++);
    WriteFile(Src.file(Name), "x");
    Fr->Settings().DragBehavior = C.Behavior;
    QMimeData Data;
    WriteFileList(Data, {Src.file(Name)});
    EXPECT_EQ(DropOnNode(*Fr, Dest, Data, C.Mods), C.Action) << C.Behavior << " " << int(C.Mods);
    Settle(0, [&] {
      return QFile::exists(Dest + '/' + Name) &&
             (C.Action == Qt::CopyAction) == QFile::exists(Src.file(Name));
    });
    EXPECT_TRUE(QFile::exists(Dest + '/' + Name)) << C.Behavior;
    EXPECT_EQ(QFile::exists(Src.file(Name)), C.Action == Qt::CopyAction) << C.Behavior << " " << int(C.Mods);
  }
}

// Off the source's file system the default copies; the rule itself, by its inputs.
TEST(TreeDrop, ADifferentDiskCopiesByDefault) {
  EXPECT_EQ(TreeDropEffect(0, {}, false, DROPEFFECT_COPY | DROPEFFECT_MOVE), DROPEFFECT_COPY);
  EXPECT_EQ(TreeDropEffect(0, {}, true, DROPEFFECT_COPY | DROPEFFECT_MOVE), DROPEFFECT_MOVE);
  EXPECT_EQ(TreeDropEffect(1, {}, false, DROPEFFECT_COPY | DROPEFFECT_MOVE), DROPEFFECT_MOVE);
  // A source that offers only a copy gets a copy.
  EXPECT_EQ(TreeDropEffect(1, TShiftState(ssShift), true, DROPEFFECT_COPY), DROPEFFECT_COPY);
  EXPECT_EQ(TreeDropEffect(0, {}, true, 0), DROPEFFECT_NONE);
}

TEST(TreeDrop, RefusedOutsideAFolderAndForNonLocalData) {
  TempDir Src, Root;
  WriteFile(Src.file("a.jpg"), "a");
  auto Win = Browser();
  TMainFrame *Fr = Win->MainFrame();
  Fr->Rooms().Nav().GoToFolder(Root.path());

  QMimeData Remote;
  Remote.setData(UriListMime, "http://example.com/x.jpg\r\n");
  bool Entered = true;
  EXPECT_EQ(DropOnNode(*Fr, Root.path(), Remote, Qt::NoModifier, &Entered), Qt::IgnoreAction);
  EXPECT_FALSE(Entered);

  // The Computer node has no folder of its own.
  QTreeWidgetItem *Computer = nullptr;
  for (int I = 0; I < Fr->DirTree->topLevelItemCount(); ++I)
    if (Fr->DirTree->NodeFolder(Fr->DirTree->topLevelItem(I)).isEmpty())
      Computer = Fr->DirTree->topLevelItem(I);
  ASSERT_TRUE(Computer);
  Fr->DirTree->scrollToItem(Computer);
  int Effect = DROPEFFECT_COPY;
  Fr->Rooms().Files().DirTreeDragOver(Fr->DirTree->visualItemRect(Computer).center(), Effect);
  EXPECT_EQ(Effect & ~DROPEFFECT_SCROLL, DROPEFFECT_NONE);
  Effect = DROPEFFECT_COPY;
  Fr->Rooms().Files().DirTreeDropTarget()->Files = {Src.file("a.jpg")};
  Fr->Rooms().Files().DirTreeDrop(Fr->DirTree->visualItemRect(Computer).center(), Effect);
  EXPECT_EQ(Effect, DROPEFFECT_NONE);
  Settle(50);
  EXPECT_FALSE(QFile::exists(Root.file("a.jpg")));
}
