// The list's cells and styles, its item texts and tips, and the tool panel's fitting.

#include "FolderList.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QTreeView>
#include <QToolButton>

#include "app/MainWin.h"
#include "browser/CustomOrderRoom.h"
#include "browser/MainFrame.h"
#include "settings/ProgramSettings.h"
#include "browser/FolderListComboBox.h"
#include "browser/PreviewSwitch.h"
#include "controls/FileListModel.h"
#include "controls/ShellFolderTree.h"
#include "controls/ThumbPictures.h"
#include "controls/ThumbnailDelegate.h"
#include "imagecore/PxBitmap.h"
#include "platform/Graphics.h"
#include "platform/base/Timer.h"
#include "thumbdb/ThumbCache.h"
#include "thumbdb/engine/MiniDB.h"
#include "viewer/FullScreenWindow.h"

TThumbCellSettings TFolderList::CellSettings() const {
  TThumbCellSettings C;
  C.ThumbnailWidth = ThumbnailWidth;
  C.ThumbnailHeight = ThumbnailHeight;
  C.HideFileNames = FHideFileNames;
  if (!R.App().OwnerWindow()->ProgramSettings())
    return C;
  const TProgramSettings &S = R.App().Settings();
  C.ThumbnailBorder = S.ThumbnailBorder;
  C.BorderColor = ToQColor(S.BorderColor);
  C.SelectedBorderColor = ToQColor(S.SelectedBorderColor);
  C.DragIndicatorColor = ToQColor(S.DragIndicatorColor);
  C.SizeLabelColor = ToQColor(S.SizeLabelColor);
  C.TagColor = ToQColor(S.TagColor);
  C.ListColor = ToQColor(S.BrowserBKColor);
  C.TextColor = ToQColor(S.BrowserTextColor);
  C.EnableImageTagging = S.EnableImageTagging;
  return C;
}

void TFolderList::SetupThumbnailCells(TFileListView *List) {
  if (!List)
    return;
  List->LockUpdate();
  List->ThumbDelegate()->SetSettings(CellSettings());
  for (TMyMCThumbnail *R : List->Model()->Records())
    R->CellCaption.clear();
  List->ApplyCellSize();
  List->UnlockUpdate();
  List->Repaint();
  // The strip takes the same size, once it has been arranged.
  if (List == this->R.W().ListView && this->R.Frame().FFullScreenWindow &&
      this->R.Frame().FFullScreenWindow->FListArranged)
    this->R.Frame().FFullScreenWindow->SetupStripCells();
}

int TFolderList::TopItemIndex() const {
  return R.W().ListView->TopItemIndex();
}

void TFolderList::ScrollFocusedIntoView() {
  TFileListView *const ListView = R.W().ListView;
  int Row = ListView->CurrentRow();
  if (Row < 0 && ListView->SelectedCount() > 0)
    Row = ListView->SelectedRows().first();
  if (Row >= 0)
    ListView->ScrollToRow(Row, false);
}

void TFolderList::SelectFocusedIfNone() {
  TFileListView *const ListView = R.W().ListView;
  const int Row = ListView->CurrentRow();
  if (ListView->SelectedCount() == 0 && Row >= 0)
    ListView->SelectRow(Row, true);
}

void TFolderList::CheckViewButtons() {
  const TViewStyle S = R.W().ListView->ViewStyle();
  R.W().TumbnailsButton->setChecked(S == vsIcon);
  R.W().DetailsButton->setChecked(S == vsReport);
  R.W().IconListButton->setChecked(S == vsList);
}

void TFolderList::IconListButtonClick() {
  TFileListView *const ListView = R.W().ListView;
  SelectFocusedIfNone();
  if (ListView->ViewStyle() != vsList) {
    ListView->LockUpdate();
    RefreshCaptions(false, vsList);
    ListView->SetViewStyle(vsList);
    ListView->UnlockUpdate();
    ListView->Repaint();
    ScrollFocusedIntoView();
    if (!R.App().Viewer().IsFullScreen())
      ListView->ActiveView()->setFocus();
  }
  CheckViewButtons();
}

void TFolderList::DetailsButtonClick() {
  TFileListView *const ListView = R.W().ListView;
  SelectFocusedIfNone();
  if (ListView->ViewStyle() != vsReport) {
    ListView->LockUpdate();
    RefreshItemTexts(true, true);
    RefreshCaptions(false, vsReport);
    ListView->SetViewStyle(vsReport);
    ListView->UnlockUpdate();
    ListView->Repaint();
    ScrollFocusedIntoView();
    if (!R.App().Viewer().IsFullScreen())
      ListView->ActiveView()->setFocus();
  }
  CheckViewButtons();
}

void TFolderList::TumbnailsButtonClick() {
  TFileListView *const ListView = R.W().ListView;
  SelectFocusedIfNone();
  if (ListView->ViewStyle() != vsIcon) {
    ListView->LockUpdate();
    RefreshCaptions(FHideFileNames, vsIcon);
    ListView->SetViewStyle(vsIcon);
    SetupThumbnailCells(ListView);
    ListView->UnlockUpdate();
    ListView->Repaint();
    ScrollFocusedIntoView();
  }
  CheckViewButtons();
}

void TFolderList::ShellControlResize() {
  const int W = R.W().ShellControl->width();
  R.W().BntDeleteCS->setVisible(R.W().BntDeleteCS->property("Tag").toInt() == 1 &&
                                W - 30 >= R.W().BntDeleteCS->x());
  R.W().SortByList->setVisible(W - 105 >= R.W().SortByList->x());
  R.W().BrowserContentList->setVisible(W - 110 >= R.W().BrowserContentList->x());
  for (QToolButton *B :
       {R.W().TumbnailsButton, R.W().DetailsButton, R.W().IconListButton, R.W().BntRefreshFolder})
    B->setVisible(W - 30 >= B->x());
}

void TFolderList::ShellPanelResize() {
  PlaceMessagePanels();
  if (R.Frame().MainWinReady())
    R.W().ListView->Repaint();
}

void TFolderList::InvalidateListThumbnails() {
  TFileListView *const ListView = this->R.W().ListView;
  ListView->LockUpdate();
  for (TMyMCThumbnail *R : ListView->Model()->Records())
    if (R->HasThumbnail()) {
      // The cache rows went with the old size: a decoded picture stays until it is evicted.
      R->ThumbRecNo = -1;
      R->ThumbReady = false;
      R->CellCaption.clear();
      R->StripCaption.clear();
    }
  ListView->Model()->Pictures().DropPending();
  ListView->UnlockUpdate();
}

void TFolderList::RebuildListItems(std::vector<std::unique_ptr<TMyMCThumbnail>> Extra) {
  TFileListView *const ListView = this->R.W().ListView;
  if (!this->R.Frame().MainWinReady())
    return;
  ++FRebuildCount;
  std::vector<TFileListRow> Rows;
  for (auto &R : Extra) {
    const TItemTexts Texts = ListView->ViewStyle() == vsReport ? RecordItemTexts(*R) : ScanItemTexts(*R);
    Rows.push_back({std::move(R), Texts});
  }
  ListView->Model()->AppendRows(std::move(Rows));
}

void TFolderList::SetItemTexts(int Row, bool SetCaption) {
  TFileListView *const ListView = this->R.W().ListView;
  const TMyMCThumbnail *R = ListView->Model()->Record(Row);
  if (!R)
    return;
  if (SetCaption)
    RefreshCaptions(false, ListView->ViewStyle());
  ListView->Model()->SetTexts(Row, RecordItemTexts(*R));
}

void TFolderList::RefreshItemTexts(bool SetCaption, bool Force) {
  TFileListView *const ListView = R.W().ListView;
  if (!R.Frame().MainWinReady())
    return;
  if (!Force && (!FItemTextsStale || ListView->ViewStyle() == vsIcon))
    return;
  FItemTextsStale = false;
  ListView->LockUpdate();
  if (SetCaption)
    RefreshCaptions(FHideFileNames, ListView->ViewStyle());
  TFileListModel *M = ListView->Model();
  for (int Row = 0; Row < M->Count(); ++Row)
    M->SetTexts(Row, RecordItemTexts(*M->Record(Row)));
  ListView->Model()->Pictures().DropPending();
  ListView->UnlockUpdate();
}

void TFolderList::DeselectAllItems() {
  TFileListView *const ListView = R.W().ListView;
  if (ListView->SelectedCount() == 0)
    return;
  const QSignalBlocker Block(ListView);
  ListView->LockUpdate();
  ListView->ClearSelection();
  ListView->Model()->Pictures().DropPending();
  ListView->UnlockUpdate();
}

QString TFolderList::ListViewInfoTip(int Row) const {
  TFileListView *const ListView = this->R.W().ListView;
  const TMyMCThumbnail *R = ListView->Model()->Record(Row);
  if (!this->R.Frame().MainWinReady() || ListView->ViewStyle() != vsIcon || !R)
    return {};
  return InfoTipText(*R);
}

int TFolderList::SelectedCount() const {
  return R.W().ListView->SelectedCount();
}

// ---- Decoded thumbnails near the screen: the list model's TThumbPictures reads stored pictures
// back from the thumbnail thread while it runs, else from the cache table here; its budget is
// four screens of cells; the next screen in the scroll's direction is decoded ahead.

void TMainFrame::SetupThumbPictures() {
  TThumbPictures &P = ListView->Model()->Pictures();
  P.SetFetch([this](int32_t RecNo, QByteArray &Jpeg) { return FetchStoredThumb(RecNo, Jpeg); });
  P.OnArrived = [this] {
    ListView->ActiveView()->viewport()->update();
    if (FFullScreenWindow && FFullScreenWindow->StripView())
      FFullScreenWindow->StripView()->viewport()->update();
  };
  connect(ListView->IconView()->verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this](int Value) { PrefetchThumbs(Value); });
  connect(ListView, &TFileListView::Resized, this, [this] { UpdateThumbBudget(); });
  UpdateThumbBudget();
}

int TMainFrame::CellsOnScreen() const {
  const QSize Cell = ListView->ThumbDelegate()->CellSize();
  const QSize Area = ListView->IconView()->viewport()->size();
  if (Cell.width() <= 0 || Cell.height() <= 0)
    return 0;
  return std::max(1, Area.width() / Cell.width()) * (Area.height() / Cell.height() + 1);
}

void TMainFrame::UpdateThumbBudget() {
  ListView->Model()->Pictures().SetScreen(CellsOnScreen(), int64_t(FRooms.List().GetThumbnailWidth()) * FRooms.List().GetThumbnailHeight() * 4);
}

bool TMainFrame::RowNearScreen(int Row) const {
  const int Top = std::max(ListView->TopItemIndex(), 0);
  const int Cells = std::max(CellsOnScreen(), 1);
  return Row >= Top - Cells && Row < Top + 2 * Cells;
}

void TMainFrame::PrefetchThumbs(int ScrollValue) {
  const bool Down = ScrollValue >= FThumbScrollValue;
  FThumbScrollValue = ScrollValue;
  if (ListView->ViewStyle() != vsIcon)
    return;
  TFileListModel *M = ListView->Model();
  const int Top = ListView->TopItemIndex();
  const int Cells = CellsOnScreen();
  if (Top < 0 || Cells <= 0)
    return;
  // The screen in view and the next one in the direction of the scroll.
  const int First = Down ? Top : std::max(0, Top - Cells);
  const int Last = std::min(M->Count(), Top + (Down ? 2 * Cells : Cells));
  for (int Row = First; Row < Last; ++Row)
    if (const TMyMCThumbnail *R = M->Record(Row))
      M->Pictures().Picture(*R);
}

bool TMainFrame::KeepCachedPicture(TMyMCThumbnail &R, int32_t RecNo, const QByteArray &Jpeg) {
  auto Picture = std::make_unique<TPxBitmap>();
  if (!TThumbPictures::DecodeJpeg(Jpeg, *Picture))
    return false;
  if (RecNo >= 0)
    R.SetThumbStored(RecNo);
  else
    R.SetThumbJpeg(Jpeg);
  ListView->Model()->Pictures().Keep(R, std::move(Picture));
  return true;
}

QByteArray TMainFrame::ReadStoredThumb(int32_t RecNo) {
  if (!ThumbCache || !ThumbDBEnabled || ThumbCache->CurrentFolderSlot < 0)
    return {};
  const int Slot = ThumbCache->CurrentFolderSlot;
  if ((!ThumbCache->CacheDB->Active() || ThumbCache->CacheDB->Tag() != Slot) && !OpenCacheTable(Slot))
    return {};
  return ThumbCache->ReadCacheBlobOf(RecNo);
}

void TMainFrame::ServeThumbFetches(const std::vector<int32_t> &RecNos) {
  TThumbPictures &P = ListView->Model()->Pictures();
  for (int32_t RecNo : RecNos)
    P.Supply(RecNo, ReadStoredThumb(RecNo));
}

void TMainFrame::RelinkStoredThumbs() {
  // The database manager may have emptied or rebuilt the tables: the items' rows are found again
  // by name, and the thumbnails of items whose rows are gone are made again.
  TFileListModel *M = ListView->Model();
  M->Pictures().DropPending();
  bool AnyStored = false;
  for (const TMyMCThumbnail *R : M->Records())
    AnyStored = AnyStored || R->ThumbRecNo >= 0;
  if (!AnyStored || FVirtualFolder || FCurrentFolder.isEmpty())
    return;
  QHash<QString, int32_t> Rows;
  if (ThumbCache && ThumbDBEnabled && OpenFolderCache(FCurrentFolder)) {
    try {
      TMiniTable *T = ThumbCache->CacheDB;
      T->SetFiltered(false);
      T->SetIndexName(QString());
      TCacheRow Row;
      for (T->First(); !T->Eof(); T->Next()) {
        TThumbCache::ReadCacheRow(T, Row);
        Rows.insert(Row.FileName, TThumbCache::CurrentRecNo(T));
      }
    } catch (...) {
    }
  }
  bool Lost = false;
  for (TMyMCThumbnail *R : M->Records()) {
    if (R->ThumbRecNo < 0)
      continue;
    const auto It = Rows.constFind(R->FileName);
    if (It != Rows.cend()) {
      R->ThumbRecNo = *It; // the same picture: its decoded copy stays valid
    } else {
      R->ClearThumb();
      R->ThumbReady = false;
      Lost = true;
    }
  }
  ListView->Repaint();
  if (Lost)
    StartThumbThread();
}
