// The folder tree and navigation: the go-to routines, the debounced tree change, Up, Refresh,
// New Folder, the tree's pop-up menu with rooting and in-place rename, and the content combo.

#include "FolderNav.h"
#include "viewer/ViewerDocument.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameWidgets.h"
#include "app/AppServices.h"
#include "viewer/Viewer.h"
#include "browser/ThumbCacheLink.h"
#include "browser/FolderList.h"
#include "browser/FileCommands.h"
#include "browser/ToolLaunchers.h"
#include "FolderNav_p.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QShortcut>
#include <QStorageInfo>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

#include "app/InputBox.h"
#include "browser/ListInput.h"
#include "browser/FrameRooms.h"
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

namespace {

// The ways GoToCommon can open a folder. gkDeferred queues the opening and the rest open at once;
// gkStart may also root the tree at the desktop; gkKeepTree leaves the tree's selection alone and
// shows no hourglass.
enum TGoToKind { gkStart, gkDeferred, gkGoTo, gkKeepTree };

// The hourglass while a go-to runs, restored on every path.
class TBusyCursor {
public:
  // Remembers whether a cursor was really set, so that the destructor restores exactly what was
  // pushed. Without an application object nothing is set.
  explicit TBusyCursor(bool Show) : FShown(Show && qApp) {
    if (FShown)
      QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~TBusyCursor() {
    if (FShown)
      QApplication::restoreOverrideCursor();
  }
  // A copy would restore the cursor a second time.
  TBusyCursor(const TBusyCursor &) = delete;
  TBusyCursor &operator=(const TBusyCursor &) = delete;

private:
  bool FShown;
};

} // namespace

namespace treeops {

// A folder whose rename would change what the tree's top or a volume is.
bool IsDriveRoot(const TShellFolderTree *Tree, const QTreeWidgetItem *Node, const QString &Path) {
  // Path must come without a trailing separator, as it is compared with the volume's root path: a
  // volume mounted at /mnt/usb matches "/mnt/usb" but not "/mnt/usb/".
  return Tree->IsTopNode(Node) || Path == u"/" || QStorageInfo(Path).rootPath() == Path;
}

} // namespace treeops

using treeops::IsDriveRoot;

TFolderNav::TFolderNav(TFrameRooms &Rooms, QWidget &Form) : R(Rooms), FForm(Form) {}

TFolderNav::~TFolderNav() = default;

// ---- The open folder

void TFolderNav::SetOpenFolder(const TFolderID &ID) {
  // FCurrentFolder ends with a separator and FCurrentFolderID carries the path as given. For a
  // virtual folder the path is empty.
  FCurrentFolderID = ID;
  FCurrentFolder = ID.IsVirtual() ? QString() : AddTrailingBackslash(ID.Path);
  FVirtualFolder = false;
}

void TFolderNav::SetOpenFolder(const QString &Folder) {
  // The file system root is passed on as it is; other paths lose their trailing separator first.
  SetOpenFolder(TFolderID{SF_FILESYSTEMFOLDER, Folder == u"/" ? Folder : RemoveTrailingBackslash(Folder)});
}

// Comes after SetOpenFolder, which clears this flag.
void TFolderNav::VirtualFolderOpened() {
  FVirtualFolder = true;
}

// A marker in place of a path, so it matches no real folder's path.
void TFolderNav::ComputerShown() {
  FCurrentFolder = QStringLiteral("*");
}

// ScanFolder compares the previous folder with the new rows, so it may move on to the open folder
// only after the scan. It is stored without the separator to match a record's full path.
void TFolderNav::FolderFilled() {
  FPreviousFolder = RemoveTrailingBackslash(FCurrentFolder);
}

void TFolderNav::TreeFollowOpen() {
  TShellFolderTree *Tree = R.W().DirTree;
  // Looks the node up anew on each call, because refreshing the parent can replace the tree item
  // that Node points to. The selected node is tried first to spare the search.
  auto Open = [&] {
    return Tree->SelectedFolder() == FCurrentFolder ? Tree->SelectedNode() : Tree->NodeOfFolder(FCurrentFolder);
  };
  if (QTreeWidgetItem *Node = Open()) {
    Tree->RefreshNodeIfChanged(Node->parent()); // may list Node anew
    Tree->RefreshNodeIfChanged(Open());
  }
}

void TFolderNav::ClearOpenFolder() {
  FCurrentFolder.clear();
  FCurrentFolderID = TFolderID();
  FVirtualFolder = false;
  FPendingFolderID = TFolderID();
}

// The serial marks a new request even when the same folder is asked for again;
// FolderChangedTimerTimer compares it with the serial of the folder last opened.
void TFolderNav::RequestFolder(const TFolderID &ID) {
  FPendingFolderID = ID;
  ++FPendingSerial;
}

// Holds one folder at a time: a second call before the timer fires replaces the first. Whether the
// folder exists is checked when the timer fires.
void TFolderNav::OpenFolderSoon(const QString &Folder, int DelayMs) {
  FDeferredFolder = Folder;
  R.W().ListViewFocusTimer->SetInterval(DelayMs);
  R.W().ListViewFocusTimer->SetEnabled(true);
}

// Picks up the mark that DirTreeEdited leaves after a rename and clears it, so one rename is
// followed once. True tells the caller that the opening of the renamed folder is on its way.
bool TFolderNav::FollowTreeRename() {
  if (!FTreeRenamed)
    return false;
  FTreeRenamed = false;
  OpenFolderSoon(R.W().DirTree->SelectedFolder(), 100);
  return true;
}

// Sets by code what a right click on the tree would set, for commands that work on the context
// folder.
void TFolderNav::SetTreeContext(const QString &Folder, bool Top) {
  FTreeContextFolder = Folder;
  FTreeContextTop = Top;
}

// ---- Go-to routines

void TFolderNav::GoToCommon(const QString &Folder, int Kind) {
  // While Tag is 1, DirTreeChange ignores the selection changes made below, which would otherwise
  // ask for the folder again.
  R.W().DirTree->Tag = 1;
  TBusyCursor Busy(Kind != gkKeepTree);
  try {
    // A folder that does not exist is replaced by the home folder, so there is a path to open in
    // either case.
    const QString Path = FolderExistsQuiet(Folder) ? AddTrailingBackslash(ShellNormalizedPath(Folder))
                                                   : AddTrailingBackslash(QDir::homePath());
    FRequestedFolder = Path;
    FTreeChangeEnabled = true;
    const TFolderID ID{SF_FILESYSTEMFOLDER, RemoveTrailingBackslash(Path)};
    if (Kind == gkDeferred) {
      R.W().DirTree->SelectPath(Path);
      R.List().QueueFolderOpen(ID);
    } else {
      // Recorded as the pending request before the opening, so that an older queued folder is no
      // longer the one the timer would open.
      FPendingFolderID = ID;
      ++FPendingSerial;
      R.List().OpenFolder(ID);
      if (Kind == gkStart || Kind == gkGoTo) {
        FTreeChangeEnabled = false;
        // Starting at the desktop also roots the tree there and empties the stored root, which
        // stands for the desktop as in RootAtDesktop1Click.
        if (Kind == gkStart && IsSameFolder(Path, GetDesktopFolderPath())) {
          if (!R.W().DirTree->IsRootedAtDesktop())
            R.W().DirTree->RootAtDesktop();
          R.App().Settings().LastFolderRoot = AnsiString();
        }
        R.W().DirTree->SelectPath(Path);
        FTreeChangeEnabled = true;
      }
    }
  } catch (...) {
  }
  // Placed after the catch, so the tree listens again even when the opening failed.
  R.W().DirTree->Tag = 0;
}

void TFolderNav::GoToStartFolder(const QString &Folder) {
  GoToCommon(Folder, gkStart);
}

void TFolderNav::GoToFolderDeferred(const QString &Folder) {
  GoToCommon(Folder, gkDeferred);
}

void TFolderNav::GoToFolder(const QString &Folder) {
  GoToCommon(Folder, gkGoTo);
}

// The tree's selection may now differ from the open folder; DirTreeSynchronizeTimerTimer is what
// brings it back into line.
void TFolderNav::OpenFolderKeepTree(const QString &Folder) {
  GoToCommon(Folder, gkKeepTree);
}

// Turns a selection in the tree into a queued opening. It does nothing until the tree is ready,
// while Tag mutes it, or when no node is selected.
void TFolderNav::DirTreeChange() {
  if (!R.Form().MainWinReady() || !FTreeReady || !FTreeChangeEnabled || R.W().DirTree->Tag == 1 ||
      !R.W().DirTree->SelectedNode())
    return;
  R.View().NoteActivity();
  const TFolderID ID = R.W().DirTree->SelectedID();
  if (!ID.IsVirtual()) {
    const QString Folder = AddTrailingBackslash(ID.Path);
    // Selecting the folder that is already requested or open must not load it again. Both fields
    // keep the trailing separator, so the new path gets one before the comparison.
    if (Folder == FRequestedFolder || Folder == FCurrentFolder)
      return;
    FRequestedFolder = Folder;
  } else {
    FRequestedFolder = SpecialFolderName(ID.Special);
  }
  // Work still waiting for the old folder is cancelled before the new one is queued.
  R.View().CancelDelayedWork();
  R.List().QueueFolderOpen(ID);
}

// Opens the latest requested folder once the selection has settled. Several requests made before
// the timer fires lead to one opening, since they share a single pending ID.
void TFolderNav::FolderChangedTimerTimer() {
  if (!R.Form().MainWinReady())
    return;
  R.W().FolderChangedTimer->SetEnabled(false);
  R.W().FolderChangedTimer->SetInterval(0);
  // Tag guards against the timer firing again while OpenFolder is running. Equal serials mean that
  // the latest request has been opened already.
  if (R.W().FolderChangedTimer->Tag() == 1 || FPendingSerial == FOpenedSerial)
    return;
  R.W().FolderChangedTimer->SetTag(1);
  try {
    R.List().OpenFolder(FPendingFolderID);
  } catch (...) {
  }
  R.W().FolderChangedTimer->SetTag(0);
}

void TFolderNav::DirTreeSynchronizeTimerTimer() {
  if (!R.Form().MainWinReady() || R.W().DirTreeSynchronizeTimer->Tag() == 1)
    return;
  R.W().DirTreeSynchronizeTimer->SetEnabled(false);
  R.W().DirTreeSynchronizeTimer->SetInterval(0);
  R.W().DirTreeSynchronizeTimer->SetTag(1);
  // The tree is moved just when it stands elsewhere and the open folder still exists, so the
  // Computer marker or a removed folder leaves it alone.
  if (R.W().DirTree->SelectedFolder() != FCurrentFolder && FolderExistsQuiet(FCurrentFolder))
    R.W().DirTree->SelectPath(FCurrentFolder);
  R.W().DirTreeSynchronizeTimer->SetTag(0);
  // From here on DirTreeChange accepts selections. It is set after SelectPath, so the first
  // alignment of the tree is not taken for a choice by the user.
  FTreeReady = true;
}

// Carries out OpenFolderSoon: the list gets the focus first, then the folder is opened if it still
// exists.
void TFolderNav::ListViewFocusTimerTimer() {
  R.W().ListViewFocusTimer->SetEnabled(false);
  R.W().ListViewFocusTimer->SetInterval(0);
  if (R.W().ListViewFocusTimer->Tag() == 1)
    return;
  R.W().ListViewFocusTimer->SetTag(1);
  if (TFileListView *List = R.App().Browser().GetActiveListView(); List->isVisible())
    List->ActiveView()->setFocus();
  if (FolderExistsQuiet(FDeferredFolder))
    GoToFolderDeferred(FDeferredFolder);
  R.W().ListViewFocusTimer->SetTag(0);
}

void TFolderNav::ParentButtonClick() {
  // GoUp starts from the tree's selection, so the tree must stand on the open folder first;
  // otherwise Up would lead to the parent of some other folder.
  if (R.W().DirTree->SelectedFolder() != FCurrentFolder && FolderExistsQuiet(FCurrentFolder)) {
    R.W().DirTree->SelectPath(FCurrentFolder);
    FTreeReady = true;
  }
  ParentButton2Click();
}

void TFolderNav::ParentButton2Click() {
  // Asked for before the tree moves, so that the fill which follows selects the folder just left.
  R.List().ReturnToParentAfterFill();
  R.W().DirTree->GoUp();
}

// Reloads the shown file if it changed, refreshes the tree node, then loads the open folder again.
// The opening is queued directly, because DirTreeChange would drop a request for the folder
// already open.
void TFolderNav::BntRefreshFolderClick() {
  TBusyCursor Busy(true);
  R.W().BntTag->setProperty("Tag", 1);
  try {
    ReloadShownFileIfChanged();
    // The tree shows the open folder first, so that the refresh keeps it open.
    if (!FVirtualFolder && FolderExistsQuiet(FCurrentFolder) &&
        R.W().DirTree->SelectedFolder() != FCurrentFolder) {
      R.W().DirTree->Tag = 1;
      R.W().DirTree->SelectPath(FCurrentFolder);
      R.W().DirTree->Tag = 0;
    }
    R.W().DirTree->RefreshNode(R.W().DirTree->SelectedNode());
    if (FVirtualFolder) {
      R.List().QueueFolderOpen(R.W().DirTree->SelectedID());
    } else if (FolderExistsQuiet(FCurrentFolder)) {
      // Waits for the thumbnail thread, so that it is not working on records the new fill
      // replaces.
      R.ThumbLink().WaitForThumbThread();
      const TMyMCThumbnail *Rec = R.W().ListView->Model()->Record(R.W().ListView->CurrentRow());
      // The file in focus is remembered by path, since its row number may differ after the reload.
      // A folder in focus is not kept.
      if (Rec && !Rec->IsFolder)
        R.List().SetFocusFileAfterFill(Rec->FullPath());
      // When the tree already stands on the open folder its own ID is used; if not, GoToFolder
      // opens the path and moves the tree as well.
      if (R.W().DirTree->SelectedNode() && R.W().DirTree->SelectedFolder() == FCurrentFolder)
        R.List().QueueFolderOpen(R.W().DirTree->SelectedID());
      else
        GoToFolder(FCurrentFolder);
    }
  } catch (...) {
  }
  R.W().BntTag->setProperty("Tag", 0);
}

// Compares the file's time on disk with the one noted when it was shown. A noted time of 0, no
// current file or a missing file counts as unchanged; true means the file was loaded again.
bool TFolderNav::ReloadShownFileIfChanged() {
  if (R.View().ShownFileTime() == 0 || R.App().Viewer().GetCurrentFile().isEmpty() ||
      !FileExistsNotDir(R.App().Viewer().GetCurrentFile()) ||
      GetFileDateTime(R.App().Viewer().GetCurrentFile()) == R.View().ShownFileTime())
    return false;
  R.App().Viewer().ShowImageFile(R.App().Viewer().GetCurrentFile(), 0, 0, 0, 0, 0, true, QString(), 0, 0,
                                 false, false, false, false);
  return true;
}

// Asks for a name and makes the folder. Cancelling or a blank name ends quietly, while a name with
// a separator or one already in use gets a message. RefreshTreeNode is false when the caller
// refreshes its own node.
void TFolderNav::CreateSubfolder(const QString &Folder, bool RefreshTreeNode) {
  try {
    QString Name;
    if (!ShowInputBox(R.App().Msg(79), R.App().Msg(80), Name))
      return;
    Name = Name.trimmed();
    if (Name.isEmpty())
      return;
    // A separator would name a place deeper down, not a single new folder. The backslash is
    // refused as well, though a Linux file name may contain one.
    if (Name.contains(u'\\') || Name.contains(u'/')) {
      R.W().Messager->MessageDlg(R.App().Msg(76), mtError, mbOKOnly);
      return;
    }
    const QString Target = AddTrailingBackslash(Folder) + Name;
    if (FolderExistsQuiet(Target)) {
      R.W().Messager->MessageDlg(R.App().Msg(77), mtError, mbOKOnly);
      return;
    }
    // The monitor is paused, so that it does not report a change made here; the refresh below
    // shows the folder instead.
    StopFolderMonitor();
    const bool Made = ::mkdir(QFile::encodeName(Target).constData(), 0777) == 0;
    // Read straight after mkdir, because restarting the monitor could overwrite errno.
    const int Error = Made ? 0 : errno;
    RestartFolderMonitor();
    if (!Made) {
      R.W().Messager->MessageDlg(MakeFolderFailureText(FillMessageArgs(R.App().Msg(27), Target), Target, Error),
                                 mtError, mbOKOnly);
      return;
    }
    if (IsSameFolder(Folder, FCurrentFolder))
      R.App().Browser().RefreshCurrentFolder();
    // In full screen the tree node is refreshed just when the tree stands on the open folder.
    if (RefreshTreeNode &&
        !(R.App().Viewer().IsFullScreen() && R.W().DirTree->SelectedFolder() != FCurrentFolder))
      R.W().DirTree->RefreshNode(R.W().DirTree->SelectedNode());
  } catch (...) {
  }
}

// A virtual folder has no directory to create in, so the button does nothing there.
void TFolderNav::NewFolderButtonClick() {
  if (!FVirtualFolder && FolderExistsQuiet(FCurrentFolder))
    CreateSubfolder(FCurrentFolder, true);
}

// Creates the menu and stores each action in the widgets, where other code can reach it. Which
// entries apply is settled per click in TreePopupMenuPopup.
void TFolderNav::BuildTreePopupMenu() {
  R.W().TreePopupMenu = new QMenu(&FForm);
  R.W().TreePopupMenu->setObjectName(QStringLiteral("TreePopupMenu"));
  auto Add = [this](QAction *&A, const char *Name, const QString &Caption, std::function<void()> Handler) {
    A = R.W().TreePopupMenu->addAction(Caption);
    A->setObjectName(QString::fromLatin1(Name));
    connect(A, &QAction::triggered, this, std::move(Handler));
  };
  Add(R.W().OpeninWindowsExplorer2, "OpeninWindowsExplorer2", QStringLiteral("Open Containing Folder"),
      [this] { R.Files().OpeninWindowsExplorer2Click(); });
  Add(R.W().TreeRefresh1, "Refresh1", QStringLiteral("Refresh"), [this] { Refresh1Click(); });
  Add(R.W().AddtoFavorites2, "AddtoFavorites2", QStringLiteral("Add Folder to Favorites"),
      [this] { AddtoFavorites2Click(); });
  R.W().TreePopupMenu->addSeparator();
  Add(R.W().RootHere1, "RootHere1", QStringLiteral("Set Root Here"), [this] { RootHere1Click(); });
  Add(R.W().RootAtDesktop1, "RootAtDesktop1", QStringLiteral("Set Root at Desktop"),
      [this] { RootAtDesktop1Click(); });
  R.W().TreePopupMenu->addSeparator();
  Add(R.W().Copytofolder2, "Copytofolder2", QStringLiteral("Copy to Folder..."),
      [this] { R.Files().Copytofolder2Click(); });
  Add(R.W().MovetoFolder2, "MovetoFolder2", QStringLiteral("Move to Folder..."),
      [this] { R.Files().MovetoFolder2Click(); });
  Add(R.W().DownloadPhotosHere2, "DownloadPhotosHere2", QStringLiteral("Download Photos Here"),
      [this] { R.Tools().DownloadPhotosHere2Click(); });
  R.W().TreePopupMenu->addSeparator();
  // Copy and Cut share one handler, which tells them apart by the action passed to it.
  Add(R.W().FolderTreeCopy1, "FolderTreeCopy1", QStringLiteral("Copy"),
      [this] { R.Files().FolderTreeCopy1Click(R.W().FolderTreeCopy1); });
  Add(R.W().FolderTreeCut1, "FolderTreeCut1", QStringLiteral("Cut"),
      [this] { R.Files().FolderTreeCopy1Click(R.W().FolderTreeCut1); });
  Add(R.W().FolderTreePaste1, "FolderTreePaste1", QStringLiteral("Paste"),
      [this] { R.Files().FolderTreePaste1Click(); });
  R.W().TreePopupMenu->addSeparator();
  Add(R.W().NewSubFolder1, "NewSubFolder1", QStringLiteral("New Folder"), [this] { NewSubFolder1Click(); });
  Add(R.W().FolderTreeDelete, "FolderTreeDelete", QStringLiteral("Delete"),
      [this] { R.Files().FolderTreeDeleteClick(); });
  Add(R.W().Rename1, "Rename1", QStringLiteral("Rename"), [this] { Rename1Click(); });
  R.W().Rename1->setShortcut(Qt::Key_F2);
  R.W().TreePopupMenu->addSeparator();
  Add(R.W().FolderProperties1, "FolderProperties1", QStringLiteral("Folder Properties"),
      [this] { R.Files().FolderProperties1Click(); });
  // F2 renames while the tree has the focus.
  auto *F2 = new QShortcut(QKeySequence(Qt::Key_F2), R.W().DirTree);
  // Limited to the tree itself, so F2 keeps its other meanings while another widget has the focus.
  F2->setContext(Qt::WidgetShortcut);
  connect(F2, &QShortcut::activated, this, [this] { Rename1Click(); });
}

// Searched by path on each call, because a refresh can replace the items and leave a stored
// pointer dangling.
QTreeWidgetItem *TFolderNav::TreeContextNode() const {
  return FTreeContextFolder.isEmpty() ? nullptr : R.W().DirTree->NodeOfFolder(FTreeContextFolder);
}

void TFolderNav::TreePopupMenuPopup(const QPoint &Pos) {
  // Cleared first, so a click on empty space does not leave the commands aimed at the folder of an
  // earlier click.
  FTreeContextFolder.clear();
  FTreeContextTop = false;
  QTreeWidgetItem *Node = R.W().DirTree->itemAt(Pos);
  if (Node) {
    R.W().DirTree->setCurrentItem(Node); // a right click selects
    FTreeContextTop = R.W().DirTree->IsTopNode(Node);
    FTreeContextFolder = R.W().DirTree->NodeFolder(Node);
  }
  TCommandState State = CommandStateOf(R);
  State.TreeAtDesktop = R.W().DirTree->IsRootedAtDesktop();
  State.TreeNode = Node && !FTreeContextFolder.isEmpty();
  State.TreeFirstNode = Node == R.W().DirTree->topLevelItem(0);
  State.TreeFolder = FolderExistsQuiet(FTreeContextFolder);
  // The separator is removed because IsDriveRoot compares with a root path that has none.
  State.TreeDriveRoot = IsDriveRoot(R.W().DirTree, Node, RemoveTrailingBackslash(FTreeContextFolder));
  ApplyCommandRules(TCommandPlace::TreePopup, R.W().TreePopupMenu, State);
  // itemAt takes viewport coordinates, so the viewport is also what maps the point to the screen.
  R.W().TreePopupMenu->popup(R.W().DirTree->viewport()->mapToGlobal(Pos));
}

void TFolderNav::Refresh1Click() {
  R.W().DirTree->RefreshAll();
  R.W().DirTree->RefreshAll();
}

void TFolderNav::RootHere1Click() {
  // A copy, so that all steps use the same folder even if the context changes while the tree is
  // rebuilt.
  const QString Folder = FTreeContextFolder;
  if (!FolderExistsQuiet(Folder))
    return;
  R.W().DirTree->RootAt(Folder);
  R.App().Settings().LastFolderRoot = AnsiString(RemoveTrailingBackslash(Folder));
  // The open folder stays selected when the new root holds it; else the root opens.
  if (IsInFolder(FCurrentFolder, Folder)) {
    // Muted, as the open folder does not change. The other branch selects without muting, so
    // DirTreeChange can open the new root.
    R.W().DirTree->Tag = 1;
    R.W().DirTree->SelectPath(FCurrentFolder);
    R.W().DirTree->Tag = 0;
  } else {
    R.W().DirTree->SelectPath(Folder);
  }
}

void TFolderNav::RootAtDesktop1Click() {
  R.W().DirTree->RootAtDesktop();
  // An empty stored root stands for the desktop.
  R.App().Settings().LastFolderRoot = AnsiString();
  if (FolderExistsQuiet(FCurrentFolder)) {
    R.W().DirTree->Tag = 1;
    R.W().DirTree->SelectPath(FCurrentFolder);
    R.W().DirTree->Tag = 0;
  }
}

void TFolderNav::NewSubFolder1Click() {
  if (!FolderExistsQuiet(FTreeContextFolder))
    return;
  // The tree's selection may be another node, so CreateSubfolder is told not to refresh it and the
  // context node is refreshed here.
  CreateSubfolder(FTreeContextFolder, false);
  if (QTreeWidgetItem *Node = TreeContextNode())
    R.W().DirTree->RefreshNode(Node);
}

// Sets the same context as a right click on the selected node, then runs the menu's Delete. It
// does nothing during an in-place edit, when the key belongs to the text.
void TFolderNav::DeleteSelectedTreeFolder() {
  TShellFolderTree *Tree = R.W().DirTree;
  QTreeWidgetItem *Node = Tree->SelectedNode();
  if (!Node || Tree->IsEditing())
    return;
  SetTreeContext(Tree->NodeFolder(Node), Tree->IsTopNode(Node));
  R.Files().FolderTreeDeleteClick();
}

void TFolderNav::Rename1Click() {
  QTreeWidgetItem *Node = TreeContextNode() ? TreeContextNode() : R.W().DirTree->SelectedNode();
  if (!Node || R.W().DirTree->IsEditing())
    return;
  // Editing is allowed just while EditNode starts it, so other triggers do not open the editor.
  FTreeEditAllowed = true;
  R.W().DirTree->EditNode(Node);
  FTreeEditAllowed = false;
}

// Renames the folder on disk after an in-place edit and returns its new path. An empty result
// means that nothing was renamed: a virtual folder, a volume root, a blank or unchanged name, or a
// failure.
QString TFolderNav::DirTreeEdited(QTreeWidgetItem *Node, const QString &NewText) {
  try {
    const TFolderID ID = R.W().DirTree->NodeID(Node);
    if (ID.IsVirtual() || IsDriveRoot(R.W().DirTree, Node, ID.Path))
      return {};
    const QString Name = NewText.trimmed();
    const QString OldName = FolderNameOfPath(ID.Path);
    if (Name.isEmpty() || Name == OldName)
      return {};
    if (Name.contains(u'/')) {
      R.W().Messager->MessageDlg(R.App().Msg(76), mtError, mbOKOnly);
      return {};
    }
    // The new name replaces the last part of the path: /home/a/old with the text "new" gives
    // /home/a/new.
    const QString Target = AddTrailingBackslash(QFileInfo(ID.Path).path()) + Name;
    // The thumbnail thread must finish first, as it may still be reading files under the old path.
    R.ThumbLink().WaitForThumbThread();
    StopFolderMonitor();
    const bool Renamed = RenameNoReplace(ID.Path, Target);
    // Saved before the monitor restarts, which could change errno.
    const int Error = errno;
    RestartFolderMonitor();
    if (!Renamed) {
      R.W().Messager->MessageDlg(RenameFailureText(ID.Path, Target, Error), mtError, mbOKOnly);
      return {};
    }
    // The browser follows the new name through the smart refresh.
    {
      const QSignalBlocker Block(R.W().DirTree);
      R.W().DirTree->setCurrentItem(Node);
    }
    // FollowTreeRename reads this and opens the folder under its new name. The context folder is
    // dropped because its path may no longer exist.
    FTreeRenamed = true;
    FTreeContextFolder.clear();
    return Target;
  } catch (...) {
    return {};
  }
}

void TFolderNav::BrowserContentListClick() {
  if (!R.Form().MainWinReady() || R.W().BrowserContentList->property("Tag").toInt() == 1 ||
      !R.Form().Placed())
    return;
  if (R.W().ListView->isVisible())
    R.W().ListView->ActiveView()->setFocus();
  TProgramSettings &S = R.App().Settings();
  const int Index = R.W().BrowserContentList->currentIndex();
  // Choosing the entry already in force does not scan the folder again.
  if (Index == S.BrowserContent)
    return;
  R.ThumbLink().WaitForThumbThread();
  // An index outside 0 to 2, such as -1 for no selection, is stored as 2.
  S.BrowserContent = Index >= 0 && Index <= 2 ? Index : 2;
  // The filter is rebuilt after the setting is stored and before the folder is opened, since the
  // scan takes its extensions from that filter.
  R.List().BuildExtensionFilter();
  if (FolderExistsQuiet(FCurrentFolder))
    GoToFolder(FCurrentFolder);
}
