// Folder refresh: the incremental refresh of the open folder's list, the rescan around it, the
// purge of stale cache rows, the full rebuild of a folder's thumbnails and the smart-refresh
// timer that carries deferred rescans.

#include "MainFrame.h"
#include "FileCommands.h"
#include "browser/ThumbCacheLink.h"
#include "browser/ListTags.h"
#include "editing/Editing.h"

#include <algorithm>
#include <unordered_map>

#include <QDir>
#include <QFileInfo>
#include <QLabel>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "settings/StringCollection99.h"
#include "controls/FileListModel.h"
#include "controls/ListSort.h"
#include "controls/ShellFolderTree.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"
#include "platform/base/Timer.h"
#include "thumbdb/ThumbCache.h"
#include "thumbdb/engine/MiniDB.h"
#include "viewer/FullScreenWindow.h"
#include "viewer/MainFrameViewer_p.h"

void TMainFrame::RefreshCurrentFolder(bool RefreshTree) {
  // While the thumbnail thread works, the rescan is only noted, and SmartRefreshTimerTimer
  // performs it once the thread is idle. The tree node is refreshed in either case.
  if (FRooms.ThumbLink().ThumbThreadBusy()) {
    FRescanPending = true;
  } else {
    FRooms.ThumbLink().WaitForThumbThread();
    RescanCurrentFolder();
  }
  if (RefreshTree && DirTree->SelectedNode())
    DirTree->RefreshNode(DirTree->SelectedNode());
}

// The folder is rescanned quietly at the next smart refresh.
void TMainFrame::MarkQuietRescan() {
  FRescanPending = true;
}

void TMainFrame::RescanCurrentFolder() {
  if (FVirtualFolder || FCurrentFolder.isEmpty())
    return;
  // The flag is cleared before the work, so a request that arrives during the rescan sets it again
  // and is not lost.
  FRescanPending = false;
  const TViewerBusyCursor Busy(!IsWindowedViewer());
  // The position is taken before rows disappear. If the shown file was item 5 and is gone, its
  // successor has moved up to 5, and SelectItemAt(Index) below lands on it.
  const int Index = GetCurrentItemIndex();
  try {
    if (FolderExistsQuiet(FCurrentFolder)) {
      // The thread must be at rest before records are changed or removed; it starts again only
      // after the cache has been opened and purged.
      FRooms.ThumbLink().WaitForThumbThread();
      RescanInProgress = true;
      FItemsAdded = false;
      const int N = RefreshFolderItems(FCurrentFolder);
      if (N <= 0) {
        // Slot -1 says that no folder is open in the cache; PurgeStaleCacheRows refuses to work on
        // a negative slot.
        if (FRooms.ThumbLink().ThumbCache())
          FRooms.ThumbLink().ThumbCache()->CurrentFolderSlot = -1;
      } else {
        FRooms.ThumbLink().OpenFolderCache(FCurrentFolder);
        // The purge needs both steps before it: the name index filled by RefreshFolderItems and
        // the cache opened for this folder.
        PurgeStaleCacheRows();
        // The flags are set before the start, so a check made right afterwards already sees a busy
        // thread.
        FRooms.ThumbLink().SetThumbThreadBusy(true);
        FRooms.ThumbLink().SetThumbThreadDone(false);
        FRooms.ThumbLink().StartThumbThread();
      }
      RescanInProgress = false;
      ShowNoItemsMessage(ListView->Count() == 0);
    } else {
      LeaveVanishedFolder();
    }
  } catch (...) {
    // An exception jumps over the reset above, and without this one the rescan would look
    // unfinished from then on.
    RescanInProgress = false;
  }
  try {
    // The shown file is gone: the viewer moves on, unless the image holds unsaved changes.
    if (!CurrentFile.isEmpty() && !FileExistsNotDir(CurrentFile) && !HasUnsavedChanges()) {
      FRooms.Editing().ClearUndoRedo();
      SelectItemAt(Index);
    }
  } catch (...) {
  }
}

// Merges a fresh scan into the list by file name, so that unchanged items keep their record and
// picture. The result counts items handled, not items left: with three files, one deleted and one
// new, it is 1 + 2 + 1 = 4. Deleting the last file therefore still gives 1, and the caller goes on
// to purge the cache. Zero means nothing to handle or a folder that could not be read.
int TMainFrame::RefreshFolderItems(const QString &Folder) {
  const QString Path = AddTrailingBackslash(Folder);
  if (!FolderExistsQuiet(Path))
    return 0;
  const TProgramSettings &S = Settings();
  TFileListModel *M = ListView->Model();
  int N = 0;
  bool Deleted = false;
  FItemsAdded = false;
  ListView->LockUpdate();
  try {
    TScanOptions O = CurrentScanOptions();
    O.TaggedOnly = false; // tags are not consulted; folders stay out of the tagged view
    if (FTaggedOnly)
      O.ShowFolders = 2;
    TScanResult Fresh = FolderEnumerator(Path, O);
    if (Fresh.Error != 0) {
      // An unreadable folder says nothing about its files: the list stays.
      while (ListView->Locked())
        ListView->UnlockUpdate();
      return 0;
    }
    std::vector<TMyMCThumbnail *> Folders, Files;
    // These vectors only borrow the records for sorting; Fresh still owns them.
    for (auto &R : Fresh.Folders)
      Folders.push_back(R.get());
    for (auto &R : Fresh.Files)
      Files.push_back(R.get());
    SortRecordPointers(Folders, CompareNames);
    SortRecordPointers(Files, CompareNames);
    QSet<QString> FreshNames;
    for (const auto *L : {&Folders, &Files})
      for (const TMyMCThumbnail *R : *L)
        FreshNames.insert(R->FileName);

    // Vanished items go; the rest are indexed.
    FItemIndex.clear();
    std::vector<int> Gone;
    // Rows are only collected in this loop, since removing them would shift the numbers still to
    // be visited. Walking upwards leaves Gone in descending order, for example 5, 2. The counts
    // and the byte total are adjusted here, while the records can still be read.
    for (int Row = M->Count() - 1; Row >= 0; --Row) {
      const TMyMCThumbnail *R = M->Record(Row);
      if (R && FreshNames.contains(R->FileName))
        continue;
      if (R && R->IsFolder) {
        --FFolderCount;
      } else if (R) {
        --FFileCount;
        FolderTotalBytes = std::max<int64_t>(0, FolderTotalBytes - R->FileSize);
      }
      Gone.push_back(Row);
      ++N;
    }
    if (!Gone.empty()) {
      M->RemoveRows(Gone);
      Deleted = true;
    }
    // The index is filled after the removal, because every row below a removed one has moved up.
    for (int Row = 0; Row < M->Count(); ++Row)
      FItemIndex.insert(M->Record(Row)->FileName, Row);

    // Changed files lose their picture; new names get records appended in name order.
    std::vector<std::unique_ptr<TMyMCThumbnail>> Added;
    std::vector<TMyMCThumbnail *> Order = Folders;
    Order.insert(Order.end(), Files.begin(), Files.end());
    // Sorting worked on plain pointers, so this map leads from each pointer back to its owner.
    // Moving a unique_ptr does not move the record, and Order stays valid. Records nobody takes
    // are freed with the map.
    std::unordered_map<TMyMCThumbnail *, std::unique_ptr<TMyMCThumbnail>> Owned;
    for (TRecordList *L : {&Fresh.Folders, &Fresh.Files})
      for (auto &R : *L)
        Owned.emplace(R.get(), std::move(R));
    for (TMyMCThumbnail *F : Order) {
      const auto It = FItemIndex.constFind(F->FileName);
      if (It != FItemIndex.cend()) {
        ++N;
        TMyMCThumbnail *E = M->Record(*It);
        // Equal size and time count as unchanged, and the record keeps its thumbnail.
        if (E->FileSize == F->FileSize && E->FileTime == F->FileTime)
          continue;
        // Only the difference is added: a total of 1000 with a file grown from 300 to 500 becomes
        // 1200.
        FolderTotalBytes = std::max<int64_t>(0, FolderTotalBytes + F->FileSize - E->FileSize);
        // The record is overwritten in place and not replaced, so the item keeps its row, and
        // IsTagged is not among the fields copied.
        E->AbsoluteID = F->AbsoluteID;
        E->FolderPath = F->FolderPath;
        E->DisplayName = F->DisplayName;
        E->SetName(F->FileName);
        E->IsFolder = F->IsFolder;
        E->FileSize = F->FileSize;
        E->FileTime = F->FileTime;
        E->ImageType = F->ImageType;
        E->PageCount = F->PageCount;
        E->ImageWidth = F->ImageWidth;
        E->ImageHeight = F->ImageHeight;
        E->NameUndecodable = F->NameUndecodable;
        // The old picture no longer matches the file. Dropping it and clearing ThumbReady marks
        // the item for a new one; the captions are emptied before SetItemTexts fills in texts
        // again.
        E->ClearThumb();
        E->ThumbReady = false;
        E->CellCaption.clear();
        E->StripCaption.clear();
        E->Released = false;
        SetItemTexts(*It, false);
        M->RecordChanged(*It);
      } else if (!FTaggedOnly) {
        // New names get here only outside the tagged view, which leaves them out and does not
        // count them in N. F still points to the record after the move.
        std::unique_ptr<TMyMCThumbnail> R = std::move(Owned[F]);
        if (R->IsFolder) {
          if (S.ShowFolders == 1) {
            AssignPlaceholderThumbnail(*R);
            // A folder with a placeholder is marked ready at once, as it has no picture to wait
            // for.
            R->ThumbReady = true;
          }
          ++FFolderCount;
        } else {
          ++FFileCount;
          FolderTotalBytes += R->FileSize;
        }
        Added.push_back(std::move(R));
        FItemsAdded = true;
        ++N;
      }
    }
    if (!Added.empty())
      RebuildListItems(std::move(Added));

    // Added records can change the row numbers, so the index is built again from the final list,
    // and the tags are counted in the same walk.
    FItemIndex.clear();
    FRooms.Tags().SetTaggedCount(0);
    for (int Row = 0; Row < M->Count(); ++Row) {
      const TMyMCThumbnail *R = M->Record(Row);
      FItemIndex.insert(R->FileName, Row);
      if (R->IsTagged)
        FRooms.Tags().SetTaggedCount(FRooms.Tags().TaggedCount() + 1);
    }
    if (FItemsAdded)
      ShowNoItemsMessage(false);
    // The shown file keeps its place in the caption when rows came or went before it.
    if (!CurrentFile.isEmpty() && !StartFileUnmatched && IsSameFolder(QFileInfo(CurrentFile).path(), Path)) {
      const auto It = FItemIndex.constFind(QFileInfo(CurrentFile).fileName());
      if (It != FItemIndex.cend())
        CurrentIndex = *It;
    }
  } catch (...) {
  }
  // This stands after the try block and releases every nested lock, so the list is not left frozen
  // when a step above throws.
  while (ListView->Locked())
    ListView->UnlockUpdate();
  try {
    if (N > 0)
      ListViewChange();
    if (FItemsAdded && M->Count() > 0) {
      ListView->ScrollToRow(M->Count() - 1, false);
      ListView->Repaint();
    } else if (Deleted) {
      ListView->Repaint();
    }
    UpdateCountTexts();
    FRooms.Tags().UpdateTaggedCountPanel();
    UpdateImageCaption();
    if ((FItemsAdded || Deleted) && HasCustomOrder())
      SaveCustomOrder();
  } catch (...) {
  }
  return N;
}

void TMainFrame::PurgeStaleCacheRows() {
  if (!FRooms.ThumbLink().ThumbDBEnabled() || !FRooms.ThumbLink().ThumbCache() || FRooms.ThumbLink().ThumbCache()->CurrentFolderSlot < 0)
    return;
  const TProgramSettings &S = Settings();
  const TFileListModel *M = ListView->Model();
  try {
    TMiniTable *T = FRooms.ThumbLink().ThumbCache()->CacheDB;
    if (!T->Active())
      return;
    // Filter and index are switched off so that the walk meets each row of the table and not a
    // selection of them.
    T->SetFiltered(false);
    T->SetIndexName(QString());
    T->First();
    TCacheRow Row;
    while (!T->Eof()) {
      TThumbCache::ReadCacheRow(T, Row);
      const auto It = FItemIndex.constFind(Row.FileName);
      bool Keep;
      if (It != FItemIndex.cend()) {
        const TMyMCThumbnail *R = M->Record(*It);
        // The name alone is not enough: a file saved again has another time, so its row goes and a
        // new thumbnail can be stored. The size is compared in the form the cache keeps, hence
        // CacheFileSize.
        Keep = R && Row.FileTime == R->FileTime && Row.FileSize == CacheFileSize(R->FileSize);
      } else {
        // Files merely hidden by the tagged view or the content filter keep their rows.
        Keep = FTaggedOnly || (S.BrowserContent != 2 && !FExtensionFilter.contains(UpperExtension(Row.FileName)));
      }
      if (Keep) {
        T->Next();
      } else {
        // There is no Next() here: the loop relies on Delete() leaving the cursor on the following
        // row, and a further step would skip that one.
        T->Delete();
        FRooms.ThumbLink().ThumbCache()->DataBase->SetTag(1);
      }
    }
  } catch (...) {
  }
}

void TMainFrame::RebuildFolderThumbnails() {
  if (FVirtualFolder || !FolderExistsQuiet(FCurrentFolder))
    return;
  try {
    // The thread has to finish before the cache is emptied under it.
    FRooms.ThumbLink().WaitForThumbThread();
    // The tags live in the rows about to be emptied: they wait as pending marks.
    FRooms.Tags().KeepTagsPending(FCurrentFolder);
    FRooms.ThumbLink().EmptyFolderCache(FCurrentFolder);
    if (DirTree->SelectedNode() && DirTree->SelectedFolder() == FCurrentFolder)
      QueueFolderOpen(DirTree->SelectedID());
    else
      GoToFolder(FCurrentFolder);
  } catch (...) {
  }
}

void TMainFrame::LeaveVanishedFolder() {
  // The path is copied because opening another folder changes FCurrentFolder, while the message at
  // the end still names the old one.
  const QString Gone = FCurrentFolder;
  StopFolderMonitor();
  FRooms.ThumbLink().WaitForThumbThread();
  bool VolumeGone = false;
  // With no known volume, or with the root volume, which stays mounted, only the folder itself can
  // have vanished.
  if (!FMonitoredVolume.isEmpty() && FMonitoredVolume != u"/") {
    VolumeGone = true;
    for (const TMountedVolume &V : MountedVolumes())
      if (V.RootPath == FMonitoredVolume)
        VolumeGone = false;
  }
  if (VolumeGone) {
    // Climbing from a lost volume would end at the parent of its mount point, outside the volume,
    // so Computer is opened instead.
    OpenComputerFolder();
    return;
  }
  // The trailing slash must go first, because QFileInfo("/a/b/").path() is "/a/b" and not "/a". If
  // /a/b/c and /a/b are both gone, the loop tries /a/b and then settles on /a; it ends at / at the
  // latest.
  QString Parent = RemoveTrailingBackslash(Gone);
  do
    Parent = QFileInfo(Parent).path();
  while (Parent != u"/" && !FolderExistsQuiet(Parent));
  GoToFolder(Parent);
  // The tree lets go of the vanished folder's node.
  DirTree->RefreshNode(DirTree->SelectedNode());
  if (!IsFullScreen())
    Messager->MessageDlg(FillMessageArgs(Msg(28), Gone), mtInformation, mbOKOnly);
}

void TMainFrame::SmartRefreshTimerTimer() {
  if (!MainWinReady() || Rooms().Files().FileOperationBusy() || SmartRefreshTimer->Tag() == 1)
    return;
  const bool Full = IsFullScreen();
  HideFullScreenPanelsOutsideRect();
  // The counter rises only in full screen, because && stops before the increment otherwise. The
  // cursor is hidden from the second idle tick on.
  if (Full && ++CursorIdleCount >= 2)
    HideCursorInFullScreen();
  const TFileListView *List = GetActiveListView();
  (Full ? FFullScreenWindow->SelectedNumberPanel : SelectedNumberPanel)
      ->setText(FillMessageArgs(Msg(69), QString::number(List->SelectedCount())));
  FRooms.Tags().UpdateTaggedCountPanel();
  if (FTreeRenamed) {
    FTreeRenamed = false;
    // After a rename in the tree the new path is handed to ListViewFocusTimer, and this tick ends
    // here so that no rescan runs in the meantime.
    FDeferredFolder = DirTree->SelectedFolder();
    ListViewFocusTimer->SetInterval(100);
    ListViewFocusTimer->SetEnabled(true);
    return;
  }
  // FRescanPending stays set on this return, so the rescan is put off to a later tick and not
  // dropped.
  if (FImageBusy || FolderChangedTimer->Tag() == 1 || FRooms.ThumbLink().ThumbThreadBusy())
    return;
  // Tag 1 keeps a second pass out, and the timer is stopped for as long as the rescan takes. Both
  // are restored after the try block, whatever happens inside.
  FolderChangedTimer->SetTag(1);
  SmartRefreshTimer->SetEnabled(false);
  try {
    KeepPreviewOffMainMonitor();
    if (FRescanPending && !FBusy) {
      // RescanCurrentFolder returns before its own reset when the folder is virtual; clearing the
      // flag here keeps such a request from coming back at every tick.
      FRescanPending = false;
      RescanCurrentFolder();
      // Folders made or removed outside: the open folder's node lists them again.
      if (FTreeFollowPending && !FVirtualFolder) {
        FTreeFollowPending = false;
        if (QTreeWidgetItem *Node = DirTree->NodeOfFolder(FCurrentFolder))
          DirTree->RefreshNode(Node);
      }
    }
  } catch (...) {
  }
  // This also ends the 500 ms countdown that FolderMonitorNotify may have set.
  SmartRefreshTimer->SetInterval(1000);
  SmartRefreshTimer->SetEnabled(true);
  FolderChangedTimer->SetTag(0);
}
