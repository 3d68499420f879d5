// Drag and drop of the browser: files dragged out of the list (DropFileSource1), the list's
// target for its own drags (its handlers are the custom order's) and files of other programs
// dropped onto a folder of the tree, moved or copied into it as DragBehavior and the keys say.

#include "FileCommands.h"
#include "viewer/Viewer.h"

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
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "browser/ListInput.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"
#include "settings/ProgramSettings.h"
#include "browser/TreeDropEffect.h"
#include "controls/FileListModel.h"
#include "controls/ShellFolderTree.h"
#include "imagecore/ImgIO.h"
#include "platform/DropFileSource.h"
#include "platform/DropTarget.h"
#include "platform/Graphics.h"
#include "platform/RenameSeam.h"
#include "platform/ShellFileOps.h"
#include "browser/FolderNav.h"

void TFileCommands::RegisterDropTarget() {
  if (!FDropFileSource1) {
    FDropFileSource1 = new TDropFileSource(&FForm);
    FDropFileSource1->setObjectName(QStringLiteral("DropFileSource1"));
    FDropFileSource1->OwnListDrag = true;
    FDropFileSource1->OnDragCancel = [this](QObject *) { DropFileSource1DragCancel(); };
  }
  // The list's views never start or take drags themselves: the mouse handlers start ours.
  TFileListView *ListView = R.W().ListView;
  for (QAbstractItemView *V : {static_cast<QAbstractItemView *>(ListView->IconView()),
                               static_cast<QAbstractItemView *>(ListView->ReportView())}) {
    V->setDragEnabled(false);
    V->setDragDropMode(QAbstractItemView::NoDragDrop);
    V->setDropIndicatorShown(false);
  }
  R.Order().RegisterListDropTarget();
  if (!FDirTreeDropTarget) {
    FDirTreeDropTarget = new TDropFileTarget(&FForm);
    FDirTreeDropTarget->setObjectName(QStringLiteral("DirTreeDropTarget"));
    FDirTreeDropTarget->Dragtypes = dtCopy | dtMove;
    FDirTreeDropTarget->GetDataOnEnter = true;
    FDirTreeDropTarget->OnDragOver = [this](QObject *, TShiftState, QPoint P, int &Effect) {
      DirTreeDragOver(P, Effect);
    };
    FDirTreeDropTarget->OnDrop = [this](QObject *, TShiftState, QPoint P, int &Effect) {
      MarkTreeDropTarget({-1, -1});
      DirTreeDrop(P, Effect);
    };
    FDirTreeDropTarget->OnLeave = [this](QObject *) { MarkTreeDropTarget({-1, -1}); };
    // Whether the dragged files share the folder's file system, worked out once per folder.
    struct TSame {
      QString Folder;
      QStringList Files;
      bool Same = false;
    };
    auto Known = std::make_shared<TSame>();
    FDirTreeDropTarget->OnGetDropEffect = [this, Known](QObject *, TShiftState Shift, QPoint P, int &Effect) {
      const QString Folder = DropFolderAt(P);
      const QStringList &Files = FDirTreeDropTarget->Files;
      if (Folder != Known->Folder || Files != Known->Files) {
        Known->Folder = Folder;
        Known->Files = Files;
        Known->Same = !Folder.isEmpty() && std::all_of(Files.begin(), Files.end(), [&](const QString &F) {
          return SameFileSystem(F, Folder);
        });
      }
      Effect = TreeDropEffect(R.App().Settings().DragBehavior, Shift, Known->Same, Effect);
    };
  }
  FDirTreeDropTarget->RegisterControl(R.W().DirTree);
}

void TFileCommands::UnregisterDropTarget() {
  R.Order().UnregisterListDropTarget();
  if (FDirTreeDropTarget)
    FDirTreeDropTarget->UnregisterControl();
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

QString TFileCommands::DropFolderAt(QPoint Point) const {
  const TShellFolderTree *DirTree = R.W().DirTree;
  const QString Folder = DirTree->NodeFolder(DirTree->itemAt(Point));
  const QFileInfo Info(Folder);
  return !Folder.isEmpty() && Info.isDir() && Info.isWritable() ? Folder : QString();
}

void TFileCommands::DirTreeDragOver(QPoint Point, int &Effect) {
  // Only a writable folder under the mouse takes the files; the tree scrolls at its edges.
  if (DropFolderAt(Point).isEmpty())
    Effect = DROPEFFECT_NONE;
  Effect |= DROPEFFECT_SCROLL;
  MarkTreeDropTarget(Point);
}

void TFileCommands::DirTreeDrop(QPoint Point, int &Effect) {
  const QString Folder = DropFolderAt(Point);
  const QStringList Files = FDirTreeDropTarget->Files;
  if (Folder.isEmpty() || Files.isEmpty() || !(Effect & (DROPEFFECT_COPY | DROPEFFECT_MOVE))) {
    Effect = DROPEFFECT_NONE;
    return;
  }
  const bool Move = (Effect & DROPEFFECT_COPY) == 0;
  // The work runs after the drop has returned, so that neither drag loop waits on it.
  QMetaObject::invokeMethod(
      this, [this, Files, Folder, Move] { DropFilesOnTreeFolder(Files, Folder, Move); }, Qt::QueuedConnection);
}

bool TFileCommands::DropFilesOnTreeFolder(const QStringList &Files, const QString &Folder, bool Move) {
  bool Done = false;
  R.Form().PauseForTreeDrop();
  try {
    bool Aborted = false;
    QString Target = Folder;
    if (Target.endsWith(QLatin1Char('/')) && Target.size() > 1)
      Target.chop(1);
    Done = ShellFileOperation(&FForm, Files, {Target}, Aborted, 0, Move ? FO_MOVE : FO_COPY);
    DirTreeOperation(Files, Folder);
  } catch (...) {
  }
  R.Form().ResumeAfterTreeDrop();
  return Done;
}

void TFileCommands::DirTreeOperation(const QStringList &Files, const QString &Folder) {
  // Folders among the files change the tree: the target's node, and the sources' after a move.
  const bool HasFolders =
      std::any_of(Files.begin(), Files.end(), [](const QString &F) { return QFileInfo(F).suffix().isEmpty(); });
  if (!HasFolders)
    return;
  TShellFolderTree *DirTree = R.W().DirTree;
  const int Tag = DirTree->Tag;
  DirTree->Tag = 1;
  DirTree->RefreshAll();
  DirTree->Tag = Tag;
  Q_UNUSED(Folder);
}

void TFileCommands::StartListDrag() {
  const QString Current = R.App().Browser().GetCurrentFolder();
  if (!FDropFileSource1 || R.Nav().VirtualFolder() || Current.isEmpty())
    return;
  TFileListView *ListView = R.W().ListView;
  const QString CurrentFile = R.App().Viewer().GetCurrentFile();
  const TFileListModel *M = ListView->Model();
  QStringList Names;
  bool ShownAmong = false;
  ListView->LockUpdate();
  for (int Row : ListView->SelectedRows())
    if (const TMyMCThumbnail *Rec = M->Record(Row)) {
      Names << Rec->FileName;
      ShownAmong = ShownAmong || Rec->FullPath() == CurrentFile;
    }
  ListView->UnlockUpdate();
  if (Names.isEmpty())
    return;
  FDropFileSource1->Folder = Current;
  FDropFileSource1->Files = Names;
  // The focused item's icon goes with the mouse.
  const int Focused = ListView->CurrentRow();
  const QVariant Icon = M->data(M->index(Focused >= 0 ? Focused : ListView->SelectedRows().front(), 0),
                                Qt::DecorationRole);
  FDropFileSource1->Pixmap = Icon.canConvert<QIcon>() ? Icon.value<QIcon>().pixmap(48, 48) : QPixmap();
  FDropFileSource1->HotSpot = QPoint(24, 24);
  if (ShownAmong)
    R.View().WaitForSecondStage();
  FDropFileSource1->Execute();
  // The drag took the release: the button is up, and a display the press made pending may run.
  R.ListInput().SetListMouseDown(false);
}

void TFileCommands::DropFileSource1DragCancel() {
  if (FDropFileSource1)
    FDropFileSource1->Tag = 1;
  R.Order().ClearDropTarget();
  R.W().ListView->Repaint();
}

void TFileCommands::MarkTreeDropTarget(const QPoint &Point) {
  TShellFolderTree *DirTree = R.W().DirTree;
  QTreeWidgetItem *Node = Point.x() < 0 || DropFolderAt(Point).isEmpty() ? nullptr : DirTree->itemAt(Point);
  DirTree->SetDropTarget(Node, ToQColor(R.App().Settings().DragIndicatorColor));
}
