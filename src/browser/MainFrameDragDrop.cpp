// Drag and drop of the browser: files dragged out of the list (DropFileSource1), the list's
// target for its own drags (its handlers are the custom order's) and files of other programs
// dropped onto a folder of the tree, moved or copied into it as DragBehavior and the keys say.

#include "MainFrame.h"

#include <algorithm>
#include <memory>

#include <QDir>
#include <QIcon>
#include <QFileInfo>
#include <QListView>
#include <QMetaObject>
#include <QTreeView>

#include "browser/CustomOrderRoom.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "browser/TreeDropEffect.h"
#include "controls/FileListModel.h"
#include "controls/ShellFolderTree.h"
#include "imagecore/ImgIO.h"
#include "platform/DropFileSource.h"
#include "platform/DropTarget.h"
#include "platform/RenameSeam.h"
#include "platform/ShellFileOps.h"

void TMainFrame::RegisterDropTarget() {
  if (!DropFileSource1) {
    DropFileSource1 = new TDropFileSource(this);
    DropFileSource1->setObjectName(QStringLiteral("DropFileSource1"));
    DropFileSource1->OwnListDrag = true;
    DropFileSource1->OnDragCancel = [this](QObject *) { DropFileSource1DragCancel(); };
  }
  // The list's views never start or take drags themselves: the mouse handlers start ours.
  for (QAbstractItemView *V : {static_cast<QAbstractItemView *>(ListView->IconView()),
                               static_cast<QAbstractItemView *>(ListView->ReportView())}) {
    V->setDragEnabled(false);
    V->setDragDropMode(QAbstractItemView::NoDragDrop);
    V->setDropIndicatorShown(false);
  }
  FRooms.Order().RegisterListDropTarget();
  if (!DirTreeDropTarget) {
    DirTreeDropTarget = new TDropFileTarget(this);
    DirTreeDropTarget->setObjectName(QStringLiteral("DirTreeDropTarget"));
    DirTreeDropTarget->Dragtypes = dtCopy | dtMove;
    DirTreeDropTarget->GetDataOnEnter = true;
    DirTreeDropTarget->OnDragOver = [this](QObject *, TShiftState, QPoint P, int &Effect) {
      DirTreeDragOver(P, Effect);
    };
    DirTreeDropTarget->OnDrop = [this](QObject *, TShiftState, QPoint P, int &Effect) {
      MarkTreeDropTarget({-1, -1});
      DirTreeDrop(P, Effect);
    };
    DirTreeDropTarget->OnLeave = [this](QObject *) { MarkTreeDropTarget({-1, -1}); };
    // Whether the dragged files share the folder's file system, worked out once per folder.
    struct TSame {
      QString Folder;
      QStringList Files;
      bool Same = false;
    };
    auto Known = std::make_shared<TSame>();
    DirTreeDropTarget->OnGetDropEffect = [this, Known](QObject *, TShiftState Shift, QPoint P, int &Effect) {
      const QString Folder = DropFolderAt(P);
      const QStringList &Files = DirTreeDropTarget->Files;
      if (Folder != Known->Folder || Files != Known->Files) {
        Known->Folder = Folder;
        Known->Files = Files;
        Known->Same = !Folder.isEmpty() && std::all_of(Files.begin(), Files.end(), [&](const QString &F) {
          return SameFileSystem(F, Folder);
        });
      }
      Effect = TreeDropEffect(Settings().DragBehavior, Shift, Known->Same, Effect);
    };
  }
  DirTreeDropTarget->RegisterControl(DirTree);
}

void TMainFrame::UnregisterDropTarget() {
  FRooms.Order().UnregisterListDropTarget();
  if (DirTreeDropTarget)
    DirTreeDropTarget->UnregisterControl();
}

int TreeDropEffect(int Behavior, TShiftState Shift, bool SameFileSystem, int Allowed) {
  // Ctrl copies and Shift moves whatever the setting; else 0 moves on the same file system.
  const TShiftState Keys = Shift & (ssShift | ssCtrl);
  bool Move;
  if (Keys == TShiftState(ssCtrl))
    Move = false;
  else if (Keys == TShiftState(ssShift))
    Move = true;
  else
    Move = Behavior == 1 || ((Behavior < 1 || Behavior > 2) && SameFileSystem);
  const int Wanted = Move ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
  if (Allowed & Wanted)
    return Wanted;
  for (int E : {DROPEFFECT_COPY, DROPEFFECT_MOVE})
    if (Allowed & E)
      return E;
  return DROPEFFECT_NONE;
}

QString TMainFrame::DropFolderAt(QPoint Point) const {
  const QString Folder = DirTree->NodeFolder(DirTree->itemAt(Point));
  const QFileInfo Info(Folder);
  return !Folder.isEmpty() && Info.isDir() && Info.isWritable() ? Folder : QString();
}

void TMainFrame::DirTreeDragOver(QPoint Point, int &Effect) {
  // Only a writable folder under the mouse takes the files; the tree scrolls at its edges.
  if (DropFolderAt(Point).isEmpty())
    Effect = DROPEFFECT_NONE;
  Effect |= DROPEFFECT_SCROLL;
  MarkTreeDropTarget(Point);
}

void TMainFrame::DirTreeDrop(QPoint Point, int &Effect) {
  const QString Folder = DropFolderAt(Point);
  const QStringList Files = DirTreeDropTarget->Files;
  if (Folder.isEmpty() || Files.isEmpty() || !(Effect & (DROPEFFECT_COPY | DROPEFFECT_MOVE))) {
    Effect = DROPEFFECT_NONE;
    return;
  }
  const bool Move = (Effect & DROPEFFECT_COPY) == 0;
  // The work runs after the drop has returned, so that neither drag loop waits on it.
  QMetaObject::invokeMethod(
      this, [this, Files, Folder, Move] { DropFilesOnTreeFolder(Files, Folder, Move); }, Qt::QueuedConnection);
}

bool TMainFrame::DropFilesOnTreeFolder(const QStringList &Files, const QString &Folder, bool Move) {
  bool Done = false;
  PauseForTreeDrop();
  try {
    bool Aborted = false;
    QString Target = Folder;
    if (Target.endsWith(QLatin1Char('/')) && Target.size() > 1)
      Target.chop(1);
    Done = ShellFileOperation(this, Files, {Target}, Aborted, 0, Move ? FO_MOVE : FO_COPY);
    DirTreeOperation(Files, Folder);
  } catch (...) {
  }
  ResumeAfterTreeDrop();
  return Done;
}

void TMainFrame::DirTreeOperation(const QStringList &Files, const QString &Folder) {
  // Folders among the files change the tree: the target's node, and the sources' after a move.
  const bool HasFolders =
      std::any_of(Files.begin(), Files.end(), [](const QString &F) { return QFileInfo(F).suffix().isEmpty(); });
  if (!HasFolders)
    return;
  const int Tag = DirTree->Tag;
  DirTree->Tag = 1;
  DirTree->RefreshAll();
  DirTree->Tag = Tag;
  Q_UNUSED(Folder);
}

void TMainFrame::StartListDrag() {
  if (!DropFileSource1 || FVirtualFolder || FCurrentFolder.isEmpty())
    return;
  const TFileListModel *M = ListView->Model();
  QStringList Names;
  bool ShownAmong = false;
  ListView->LockUpdate();
  for (int Row : ListView->SelectedRows())
    if (const TMyMCThumbnail *R = M->Record(Row)) {
      Names << R->FileName;
      ShownAmong = ShownAmong || R->FullPath() == CurrentFile;
    }
  ListView->UnlockUpdate();
  if (Names.isEmpty())
    return;
  DropFileSource1->Folder = FCurrentFolder;
  DropFileSource1->Files = Names;
  // The focused item's icon goes with the mouse.
  const int Focused = ListView->CurrentRow();
  const QVariant Icon = M->data(M->index(Focused >= 0 ? Focused : ListView->SelectedRows().front(), 0),
                                Qt::DecorationRole);
  DropFileSource1->Pixmap = Icon.canConvert<QIcon>() ? Icon.value<QIcon>().pixmap(48, 48) : QPixmap();
  DropFileSource1->HotSpot = QPoint(24, 24);
  if (ShownAmong && ImgCache2)
    ImgCache2->WaitThreads(false);
  DropFileSource1->Execute();
}

void TMainFrame::DropFileSource1DragCancel() {
  if (DropFileSource1)
    DropFileSource1->Tag = 1;
  FRooms.Order().ClearDropTarget();
  ListView->Repaint();
}
