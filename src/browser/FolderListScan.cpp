// The scan of a folder into records, and the Computer folder's volumes.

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

// Turns a folder, or the set of mounted volumes, into the rows of the list view. A folder scan
// takes its limits from the settings and the filter fields, enumerates files and folders, sorts
// each group and moves the records into rows with folders ahead of files. On the way it notes the
// row of the folder just left and the row to focus, which FinishListFill uses later to place the
// selection. Volumes take a shorter path, and both end by handing the rows to the model and
// updating the count texts.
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
      // The custom place is the file's index in the order; a name not found gives a negative index
      // and gets INT_MAX, which sorts after any real place.
      const int Index = Order->IndexOf(R->FileName);
      R->CustomIndex = Index >= 0 ? Index : INT_MAX;
    }
  const bool Custom = Order != nullptr;
  // Sorts raw pointers and leaves the owning list alone, so records stay at their addresses. With
  // no compare function the enumeration order stands.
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

  // Ownership moves into a map keyed by address, so that a row can claim its record in sorted
  // order while the sorted pointers stay valid.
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
    // PreviousFolder() is kept without a trailing separator, as FolderFilled stores it, and must
    // match the full path exactly. The index stays -1 when the folder just left is not a child of
    // this one.
    if (FPreviousFolderIndex == -1 && Full == this->R.Nav().PreviousFolder()) {
      FPreviousFolderIndex = Index;
      FPreviousFolderName = R->FileName;
    }
    // A focus request is used up by the first row that matches, so it cannot act again on a later
    // fill.
    if (FFocusIndexAfterFill == -1 && !FFocusFileAfterFill.isEmpty() && Full == FFocusFileAfterFill) {
      FFocusIndexAfterFill = Index;
      FFocusFileAfterFill.clear();
    }
    if (S.ShowFolders == 1) {
      AssignPlaceholderThumbnail(*R);
      R->ThumbReady = true;
    }
    // Moving the owner into the row does not move the record, so R can still be read for the
    // texts.
    Rows.push_back({std::move(Owned[R]), ScanItemTexts(*R)});
  }
  FolderTotalBytes = 0;
  for (TMyMCThumbnail *R : Files) {
    const int Index = static_cast<int>(Rows.size());
    FolderTotalBytes += R->FileSize;
    // With no request pending, the first file gets the focus: after 3 folders that is row 3. A
    // pending request goes to the other branch and is matched by full path.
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
    this->R.Order().SaveCustomOrder(false);
}

// Lists the mounted volumes as folder records with placeholder pictures and empty item texts. The
// counts are set before UpdateCountTexts, which reads them.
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
    // The name is just the display name; the mount path that opens the volume is carried here.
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
