// Folder refresh: the incremental refresh of the open folder's list, the rescan around it, the
// purge of stale cache rows, the full rebuild of a folder's thumbnails and the smart-refresh
// timer that carries deferred rescans.

#include "viewer/Viewer.h"
#include "FolderList.h"
#include "FileCommands.h"
#include "browser/ThumbCacheLink.h"
#include "browser/ListTags.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <tuple>
#include <unordered_map>

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QLabel>

#include "app/MainWin.h"
#include "browser/CustomOrderRoom.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"
#include "editing/Editing.h"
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
#include "viewer/FullScreenRoom.h"
#include "viewer/ViewerInput.h"
#include "browser/FolderNav.h"

// A rescan is not started while the thumbnail thread is busy; it is marked and
// SmartRefreshTimerTimer does it later. The tree node is refreshed at once in either case.
void TFolderList::RefreshCurrentFolder(bool RefreshTree) {
  if (R.ThumbLink().ThumbThreadBusy()) {
    FRescanPending = true;
  } else {
    R.ThumbLink().WaitForThumbThread();
    RescanCurrentFolder();
  }
  if (RefreshTree && R.W().DirTree->SelectedNode())
    R.W().DirTree->RefreshNode(R.W().DirTree->SelectedNode());
}

// The folder is rescanned quietly at the next smart refresh.
void TFolderList::MarkQuietRescan() {
  FRescanPending = true;
}

// Asks the next rescan to select Row. The folder is kept with it, so the wish lapses if another
// folder is open by then.
void TFolderList::FocusRowAfterRescan(int Row) {
  FRowAfterRescan = Row;
  FRowAfterRescanFolder = R.App().Browser().GetCurrentFolder();
}

// Brings the list in step with the disk, then the cache, then starts the thumbnail thread again,
// and last moves the viewer if its file is gone. Virtual folders are not rescanned.
void TFolderList::RescanCurrentFolder() {
  if (R.Nav().VirtualFolder() || R.App().Browser().GetCurrentFolder().isEmpty())
    return;
  FRescanPending = false;
  FRenamedCurrentRow = -1;
  const TViewerBusyCursor Busy(!R.App().Viewer().IsWindowedViewer());
  // The request is used up here, whether or not it applies. Row 12 asked for in one folder gives
  // -1 when another is current.
  const int Wanted = IsSameFolder(FRowAfterRescanFolder, R.App().Browser().GetCurrentFolder()) ? FRowAfterRescan : -1;
  FRowAfterRescan = -1;
  FRowAfterRescanFolder.clear();
  // Read before the refresh, which may remove or shift rows.
  const int Index = Wanted >= 0 ? Wanted : R.View().GetCurrentItemIndex();
  try {
    if (FolderExistsQuiet(R.App().Browser().GetCurrentFolder())) {
      // The refresh removes and alters records and the name index that the thumbnail work also
      // uses, so the thread must have stopped.
      R.ThumbLink().WaitForThumbThread();
      R.Form().SetRescanning(true);
      FItemsAdded = false;
      const int N = RefreshFolderItems(R.App().Browser().GetCurrentFolder());
      // N counts removed rows too. A folder whose last file has just vanished gives 1 and still
      // has its cache purged; 0 means that nothing was listed before or now, or that the folder
      // could not be read.
      if (N <= 0) {
        if (R.ThumbLink().ThumbCache())
          R.ThumbLink().ThumbCache()->CurrentFolderSlot = -1;
      } else {
        R.ThumbLink().OpenFolderCache(R.App().Browser().GetCurrentFolder());
        // Needs both steps above: the name index from the refresh and the open folder's cache
        // slot.
        PurgeStaleCacheRows();
        // Both flags are set before the start, so they cannot overwrite what a quickly finished
        // thread reports.
        R.ThumbLink().SetThumbThreadBusy(true);
        R.ThumbLink().SetThumbThreadDone(false);
        R.ThumbLink().StartThumbThread();
      }
      R.Form().SetRescanning(false);
      ShowNoItemsMessage(R.W().ListView->Count() == 0);
    } else {
      LeaveVanishedFolder();
    }
  } catch (...) {
    // Without this, an exception would leave the window marked as rescanning.
    R.Form().SetRescanning(false);
  }
  try {
    // The shown file is gone: the viewer moves on (to its new name when it was renamed), unless
    // the image holds unsaved changes.
    const bool ShownGone = !R.App().Viewer().GetCurrentFile().isEmpty() &&
                           !FileExistsNotDir(R.App().Viewer().GetCurrentFile()) &&
                           !R.App().Viewer().HasUnsavedChanges();
    if (ShownGone)
      R.Editing().ClearUndoRedo();
    if (ShownGone || Wanted >= 0) {
      // If the shown file was at row 5 and its renamed successor is at row 9, row 9 is selected.
      // If it was deleted, row 5 is selected again, which now holds whatever moved up.
      R.View().SelectItemAt(ShownGone && FRenamedCurrentRow >= 0 ? FRenamedCurrentRow : Index);
      SelectFocusedIfNone();
    }
    if (ShownGone)
      R.Full().LeaveWhenNoPictureLeft();
  } catch (...) {
  }
}

// Carries the selection over to files that seem to be the old ones renamed. It looks rows up in
// the name index, so the index must already match the rows after sorting.
void TFolderList::FollowRenamedSelection(const std::vector<TGoneSelection> &Gone, const QStringList &Added) {
  if (Gone.empty())
    return;
  TFileListView *const ListView = R.W().ListView;
  const QHash<QString, int> &Index = R.Form().ItemIndex();
  // Renamed behind our back: one new item of the same kind, size and time. Two: no guess (-1).
  std::map<std::tuple<bool, int64_t, int32_t>, int> ByLook;
  for (const QString &Name : Added) {
    const int Row = Index.value(Name, -1);
    if (const TMyMCThumbnail *Rec = ListView->Model()->Record(Row)) {
      const auto [It, First] = ByLook.try_emplace({Rec->IsFolder, Rec->FileSize, Rec->FileTime}, Row);
      // try_emplace keeps the first entry, so a second match turns it to -1 and a third leaves it
      // there. If one selected file vanished and two new ones share its size and time, neither is
      // selected.
      if (!First)
        It->second = -1;
    }
  }
  for (const TGoneSelection &G : Gone) {
    const auto It = ByLook.find({G.IsFolder, G.FileSize, G.FileTime});
    const int Found = It == ByLook.end() ? -1 : It->second;
    if (Found < 0)
      continue;
    ListView->SelectRow(Found, true);
    if (G.Current) {
      FRenamedCurrentRow = Found;
      ListView->SetCurrentRow(Found, false);
    }
  }
}

// Merges a fresh scan into the existing rows instead of refilling the list, so unchanged records
// keep their pictures. The result is the number of rows removed, kept and added together.
int TFolderList::RefreshFolderItems(const QString &Folder) {
  QHash<QString, int> &FItemIndex = this->R.Form().ItemIndex(); // the thumbnail work's name index
  TFileListView *const ListView = this->R.W().ListView;
  const QString Path = AddTrailingBackslash(Folder);
  if (!FolderExistsQuiet(Path))
    return 0;
  const TProgramSettings &S = this->R.App().Settings();
  TFileListModel *M = ListView->Model();
  int N = 0;
  bool Deleted = false;
  int FirstAdded = -1;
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

    // Vanished items go; the rest are indexed. A selected one may come back under a new name.
    std::vector<int> Gone;
    const QList<int> SelectedRows = ListView->SelectedRows();
    const QSet<int> Selected(SelectedRows.begin(), SelectedRows.end());
    std::vector<TGoneSelection> GoneSelected;
    // Only collects the rows; they are removed in one go below. Until then row numbers still match
    // the selection and the current row.
    for (int Row = M->Count() - 1; Row >= 0; --Row) {
      const TMyMCThumbnail *R = M->Record(Row);
      if (R && FreshNames.contains(R->FileName))
        continue;
      // Noted now, because the record and the current row are no longer available once the rows
      // are removed. Size and time are what FollowRenamedSelection matches by.
      if (R && Selected.contains(Row))
        GoneSelected.push_back({R->IsFolder, R->FileSize, R->FileTime, Row == ListView->CurrentRow()});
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
    // The removal has shifted the rows, and the loop below looks up existing files by this index.
    IndexItems();

    // Changed files lose their picture; new names get records appended in name order.
    std::vector<std::unique_ptr<TMyMCThumbnail>> Added;
    std::vector<TMyMCThumbnail *> Order = Folders;
    Order.insert(Order.end(), Files.begin(), Files.end());
    // Order holds bare pointers, so ownership moves here, where a single record can be taken out
    // while walking in name order. The objects do not move, so the pointers stay valid; those not
    // taken are freed with the map.
    std::unordered_map<TMyMCThumbnail *, std::unique_ptr<TMyMCThumbnail>> Owned;
    for (TRecordList *L : {&Fresh.Folders, &Fresh.Files})
      for (auto &R : *L)
        Owned.emplace(R.get(), std::move(R));
    for (TMyMCThumbnail *F : Order) {
      const auto It = FItemIndex.constFind(F->FileName);
      if (It != FItemIndex.cend()) {
        ++N;
        TMyMCThumbnail *E = M->Record(*It);
        // Equal size and time count as unchanged, and the picture is kept.
        if (E->FileSize == F->FileSize && E->FileTime == F->FileTime)
          continue;
        // Only the difference is added: with a total of 10000, a file grown from 3000 to 4500
        // gives 11500.
        FolderTotalBytes = std::max<int64_t>(0, FolderTotalBytes + F->FileSize - E->FileSize);
        // The fields are copied into the existing record rather than the record being replaced, so
        // what is not copied, such as IsTagged, survives the change.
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
        E->ClearThumb();
        E->ThumbReady = false;
        E->CellCaption.clear();
        E->StripCaption.clear();
        E->Released = false;
        SetItemTexts(*It, false);
        M->RecordChanged(*It);
      } else if (!FTaggedOnly) {
        std::unique_ptr<TMyMCThumbnail> R = std::move(Owned[F]);
        if (R->IsFolder) {
          if (S.ShowFolders == 1) {
            AssignPlaceholderThumbnail(*R);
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
    // Gathered before Added is moved into the list.
    QStringList AddedNames;
    for (const auto &A : Added)
      AddedNames << A->FileName;
    if (!Added.empty()) {
      // The appended rows are those from the old count on: 10 before and 13 after give rows 10, 11
      // and 12.
      const int Before = M->Count();
      RebuildListItems(std::move(Added));
      // The new items go where the list's sort puts them.
      std::vector<int> New(static_cast<size_t>(M->Count() - Before));
      std::iota(New.begin(), New.end(), Before);
      FirstAdded = PlaceRowsBySort(New);
    }

    // Built a second time, since adding and sorting may have given any row a new number. The
    // tagged count is taken afresh in the same pass.
    FItemIndex.clear();
    this->R.Tags().SetTaggedCount(0);
    for (int Row = 0; Row < M->Count(); ++Row) {
      const TMyMCThumbnail *R = M->Record(Row);
      FItemIndex.insert(R->FileName, Row);
      if (R->IsTagged)
        this->R.Tags().SetTaggedCount(this->R.Tags().TaggedCount() + 1);
    }
    if (FItemsAdded)
      ShowNoItemsMessage(false);
    FollowRenamedSelection(GoneSelected, AddedNames);
    // The shown file keeps its place in the caption when rows came or went before it.
    if (!this->R.App().Viewer().GetCurrentFile().isEmpty() && !this->R.View().IsStartFileUnmatched() &&
        IsSameFolder(QFileInfo(this->R.App().Viewer().GetCurrentFile()).path(), Path)) {
      const auto It = FItemIndex.constFind(QFileInfo(this->R.App().Viewer().GetCurrentFile()).fileName());
      if (It != FItemIndex.cend())
        this->R.View().ShownFileAt(*It);
    }
  } catch (...) {
  }
  // Repeats until no lock is left, as an exception may have come from a nested call that had
  // locked the list as well.
  while (ListView->Locked())
    ListView->UnlockUpdate();
  try {
    if (N > 0)
      this->R.View().ListViewChange();
    if (FItemsAdded && M->Count() > 0) {
      const int Row = FirstAdded >= 0 ? FirstAdded : M->Count() - 1;
      ListView->ScrollToRow(Row, false);
      ScrollStripToRow(Row);
      ListView->Repaint();
    } else if (Deleted) {
      ListView->Repaint();
    }
    UpdateCountTexts();
    this->R.Tags().UpdateTaggedCountPanel();
    this->R.App().Viewer().UpdateImageCaption();
    if ((FItemsAdded || Deleted) && this->R.Order().HasCustomOrder())
      this->R.Order().SaveCustomOrder(false);
  } catch (...) {
  }
  return N;
}

// Deletes the cache rows of the open folder that no longer match a listed file. It trusts the name
// index, so RefreshFolderItems must have run for the same folder.
void TFolderList::PurgeStaleCacheRows() {
  QHash<QString, int> &FItemIndex = this->R.Form().ItemIndex(); // the thumbnail work's name index
  if (!this->R.ThumbLink().ThumbDBEnabled() || !this->R.ThumbLink().ThumbCache() ||
      this->R.ThumbLink().ThumbCache()->CurrentFolderSlot < 0)
    return;
  const TProgramSettings &S = this->R.App().Settings();
  const TFileListModel *M = this->R.W().ListView->Model();
  try {
    TMiniTable *T = this->R.ThumbLink().ThumbCache()->CacheDB;
    if (!T->Active())
      return;
    // A filter left on would hide rows from the walk.
    T->SetFiltered(false);
    T->SetIndexName(QString());
    T->First();
    TCacheRow Row;
    while (!T->Eof()) {
      TThumbCache::ReadCacheRow(T, Row);
      const auto It = FItemIndex.constFind(Row.FileName);
      // A listed file keeps its row only if time and size both match. An unlisted one keeps it in
      // the tagged view, or when a content filter is on and leaves out its extension; otherwise
      // the file is taken as gone.
      bool Keep;
      if (It != FItemIndex.cend()) {
        const TMyMCThumbnail *R = M->Record(*It);
        // The list's size goes through CacheFileSize first, so that both sides are compared in the
        // form the cache stores.
        Keep = R && Row.FileTime == R->FileTime && Row.FileSize == CacheFileSize(R->FileSize);
      } else {
        // Files merely hidden by the tagged view or the content filter keep their rows.
        Keep = FTaggedOnly ||
               (S.BrowserContent != 2 && !FExtensionFilter.contains(UpperExtension(Row.FileName)));
      }
      if (Keep) {
        T->Next();
      } else {
        // No Next() here: the loop counts on Delete to bring the following row under the cursor,
        // and a further step would skip it.
        T->Delete();
        this->R.ThumbLink().ThumbCache()->DataBase->SetTag(1);
      }
    }
  } catch (...) {
  }
}

// Empties the folder's cache and opens the folder again, so the thumbnails are made anew. The
// order matters: the thread must be idle and the tags put aside before the rows go.
void TFolderList::RebuildFolderThumbnails() {
  if (R.Nav().VirtualFolder() || !FolderExistsQuiet(R.App().Browser().GetCurrentFolder()))
    return;
  try {
    R.ThumbLink().WaitForThumbThread();
    // The tags live in the rows about to be emptied: they wait as pending marks.
    R.Tags().KeepTagsPending(R.App().Browser().GetCurrentFolder());
    R.ThumbLink().EmptyFolderCache(R.App().Browser().GetCurrentFolder());
    // Opened through the tree when its selected node is this folder, otherwise by path.
    if (R.W().DirTree->SelectedNode() &&
        R.W().DirTree->SelectedFolder() == R.App().Browser().GetCurrentFolder())
      QueueFolderOpen(R.W().DirTree->SelectedID());
    else
      R.Nav().GoToFolder(R.App().Browser().GetCurrentFolder());
  } catch (...) {
  }
}

// Moves to the nearest folder that still exists, or to the computer folder when the whole volume
// is gone. Deleted suppresses the message.
void TFolderList::LeaveVanishedFolder(bool Deleted) {
  // Copied first, because the current folder changes before the message names it.
  const QString Gone = R.App().Browser().GetCurrentFolder();
  R.Nav().StopFolderMonitor();
  R.ThumbLink().WaitForThumbThread();
  bool VolumeGone = false;
  if (!R.Nav().MonitoredVolume().isEmpty() && R.Nav().MonitoredVolume() != u"/") {
    VolumeGone = true;
    // The volume counts as gone unless it is still among the mounted ones.
    for (const TMountedVolume &V : MountedVolumes())
      if (V.RootPath == R.Nav().MonitoredVolume())
        VolumeGone = false;
  }
  if (VolumeGone) {
    R.Nav().OpenComputerFolder();
    return;
  }
  // With a trailing separator, QFileInfo::path() would return the folder itself and not its
  // parent.
  QString Parent = RemoveTrailingBackslash(Gone);
  // Climbs at least one level. From "/data/a/b" it tries "/data/a", then "/data", and stops at "/"
  // without testing it.
  do
    Parent = QFileInfo(Parent).path();
  while (Parent != u"/" && !FolderExistsQuiet(Parent));
  R.Nav().GoToFolder(Parent);
  // The tree lets go of the vanished folder's node.
  R.W().DirTree->RefreshNode(R.W().DirTree->SelectedNode());
  if (!Deleted && !R.App().Viewer().IsFullScreen())
    R.App().GetMessager()->MessageDlg(FillMessageArgs(R.App().Msg(28), Gone), mtInformation, mbOKOnly);
}

// Each tick updates the full-screen panels and counts, then does a pending rescan if nothing else
// is at work.
void TFolderList::SmartRefreshTimerTimer() {
  if (!R.Form().MainWinReady() || R.Files().FileOperationBusy() || R.W().SmartRefreshTimer->Tag() == 1)
    return;
  const bool Full = R.App().Viewer().IsFullScreen();
  R.Full().HideFullScreenPanelsOutsideRect();
  // CursorIdleTick is called only in full screen, as the first condition cuts the test short.
  if (Full && R.ViewInput().CursorIdleTick() >= 2)
    R.Full().HideCursorInFullScreen();
  WriteSelectedCount();
  R.Tags().UpdateTaggedCountPanel();
  if (R.Nav().FollowTreeRename())
    return;
  // The pending mark is untouched by this return, so the rescan is tried again at a later tick.
  if (R.Form().ImageBusy() || R.W().FolderChangedTimer->Tag() == 1 || R.ThumbLink().ThumbThreadBusy())
    return;
  // Tag and stopped timer keep a second pass out while this one runs. A rescan may show a message
  // box, whose event loop would otherwise let the timer fire again.
  R.W().FolderChangedTimer->SetTag(1);
  R.W().SmartRefreshTimer->SetEnabled(false);
  try {
    R.Full().KeepPreviewOffMainMonitor();
    if (FRescanPending && !R.Form().IsBusy()) {
      // Cleared here as well, because RescanCurrentFolder returns before its own reset for a
      // virtual folder and the mark would bring it back at every tick.
      FRescanPending = false;
      RescanCurrentFolder();
      // Folders made or removed outside: the open folder's node lists them again.
      R.Nav().TreeFollowRescan();
    }
  } catch (...) {
  }
  // Stands after the catch, so the timer is started again and the tag released even when the
  // rescan failed.
  R.W().SmartRefreshTimer->SetInterval(1000);
  R.W().SmartRefreshTimer->SetEnabled(true);
  R.W().FolderChangedTimer->SetTag(0);
}
