// The browser's file commands: files to and from the clipboard, deleting, copying and moving to
// a chosen folder, and deleting the shown file. The shell-browser object carries the entries.

#include "MainFrame.h"
#include "browser/ThumbCacheLink.h"
#include "editing/Editing.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>

#include "app/MainWin.h"
#include "viewer/FullScreenWindow.h"
#include "settings/ProgramSettings.h"
#include "app/WaitingMessageWindow.h"
#include "browser/CopyMoveFolder.h"
#include "controls/FileListModel.h"
#include "controls/ShellFolderTree.h"
#include "imagecore/ImgProc.h"
#include "platform/ShellFileOps.h"
#include "platform/ShellLister.h"
#include "platform/ShellUtils.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/Timer.h"

namespace {

// Raised for the guarded operations; cleared on every exit.
class TGuard {
public:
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

TShellLister &TMainFrame::ActiveShellLister() {
  if (!ShellLister)
    ShellLister = std::make_unique<TShellLister>(FOwner);
  ShellLister->Owner = GetOperationOwnerHandle();
  return *ShellLister;
}

QWidget *TMainFrame::GetOperationOwnerHandle() const {
  // The full-screen window stays on top: what it does not own would open behind it.
  if (IsFullScreen())
    return FFullScreenWindow.get();
  return FOwner;
}

void TMainFrame::LoadSelectionIntoShellLister(TShellLister &Lister) {
  Lister.MultiObjects.clear();
  Lister.ObjectName.clear();
  Lister.Folder = FCurrentFolder;
  Lister.Tag = 0;
  TFileListView *List = GetActiveListView();
  if (!List)
    return;
  for (int Row : List->SelectedRows()) {
    const TMyMCThumbnail *R = List->Model()->Record(Row);
    if (!R || R->FolderPath.isEmpty() || R->NameUndecodable)
      continue;
    const QString Path = R->FullPath();
    if (R->IsFolder) {
      if (FolderExistsQuiet(Path)) {
        Lister.MultiObjects << Path;
        ++Lister.Tag;
      }
    } else if (FileExistsNotDir(Path)) {
      Lister.MultiObjects << Path;
    }
  }
}

void TMainFrame::ClearShellListerSelection(TShellLister &Lister) {
  Lister.MultiObjects.clear();
  Lister.ObjectName.clear();
  Lister.Folder.clear();
}

bool TMainFrame::PreloaderReads(const QString &FileName) const {
  return !FileName.isEmpty() && (PreloadRequestFile.compare(FileName, Qt::CaseInsensitive) == 0 ||
                                 PreloadedFile.compare(FileName, Qt::CaseInsensitive) == 0);
}

// ---- Clipboard

void TMainFrame::CopyFilesToClipboard() {
  FilesToClipboard(false);
}

void TMainFrame::CutFilesToClipboard() {
  FilesToClipboard(true);
}

void TMainFrame::FilesToClipboard(bool Cut) {
  try {
    if (FVirtualFolder || !FolderExistsQuiet(FCurrentFolder))
      return;
    TShellLister &L = ActiveShellLister();
    LoadSelectionIntoShellLister(L);
    if (L.Objects().isEmpty())
      return;
    if (!Cut) {
      L.InvokeVerb(QStringLiteral("copy"));
      return;
    }
    CompleteFullQualityLoad(true);
    L.InvokeVerb(QStringLiteral("cut"));
    ClearShellListerSelection(L);
  } catch (...) {
  }
}

void TMainFrame::PasteFilesFromClipboard() {
  if (FFileOperationRunning)
    return;
  const TGuard Guard(FFileOperationRunning);
  const TBusyCursor Busy(FOwner);
  if (FVirtualFolder || !FolderExistsQuiet(FCurrentFolder))
    return;
  StopFolderMonitor();
  bool MonitorRestarted = false;
  try {
    TShellLister &L = ActiveShellLister();
    L.MultiObjects.clear();
    L.Folder = FCurrentFolder;
    L.ObjectName = FCurrentFolder;
    const int Folders = FFolderCount;
    SuspendPreload(true);
    PauseDelayedImageUpdates(true, 0);
    SetBusy(true);
    SetControlsEnabled(false);
    try {
      L.InvokeVerb(QStringLiteral("paste"));
    } catch (...) {
    }
    SetControlsEnabled(true);
    SetBusy(false);
    SuspendPreload(false);
    ClearShellListerSelection(L);
    PauseDelayedImageUpdates(false, 0);
    if (DirTree->SelectedNode())
      DirTree->RefreshNode(DirTree->SelectedNode());
    if (FRooms.ThumbLink().ThumbThreadBusy()) {
      FRescanPending = true;
      DirTree->RefreshAll();
    } else {
      FRooms.ThumbLink().WaitForThumbThread();
      RestartFolderMonitor();
      MonitorRestarted = true;
      RescanCurrentFolder();
      if (FFolderCount != Folders)
        DirTree->RefreshAll();
    }
  } catch (...) {
  }
  if (!MonitorRestarted)
    RestartFolderMonitor();
}

// ---- Deleting

void TMainFrame::DeleteSelectedFiles() {
  if (FFileOperationRunning)
    return;
  const TGuard Guard(FFileOperationRunning);
  const int Total = FFolderCount + FFileCount;
  const int SavedInterval = DrawImageTimer ? DrawImageTimer->Interval() : 0;
  if (DrawImageTimer)
    DrawImageTimer->SetInterval(0);
  try {
    if (!FVirtualFolder && FolderExistsQuiet(FCurrentFolder)) {
      TShellLister &L = ActiveShellLister();
      LoadSelectionIntoShellLister(L);
      const bool Forced = L.Tag > 0;
      const QStringList Items = L.Objects();
      L.Tag = 0;
      bool Deleted = false;
      if (!Items.isEmpty()) {
        StopFolderMonitor();
        PauseDelayedImageUpdates(true, 0);
        SetBusy(true);
        SetControlsEnabled(false);
        try {
          if (Items.size() != 1 || Forced) {
            SuspendPreload(true);
            // Folders and long lists go through the verb, the rest straight to the trash.
            if (Forced || Items.size() >= 50)
              Deleted = L.InvokeVerb(QStringLiteral("delete"));
            else
              Deleted = ShellDeleteFiles(GetOperationOwnerHandle(), Items);
          } else {
            if (PreloaderReads(Items[0]))
              SuspendPreload(true);
            FNoPreload = true;
            if (QFileInfo::exists(Items[0]))
              Deleted = DeleteSingleFile(Items[0]);
          }
        } catch (...) {
        }
        SetControlsEnabled(true);
        SetBusy(false);
        SuspendPreload(false);
        RestartFolderMonitor();
        PauseDelayedImageUpdates(false, 100);
      }
      ClearShellListerSelection(L);
      if (Deleted) {
        const TBusyCursor Busy(FOwner);
        RefreshCurrentFolder();
        if (FFolderCount + FFileCount != Total) {
          SelectFocusedIfNone();
          ScrollFocusedIntoView();
        }
        if (Forced && (!IsFullScreen() || IsSameFolder(DirTree->SelectedFolder(), FCurrentFolder)) &&
            DirTree->SelectedNode())
          DirTree->RefreshNode(DirTree->SelectedNode());
      }
    }
  } catch (...) {
  }
  if (DrawImageTimer && DrawImageTimer->Interval() == 0 && SavedInterval > 0)
    DrawImageTimer->SetInterval(SavedInterval);
}

bool TMainFrame::DeleteSingleFile(const QString &FileName) {
  const int Mode = Settings().SingleFileDeletion;
  std::unique_ptr<TWaitingMessageWindow> Waiting;
  const int64_t Start = TickCount();
  if (Mode == 1 || Mode == 3) {
    try {
      Waiting = std::make_unique<TWaitingMessageWindow>(GetOperationOwnerHandle());
      Waiting->MessageLabel->setText(Msg(70));
      Waiting->show();
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    } catch (...) {
      Waiting.reset();
    }
  }
  bool Ok = false;
  try {
    Ok = DeleteFileByMode(GetOperationOwnerHandle(), FileName, Mode);
  } catch (...) {
  }
  // The note stays up long enough to be read.
  while (Waiting && TickCount() - Start < 200)
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
  Waiting.reset();
  FlushKeyboardMessages();
  return Ok;
}

void TMainFrame::DeleteShownFile() {
  const TBusyCursor Busy(FOwner);
  const QString Shown = CurrentFile;
  if (Shown.isEmpty() || !FileExistsNotDir(Shown))
    return;
  const int Index = GetCurrentItemIndex();
  bool Deleted = false;
  try {
    if (PreloaderReads(Shown))
      SuspendPreload(true);
    FNoPreload = true;
    PauseDelayedImageUpdates(true, 0);
    SetBusy(true);
    SetControlsEnabled(false);
    StopFolderMonitor();
    FOwner->HideBusyCursor();
    Deleted = DeleteSingleFile(Shown);
    FOwner->ShowBusyCursor();
  } catch (...) {
  }
  RestartFolderMonitor();
  SetControlsEnabled(true);
  SetBusy(false);
  SuspendPreload(false);
  PauseDelayedImageUpdates(false, 150);
  try {
    if (Deleted)
      RefreshCurrentFolder();
    if (!QFileInfo::exists(Shown)) {
      if (Img.Proc()->UndoCount() > 0 || Img.Proc()->RedoCount() > 0)
        FRooms.Editing().ClearUndoRedo();
      SelectItemAt(Index);
    }
    if (Deleted)
      SelectFocusedIfNone();
    ResetMouseTracking();
  } catch (...) {
  }
}

void TMainFrame::Delete2Click() {
  if (FileOperationBusy)
    return;
  FileOperationBusy = true;
  try {
    if (Img.Selected()) {
      FRooms.Editing().Delete1Click();
    } else {
      DeleteShownFile();
      SyncCurrentItemIndex();
    }
  } catch (...) {
  }
  FileOperationBusy = false;
}

// ---- Copy and move to a folder

QString TMainFrame::ChooseTargetFolder(QWidget *OwnerForm, int Mode, TShellLister &Lister, int Count) {
  try {
    auto *Dlg = qobject_cast<TCopyMoveFolder *>(FOwner->FCopyMoveFolder);
    if (!Dlg) {
      Dlg = new TCopyMoveFolder(FOwner);
      FOwner->FCopyMoveFolder = Dlg;
    }
    const QStringList Items = Lister.Objects();
    QString Single;
    if (Items.size() == 1 && !Items[0].trimmed().isEmpty())
      Single = QFileInfo(RemoveTrailingBackslash(Items[0])).fileName();
    Dlg->SingleName = Single;
    Dlg->FileCount = Single.isEmpty() ? Count : 1;
    Dlg->Mode = Mode;
    Dlg->CallerForm = OwnerForm;
    ShowModalForm(Dlg);
    if (Lister.Tag == 0 && Dlg->FolderCreated)
      Lister.Tag = 1;
    return Dlg->ChosenFolder.isEmpty() ? QString() : AddTrailingBackslash(Dlg->ChosenFolder);
  } catch (...) {
    return {};
  }
}

void TMainFrame::CopySelectionToFolder(TShellLister &Lister) {
  TransferSelectionToFolder(Lister, false);
}

void TMainFrame::MoveSelectionToFolder(TShellLister &Lister) {
  TransferSelectionToFolder(Lister, true);
}

void TMainFrame::TransferSelectionToFolder(TShellLister &Lister, bool Move) {
  if (FFileOperationRunning)
    return;
  const TGuard Guard(FFileOperationRunning);
  try {
    const QStringList Items = Lister.Objects();
    const QString Target =
        ChooseTargetFolder(GetOperationOwnerHandle(), Move ? 1 : 0, Lister, static_cast<int>(Items.size()));
    const bool Forced = Lister.Tag > 0;
    Lister.Tag = 0;
    if (Target.isEmpty() || !FolderExistsQuiet(Target) || Items.isEmpty())
      return;
    const bool Same = !Move && IsSameFolder(Target, FCurrentFolder);
    const int Total = FFolderCount + FFileCount;
    const TBusyCursor Busy(FOwner);
    QWidget *Owner = GetOperationOwnerHandle();
    if (!Forced && Items.size() == 1 && !Same) {
      const QString Source = Items[0];
      ClearShellListerSelection(Lister);
      if (PreloaderReads(Source))
        SuspendPreload(true);
      FNoPreload = true;
      if (Move) {
        StopFolderMonitor();
        PauseDelayedImageUpdates(true, 0);
      }
      SetBusy(true);
      SetControlsEnabled(false);
      FlushMouseMessages();
      FlushKeyboardMessages();
      try {
        ShellCopyOrMoveFile(Owner, Move, Source, Target);
      } catch (...) {
      }
      SetControlsEnabled(true);
      SetBusy(false);
      SuspendPreload(false);
      if (Move) {
        PauseDelayedImageUpdates(false, 0);
        RestartFolderMonitor();
        if (!QFileInfo::exists(Source)) {
          RefreshCurrentFolder();
          SelectFocusedIfNone();
          SyncCurrentItemIndex();
        }
      }
      return;
    }
    // Several entries, folders, a folder the dialog made, or a copy beside the originals: one
    // operation with progress; a copy into its own folder gets new names.
    if (Move)
      StopFolderMonitor();
    ClearShellListerSelection(Lister);
    SuspendPreload(true);
    if (Move)
      PauseDelayedImageUpdates(true, 0);
    SetBusy(true);
    SetControlsEnabled(false);
    FlushMouseMessages();
    FlushKeyboardMessages();
    bool Ok = false;
    try {
      bool Aborted = false;
      Ok = ShellFileOperation(Owner, Items, {Target}, Aborted, 0, Move ? FO_MOVE : FO_COPY);
    } catch (...) {
    }
    SetControlsEnabled(true);
    SetBusy(false);
    SuspendPreload(false);
    if (!Move) {
      if (Ok && Same)
        RefreshCurrentFolder();
      if (Forced)
        DirTree->RefreshAll();
      return;
    }
    PauseDelayedImageUpdates(false, 0);
    RestartFolderMonitor();
    RefreshCurrentFolder();
    if (FFolderCount + FFileCount != Total) {
      SelectFocusedIfNone();
      ScrollFocusedIntoView();
      SyncCurrentItemIndex();
    }
    if (Forced)
      DirTree->RefreshAll();
  } catch (...) {
  }
}

void TMainFrame::Context_CopyToClick() {
  CopyOrMoveSelectionToFolder(false);
}

void TMainFrame::Context_MoveToClick() {
  CopyOrMoveSelectionToFolder(true);
}

void TMainFrame::CopyOrMoveSelectionToFolder(bool Move) {
  try {
    TShellLister &L = ActiveShellLister();
    LoadSelectionIntoShellLister(L);
    if (Move)
      MoveSelectionToFolder(L);
    else
      CopySelectionToFolder(L);
    RestoreFullScreenFocus();
  } catch (...) {
  }
}

void TMainFrame::RestoreFullScreenFocus() {
  if (!IsFullScreen())
    return;
  if (FFullScreenWindow->ThumbnailPanelShown())
    FFullScreenWindow->ShowThumbnailPanel();
  else
    FocusImageView();
}

void TMainFrame::BntCopyToClick() {
  CopyOrMoveFromButton(false);
}

void TMainFrame::BntMoveToClick() {
  CopyOrMoveFromButton(true);
}

void TMainFrame::CopyOrMoveFromButton(bool Move) {
  if (ListView->SelectedCount() == 0)
    return;
  CopyOrMoveSelectionToFolder(Move);
  if (IsBrowserView())
    ListView->ActiveView()->setFocus();
}

void TMainFrame::CopytoFolder1Click() {
  if (SelectAndShowFileNoScroll(CurrentFile))
    Context_CopyToClick();
}

void TMainFrame::MovetoFolder1Click() {
  if (SelectAndShowFileNoScroll(CurrentFile))
    Context_MoveToClick();
}
