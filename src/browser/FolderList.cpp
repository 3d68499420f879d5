// Opening a folder (the scan into records and the Computer folder's volumes are in
// FolderListScan.cpp; the end of the fill and the status texts in FolderListTexts.cpp).

#include "viewer/Viewer.h"
#include "FolderList.h"
#include "browser/ThumbCacheLink.h"
#include "browser/ListTags.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <unordered_map>

#include <QLabel>
#include <QSplitter>
#include <QToolButton>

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
#include "settings/ProgramSettings.h"
#include "browser/CustomOrderFile.h"
#include "browser/FolderListComboBox.h"
#include "controls/FileListModel.h"
#include "controls/ListSort.h"
#include "controls/Placeholders.h"
#include "controls/ShellFolderTree.h"
#include "controls/ThumbnailDelegate.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"
#include "platform/base/Timer.h"
#include "viewer/FullScreenStrip.h"
#include "viewer/FullScreenWindow.h"
#include "viewer/FullScreenRoom.h"
#include "browser/FolderNav.h"
#include "browser/ListInput.h"
#include "browser/ToolLaunchers.h"

// Replaces the browser list's content when another folder is opened, and keeps the counts, focus
// wishes and shared folder pictures that go with it. QueueFolderOpen leaves the folder with the
// navigation and starts a short timer, while OpenFolder does the work at once. OpenFolder takes
// one of three paths: an existing folder is scanned, sorted and filled, a vanished one leaves an
// empty list, and an empty path lists a virtual folder. On the first path the thumbnail thread is
// waited for before the old records go and started again only after the fill.
TFolderList::TFolderList(TFrameRooms &Rooms) : R(Rooms), FolderEnumerator(EnumerateFolder) {}

void TFolderList::ResetListState() {
  FFolderCount = FFileCount = 0;
  FolderTotalBytes = 0;
  FHideFileNames = !R.App().Settings().ShowFileName;
  FRescanPending = false;
  FFocusFileAfterFill.clear();
  // Rows count from 0, so -1 stands for no row.
  FFocusIndexAfterFill = FPreviousFolderIndex = -1;
}

void TFolderList::DropPlaceholderBitmaps() {
  // Only the map's references go; a bitmap that still has another shared owner lives on.
  PlaceholderBitmaps.clear();
}

void TFolderList::BuildExtensionFilter() {
  FExtensionFilter = ExtensionFilterFor(R.App().Settings().BrowserContent);
}

void TFolderList::QueueFolderOpen(const TFolderID &FolderID) {
  // Switching the timer off and on again restarts the wait, so a second request within the
  // interval of 10 puts the opening off rather than adding another.
  R.W().FolderChangedTimer->SetEnabled(false);
  R.W().FolderChangedTimer->SetInterval(0);
  R.Nav().RequestFolder(FolderID);
  R.W().FolderChangedTimer->SetInterval(10);
  R.W().FolderChangedTimer->SetEnabled(true);
}

void TFolderList::AssignPlaceholderThumbnail(TMyMCThumbnail &R) {
  const int W = ThumbnailWidth;
  // Here R is the thumbnail passed in and hides the member R. Widths outside this list leave it
  // unchanged.
  if (W != 60 && W != 80 && W != 120 && W != 160 && W != 200)
    return;
  // The picture is scaled once per width: the first folder at width 120 creates it, and later ones
  // at 120 share the same bitmap.
  auto It = PlaceholderBitmaps.find(W);
  if (It == PlaceholderBitmaps.end())
    It = PlaceholderBitmaps.emplace(W, std::shared_ptr<const TPxBitmap>(ScalePlaceholderPicture(W))).first;
  R.SetThumbShared(It->second);
}

void TFolderList::OpenFolder(const TFolderID &FolderID) {
  TFileListView *const ListView = R.W().ListView;
  TProgramSettings &S = R.App().Settings();
  R.ListInput().SetListMouseDown(false);
  R.Nav().PendingServed();
  try {
    // Of the three paths below, only the one for an existing folder starts the monitor again, as
    // its last step.
    R.Nav().StopFolderMonitor();
    FFocusIndexAfterFill = -1;
    const bool Full = R.App().Viewer().IsFullScreen() && R.Full().FullScreenWindow();
    (Full ? R.Full().FullScreenWindow()->SelectedNumberPanel : R.W().SelectedNumberPanel)->clear();
    (Full ? R.Full().FullScreenWindow()->TaggedNumberPanel : R.W().TaggedNumberPanel)->clear();
    R.Nav().SetOpenFolder(FolderID);
    R.Tags().SetTaggedCount(0);
    // The tagged-only view carries over to the next folder only while the button's Tag property is
    // 1; otherwise both the flag and the button are reset.
    if (FTaggedOnly && R.W().BntTag->property("Tag").toInt() != 1) {
      FTaggedOnly = false;
      R.W().BntTag->setChecked(false);
    }
    if (!R.App().Browser().GetCurrentFolder().isEmpty() &&
        FolderExistsQuiet(R.App().Browser().GetCurrentFolder())) {
      R.Nav().RecordFolderVisit(R.App().Browser().GetCurrentFolder());
      R.Nav().AddToFolderHistory(R.App().Browser().GetCurrentFolder());
      R.W().FileNumberPanel->clear();
      R.W().FolderNumberPanel->clear();
      // The wait has to come before the tags are flushed and the model is cleared, so that the
      // thread is not running while the records are removed.
      R.ThumbLink().WaitForThumbThread();
      R.Tags().FlushPendingTags(
          R.App().Browser().GetCurrentFolder()); // from the records of the folder they belong to
      R.ThumbLink().SetThumbThreadDone(false);
      ListView->Model()->Clear();
      ShowNoItemsMessage(false);
      ShowRetrievingMessage(true);
      ListView->LockUpdate(); // released by FinishListFill
      // Orders 3, 8 and those outside 0 to 9 fall back to 0, and the setting itself is changed: a
      // stored 8 becomes 0 for later folders too.
      if (S.LastSortOrder < 0 || S.LastSortOrder > 9 || S.LastSortOrder == 3 || S.LastSortOrder == 8)
        S.LastSortOrder = 0;
      ScanFolder(R.App().Browser().GetCurrentFolder());
      R.Order().ShowCustomSortEntry(R.Order().GetCustomOrderLoaded());
      // Entry 10 stands for the folder's custom order and is never written to LastSortOrder here.
      // The scan comes first because GetCustomOrderLoaded is asked about the folder just read.
      SelectSortComboItem(R.Order().GetCustomOrderLoaded() ? 10 : S.LastSortOrder);
      FFillFinished = false;
      R.ThumbLink().OpenFolderCache(R.App().Browser().GetCurrentFolder());
      ShowRetrievingMessage(false);
      // Caught here so that a failure with cached thumbnails does not stop the fill; the outer
      // handler would skip FinishListFill and the start of the thumbnail thread.
      try {
        R.ThumbLink().LoadCachedThumbnails();
      } catch (...) {
      }
      FinishListFill();
      // Both wishes count for one fill only. They are cleared after FinishListFill, so they cannot
      // steer the focus in the next folder.
      FFocusFileAfterFill.clear();
      FReturnToParent = false;
      R.ThumbLink().StartThumbThread();
      ShowNoItemsMessage(ListView->Count() == 0);
      // With no file to show, the viewer is emptied, unless it holds unsaved changes.
      if ((FFileCount == 0 || FocusedItemIsFolder()) && !R.App().Viewer().HasUnsavedChanges()) {
        R.View().ClearViewer();
        R.Form().UpdateImageControlsEnabled();
      }
      R.Nav().FolderFilled();
      R.Nav().TreeFollowOpen();
      R.Nav().StartFolderMonitor(R.App().Browser().GetCurrentFolder());
    } else if (!R.App().Browser().GetCurrentFolder().isEmpty()) {
      // The folder is gone: empty lists, and the tree lets go of it.
      ListView->Model()->Clear();
      FFolderCount = FFileCount = 0;
      FolderTotalBytes = 0;
      UpdateCountTexts();
      R.W().DirTree->RefreshAll();
    } else {
      // An empty path means there is no directory to scan, as with Computer. ListVirtualFolder
      // supplies the rows, and this path opens no thumbnail cache and starts no thread.
      R.W().FileNumberPanel->clear();
      R.W().FolderNumberPanel->clear();
      R.ThumbLink().WaitForThumbThread();
      ListView->Model()->Clear();
      ShowNoItemsMessage(false);
      ShowRetrievingMessage(true);
      R.Nav().VirtualFolderOpened();
      ListVirtualFolder();
      R.Nav().ShowNoFolderInHistory();
      R.Nav().ComputerShown();
      R.Order().ShowCustomSortEntry(false);
      ShowRetrievingMessage(false);
      ShowNoItemsMessage(ListView->Count() == 0);
      if (FFileCount == 0 && !R.App().Viewer().HasUnsavedChanges())
        R.View().ClearViewer();
    }
  } catch (...) {
  }
  // An exception between LockUpdate and FinishListFill arrives here with the list still locked.
  // The loop also releases nested locks, which a single UnlockUpdate might not.
  while (ListView->Locked()) // every path ends with the list drawn
    ListView->UnlockUpdate();
  ListView->Repaint();
}
