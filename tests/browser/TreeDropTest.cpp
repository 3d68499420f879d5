// Files of other programs dropped onto a folder of the tree: copied, with Shift moved, after the
// drop has returned; drops outside a folder or of no local file are refused.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>

#include "BrowserInputFixture.h"
#include "controls/ShellFolderTree.h"
#include "platform/DropTarget.h"
#include "platform/FileListMime.h"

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

TEST(TreeDrop, CopiesAndWithShiftMovesIntoTheNodesFolder) {
  TempDir Src, Root;
  WriteFile(Src.file("a.jpg"), "aaaa");
  WriteFile(Src.file("b.png"), "bb");
  QDir(Src.path()).mkdir("album");
  WriteFile(Src.file("album/c.jpg"), "c");
  QDir(Root.path()).mkdir("dest");
  const QString Dest = Root.file("dest");
  auto Win = Browser();
  TMainFrame *Fr = Win->MainFrame();
  Fr->GoToFolder(Dest);
  ASSERT_EQ(Fr->FCurrentFolder, Dest + '/');
  ASSERT_TRUE(Fr->DirTreeDropTarget);

  QMimeData Data;
  WriteFileList(Data, {Src.file("a.jpg"), Src.file("album")});
  EXPECT_EQ(DropOnNode(*Fr, Dest, Data), Qt::CopyAction);
  // Nothing is copied inside the drop itself.
  EXPECT_FALSE(QFile::exists(Dest + "/a.jpg"));
  Settle(0, [&] { return QFile::exists(Dest + "/album/c.jpg") && Names(*Fr).size() == 2; });
  EXPECT_EQ(twtest::ReadFile(Dest + "/a.jpg"), "aaaa");
  EXPECT_TRUE(QFile::exists(Src.file("a.jpg")));
  EXPECT_TRUE(QFile::exists(Src.file("album/c.jpg")));
  // The open folder is the target: the list shows the new items.
  EXPECT_EQ(Names(*Fr), QStringList({"album", "a.jpg"}));

  QMimeData Moved;
  WriteFileList(Moved, {Src.file("b.png")});
  EXPECT_EQ(DropOnNode(*Fr, Dest, Moved, Qt::ShiftModifier), Qt::MoveAction);
  Settle(0, [&] { return QFile::exists(Dest + "/b.png"); });
  EXPECT_TRUE(QFile::exists(Dest + "/b.png"));
  EXPECT_FALSE(QFile::exists(Src.file("b.png")));
  EXPECT_FALSE(Fr->FBusy);
}

TEST(TreeDrop, RefusedOutsideAFolderAndForNonLocalData) {
  TempDir Src, Root;
  WriteFile(Src.file("a.jpg"), "a");
  auto Win = Browser();
  TMainFrame *Fr = Win->MainFrame();
  Fr->GoToFolder(Root.path());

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
  Fr->DirTreeDragOver(Fr->DirTree->visualItemRect(Computer).center(), Effect);
  EXPECT_EQ(Effect & ~DROPEFFECT_SCROLL, DROPEFFECT_NONE);
  Effect = DROPEFFECT_COPY;
  Fr->DirTreeDropTarget->Files = {Src.file("a.jpg")};
  Fr->DirTreeDrop(Fr->DirTree->visualItemRect(Computer).center(), Effect);
  EXPECT_EQ(Effect, DROPEFFECT_NONE);
  Settle(50);
  EXPECT_FALSE(QFile::exists(Root.file("a.jpg")));
}
