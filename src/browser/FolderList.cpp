// Opening a folder: the scan into records, the list fill and its end, the list's status texts
// and the Computer folder's volumes.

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

namespace {

// Files waiting for a picture show their cell without one; folders get the folder picture.
bool NeedsFolderPicture(const TMyMCThumbnail &R) {
  return R.IsFolder && !R.HasThumbnail();
}

} // namespace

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

void TFolderList::UpdateCountTexts() {
  const TProgramSettings &S = R.App().Settings();
  // One of a kind reads in the singular; a translated text stays as it is.
  QString Folders = R.App().Msg(67), Files = R.App().Msg(68);
  if (FFolderCount == 1 && Folders == u"%1% Folders")
    Folders = QStringLiteral("%1% Folder");
  if (FFileCount == 1 && Files == u"%1% Files (%2%)")
    Files = QStringLiteral("%1% File (%2%)");
  R.W().FolderNumberPanel->setText(S.ShowFolders == 2 || FTaggedOnly
                                       ? QString()
                                       : FillMessageArgs(Folders, QString::number(FFolderCount)));
  R.W().FileNumberPanel->setText(FillMessageArgs(Files, QString::number(FFileCount),
                                                 FormatFileSize(FolderTotalBytes, QStringLiteral(" "))));
  if (R.Full().FullScreenWindow()) {
    R.Full().FullScreenWindow()->FolderNumberPanel->setText(R.W().FolderNumberPanel->text());
    R.Full().FullScreenWindow()->FileNumberPanel->setText(R.W().FileNumberPanel->text());
  }
}

void TFolderList::PlaceMessagePanels() {
  // The messages sit on the strip's panel in full screen, on the list otherwise.
  QWidget *Panel = R.W().ListView;
  const TFullScreenWindow *Full = R.Full().FullScreenWindow();
  if (Full && Full->ShellPanel && R.App().Viewer().IsFullScreen())
    Panel = Full->ShellPanel;
  const int W = std::clamp(Panel->width() - 30, 100, 300);
  for (QLabel *L : {R.W().NoItemsMessage, R.W().RetrieveingInfoMessage}) {
    L->setFixedWidth(W);
    L->adjustSize();
    L->move((Panel->width() - W) / 2, Panel == R.W().ListView ? 40 : L->y());
  }
}

void TFolderList::ShowNoItemsMessage(bool Show) {
  if (!Show) {
    R.W().NoItemsMessage->hide();
    return;
  }
  if (FScanError != 0 && !FTaggedOnly)
    NoItemsText = FillMessageArgs(R.App().Msg2(98), QString::fromLocal8Bit(std::strerror(FScanError)));
  else
    NoItemsText = R.App().Msg(FTaggedOnly ? 72 : 71);
  R.W().NoItemsMessage->setText(NoItemsText);
  PlaceMessagePanels();
  R.W().NoItemsMessage->show();
  R.W().NoItemsMessage->raise();
  R.W().NoItemsMessage->repaint();
}

void TFolderList::ShowRetrievingMessage(bool Show) {
  R.W().NoItemsMessage->hide();
  if (!Show) {
    R.W().RetrieveingInfoMessage->hide();
    return;
  }
  PlaceMessagePanels();
  R.W().RetrieveingInfoMessage->show();
  R.W().RetrieveingInfoMessage->raise();
  R.W().RetrieveingInfoMessage->repaint();
}

void TFolderList::RefreshCaptions(bool HideNames, TViewStyle Style) {
  R.W().ListView->Model()->SetBlankCaptions(Style == vsIcon || HideNames);
}

void TFolderList::SetHideFileNames(bool Hide) {
  TFileListView *const ListView = R.W().ListView;
  ListView->LockUpdate();
  FHideFileNames = Hide;
  if (ListView->Count() > 0)
    RefreshCaptions(Hide, ListView->ViewStyle());
  ListView->ThumbDelegate()->SetSettings(CellSettings());
  ListView->ApplyCellSize();
  ListView->UnlockUpdate();
  ListView->Repaint();
}

bool TFolderList::FocusedItemIsFolder() const {
  TFileListView *const ListView = this->R.W().ListView;
  const TMyMCThumbnail *R = ListView->Model()->Record(ListView->CurrentRow());
  return R && R->IsFolder;
}

void TFolderList::FinishListFill() {
  TFileListView *const ListView = this->R.W().ListView;
  if (FFillFinished)
    return;
  FFillFinished = true;
  while (ListView->Locked())
    ListView->UnlockUpdate();
  // Until the thumbnail cache makes them, folders show the folder picture.
  if (this->R.App().Settings().ShowFolders == 0)
    for (TMyMCThumbnail *R : ListView->Model()->Records())
      if (NeedsFolderPicture(*R)) {
        AssignPlaceholderThumbnail(*R);
      }
  const int Count = ListView->Count();
  if (Count > 0) {
    auto ScrollTo = [this, ListView](int Row) {
      if (ListView->ViewStyle() == vsIcon)
        ListView->ScrollToRow(ItemHalfListAway(Row), false);
      else
        ListView->ScrollToRow(Row, false);
    };
    // The strip shows the same item, scrolled only in full screen.
    TFullScreenStrip *Strip =
        this->R.Full().FullScreenWindow() ? this->R.Full().FullScreenWindow()->ListView : nullptr;
    auto MarkInStrip = [&](int Row, bool Scroll) {
      if (!Strip || Strip->Count() != Count)
        return;
      Strip->SetCurrentRow(Row, true);
      if (Scroll && this->R.App().Viewer().IsFullScreen())
        Strip->ScrollToRow(TFullScreenStrip::HalfPageItemIndex(*Strip, Row), false);
    };
    const TMyMCThumbnail *Previous = ListView->Model()->Record(FPreviousFolderIndex);
    if (FReturnToParent && Previous && Previous->FileName == FPreviousFolderName) {
      ListView->SetCurrentRow(FPreviousFolderIndex, true);
      if (!this->R.App().Viewer().IsFullScreen())
        ScrollTo(FPreviousFolderIndex);
      MarkInStrip(FPreviousFolderIndex, true);
    } else if (FFocusIndexAfterFill >= 0 && FFocusIndexAfterFill < Count) {
      const bool Requested = FFocusRequested;
      if (FFocusRequested) {
        FFocusRequested = false;
        ScrollTo(FFocusIndexAfterFill);
      } else {
        ListView->ScrollToRow(0, false);
        if (Strip && this->R.App().Viewer().IsFullScreen())
          Strip->ScrollToRow(0, false);
      }
      ListView->SetCurrentRow(FFocusIndexAfterFill, true);
      MarkInStrip(FFocusIndexAfterFill, Requested);
    }
    // The shown file's place and count in the new list (in full screen the list reports no change).
    this->R.View().SyncCurrentItemIndex(ListView);
  }
  if (!this->R.App().Viewer().IsFullScreen() && !this->R.Tools().SlideshowActive())
    ListView->Repaint();
}

int TFolderList::ItemHalfListAway(int Index) const {
  TFileListView *const ListView = R.W().ListView;
  const int Count = ListView->Count();
  if (Index < 0 || Index >= Count)
    return Index;
  const int Half = ListView->ViewHeight() / 2;
  const int Y = ListView->RowRect(Index).top();
  int Result = Index;
  if (Y < 0) {
    for (int I = Index - 1; I >= 0 && Y - ListView->RowRect(I).top() < Half; --I)
      Result = I;
  } else {
    for (int I = Index + 1; I < Count && ListView->RowRect(I).top() - Y < Half; ++I)
      Result = I;
  }
  return Result;
}
