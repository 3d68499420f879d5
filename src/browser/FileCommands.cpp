// The browser's file commands: files to and from the clipboard, deleting, copying and moving to
// a chosen folder, and deleting the shown file. The shell-browser object carries the entries.

#include "FileCommands.h"
#include "viewer/FullScreenRoom.h"
#include "viewer/Viewer.h"
#include "browser/FolderNav.h"
#include "browser/ThumbCacheLink.h"
#include "editing/Editing.h"

#include <algorithm>

#include <QApplication>
#include <QFileInfo>
#include <QLabel>

#include "browser/FolderList.h"
#include "app/MainWin.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/ListInput.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"
#include "viewer/FullScreenWindow.h"
#include "settings/ProgramSettings.h"
#include "app/WaitingMessageWindow.h"
#include "browser/CopyMoveFolder.h"
#include "controls/FileListModel.h"
#include "controls/ShellFolderTree.h"
#include "imagecore/ImgProc.h"
#include "platform/DropFileSource.h"
#include "platform/DropTarget.h"
#include "platform/ShellFileOps.h"
#include "platform/ShellLister.h"
#include "platform/ShellUtils.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/Timer.h"

namespace {

// Raised for the guarded operations; cleared on every exit.
class TGuard {
public:
  // The flag has to be tested before a guard is made. A second guard on a flag already raised
  // would clear it at its own exit, while the outer operation still runs.
  explicit TGuard(bool &Flag) : FFlag(Flag) { FFlag = true; }
  ~TGuard() { FFlag = false; }
  TGuard(const TGuard &) = delete;
  TGuard &operator=(const TGuard &) = delete;

private:
  bool &FFlag;
};

// The hourglass for a scope; the cursor before it comes back.
class TBusyCursor {
public:
  // FHad is read before the hourglass is set, because members are initialised before the body
  // runs. In nested scopes the inner one finds a cursor already there and leaves it for the outer
  // one to remove.
  explicit TBusyCursor(TMainWin *Win) : FWin(Win), FHad(QApplication::overrideCursor() != nullptr) {
    FWin->ShowBusyCursor();
  }
  ~TBusyCursor() {
    if (!FHad)
      FWin->HideBusyCursor();
  }
  TBusyCursor(const TBusyCursor &) = delete;
  TBusyCursor &operator=(const TBusyCursor &) = delete;

private:
  TMainWin *FWin;
  bool FHad;
};

} // namespace

// ---- The shell-browser object

TFileCommands::TFileCommands(TFrameRooms &R, QWidget &Form) : R(R), FForm(Form) {}

TFileCommands::~TFileCommands() {
  // Children of the form that call the room back: they go while the room is whole (a drag still
  // over the tree leaves through the room's handlers).
  delete FDirTreeDropTarget;
  delete FDropFileSource1;
}

// One lister is made at first use and shared by the commands, so each has to fill it before use
// and cannot count on what an earlier one left in it. The owner is set at each call, since the
// full-screen window may have opened or closed in between.
TShellLister &TFileCommands::ActiveShellLister() {
  if (!FShellLister)
    FShellLister = std::make_unique<TShellLister>(R.App().OwnerWindow());
  FShellLister->Owner = GetOperationOwnerHandle();
  return *FShellLister;
}

QWidget *TFileCommands::GetOperationOwnerHandle() const {
  // The full-screen window stays on top: what it does not own would open behind it.
  if (R.App().Viewer().IsFullScreen())
    return R.App().Viewer().GetFullScreenWindow();
  return R.App().OwnerWindow();
}

// Fills the lister with the full paths of selected items that still exist on disk. Tag counts the
// folders among them: 2 folders and 3 files give 5 paths and Tag 2. The delete and transfer
// commands read a Tag above 0 as a reason to take the shell operation for many items, even for a
// single entry.
void TFileCommands::LoadSelectionIntoShellLister(TShellLister &Lister) {
  Lister.MultiObjects.clear();
  Lister.ObjectName.clear();
  Lister.Folder = R.App().Browser().GetCurrentFolder();
  Lister.Tag = 0;
  TFileListView *List = R.App().Browser().GetActiveListView();
  if (!List)
    return;
  for (int Row : List->SelectedRows()) {
    const TMyMCThumbnail *Rec = List->Model()->Record(Row);
    // Such a record gives no path that could be handed to the shell.
    if (!Rec || Rec->FolderPath.isEmpty() || Rec->NameUndecodable)
      continue;
    const QString Path = Rec->FullPath();
    if (Rec->IsFolder) {
      if (FolderExistsQuiet(Path)) {
        Lister.MultiObjects << Path;
        ++Lister.Tag;
      }
    } else if (FileExistsNotDir(Path)) {
      Lister.MultiObjects << Path;
    }
  }
}

// Tag stays as it is; callers that use it read and reset it themselves. They also take a copy of
// the paths first if they still need them.
void TFileCommands::ClearShellListerSelection(TShellLister &Lister) {
  Lister.MultiObjects.clear();
  Lister.ObjectName.clear();
  Lister.Folder.clear();
}

// True when the file is the one requested from the preloader or the one it holds. The empty name
// is ruled out first, as it would match when the preloader has no file. Callers suspend preloading
// on true, so that the file is not being read while it is deleted or moved.
bool TFileCommands::PreloaderReads(const QString &FileName) const {
  return !FileName.isEmpty() && (R.View().GetPreloadRequestFile().compare(FileName, Qt::CaseInsensitive) == 0 ||
                                 R.App().Viewer().GetPreloadedFile().compare(FileName, Qt::CaseInsensitive) == 0);
}

// ---- Clipboard

void TFileCommands::CopyFilesToClipboard() {
  FilesToClipboard(false);
}

void TFileCommands::CutFilesToClipboard() {
  FilesToClipboard(true);
}

void TFileCommands::FilesToClipboard(bool Cut) {
  try {
    if (R.Nav().VirtualFolder() || !FolderExistsQuiet(R.App().Browser().GetCurrentFolder()))
      return;
    TShellLister &L = ActiveShellLister();
    LoadSelectionIntoShellLister(L);
    if (L.Objects().isEmpty())
      return;
    // A copy leaves the lister filled. The cut below first completes the viewer's full quality
    // load and empties the lister afterwards.
    if (!Cut) {
      L.InvokeVerb(QStringLiteral("copy"));
      return;
    }
    R.App().Viewer().CompleteFullQualityLoad(true);
    L.InvokeVerb(QStringLiteral("cut"));
    ClearShellListerSelection(L);
  } catch (...) {
  }
}

void TFileCommands::PasteFilesFromClipboard() {
  // A picture on the clipboard is not pasted into the list.
  if (FFileOperationRunning || !ClipboardHasFiles())
    return;
  // Raised after the test above and lowered on each way out, including the early return for a
  // virtual or vanished folder.
  const TGuard Guard(FFileOperationRunning);
  const TBusyCursor Busy(R.App().OwnerWindow());
  TViewerDocument &V = R.App().Viewer();
  TBrowserFolder &B = R.App().Browser();
  TShellFolderTree *DirTree = R.W().DirTree;
  const QString Current = B.GetCurrentFolder();
  if (R.Nav().VirtualFolder() || !FolderExistsQuiet(Current))
    return;
  R.Nav().StopFolderMonitor();
  // Tells the end of the method whether the monitor is running again already, so that it is
  // restarted once, on the normal paths as well as after an exception.
  bool MonitorRestarted = false;
  try {
    TShellLister &L = ActiveShellLister();
    // Paste acts on the open folder and not on selected items, so the folder itself is the object
    // and the list of several is emptied.
    L.MultiObjects.clear();
    L.Folder = Current;
    L.ObjectName = Current;
    // Compared after the rescan: a different number means that folders were pasted, and the whole
    // tree is read again.
    const int Folders = B.GetFolderCount();
    V.SuspendPreload(true);
    V.PauseDelayedImageUpdates(true, 0);
    B.SetBusy(true);
    B.SetControlsEnabled(false);
    // The inner try lets the lines below undo the suspended preload, the paused updates, the busy
    // state and the disabled controls even when the verb throws.
    try {
      L.InvokeVerb(QStringLiteral("paste"));
    } catch (...) {
    }
    B.SetControlsEnabled(true);
    B.SetBusy(false);
    V.SuspendPreload(false);
    ClearShellListerSelection(L);
    V.PauseDelayedImageUpdates(false, 0);
    if (DirTree->SelectedNode())
      DirTree->RefreshNode(DirTree->SelectedNode());
    // While the thumbnail thread works, the list is not rescanned here: a quiet rescan is marked
    // and the tree refreshed. Otherwise the thread is waited for and the monitor restarted before
    // the direct rescan.
    if (R.ThumbLink().ThumbThreadBusy()) {
      B.MarkQuietRescan();
      DirTree->RefreshAll();
    } else {
      R.ThumbLink().WaitForThumbThread();
      R.Nav().RestartFolderMonitor();
      MonitorRestarted = true;
      R.List().RescanCurrentFolder();
      if (B.GetFolderCount() != Folders)
        DirTree->RefreshAll();
    }
  } catch (...) {
  }
  if (!MonitorRestarted)
    R.Nav().RestartFolderMonitor();
}

// ---- Deleting

void TFileCommands::DeleteSelectedFiles(bool ShiftHeld) {
  if (FFileOperationRunning)
    return;
  const TGuard Guard(FFileOperationRunning);
  TViewerDocument &V = R.App().Viewer();
  TBrowserFolder &B = R.App().Browser();
  TShellFolderTree *DirTree = R.W().DirTree;
  const int Total = B.GetFolderCount() + B.GetFileCount();
  // The value returned is the interval to give back to ResumeDrawImage. That call stands after the
  // outer catch, so drawing resumes however the deletion ends.
  const int SavedInterval = R.View().HoldDrawImage();
  try {
    const QString Current = B.GetCurrentFolder();
    if (!R.Nav().VirtualFolder() && FolderExistsQuiet(Current)) {
      TShellLister &L = ActiveShellLister();
      LoadSelectionIntoShellLister(L);
      // Tag and the paths are taken out here, because Tag is reset at once and the lister is
      // emptied before the result is used. Forced means that at least one folder is among the
      // items.
      const bool Forced = L.Tag > 0;
      const QStringList Items = L.Objects();
      L.Tag = 0;
      bool Deleted = false;
      // The rows are noted before the deletion; afterwards they would no longer name the deleted
      // items.
      const QList<int> Rows = B.GetActiveListView()->SelectedRows();
      if (!Items.isEmpty()) {
        R.Nav().StopFolderMonitor();
        V.PauseDelayedImageUpdates(true, 0);
        B.SetBusy(true);
        B.SetControlsEnabled(false);
        try {
          // Several items or any folder go to the shell in one operation. A single file takes the
          // other branch, where the SingleFileDeletion setting decides how it is deleted.
          if (Items.size() != 1 || Forced) {
            V.SuspendPreload(true);
            const bool Done = ShellDeleteFiles(GetOperationOwnerHandle(), Items, ShiftHeld);
            // A link whose target is missing does not exist for QFileInfo although the link itself
            // is still there, so links are tested as well.
            const auto Gone = [](const QString &Item) {
              const QFileInfo F(Item);
              return !F.exists() && !F.isSymLink();
            };
            // Folders and long lists count as deleted once their first item is gone; a delete
            // stopped part way has still changed the folder when any item went.
            Deleted = Forced || Items.size() >= 50 ? Gone(Items.front())
                                                   : Done || std::any_of(Items.begin(), Items.end(), Gone);
          } else {
            // For a single file, preloading stops just when the preloader has to do with that very
            // file; the branch above stops it for the whole batch.
            if (PreloaderReads(Items[0]))
              V.SuspendPreload(true);
            R.Form().SetNoPreload(true);
            if (QFileInfo::exists(Items[0]))
              Deleted = DeleteSingleFile(Items[0], ShiftHeld);
          }
        } catch (...) {
        }
        // Reached after an exception too, so that controls, busy state, preload, monitor and
        // delayed updates all come back.
        B.SetControlsEnabled(true);
        B.SetBusy(false);
        V.SuspendPreload(false);
        R.Nav().RestartFolderMonitor();
        V.PauseDelayedImageUpdates(false, 100);
      }
      ClearShellListerSelection(L);
      if (Deleted) {
        const TBusyCursor Busy(R.App().OwnerWindow());
        // The item after the first deleted one takes the focus.
        if (!Rows.isEmpty())
          R.List().FocusRowAfterRescan(*std::min_element(Rows.begin(), Rows.end()));
        // The row to focus is handed over above, before this refresh uses it. With rows 7, 4 and 9
        // deleted it is row 4, the smallest, as the selected rows need not come sorted.
        B.RefreshCurrentFolder();
        if (B.GetFolderCount() + B.GetFileCount() != Total) {
          R.List().SelectFocusedIfNone();
          R.List().ScrollFocusedIntoView();
        }
        // The tree changes when folders were deleted. In full screen its selected node is
        // refreshed just when that node is the open folder.
        if (Forced && (!V.IsFullScreen() || IsSameFolder(DirTree->SelectedFolder(), B.GetCurrentFolder())) &&
            DirTree->SelectedNode())
          DirTree->RefreshNode(DirTree->SelectedNode());
      }
    }
  } catch (...) {
  }
  R.View().ResumeDrawImage(SavedInterval);
}

// Deletes one file by the mode from the settings and returns whether that succeeded; an exception
// counts as failure. Modes 1 and 3 show a note meanwhile, and a note that cannot be made does not
// stop the deletion.
bool TFileCommands::DeleteSingleFile(const QString &FileName, bool ShiftHeld) {
  const int Mode = R.App().Settings().SingleFileDeletion;
  std::unique_ptr<TWaitingMessageWindow> Waiting;
  // Taken before the note is built. If building it and deleting take 120 ms together, the loop
  // below holds the note for about 80 ms more.
  const int64_t Start = TFrameForm::TickCount();
  if (Mode == 1 || Mode == 3) {
    try {
      Waiting = std::make_unique<TWaitingMessageWindow>(GetOperationOwnerHandle());
      Waiting->MessageLabel->setText(R.App().Msg(70));
      Waiting->show();
      // Lets the note paint while keys and clicks stay queued, so no other command can start from
      // here.
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    } catch (...) {
      Waiting.reset();
    }
  }
  bool Ok = false;
  try {
    Ok = DeleteFileByMode(GetOperationOwnerHandle(), FileName, Mode, ShiftHeld);
  } catch (...) {
  }
  // The note stays up long enough to be read.
  while (Waiting && TFrameForm::TickCount() - Start < 200)
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
  Waiting.reset();
  // Drops the keys queued meanwhile, so that a repeated Delete press does not go on to the next
  // file.
  FlushKeyboardMessages();
  return Ok;
}

void TFileCommands::DeleteShownFile() {
  TMainWin *Owner = R.App().OwnerWindow();
  const TBusyCursor Busy(Owner);
  TViewerDocument &V = R.App().Viewer();
  TBrowserFolder &B = R.App().Browser();
  const QString Shown = V.GetCurrentFile();
  if (Shown.isEmpty() || !FileExistsNotDir(Shown))
    return;
  // Noted before the deletion, since the refresh below changes the list.
  const int Index = R.View().GetCurrentItemIndex();
  bool Deleted = false;
  try {
    if (PreloaderReads(Shown))
      V.SuspendPreload(true);
    R.Form().SetNoPreload(true);
    V.PauseDelayedImageUpdates(true, 0);
    B.SetBusy(true);
    B.SetControlsEnabled(false);
    R.Nav().StopFolderMonitor();
    // The hourglass is taken off while the deletion may show a window of its own, and put back for
    // the refresh.
    Owner->HideBusyCursor();
    Deleted = DeleteSingleFile(Shown, EventShiftHeld());
    Owner->ShowBusyCursor();
  } catch (...) {
  }
  // This block follows the catch and undoes each pause made above, whether or not the file was
  // deleted.
  R.Nav().RestartFolderMonitor();
  B.SetControlsEnabled(true);
  B.SetBusy(false);
  V.SuspendPreload(false);
  V.PauseDelayedImageUpdates(false, 150);
  try {
    if (Deleted)
      B.RefreshCurrentFolder();
    // Asks the disk and not Deleted, so the view also moves on when the file is gone although the
    // deletion reported failure. The undo steps belonged to the vanished picture and are cleared.
    if (!QFileInfo::exists(Shown)) {
      if (R.W().Img.Proc()->UndoCount() > 0 || R.W().Img.Proc()->RedoCount() > 0)
        R.Editing().ClearUndoRedo();
      // Index is the old place of the deleted file, which the following file takes once the list
      // is refreshed.
      R.View().SelectItemAt(Index);
    }
    if (Deleted)
      R.List().SelectFocusedIfNone();
    R.ListInput().ResetMouseTracking();
  } catch (...) {
  }
}

void TFileCommands::Delete2Click() {
  if (FFileOperationBusy)
    return;
  // A flag of its own, apart from FFileOperationRunning. Events are processed during a deletion,
  // and a second call arriving then returns at the test above.
  FFileOperationBusy = true;
  try {
    // With a selection marked in the image the command goes to the editing code, not to the shown
    // file.
    if (R.W().Img.Selected()) {
      R.Editing().Delete1Click();
    } else {
      DeleteShownFile();
      R.View().SyncCurrentItemIndex();
    }
  } catch (...) {
  }
  FFileOperationBusy = false;
}

// ---- Copy and move to a folder

QString TFileCommands::ChooseTargetFolder(QWidget *OwnerForm, int Mode, TShellLister &Lister, int Count) {
  try {
    TMainWin *Owner = R.App().OwnerWindow();
    // The dialog is made once and kept by the main window. Its fields still hold the values of the
    // last use, so all the inputs are set again before it is shown.
    auto *Dlg = qobject_cast<TCopyMoveFolder *>(Owner->FCopyMoveFolder);
    if (!Dlg) {
      Dlg = new TCopyMoveFolder(Owner);
      Owner->FCopyMoveFolder = Dlg;
    }
    const QStringList Items = Lister.Objects();
    QString Single;
    if (Items.size() == 1 && !Items[0].trimmed().isEmpty())
      Single = QFileInfo(RemoveTrailingBackslash(Items[0])).fileName();
    Dlg->SingleName = Single;
    Dlg->Sources = Items;
    Dlg->FileCount = Single.isEmpty() ? Count : 1;
    Dlg->Mode = Mode;
    Dlg->CallerForm = OwnerForm;
    R.App().ShowModalForm(Dlg);
    // A folder made in the dialog raises Tag, which the caller reads as Forced: it then takes the
    // operation for many items and refreshes the tree.
    if (Lister.Tag == 0 && Dlg->FolderCreated)
      Lister.Tag = 1;
    // An empty result means that no folder was chosen, and the caller stops there.
    return Dlg->ChosenFolder.isEmpty() ? QString() : AddTrailingBackslash(Dlg->ChosenFolder);
  } catch (...) {
    return {};
  }
}

void TFileCommands::CopySelectionToFolder(TShellLister &Lister) {
  TransferSelectionToFolder(Lister, false);
}

void TFileCommands::MoveSelectionToFolder(TShellLister &Lister) {
  TransferSelectionToFolder(Lister, true);
}

void TFileCommands::TransferSelectionToFolder(TShellLister &Lister, bool Move) {
  if (FFileOperationRunning)
    return;
  const TGuard Guard(FFileOperationRunning);
  TViewerDocument &V = R.App().Viewer();
  TBrowserFolder &B = R.App().Browser();
  try {
    const QStringList Items = Lister.Objects();
    const QString Target =
        ChooseTargetFolder(GetOperationOwnerHandle(), Move ? 1 : 0, Lister, static_cast<int>(Items.size()));
    // Read after the dialog, which may have raised Tag from 0 to 1.
    const bool Forced = Lister.Tag > 0;
    Lister.Tag = 0;
    if (Target.isEmpty() || !FolderExistsQuiet(Target) || Items.isEmpty())
      return;
    // True for a copy into the open folder. Even a single file then takes the general operation,
    // and the list is refreshed at the end, as it gains the new file.
    const bool Same = !Move && IsSameFolder(Target, B.GetCurrentFolder());
    const int Total = B.GetFolderCount() + B.GetFileCount();
    const TBusyCursor Busy(R.App().OwnerWindow());
    QWidget *Owner = GetOperationOwnerHandle();
    if (!Forced && Items.size() == 1 && !Same) {
      const QString Source = Items[0];
      ClearShellListerSelection(Lister);
      if (PreloaderReads(Source))
        V.SuspendPreload(true);
      R.Form().SetNoPreload(true);
      // A move takes the file out of the open folder, so the monitor and the delayed updates rest
      // meanwhile. A copy to another folder leaves them running.
      if (Move) {
        R.Nav().StopFolderMonitor();
        V.PauseDelayedImageUpdates(true, 0);
      }
      B.SetBusy(true);
      B.SetControlsEnabled(false);
      FlushMouseMessages();
      FlushKeyboardMessages();
      try {
        ShellCopyOrMoveFile(Owner, Move, Source, Target);
      } catch (...) {
      }
      B.SetControlsEnabled(true);
      B.SetBusy(false);
      V.SuspendPreload(false);
      if (Move) {
        V.PauseDelayedImageUpdates(false, 0);
        R.Nav().RestartFolderMonitor();
        // The list is refreshed just when the source is really gone; a move that was cancelled or
        // failed leaves list and selection as they are.
        if (!QFileInfo::exists(Source)) {
          B.RefreshCurrentFolder();
          R.List().SelectFocusedIfNone();
          R.View().SyncCurrentItemIndex();
        }
      }
      return;
    }
    // Several entries, folders, a folder the dialog made, or a copy beside the originals: one
    // operation with progress; a copy into its own folder gets new names.
    if (Move)
      R.Nav().StopFolderMonitor();
    // Items is a copy of its own, so the lister can be emptied before the operation uses the
    // paths.
    ClearShellListerSelection(Lister);
    V.SuspendPreload(true);
    if (Move)
      V.PauseDelayedImageUpdates(true, 0);
    B.SetBusy(true);
    B.SetControlsEnabled(false);
    FlushMouseMessages();
    FlushKeyboardMessages();
    bool Ok = false;
    try {
      bool Aborted = false;
      Ok = ShellFileOperation(Owner, Items, {Target}, Aborted, 0, Move ? FO_MOVE : FO_COPY);
    } catch (...) {
    }
    B.SetControlsEnabled(true);
    B.SetBusy(false);
    V.SuspendPreload(false);
    if (!Move) {
      // A copy elsewhere does not change the open folder, so its list is left alone. Forced still
      // refreshes the tree, for copied folders or one made in the dialog.
      if (Ok && Same)
        B.RefreshCurrentFolder();
      if (Forced)
        R.W().DirTree->RefreshAll();
      return;
    }
    V.PauseDelayedImageUpdates(false, 0);
    R.Nav().RestartFolderMonitor();
    B.RefreshCurrentFolder();
    // The counts taken before the move show whether items left the list; if not, focus and scroll
    // position stay as the refresh left them.
    if (B.GetFolderCount() + B.GetFileCount() != Total) {
      R.List().SelectFocusedIfNone();
      R.List().ScrollFocusedIntoView();
      R.View().SyncCurrentItemIndex();
    }
    if (Forced)
      R.W().DirTree->RefreshAll();
  } catch (...) {
  }
}

void TFileCommands::Context_CopyToClick() {
  CopyOrMoveSelectionToFolder(false);
}

void TFileCommands::Context_MoveToClick() {
  CopyOrMoveSelectionToFolder(true);
}

void TFileCommands::CopyOrMoveSelectionToFolder(bool Move) {
  try {
    TShellLister &L = ActiveShellLister();
    LoadSelectionIntoShellLister(L);
    if (Move)
      MoveSelectionToFolder(L);
    else
      CopySelectionToFolder(L);
    // Runs after a cancelled dialog as well, since the dialog took the focus either way.
    RestoreFullScreenFocus();
  } catch (...) {
  }
}

void TFileCommands::RestoreFullScreenFocus() {
  if (!R.App().Viewer().IsFullScreen())
    return;
  // The focus goes back to the thumbnail panel when it is open, else to the picture.
  if (R.Full().FullScreenWindow()->ThumbnailPanelShown())
    R.Full().FullScreenWindow()->ShowThumbnailPanel();
  else
    R.View().FocusImageView();
}

void TFileCommands::BntCopyToClick() {
  CopyOrMoveFromButton(false);
}

void TFileCommands::BntMoveToClick() {
  CopyOrMoveFromButton(true);
}

void TFileCommands::CopyOrMoveFromButton(bool Move) {
  TFileListView *ListView = R.W().ListView;
  if (ListView->SelectedCount() == 0)
    return;
  CopyOrMoveSelectionToFolder(Move);
  if (R.App().Viewer().IsBrowserView())
    ListView->ActiveView()->setFocus();
}

void TFileCommands::CopytoFolder1Click() {
  // The copy works on the list's selection, so the shown file is selected first. If it cannot be
  // selected, nothing is copied, and other selected files are not taken in its place.
  if (R.View().SelectAndShowFileNoScroll(R.App().Viewer().GetCurrentFile()))
    Context_CopyToClick();
}

void TFileCommands::MovetoFolder1Click() {
  if (R.View().SelectAndShowFileNoScroll(R.App().Viewer().GetCurrentFile()))
    Context_MoveToClick();
}
