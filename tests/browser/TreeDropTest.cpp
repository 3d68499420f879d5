// Files of other programs dropped onto a folder of the tree: moved or copied as DragBehavior and
// the keys say, after the drop has returned; drops outside a folder or of no local file are refused.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTest>

#include "BrowserInputFixture.h"
#include "browser/FileCommands.h"
#include "settings/ProgramSettings.h"
#include "browser/TreeDropEffect.h"
#include "controls/ShellFolderTree.h"
#include "platform/DropTarget.h"
#include "platform/FileListMime.h"
#include "browser/FolderNav.h"
#include "browser/ThumbCacheLink.h"

using namespace browsertest;
using twtest::TempDir;
using twtest::WriteFile;

namespace {

// Enter, move and drop of Data at the centre of Node; the drop's action.
Qt::DropAction DropOnItem(TMainFrame &Fr, QTreeWidgetItem *Node, const QMimeData &Data,
                          Qt::KeyboardModifiers Mods = Qt::NoModifier, bool *EnterAccepted = nullptr) {
  if (Node)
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

// The same on Folder's node, selected first.
Qt::DropAction DropOnNode(TMainFrame &Fr, const QString &Folder, const QMimeData &Data,
                          Qt::KeyboardModifiers Mods = Qt::NoModifier, bool *EnterAccepted = nullptr) {
  Fr.DirTree->SelectPath(Folder);
  return DropOnItem(Fr, Fr.DirTree->SelectedNode(), Data, Mods, EnterAccepted);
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

// A press on a photo chooses it and starts a drag onto a tree folder; the preview waits for the
// button, so its display is still pending when the drop comes. While thumbnails are still being
// made the drop's rescan only waits for them, and the preview shows the photo right after the
// drop all the same, whether the drop adds to the open folder or to a folder beside it.
TEST(TreeDrop, TheFileChosenJustBeforeADropIsShownAfterIt) {
  for (const bool IntoOpenFolder : {true, false}) {
    SCOPED_TRACE(IntoOpenFolder ? "into the open folder" : "into a folder beside it");
    TempDir Src, Base;
    WriteFile(Src.file("new.jpg"), "n");
    QDir(Base.path()).mkdir("photos");
    QDir(Base.path()).mkdir("album");
    const QString Photos = Base.file("photos");
    WriteFile(Photos + "/a.jpg", "a");
    WriteFile(Photos + "/b.jpg", "b");
    auto Win = Browser();
    TMainFrame *Fr = Win->MainFrame();
    Fr->Rooms().Nav().GoToFolder(Photos);
    ASSERT_EQ(Names(*Fr), QStringList({"a.jpg", "b.jpg"}));
    Fr->ListView->SetCurrentRow(0, true);
    Settle(0, [&] {
      return Fr->GetCurrentFile() == Photos + "/a.jpg" && Fr->Rooms().ThumbLink().ThumbThreadDone();
    });
    ASSERT_EQ(Fr->GetCurrentFile(), Photos + "/a.jpg");
    QTreeWidgetItem *Target =
        IntoOpenFolder ? Fr->DirTree->SelectedNode() : Fr->DirTree->NodeOfFolder(Base.file("album"));
    ASSERT_TRUE(Target);
    Win->activateWindow();
    Settle(0, [&] { return Win->isActiveWindow(); });
    QAbstractItemView *View = Fr->ListView->ActiveView();
    QTest::mousePress(View->viewport(), Qt::LeftButton, Qt::NoModifier,
                      View->visualRect(View->model()->index(1, 0)).center());
    ASSERT_EQ(Fr->Rooms().Nav().GetFocusedFilePath(), Photos + "/b.jpg");
    ASSERT_EQ(Fr->GetCurrentFile(), Photos + "/a.jpg"); // the preview waits for the button
    Fr->Rooms().ThumbLink().SetThumbThreadBusy(true);   // thumbnails still being made
    QMimeData Data;
    WriteFileList(Data, {Src.file("new.jpg")});
    EXPECT_EQ(DropOnItem(*Fr, Target, Data, Qt::ControlModifier), Qt::CopyAction);
    const QString Copied = IntoOpenFolder ? Photos + "/new.jpg" : Base.file("album/new.jpg");
    Settle(0, [&] { return QFile::exists(Copied) && Fr->GetCurrentFile() == Photos + "/b.jpg"; });
    ASSERT_TRUE(QFile::exists(Copied));
    EXPECT_EQ(Fr->Rooms().Nav().CurrentFolder(), Photos + '/');
    EXPECT_EQ(Fr->Rooms().Nav().GetFocusedFilePath(), Photos + "/b.jpg");
    EXPECT_EQ(Fr->GetCurrentFile(), Photos + "/b.jpg");
    // The thumbnails done, the waiting rescan lists what the drop added.
    Fr->Rooms().ThumbLink().SetThumbThreadBusy(false);
    const QStringList Listed =
        IntoOpenFolder ? QStringList({"a.jpg", "b.jpg", "new.jpg"}) : QStringList({"a.jpg", "b.jpg"});
    Settle(0, [&] { return Names(*Fr) == Listed; });
    EXPECT_EQ(Names(*Fr), Listed);
    EXPECT_EQ(Fr->GetCurrentFile(), Photos + "/b.jpg");
    QTest::mouseRelease(View->viewport(), Qt::LeftButton); // QTest's button state
  }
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
