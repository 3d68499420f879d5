// The folder tree and navigation: the go-to routines, the debounced tree change, Up, Refresh,
// New Folder, the tree's pop-up menu with rooting and in-place rename, and the content combo.

#include "MainFrame.h"
#include "FileCommands.h"
#include "browser/ThumbCacheLink.h"
#include "MainFrameTree_p.h"

#include <cerrno>
#include <cstring>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QShortcut>
#include <QStorageInfo>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

#include "browser/FolderList.h"
#include "app/InputBox.h"
#include "app/CommandRules.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "controls/FileListModel.h"
#include "controls/ShellFolderTree.h"
#include "platform/Messager.h"
#include "platform/ShellFileOps.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"
#include "platform/base/Timer.h"
#include "browser/ToolLaunchers.h"

namespace {

// Keeps the folder tree, the file list and the open folder in step. A go-to opens a folder by path
// and selects it in the tree, while a user's selection in the tree comes in through DirTreeChange
// and queues the folder for the list. Code that moves the selection itself sets the tree's Tag to
// 1, so that DirTreeChange does not take the move for a user's choice. Menu commands work on the
// folder noted when the pop-up opened, and disk changes made here run with the folder monitor
// stopped.
enum TGoToKind { gkStart, gkDeferred, gkGoTo, gkKeepTree };

// The hourglass while a go-to runs, restored on every path.
class TBusyCursor {
public:
  // Qt stacks override cursors, so each set needs exactly one restore. FShown remembers whether
  // this object pushed one, which lets guards nest, as when a refresh calls GoToFolder. A copy
  // would restore twice, hence the deleted copy operations.
  explicit TBusyCursor(bool Show) : FShown(Show && qApp) {
    if (FShown)
      QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~TBusyCursor() {
    if (FShown)
      QApplication::restoreOverrideCursor();
  }
  TBusyCursor(const TBusyCursor &) = delete;
  TBusyCursor &operator=(const TBusyCursor &) = delete;

private:
  bool FShown;
};

} // namespace

namespace treeops {

// A folder whose rename would change what the tree's top or a volume is.
bool IsDriveRoot(const TShellFolderTree *Tree, const QTreeWidgetItem *Node, const QString &Path) {
  // Path must come without a trailing separator to match a volume's root. With a volume mounted at
  // /media/card, that path counts as a root and /media/card/photos does not.
  return Tree->IsTopNode(Node) || Path == u"/" || QStorageInfo(Path).rootPath() == Path;
}

} // namespace treeops

using treeops::IsDriveRoot;

// A folder that does not exist is replaced by the home folder. The deferred kind selects in the
// tree and queues the opening; the others open at once. Of those, start and go-to select in the
// tree afterwards, and the keep-tree kind leaves the selection alone and shows no hourglass.
void TMainFrame::GoToCommon(const QString &Folder, int Kind) {
  DirTree->Tag = 1;
  TBusyCursor Busy(Kind != gkKeepTree);
  try {
    const QString Path = FolderExistsQuiet(Folder) ? AddTrailingBackslash(ShellNormalizedPath(Folder))
                                                   : AddTrailingBackslash(QDir::homePath());
    FRequestedFolder = Path;
    FTreeChangeEnabled = true;
    const TFolderID ID{SF_FILESYSTEMFOLDER, RemoveTrailingBackslash(Path)};
    if (Kind == gkDeferred) {
      DirTree->SelectPath(Path);
      FRooms.List().QueueFolderOpen(ID);
    } else {
      // The new serial marks a fresh request. FolderChangedTimerTimer opens the pending folder
      // only while this serial differs from the opened one.
      FPendingFolderID = ID;
      ++FPendingSerial;
      FRooms.List().OpenFolder(ID);
      if (Kind == gkStart || Kind == gkGoTo) {
        FTreeChangeEnabled = false;
        // Starting at the desktop folder also roots the tree there, and the saved root is emptied
        // to match.
        if (Kind == gkStart && IsSameFolder(Path, GetDesktopFolderPath())) {
          if (!DirTree->IsRootedAtDesktop())
            DirTree->RootAtDesktop();
          Settings().LastFolderRoot = AnsiString();
        }
        DirTree->SelectPath(Path);
        FTreeChangeEnabled = true;
      }
    }
  } catch (...) {
  }
  DirTree->Tag = 0;
}

void TMainFrame::GoToStartFolder(const QString &Folder) {
  GoToCommon(Folder, gkStart);
}

void TMainFrame::GoToFolderDeferred(const QString &Folder) {
  GoToCommon(Folder, gkDeferred);
}

void TMainFrame::GoToFolder(const QString &Folder) {
  GoToCommon(Folder, gkGoTo);
}

void TMainFrame::OpenFolderKeepTree(const QString &Folder) {
  GoToCommon(Folder, gkKeepTree);
}

// Acts only once the tree is ready and no code is moving the selection. Folders are queued, not
// opened here, so quick steps through the tree need not each wait for a listing.
void TMainFrame::DirTreeChange() {
  if (!MainWinReady() || !FTreeReady || !FTreeChangeEnabled || DirTree->Tag == 1 || !DirTree->SelectedNode())
    return;
  LastActivityTick = TickCount();
  const TFolderID ID = DirTree->SelectedID();
  if (!ID.IsVirtual()) {
    const QString Folder = AddTrailingBackslash(ID.Path);
    // Paths are compared as text with the trailing separator on, so the fields must hold them in
    // that form. A repeat of the requested or the open folder is dropped; a virtual folder skips
    // this test and is queued again.
    if (Folder == FRequestedFolder || Folder == FCurrentFolder)
      return;
    FRequestedFolder = Folder;
  } else {
    FRequestedFolder = SpecialFolderName(ID.Special);
  }
  FRooms.List().QueueFolderOpen(ID);
}

void TMainFrame::FolderChangedTimerTimer() {
  if (!MainWinReady())
    return;
  // Switched off before the tests, so each start of the timer gives one run, even when there is
  // nothing to open. Tag then stops a second run from entering while OpenFolder is still at work.
  FolderChangedTimer->SetEnabled(false);
  FolderChangedTimer->SetInterval(0);
  if (FolderChangedTimer->Tag() == 1 || FPendingSerial == FOpenedSerial)
    return;
  FolderChangedTimer->SetTag(1);
  try {
    FRooms.List().OpenFolder(FPendingFolderID);
  } catch (...) {
  }
  FolderChangedTimer->SetTag(0);
}

void TMainFrame::DirTreeSynchronizeTimerTimer() {
  if (!MainWinReady() || DirTreeSynchronizeTimer->Tag() == 1)
    return;
  DirTreeSynchronizeTimer->SetEnabled(false);
  DirTreeSynchronizeTimer->SetInterval(0);
  DirTreeSynchronizeTimer->SetTag(1);
  if (DirTree->SelectedFolder() != FCurrentFolder && FolderExistsQuiet(FCurrentFolder))
    DirTree->SelectPath(FCurrentFolder);
  DirTreeSynchronizeTimer->SetTag(0);
  // Set after the selection above: on a first run DirTreeChange ignores that move, and later
  // choices in the tree get through.
  FTreeReady = true;
}

void TMainFrame::ListViewFocusTimerTimer() {
  ListViewFocusTimer->SetEnabled(false);
  ListViewFocusTimer->SetInterval(0);
  if (ListViewFocusTimer->Tag() == 1)
    return;
  ListViewFocusTimer->SetTag(1);
  if (TFileListView *List = GetActiveListView(); List->isVisible())
    List->ActiveView()->setFocus();
  // Comes after the focus is set, and goes through the deferred kind, so the folder is queued and
  // this handler does not wait for it to open.
  if (FolderExistsQuiet(FDeferredFolder))
    GoToFolderDeferred(FDeferredFolder);
  ListViewFocusTimer->SetTag(0);
}

void TMainFrame::ParentButtonClick() {
  // The tree may stand on another folder than the one on show. It is moved there first, so that
  // the step up starts from the open folder, and the tree is marked ready so that DirTreeChange
  // accepts the step.
  if (DirTree->SelectedFolder() != FCurrentFolder && FolderExistsQuiet(FCurrentFolder)) {
    DirTree->SelectPath(FCurrentFolder);
    FTreeReady = true;
  }
  ParentButton2Click();
}

void TMainFrame::ParentButton2Click() {
  // Asked for before the move, because the move can already queue the fill that this request
  // applies to.
  FRooms.List().ReturnToParentAfterFill();
  DirTree->GoUp();
}

void TMainFrame::BntRefreshFolderClick() {
  TBusyCursor Busy(true);
  BntTag->setProperty("Tag", 1);
  try {
    ReloadShownFileIfChanged();
    // The tree shows the open folder first, so that the refresh keeps it open.
    if (!FVirtualFolder && FolderExistsQuiet(FCurrentFolder) && DirTree->SelectedFolder() != FCurrentFolder) {
      // The Tag keeps this selection from queueing an opening of its own; the refresh queues one
      // further down.
      DirTree->Tag = 1;
      DirTree->SelectPath(FCurrentFolder);
      DirTree->Tag = 0;
    }
    DirTree->RefreshNode(DirTree->SelectedNode());
    if (FVirtualFolder) {
      FRooms.List().QueueFolderOpen(DirTree->SelectedID());
    } else if (FolderExistsQuiet(FCurrentFolder)) {
      // The thumbnail thread is waited for before a record of the list is read and the list is
      // filled anew.
      FRooms.ThumbLink().WaitForThumbThread();
      const TMyMCThumbnail *R = ListView->Model()->Record(ListView->CurrentRow());
      // The file is remembered by its path, since its row may differ after the fill. An empty list
      // gives no record, and a folder row is passed over.
      if (R && !R->IsFolder)
        FRooms.List().SetFocusFileAfterFill(R->FullPath());
      // When the tree does not stand on the open folder, for instance because its root lies
      // elsewhere, the folder is opened by path instead.
      if (DirTree->SelectedNode() && DirTree->SelectedFolder() == FCurrentFolder)
        FRooms.List().QueueFolderOpen(DirTree->SelectedID());
      else
        GoToFolder(FCurrentFolder);
    }
  } catch (...) {
  }
  BntTag->setProperty("Tag", 0);
}

// Returns true when the file was shown again. A noted time of 0 means there is nothing to compare
// with. The times are tested for being different, not newer, so a file replaced by an older copy
// is reloaded too.
bool TMainFrame::ReloadShownFileIfChanged() {
  if (FShownFileTime == 0 || CurrentFile.isEmpty() || !FileExistsNotDir(CurrentFile) ||
      GetFileDateTime(CurrentFile) == FShownFileTime)
    return false;
  ShowImageFile(CurrentFile, 0, 0, 0, 0, 0, true, QString(), 0, 0, false, false, false, false);
  return true;
}

void TMainFrame::CreateSubfolder(const QString &Folder, bool RefreshTreeNode) {
  try {
    QString Name;
    if (!ShowInputBox(Msg(79), Msg(80), Name))
      return;
    Name = Name.trimmed();
    if (Name.isEmpty())
      return;
    // Both separators are refused, so the name stands for a single level right below Folder.
    if (Name.contains(u'\\') || Name.contains(u'/')) {
      Messager->MessageDlg(Msg(76), mtError, mbOKOnly);
      return;
    }
    const QString Target = AddTrailingBackslash(Folder) + Name;
    if (FolderExistsQuiet(Target)) {
      Messager->MessageDlg(Msg(77), mtError, mbOKOnly);
      return;
    }
    // The monitor rests while the folder is made, and starts again before the result is tested, so
    // a failure leaves it running too. A plain file of the same name passes the folder test above
    // and ends here as a failed mkdir.
    StopFolderMonitor();
    const bool Made = QDir().mkdir(Target);
    RestartFolderMonitor();
    if (!Made) {
      Messager->MessageDlg(FillMessageArgs(Msg(27), Target), mtError, mbOKOnly);
      return;
    }
    if (IsSameFolder(Folder, FCurrentFolder))
      RefreshCurrentFolder();
    // In full screen the node is refreshed only if the tree stands on the open folder.
    if (RefreshTreeNode && !(IsFullScreen() && DirTree->SelectedFolder() != FCurrentFolder))
      DirTree->RefreshNode(DirTree->SelectedNode());
  } catch (...) {
  }
}

void TMainFrame::NewFolderButtonClick() {
  if (!FVirtualFolder && FolderExistsQuiet(FCurrentFolder))
    CreateSubfolder(FCurrentFolder, true);
}

void TMainFrame::BuildTreePopupMenu() {
  TreePopupMenu = new QMenu(this);
  TreePopupMenu->setObjectName(QStringLiteral("TreePopupMenu"));
  // Stores the action in its member, names it and connects it. The handlers capture this, so Copy
  // and Cut read their members at the click; they share one routine, which tells them apart by the
  // action passed.
  auto Add = [this](QAction *&A, const char *Name, const QString &Caption, std::function<void()> Handler) {
    A = TreePopupMenu->addAction(Caption);
    A->setObjectName(QString::fromLatin1(Name));
    connect(A, &QAction::triggered, this, std::move(Handler));
  };
  Add(OpeninWindowsExplorer2, "OpeninWindowsExplorer2", QStringLiteral("Open Containing Folder"),
      [this] { Rooms().Files().OpeninWindowsExplorer2Click(); });
  Add(TreeRefresh1, "Refresh1", QStringLiteral("Refresh"), [this] { Refresh1Click(); });
  Add(AddtoFavorites2, "AddtoFavorites2", QStringLiteral("Add Folder to Favorites"), [this] { AddtoFavorites2Click(); });
  TreePopupMenu->addSeparator();
  Add(RootHere1, "RootHere1", QStringLiteral("Set Root Here"), [this] { RootHere1Click(); });
  Add(RootAtDesktop1, "RootAtDesktop1", QStringLiteral("Set Root at Desktop"), [this] { RootAtDesktop1Click(); });
  TreePopupMenu->addSeparator();
  Add(Copytofolder2, "Copytofolder2", QStringLiteral("Copy to Folder..."), [this] { Rooms().Files().Copytofolder2Click(); });
  Add(MovetoFolder2, "MovetoFolder2", QStringLiteral("Move to Folder..."), [this] { Rooms().Files().MovetoFolder2Click(); });
  Add(DownloadPhotosHere2, "DownloadPhotosHere2", QStringLiteral("Download Photos Here"),
      [this] { FRooms.Tools().DownloadPhotosHere2Click(); });
  TreePopupMenu->addSeparator();
  Add(FolderTreeCopy1, "FolderTreeCopy1", QStringLiteral("Copy"), [this] { Rooms().Files().FolderTreeCopy1Click(FolderTreeCopy1); });
  Add(FolderTreeCut1, "FolderTreeCut1", QStringLiteral("Cut"), [this] { Rooms().Files().FolderTreeCopy1Click(FolderTreeCut1); });
  Add(FolderTreePaste1, "FolderTreePaste1", QStringLiteral("Paste"), [this] { Rooms().Files().FolderTreePaste1Click(); });
  TreePopupMenu->addSeparator();
  Add(NewSubFolder1, "NewSubFolder1", QStringLiteral("New Folder"), [this] { NewSubFolder1Click(); });
  Add(FolderTreeDelete, "FolderTreeDelete", QStringLiteral("Delete"), [this] { Rooms().Files().FolderTreeDeleteClick(); });
  Add(Rename1, "Rename1", QStringLiteral("Rename"), [this] { Rename1Click(); });
  Rename1->setShortcut(Qt::Key_F2);
  TreePopupMenu->addSeparator();
  Add(FolderProperties1, "FolderProperties1", QStringLiteral("Folder Properties"),
      [this] { Rooms().Files().FolderProperties1Click(); });
  // F2 renames while the tree has the focus.
  auto *F2 = new QShortcut(QKeySequence(Qt::Key_F2), DirTree);
  F2->setContext(Qt::WidgetShortcut);
  connect(F2, &QShortcut::activated, this, [this] { Rename1Click(); });
}

// The node is looked up by its path each time, so no item pointer has to outlive a refresh of the
// tree.
QTreeWidgetItem *TMainFrame::TreeContextNode() const {
  return FTreeContextFolder.isEmpty() ? nullptr : DirTree->NodeOfFolder(FTreeContextFolder);
}

void TMainFrame::TreePopupMenuPopup(const QPoint &Pos) {
  // Cleared first, so that a click on empty space does not leave the folder of an earlier pop-up
  // as the target.
  FTreeContextFolder.clear();
  FTreeContextTop = false;
  QTreeWidgetItem *Node = DirTree->itemAt(Pos);
  if (Node) {
    DirTree->setCurrentItem(Node); // a right click selects
    FTreeContextTop = DirTree->IsTopNode(Node);
    FTreeContextFolder = DirTree->NodeFolder(Node);
  }
  // The window's general state is completed with facts about the clicked node, and the rules are
  // applied before the menu shows.
  TCommandState State = CommandStateOf(*this);
  State.TreeAtDesktop = DirTree->IsRootedAtDesktop();
  State.TreeNode = Node && !FTreeContextFolder.isEmpty();
  State.TreeFirstNode = Node == DirTree->topLevelItem(0);
  State.TreeFolder = FolderExistsQuiet(FTreeContextFolder);
  State.TreeDriveRoot = IsDriveRoot(DirTree, Node, RemoveTrailingBackslash(FTreeContextFolder));
  ApplyCommandRules(TCommandPlace::TreePopup, TreePopupMenu, State);
  TreePopupMenu->popup(DirTree->viewport()->mapToGlobal(Pos));
}

void TMainFrame::Refresh1Click() {
  DirTree->RefreshAll();
  DirTree->RefreshAll();
}

void TMainFrame::RootHere1Click() {
  const QString Folder = FTreeContextFolder;
  if (!FolderExistsQuiet(Folder))
    return;
  DirTree->RootAt(Folder);
  Settings().LastFolderRoot = AnsiString(RemoveTrailingBackslash(Folder));
  // The open folder stays selected when the new root holds it; else the root opens.
  if (IsInFolder(FCurrentFolder, Folder)) {
    // The open folder is already listed, so the Tag keeps its selection from opening anything.
    DirTree->Tag = 1;
    DirTree->SelectPath(FCurrentFolder);
    DirTree->Tag = 0;
  } else {
    // No Tag here: the selection has to reach DirTreeChange, which queues the new root. With
    // /a/b/c open, a root at /a/b keeps it, while a root at /a/x opens /a/x.
    DirTree->SelectPath(Folder);
  }
}

void TMainFrame::RootAtDesktop1Click() {
  DirTree->RootAtDesktop();
  // An empty saved root stands for the desktop, as in GoToCommon.
  Settings().LastFolderRoot = AnsiString();
  if (FolderExistsQuiet(FCurrentFolder)) {
    DirTree->Tag = 1;
    DirTree->SelectPath(FCurrentFolder);
    DirTree->Tag = 0;
  }
}

void TMainFrame::NewSubFolder1Click() {
  if (!FolderExistsQuiet(FTreeContextFolder))
    return;
  // The selected node is not refreshed by the call; the node of the pop-up's folder is looked up
  // afterwards and refreshed instead.
  CreateSubfolder(FTreeContextFolder, false);
  if (QTreeWidgetItem *Node = TreeContextNode())
    DirTree->RefreshNode(Node);
}

void TMainFrame::Rename1Click() {
  QTreeWidgetItem *Node = TreeContextNode() ? TreeContextNode() : DirTree->SelectedNode();
  if (!Node || DirTree->IsEditing())
    return;
  // Raised only for the call that opens the editor. The typed name is handled in DirTreeEdited.
  FTreeEditAllowed = true;
  DirTree->EditNode(Node);
  FTreeEditAllowed = false;
}

// Returns the folder's new path after a rename, and an empty string when the name is refused,
// unchanged or the rename fails. The tree's top and volume roots are never renamed.
QString TMainFrame::DirTreeEdited(QTreeWidgetItem *Node, const QString &NewText) {
  try {
    const TFolderID ID = DirTree->NodeID(Node);
    if (ID.IsVirtual() || IsDriveRoot(DirTree, Node, ID.Path))
      return {};
    const QString Name = NewText.trimmed();
    const QString OldName = FolderNameOfPath(ID.Path);
    if (Name.isEmpty() || Name == OldName)
      return {};
    if (Name.contains(u'/')) {
      Messager->MessageDlg(Msg(76), mtError, mbOKOnly);
      return {};
    }
    // The new name replaces the last part of the path: /photos/2019 renamed to trips gives
    // /photos/trips.
    const QString Target = AddTrailingBackslash(QFileInfo(ID.Path).path()) + Name;
    FRooms.ThumbLink().WaitForThumbThread();
    StopFolderMonitor();
    const bool Renamed = RenameNoReplace(ID.Path, Target);
    // Saved at once, because restarting the monitor may make system calls that overwrite errno.
    const int Error = errno;
    RestartFolderMonitor();
    if (!Renamed) {
      if (Error == EEXIST || Error == ENOTEMPTY)
        Messager->MessageDlg(Msg(77), mtError, mbOKOnly);
      else
        Messager->MessageDlg(FillMessageArgs(Msg2(99), QString::fromLocal8Bit(std::strerror(Error))), mtError,
                             mbOKOnly);
      return {};
    }
    // The browser follows the new name through the smart refresh.
    {
      // Selecting the node must not reach DirTreeChange, or the rename would count as a user's
      // choice of folder.
      const QSignalBlocker Block(DirTree);
      DirTree->setCurrentItem(Node);
    }
    FTreeRenamed = true;
    // The noted folder may hold the old path, which no longer exists.
    FTreeContextFolder.clear();
    return Target;
  } catch (...) {
    return {};
  }
}

// Tag 1 on the combo makes its changes pass unheeded, as do changes before the window is ready and
// placed.
void TMainFrame::BrowserContentListClick() {
  if (!MainWinReady() || BrowserContentList->property("Tag").toInt() == 1 || !FPlaced)
    return;
  if (ListView->isVisible())
    ListView->ActiveView()->setFocus();
  TProgramSettings &S = Settings();
  const int Index = BrowserContentList->currentIndex();
  if (Index == S.BrowserContent)
    return;
  FRooms.ThumbLink().WaitForThumbThread();
  // Only 0 to 2 are stored as they are; an index of -1, which Qt gives for no selection, becomes
  // 2.
  S.BrowserContent = Index >= 0 && Index <= 2 ? Index : 2;
  FRooms.List().BuildExtensionFilter();
  // The filter is rebuilt by now, so opening the folder again applies it. GoToFolder does this
  // even for the folder on show, which DirTreeChange would drop as a repeat.
  if (FolderExistsQuiet(FCurrentFolder))
    GoToFolder(FCurrentFolder);
}
