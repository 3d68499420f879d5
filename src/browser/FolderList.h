#pragma once
// TFolderList: the browser list of the open folder. Owns the scan (FolderEnumerator), the fill
// and its focus, the sort, the cells and item texts, the list's counts and status texts, the
// view styles and the folder refresh with its pending rescan. Calls the custom order room for
// the folder's order, the frame for navigation, tags, the thumbnail cache and the viewer; tells
// the others through the list widget (R.W().ListView). GUI thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "controls/FileListView.h"
#include "controls/FolderScan.h"

class TFrameRooms;
class TPxBitmap;
class TWaitingMessageWindow;
struct TThumbCellSettings;

// The folder scan the list runs: EnumerateFolder, replaceable so that tests can make a folder
// fail as the system would.
using TFolderEnumerator = std::function<TScanResult(const QString &Folder, const TScanOptions &Options)>;

class TFolderList {
public:
  explicit TFolderList(TFrameRooms &Rooms);
  TFolderList(const TFolderList &) = delete;
  TFolderList &operator=(const TFolderList &) = delete;

  // ---- State others read.
  int GetFolderCount() const { return FFolderCount; }
  int GetFileCount() const { return FFileCount; }
  int64_t GetFolderTotalBytes() const { return FolderTotalBytes; }
  const QStringList &GetExtensionFilter() const { return FExtensionFilter; }
  // The thumbnail size: its index 0 .. 4 and the cell picture's width and height.
  int GetThumbnailSizeIndex() const { return ThumbnailSizeIndex; }
  int GetThumbnailWidth() const { return ThumbnailWidth; }
  int GetThumbnailHeight() const { return ThumbnailHeight; }
  // The list shows tagged files only.
  bool GetTaggedOnly() const { return FTaggedOnly; }
  // The file to select once the list is filled (empty: none).
  QString GetFocusFileAfterFill() const { return FFocusFileAfterFill; }
  // The open folder waits for a rescan at the next smart refresh.
  bool GetRescanPending() const { return FRescanPending; }
  // 1 while the list is filled or sorted, 2 while the viewer's SelectItemAt works.
  int GetListTag() const { return FListTag; }
  // The last refresh listed new items.
  bool GetItemsAdded() const { return FItemsAdded; }
  // How often RebuildListItems appended records.
  int GetRebuildCount() const { return FRebuildCount; }

  // ---- What others change.
  // The list state of a fresh start (Initialize): no counts, no focus wishes, no rescan.
  void ResetListState();
  void SetThumbnailSizeIndex(int SizeIndex) { ThumbnailSizeIndex = SizeIndex; }
  void SetThumbnailDimensions(int Width, int Height) { ThumbnailWidth = Width, ThumbnailHeight = Height; }
  void SetTaggedOnly(bool TaggedOnly) { FTaggedOnly = TaggedOnly; }
  void SetFocusFileAfterFill(const QString &FileName) { FFocusFileAfterFill = FileName; }
  // The next fill focuses the folder the list came from (the parent's list).
  void ReturnToParentAfterFill() { FReturnToParent = true; }
  // The next fill scrolls its focused item into view.
  void RequestFocusScroll() { FFocusRequested = true; }
  // The report view's texts are made again at the next RefreshItemTexts.
  void MarkItemTextsStale() { FItemTextsStale = true; }
  void SetListTag(int Tag) { FListTag = Tag; }
  void SetFolderEnumerator(TFolderEnumerator Enumerator) { FolderEnumerator = std::move(Enumerator); }
  // A listed file changed its size (the folder's total follows).
  void FileSizeChanged(int64_t OldSize, int64_t NewSize) { FolderTotalBytes += NewSize - OldSize; }
  // Frees the shared folder pictures (the frame's release of resources).
  void DropPlaceholderBitmaps();

  // ---- Folder scan and list
  void BuildExtensionFilter();
  void OpenFolder(const TFolderID &FolderID);
  void QueueFolderOpen(const TFolderID &FolderID);
  void ScanFolder(const QString &Folder);
  void ListVirtualFolder();
  void UpdateCountTexts();
  void ShowNoItemsMessage(bool Show);
  void ShowRetrievingMessage(bool Show);
  void RefreshCaptions(bool HideNames, TViewStyle Style);
  void SetHideFileNames(bool Hide);
  bool FocusedItemIsFolder() const;
  void FinishListFill();
  int ItemHalfListAway(int Index) const;
  // Gives R the folder placeholder of the current thumbnail width (shared by every item; nothing
  // for a width outside 60, 80, 120, 160, 200).
  void AssignPlaceholderThumbnail(TMyMCThumbnail &R);
  void PlaceMessagePanels();

  // ---- Sorting
  void SortList(int Order);
  void SortByListClick();
  void ListViewColumnClick(int Column);
  void SelectSortComboItem(int Index);
  void ShuffleFiles();
  // Shuffles and brings the selected item into view.
  void Shuffletheorder1Click();
  void ApplyRowOrder(const std::vector<int> &Order);
  // Moves Rows to where the list's sort puts them, the other rows keeping their order, selection
  // and focus going with the rows; nothing in a custom or shuffled order. Returns the first of
  // Rows' new places, -1 when none. The name index is left to the caller (IndexItems).
  int PlaceRowsBySort(const std::vector<int> &Rows);
  // The frame's name index made anew from the list's rows.
  void IndexItems();
  // The waiting window of a long reorder (over the list in the browser layout).
  std::unique_ptr<TWaitingMessageWindow> ShowReorderWaiting(const QString &Text);

  // ---- Cells, views and item texts
  void SetupThumbnailCells(TFileListView *List);
  TThumbCellSettings CellSettings() const;
  int TopItemIndex() const;
  // Scrolls the full-screen strip, when it exists, so that Row is in view.
  void ScrollStripToRow(int Row);
  void ScrollFocusedIntoView();
  // In the active list (the strip in full screen): the focused item selected when none is, and
  // the status bar's count written.
  void SelectFocusedIfNone();
  // The active list's selected count in its status bar.
  void WriteSelectedCount();
  void IconListButtonClick();
  void DetailsButtonClick();
  void TumbnailsButtonClick();
  void PlaceSortBox();
  void ShellControlResize();
  // The three view buttons show the list's style.
  void CheckViewButtons();
  void ShellPanelResize();
  // Every record with a picture is made stale (after a thumbnail size change).
  void InvalidateListThumbnails();
  // Appends the records of newly found files, keeping selection and focus.
  void RebuildListItems(std::vector<std::unique_ptr<TMyMCThumbnail>> Extra);
  void SetItemTexts(int Row, bool SetCaption);
  void RefreshItemTexts(bool SetCaption, bool Force);
  void DeselectAllItems();
  QString ListViewInfoTip(int Row) const;
  int SelectedCount() const;

  // ---- Folder refresh
  // The refresh after the program's own file operations (RefreshTree: the tree's nodes too).
  void RefreshCurrentFolder(bool RefreshTree = false);
  // The folder is rescanned quietly at the next smart refresh.
  void MarkQuietRescan();
  // The next rescan of the current folder focuses, selects and shows the item at Row (clamped to
  // the list): the place of the first of the items just deleted.
  void FocusRowAfterRescan(int Row);
  void RescanCurrentFolder();
  // Brings the list up to date with Folder; 0 only when the folder yielded nothing and no
  // item was removed (a folder that cannot be read changes nothing).
  int RefreshFolderItems(const QString &Folder);
  void PurgeStaleCacheRows();
  void RebuildFolderThumbnails();
  // The scan's options from the settings and the view (extensions, hidden, folders, tags).
  TScanOptions CurrentScanOptions() const;
  // The open folder is gone: its nearest existing parent opens, with S28 naming it outside full
  // screen unless Deleted (the user removed it here); when its volume is no longer mounted,
  // Computer opens instead.
  void LeaveVanishedFolder(bool Deleted = false);
  void SmartRefreshTimerTimer();

private:
  TFrameRooms &R;

  int FFolderCount = 0, FFileCount = 0;
  int64_t FolderTotalBytes = 0;
  bool FHideFileNames = false;
  int ThumbnailSizeIndex = 2, ThumbnailWidth = 120, ThumbnailHeight = 90;
  QStringList FExtensionFilter; // upper-case extensions with dot, in filter order
  bool FRescanPending = false;
  int FRowAfterRescan = -1; // of FRowAfterRescanFolder
  QString FRowAfterRescanFolder;
  bool FItemTextsStale = false;
  int FRebuildCount = 0;
  int FFocusIndexAfterFill = -1;
  int FPreviousFolderIndex = -1;
  QString FPreviousFolderName;
  bool FReturnToParent = false;
  bool FFocusRequested = false;
  bool FFillFinished = true;
  QString FFocusFileAfterFill; // the file to select once the list is filled (empty: none)
  bool FTaggedOnly = false;    // the list shows tagged files only
  int FListTag = 0;            // 1 while the list is filled or sorted, 2 while SelectItemAt works
  TFolderEnumerator FolderEnumerator;
  std::map<int, std::shared_ptr<const TPxBitmap>> PlaceholderBitmaps; // by thumbnail width
  QString NoItemsText; // what NoItemsMessage shows
  int FScanError = 0;  // errno of the last scan, 0 when it read the folder
  bool FItemsAdded = false; // the last refresh listed new items
  int FRenamedCurrentRow = -1; // the row of the focused item's new name after a rename from outside

  // A selected item the refresh found gone.
  struct TGoneSelection {
    bool IsFolder;
    int64_t FileSize;
    int32_t FileTime;
    bool Current;
  };
  // Selects the added item each gone selected item was renamed to (and focuses the focused one's).
  void FollowRenamedSelection(const std::vector<TGoneSelection> &Gone, const QStringList &Added);
};
