// Opening a folder: the scan into records and the Computer folder's volumes (the end of the fill
// and the status texts are in FolderListTexts.cpp).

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

TFolderList::TFolderList(TFrameRooms &Rooms) : R(Rooms), FolderEnumerator(EnumerateFolder) {}

void TFolderList::ResetListState() {
  FFolderCount = FFileCount = 0;
  FolderTotalBytes = 0;
  FHideFileNames = !R.App().Settings().ShowFileName;
  FRescanPending = false;
  FFocusFileAfterFill.clear();
  FFocusIndexAfterFill = FPreviousFolderIndex = -1;
}

void TFolderList::DropPlaceholderBitmaps() {
  PlaceholderBitmaps.clear();
}

void TFolderList::BuildExtensionFilter() {
  FExtensionFilter = ExtensionFilterFor(R.App().Settings().BrowserContent);
}

void TFolderList::QueueFolderOpen(const TFolderID &FolderID) {
  R.W().FolderChangedTimer->SetEnabled(false);
  R.W().FolderChangedTimer->SetInterval(0);
  R.Nav().RequestFolder(FolderID);
  R.W().FolderChangedTimer->SetInterval(10);
  R.W().FolderChangedTimer->SetEnabled(true);
}

void TFolderList::AssignPlaceholderThumbnail(TMyMCThumbnail &R) {
  const int W = ThumbnailWidth;
  if (W != 60 && W != 80 && W != 120 && W != 160 && W != 200)
    return;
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
    R.Nav().StopFolderMonitor();
    FFocusIndexAfterFill = -1;
    const bool Full = R.App().Viewer().IsFullScreen() && R.Full().FullScreenWindow();
    (Full ? R.Full().FullScreenWindow()->SelectedNumberPanel : R.W().SelectedNumberPanel)->clear();
    (Full ? R.Full().FullScreenWindow()->TaggedNumberPanel : R.W().TaggedNumberPanel)->clear();
    R.Nav().SetOpenFolder(FolderID);
    R.Tags().SetTaggedCount(0);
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
      R.ThumbLink().WaitForThumbThread();
      R.Tags().FlushPendingTags(
          R.App().Browser().GetCurrentFolder()); // from the records of the folder they belong to
      R.ThumbLink().SetThumbThreadDone(false);
      ListView->Model()->Clear();
      ShowNoItemsMessage(false);
      ShowRetrievingMessage(true);
      ListView->LockUpdate(); // released by FinishListFill
      if (S.LastSortOrder < 0 || S.LastSortOrder > 9 || S.LastSortOrder == 3 || S.LastSortOrder == 8)
        S.LastSortOrder = 0;
      ScanFolder(R.App().Browser().GetCurrentFolder());
      R.Order().ShowCustomSortEntry(R.Order().GetCustomOrderLoaded());
      SelectSortComboItem(R.Order().GetCustomOrderLoaded() ? 10 : S.LastSortOrder);
      FFillFinished = false;
      R.ThumbLink().OpenFolderCache(R.App().Browser().GetCurrentFolder());
      ShowRetrievingMessage(false);
      try {
        R.ThumbLink().LoadCachedThumbnails();
      } catch (...) {
      }
      FinishListFill();
      FFocusFileAfterFill.clear();
      FReturnToParent = false;
      R.ThumbLink().StartThumbThread();
      ShowNoItemsMessage(ListView->Count() == 0);
      if ((FFileCount == 0 || FocusedItemIsFolder()) && !R.App().Viewer().HasUnsavedChanges()) {
        R.View().ClearViewer();
        R.Form().UpdateImageControlsEnabled();
      }
      R.Nav().FolderFilled();
      R.Nav().StartFolderMonitor(R.App().Browser().GetCurrentFolder());
    } else if (!R.App().Browser().GetCurrentFolder().isEmpty()) {
      // The folder is gone: empty lists, and the tree lets go of it.
      ListView->Model()->Clear();
      FFolderCount = FFileCount = 0;
      FolderTotalBytes = 0;
      UpdateCountTexts();
      R.W().DirTree->RefreshAll();
    } else {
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
  while (ListView->Locked()) // every path ends with the list drawn
    ListView->UnlockUpdate();
  ListView->Repaint();
}

TScanOptions TFolderList::CurrentScanOptions() const {
  const TProgramSettings &S = R.App().Settings();
  TScanOptions O;
  O.ShowHidden = S.ShowHiddenFiles;
  O.ShowFolders = S.ShowFolders;
  O.Extensions = QSet<QString>(FExtensionFilter.begin(), FExtensionFilter.end());
  O.TaggedOnly = FTaggedOnly;
  return O;
}

void TFolderList::ScanFolder(const QString &Folder) {
  TFileListView *const ListView = this->R.W().ListView;
  TProgramSettings &S = this->R.App().Settings();
  FFocusIndexAfterFill = -1;
  TScanResult Scan;
  std::unique_ptr<TCustomOrder> Order;
  try {
    TScanOptions O = CurrentScanOptions();
    if (FTaggedOnly) {
      O.TaggedNames = this->R.ThumbLink().GetTaggedNames(Folder);
      this->R.Tags().ApplyPendingTags(Folder, O.TaggedNames);
    }
    Order = this->R.Order().LoadCustomOrder();
    Scan = FolderEnumerator(Folder, O);
  } catch (...) {
  }
  FScanError = Scan.Error;
  // Files the order does not name go last.
  if (Order)
    for (auto &R : Scan.Files) {
      const int Index = Order->IndexOf(R->FileName);
      R->CustomIndex = Index >= 0 ? Index : INT_MAX;
    }
  const bool Custom = Order != nullptr;
  auto Sorted = [](TRecordList &L, TRecordCompare Compare) {
    std::vector<TMyMCThumbnail *> P;
    P.reserve(L.size());
    for (auto &R : L)
      P.push_back(R.get());
    if (Compare)
      SortRecordPointers(P, Compare);
    return P;
  };
  const std::vector<TMyMCThumbnail *> Folders =
      Sorted(Scan.Folders, ScanCompareOf(S.LastSortOrder, true, Custom));
  const std::vector<TMyMCThumbnail *> Files =
      Sorted(Scan.Files, ScanCompareOf(S.LastSortOrder, false, Custom));

  std::unordered_map<TMyMCThumbnail *, std::unique_ptr<TMyMCThumbnail>> Owned;
  for (TRecordList *L : {&Scan.Folders, &Scan.Files})
    for (auto &R : *L)
      Owned.emplace(R.get(), std::move(R));
  std::vector<TFileListRow> Rows;
  Rows.reserve(Folders.size() + Files.size());
  FPreviousFolderIndex = -1;
  FPreviousFolderName.clear();
  for (TMyMCThumbnail *R : Folders) {
    const int Index = static_cast<int>(Rows.size());
    const QString Full = R->FullPath();
    if (FPreviousFolderIndex == -1 && Full == this->R.Nav().PreviousFolder()) {
      FPreviousFolderIndex = Index;
      FPreviousFolderName = R->FileName;
    }
    if (FFocusIndexAfterFill == -1 && !FFocusFileAfterFill.isEmpty() && Full == FFocusFileAfterFill) {
      FFocusIndexAfterFill = Index;
      FFocusFileAfterFill.clear();
    }
    if (S.ShowFolders == 1) {
      AssignPlaceholderThumbnail(*R);
      R->ThumbReady = true;
    }
    Rows.push_back({std::move(Owned[R]), ScanItemTexts(*R)});
  }
  FolderTotalBytes = 0;
  for (TMyMCThumbnail *R : Files) {
    const int Index = static_cast<int>(Rows.size());
    FolderTotalBytes += R->FileSize;
    if (Index == static_cast<int>(Folders.size()) && FFocusIndexAfterFill == -1 &&
        FFocusFileAfterFill.isEmpty())
      FFocusIndexAfterFill = Index;
    else if (FFocusIndexAfterFill == -1 && !FFocusFileAfterFill.isEmpty() &&
             R->FullPath() == FFocusFileAfterFill) {
      FFocusIndexAfterFill = Index;
      FFocusFileAfterFill.clear();
    }
    R->IsTagged = this->R.Tags().PendingTagOr(*R, false);
    Rows.push_back({std::move(Owned[R]), ScanItemTexts(*R)});
  }
  FFolderCount = static_cast<int>(Folders.size());
  FFileCount = static_cast<int>(Files.size());
  this->R.Tags().SetTaggedCount(0);
  ListView->Model()->SetBlankCaptions(ListView->ViewStyle() == vsIcon);
  ListView->Model()->SetRows(std::move(Rows));
  UpdateCountTexts();
  // The order file follows files added or gone; a folder that could not be read writes nothing.
  this->R.Order().SetCustomOrderLoaded(Custom);
  if (Custom && Scan.Error == 0)
    this->R.Order().SaveCustomOrder();
}

void TFolderList::ListVirtualFolder() {
  TFileListView *const ListView = this->R.W().ListView;
  std::vector<TFileListRow> Rows;
  for (const TMountedVolume &V : MountedVolumes()) {
    auto R = std::make_unique<TMyMCThumbnail>();
    R->DisplayName = V.DisplayName;
    R->SetName(V.DisplayName);
    R->IsFolder = true;
    AssignPlaceholderThumbnail(*R);
    R->ThumbReady = true;
    R->AbsoluteID = TFolderID{SF_FILESYSTEMFOLDER, V.RootPath};
    Rows.push_back({std::move(R), TItemTexts()});
  }
  // The natural order of the display names.
  std::sort(Rows.begin(), Rows.end(), [](const TFileListRow &A, const TFileListRow &B) {
    return CompareShellItems(*A.Record, *B.Record) < 0;
  });
  FFolderCount = static_cast<int>(Rows.size());
  FFileCount = 0;
  FolderTotalBytes = 0;
  ListView->Model()->SetBlankCaptions(ListView->ViewStyle() == vsIcon);
  ListView->Model()->SetRows(std::move(Rows));
  UpdateCountTexts();
}
