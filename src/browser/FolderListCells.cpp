// The list's cells and styles, its item texts and tips, and the tool panel's fitting.

#include "FolderList.h"
#include "viewer/FullScreenRoom.h"
#include "browser/ListTags.h"

#include <algorithm>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTreeView>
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
#include "browser/FolderListComboBox.h"
#include "browser/PreviewSwitch.h"
#include "controls/FileListModel.h"
#include "controls/ShellFolderTree.h"
#include "controls/ThumbPictures.h"
#include "controls/ThumbnailDelegate.h"
#include "imagecore/PxBitmap.h"
#include "platform/Graphics.h"
#include "platform/base/TextFormat.h"
#include "platform/base/Timer.h"
#include "thumbdb/ThumbCache.h"
#include "thumbdb/engine/MiniDB.h"
#include "viewer/FullScreenWindow.h"

// The cell sizes and the hidden-names flag come from this object, the colours and tagging switch
// from the program settings. Until the window has its settings, the early return hands back only
// those three values and leaves the other fields at the defaults of TThumbCellSettings.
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

// Brings a list's cells in line with the current size and settings. Each record's CellCaption is
// dropped first, so none made for the former cells is reused. The lock holds drawing back until
// delegate, captions and cell size agree.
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
  if (List == this->R.W().ListView && this->R.Full().FullScreenWindow() &&
      this->R.Full().FullScreenWindow()->FListArranged)
    this->R.Full().FullScreenWindow()->SetupStripCells();
}

// Gives -1 when the strip has no item under either probe point. A caller must allow for that
// before using the result as a row.
int TFolderList::TopItemIndex() const {
  // In full screen the strip is the list on screen: its first item in view.
  if (R.App().Viewer().IsFullScreen() && R.Full().FullScreenWindow())
    if (const QAbstractItemView *Strip = R.Full().FullScreenWindow()->StripView()) {
      // The first point can fall between two cells, so a second one, 60 pixels to the right on the
      // same height, is tried before giving up.
      const QModelIndex At = Strip->indexAt(QPoint(20, 30));
      return At.isValid() ? At.row() : Strip->indexAt(QPoint(80, 30)).row();
    }
  return R.W().ListView->TopItemIndex();
}

void TFolderList::ScrollStripToRow(int Row) {
  if (R.Full().FullScreenWindow())
    if (QAbstractItemView *Strip = R.Full().FullScreenWindow()->StripView())
      Strip->scrollTo(Strip->model()->index(Row, 0));
}

// The current row wins; without one, the first of the selected rows stands in for it. With
// neither, the list keeps its scroll position.
void TFolderList::ScrollFocusedIntoView() {
  TFileListView *const ListView = R.W().ListView;
  int Row = ListView->CurrentRow();
  if (Row < 0 && ListView->SelectedCount() > 0)
    Row = ListView->SelectedRows().first();
  if (Row >= 0)
    ListView->ScrollToRow(Row, false);
}

// The three view buttons call this before they switch, so the focused item is selected in the new
// style too. An existing selection is left as it is, and the count is written in either case.
void TFolderList::SelectFocusedIfNone() {
  TFileListView *const ListView = R.App().Browser().GetActiveListView();
  const int Row = ListView->CurrentRow();
  if (ListView->SelectedCount() == 0 && Row >= 0)
    ListView->SelectRow(Row, true);
  WriteSelectedCount();
}

void TFolderList::WriteSelectedCount() {
  // Both conditions are needed: the full-screen flag alone would not prove that there is a window
  // whose panel can be written.
  const bool Full = R.App().Viewer().IsFullScreen() && R.Full().FullScreenWindow();
  (Full ? R.Full().FullScreenWindow()->SelectedNumberPanel : R.W().SelectedNumberPanel)
      ->setText(FillMessageArgs(R.App().Msg(69), QString::number(R.App().Browser().GetActiveListView()->SelectedCount())));
}

// The checks follow the style the list really has, not the button clicked. The click methods end
// here even when the style was already in force, so a button that unchecked itself on the click is
// checked again.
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
    // The target style is passed explicitly, because ViewStyle() still returns the old one until
    // SetViewStyle runs. The captions are thus ready when the new view first draws.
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
    // Forced, because the list may still be in the icon style here, and RefreshItemTexts without
    // Force returns at once in that style. It refreshes captions for the old style, so the next
    // line does them again for vsReport, with names shown.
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
    // Only the icon style honours FHideFileNames; the list and details buttons pass false, so
    // names are visible there.
    RefreshCaptions(FHideFileNames, vsIcon);
    ListView->SetViewStyle(vsIcon);
    SetupThumbnailCells(ListView);
    ListView->UnlockUpdate();
    ListView->Repaint();
    ScrollFocusedIntoView();
  }
  CheckViewButtons();
}

// The sort box as wide as its longest entry, "Custom Sort" (added with a custom order) included,
// and the button that deletes the custom order right after it.
void TFolderList::PlaceSortBox() {
  QComboBox *Sort = R.W().SortByList;
  const QFontMetrics M = Sort->fontMetrics();
  int TextWidth = M.horizontalAdvance(R.App().Msg(48));
  for (int I = 0; I < Sort->count(); ++I)
    TextWidth = std::max(TextWidth, M.horizontalAdvance(Sort->itemText(I)));
  // The style adds its own frame and arrow to the text size, so the box fits whatever style is
  // active.
  QStyleOptionComboBox Option;
  Option.initFrom(Sort);
  const QSize Wanted =
      Sort->style()->sizeFromContents(QStyle::CT_ComboBox, &Option, QSize(TextWidth, M.height()), Sort);
  // The width never goes below 91: a wanted width of 80 gives 91, one of 130 stays 130.
  Sort->resize(std::max(91, Wanted.width()), Sort->height());
  // right() is the last pixel inside the box, so +3 leaves two free pixels. A box at x 100 and 91
  // wide has right() 190, and the button goes to 193.
  R.W().BntDeleteCS->move(Sort->geometry().right() + 3, R.W().BntDeleteCS->y());
}

void TFolderList::ShellControlResize() {
  const int W = R.W().ShellControl->width();
  // Comes first, since the tests below use the positions it sets.
  PlaceSortBox();
  // Tag 1 marks the button as wanted; room alone does not show it. With a width of 300 it is shown
  // up to x 270.
  R.W().BntDeleteCS->setVisible(R.W().BntDeleteCS->property("Tag").toInt() == 1 &&
                                W - 30 >= R.W().BntDeleteCS->x());
  R.W().SortByList->setVisible(W - 14 >= R.W().SortByList->geometry().right() + 1);
  R.W().BrowserContentList->setVisible(W - 110 >= R.W().BrowserContentList->x());
  for (QToolButton *B :
       {R.W().TumbnailsButton, R.W().DetailsButton, R.W().IconListButton, R.W().BntRefreshFolder})
    B->setVisible(W - 30 >= B->x());
}

void TFolderList::ShellPanelResize() {
  PlaceMessagePanels();
  if (R.Form().MainWinReady())
    R.W().ListView->Repaint();
}

// Makes the records that have a thumbnail count as not ready and unlinks them from their cache
// rows. Records without one are skipped.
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

// Takes over the records in Extra and appends them at the end, unsorted. RefreshFolderItems relies
// on that to tell the new rows by their numbers. Before the window is ready, the records are
// destroyed with the parameter.
void TFolderList::RebuildListItems(std::vector<std::unique_ptr<TMyMCThumbnail>> Extra) {
  TFileListView *const ListView = this->R.W().ListView;
  if (!this->R.Form().MainWinReady())
    return;
  ++FRebuildCount;
  std::vector<TFileListRow> Rows;
  for (auto &R : Extra) {
    // The texts are built before the record is moved into the row, as R is null afterwards.
    const TItemTexts Texts = ListView->ViewStyle() == vsReport ? RecordItemTexts(*R) : ScanItemTexts(*R);
    Rows.push_back({std::move(R), Texts});
  }
  ListView->Model()->AppendRows(std::move(Rows));
}

// SetCaption refreshes the captions of the whole list, not of this row alone, so a loop over rows
// should pass false.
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
  if (!R.Form().MainWinReady())
    return;
  // In the icon style the stale mark is kept, so the work is done by a later call in another
  // style.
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
  TFileListView *const ListView = R.App().Browser().GetActiveListView();
  if (ListView->SelectedCount() == 0)
    return;
  // The list's own signals stay silent until the method returns, so its listeners do not hear of
  // the cleared selection.
  const QSignalBlocker Block(ListView);
  ListView->LockUpdate();
  ListView->ClearSelection();
  ListView->Model()->Pictures().DropPending();
  ListView->UnlockUpdate();
}

QString TFolderList::ListViewInfoTip(int Row) const {
  TFileListView *const ListView = this->R.W().ListView;
  const TMyMCThumbnail *R = ListView->Model()->Record(Row);
  if (!this->R.Form().MainWinReady() || ListView->ViewStyle() != vsIcon || !R)
    return {};
  return InfoTipText(*R);
}

// Counts in the main list, while WriteSelectedCount and DeselectAllItems go by the active one.
int TFolderList::SelectedCount() const {
  return R.W().ListView->SelectedCount();
}
