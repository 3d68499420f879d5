// The list's cells and styles, its item texts and tips, the tool panel's fitting, and the
// binding of the frame's handlers.

#include "MainFrame.h"
#include "browser/ListTags.h"
#include "editing/Editing.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QTreeView>
#include <QToolButton>

#include "app/MainWin.h"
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

// Keeps the look of the file list in step with the settings and the chosen view style. The
// settings become cell sizes and colours, the style buttons refresh captions and switch the list,
// and the text routines fill the rows from their records. Bulk changes to the list run between
// LockUpdate and UnlockUpdate, which must stay paired on each path. BindHandlers ties the widgets'
// signals and timers to the frame's methods.
TThumbCellSettings TMainFrame::CellSettings() const {
  TThumbCellSettings C;
  C.ThumbnailWidth = ThumbnailWidth;
  C.ThumbnailHeight = ThumbnailHeight;
  C.HideFileNames = FHideFileNames;
  // Without program settings only the size and the file name switch are filled in; the other
  // fields keep their defaults. The test has to come before Settings() is used.
  if (!FOwner->ProgramSettings())
    return C;
  const TProgramSettings &S = Settings();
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

void TMainFrame::SetupThumbnailCells(TFileListView *List) {
  if (!List)
    return;
  List->LockUpdate();
  List->ThumbDelegate()->SetSettings(CellSettings());
  // Captions held in the records are emptied before the new cell size is applied, so none made for
  // the old cells stays behind.
  for (TMyMCThumbnail *R : List->Model()->Records())
    R->CellCaption.clear();
  List->ApplyCellSize();
  List->UnlockUpdate();
  List->Repaint();
  // The strip takes the same size, once it has been arranged.
  if (List == ListView && FFullScreenWindow && FFullScreenWindow->FListArranged)
    FFullScreenWindow->SetupStripCells();
}

int TMainFrame::TopItemIndex() const {
  return ListView->TopItemIndex();
}

void TMainFrame::ScrollFocusedIntoView() {
  // The current row wins, then the first selected one. With neither, Row stays negative and the
  // list does not move.
  int Row = ListView->CurrentRow();
  if (Row < 0 && ListView->SelectedCount() > 0)
    Row = ListView->SelectedRows().first();
  if (Row >= 0)
    ListView->ScrollToRow(Row, false);
}

// Leaves an existing selection as it is, and does nothing when there is no current row.
void TMainFrame::SelectFocusedIfNone() {
  const int Row = ListView->CurrentRow();
  if (ListView->SelectedCount() == 0 && Row >= 0)
    ListView->SelectRow(Row, true);
}

// Takes the state from the list and not from the click. The button handlers call it even when the
// style stays the same, so a button toggled off by a click on the active style is set again.
void TMainFrame::CheckViewButtons() {
  const TViewStyle S = ListView->ViewStyle();
  TumbnailsButton->setChecked(S == vsIcon);
  DetailsButton->setChecked(S == vsReport);
  IconListButton->setChecked(S == vsList);
}

void TMainFrame::IconListButtonClick() {
  SelectFocusedIfNone();
  if (ListView->ViewStyle() != vsList) {
    ListView->LockUpdate();
    // The captions are prepared for the style to come, which is passed in because the list still
    // reports the old one.
    RefreshCaptions(false, vsList);
    ListView->SetViewStyle(vsList);
    ListView->UnlockUpdate();
    ListView->Repaint();
    ScrollFocusedIntoView();
    if (!IsFullScreen())
      ListView->ActiveView()->setFocus();
  }
  CheckViewButtons();
}

void TMainFrame::DetailsButtonClick() {
  SelectFocusedIfNone();
  if (ListView->ViewStyle() != vsReport) {
    ListView->LockUpdate();
    // Force is needed here: the list may still be in icon style, where an unforced call returns
    // without touching the texts.
    RefreshItemTexts(true, true);
    RefreshCaptions(false, vsReport);
    ListView->SetViewStyle(vsReport);
    ListView->UnlockUpdate();
    ListView->Repaint();
    ScrollFocusedIntoView();
    if (!IsFullScreen())
      ListView->ActiveView()->setFocus();
  }
  CheckViewButtons();
}

void TMainFrame::TumbnailsButtonClick() {
  SelectFocusedIfNone();
  if (ListView->ViewStyle() != vsIcon) {
    ListView->LockUpdate();
    RefreshCaptions(FHideFileNames, vsIcon);
    ListView->SetViewStyle(vsIcon);
    // Runs after the style switch, so settings that changed while another style was shown reach
    // the cells now.
    SetupThumbnailCells(ListView);
    ListView->UnlockUpdate();
    ListView->Repaint();
    ScrollFocusedIntoView();
  }
  CheckViewButtons();
}

// Hides each tool whose left edge is too close to the right border. At a width of 300 the buttons
// stay up to x = 270, the sort list up to 195 and the content list up to 190.
void TMainFrame::ShellControlResize() {
  const int W = ShellControl->width();
  // This button also needs its Tag property to be 1, so a wide panel alone does not show it.
  BntDeleteCS->setVisible(BntDeleteCS->property("Tag").toInt() == 1 && W - 30 >= BntDeleteCS->x());
  SortByList->setVisible(W - 105 >= SortByList->x());
  BrowserContentList->setVisible(W - 110 >= BrowserContentList->x());
  for (QToolButton *B : {TumbnailsButton, DetailsButton, IconListButton, BntRefreshFolder})
    B->setVisible(W - 30 >= B->x());
}

void TMainFrame::ShellPanelResize() {
  PlaceMessagePanels();
  if (MainWinReady())
    ListView->Repaint();
}

void TMainFrame::InvalidateListThumbnails() {
  ListView->LockUpdate();
  // Records without a thumbnail are skipped and keep their captions.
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

// Takes over the records in Extra and appends them as rows; rows already in the list stay. The
// rebuild count goes up even when Extra is empty.
void TMainFrame::RebuildListItems(std::vector<std::unique_ptr<TMyMCThumbnail>> Extra) {
  if (!MainWinReady())
    return;
  ++FRebuildCount;
  std::vector<TFileListRow> Rows;
  for (auto &R : Extra) {
    // The texts are made before the move, because R is null after it. Details style uses the
    // record's texts, the other styles the scan texts.
    const TItemTexts Texts = ListView->ViewStyle() == vsReport ? RecordItemTexts(*R) : ScanItemTexts(*R);
    Rows.push_back({std::move(R), Texts});
  }
  ListView->Model()->AppendRows(std::move(Rows));
}

void TMainFrame::SetItemTexts(int Row, bool SetCaption) {
  // A row with no record gives null and is ignored.
  const TMyMCThumbnail *R = ListView->Model()->Record(Row);
  if (!R)
    return;
  if (SetCaption)
    RefreshCaptions(false, ListView->ViewStyle());
  ListView->Model()->SetTexts(Row, RecordItemTexts(*R));
}

void TMainFrame::RefreshItemTexts(bool SetCaption, bool Force) {
  if (!MainWinReady())
    return;
  // An unforced call works only on stale texts outside icon style. In icon style the stale mark
  // survives the return, so a later call in another style still does the refresh.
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

void TMainFrame::DeselectAllItems() {
  if (ListView->SelectedCount() == 0)
    return;
  // The list's signals are blocked until the function returns, so clearing the selection does not
  // run ListViewChange.
  const QSignalBlocker Block(ListView);
  ListView->LockUpdate();
  ListView->ClearSelection();
  ListView->Model()->Pictures().DropPending();
  ListView->UnlockUpdate();
}

// Tips exist in icon style only; other styles and rows without a record give an empty string.
QString TMainFrame::ListViewInfoTip(int Row) const {
  const TMyMCThumbnail *R = ListView->Model()->Record(Row);
  if (!MainWinReady() || ListView->ViewStyle() != vsIcon || !R)
    return {};
  return InfoTipText(*R);
}

int TMainFrame::SelectedCount() const {
  return ListView->SelectedCount();
}

// Meant to run once: a second call would connect each lambda again and handle every click twice,
// while the OnTimer and OnRename slots would just be replaced.
void TMainFrame::BindHandlers() {
  connect(DirTree, &TShellFolderTree::SelectionChanged, this, [this] { DirTreeChange(); });
  connect(DirTree, &QWidget::customContextMenuRequested, this, [this](const QPoint &P) { TreePopupMenuPopup(P); });
  // The result of DirTreeEdited goes back to the tree as the answer to the rename.
  DirTree->OnRename = [this](QTreeWidgetItem *Node, const QString &Text) { return DirTreeEdited(Node, Text); };
  FolderChangedTimer->OnTimer = [this](QObject *) { FolderChangedTimerTimer(); };
  DirTreeSynchronizeTimer->OnTimer = [this](QObject *) { DirTreeSynchronizeTimerTimer(); };
  ListViewFocusTimer->OnTimer = [this](QObject *) { ListViewFocusTimerTimer(); };
  SmartRefreshTimer->OnTimer = [this](QObject *) { SmartRefreshTimerTimer(); };
  GoFullScreenTimer->OnTimer = [this](QObject *) { FRooms.Editing().GoFullScreenTimerTimer(); };

  connect(ListView, &TFileListView::HeaderClicked, this, [this](int Column) { ListViewColumnClick(Column); });
  connect(ListView, &TFileListView::CurrentRowChanged, this, [this] { ListViewChange(); });
  connect(ListView, &TFileListView::RowDoubleClicked, this, [this](int) { ListViewDblClick(ListView); });
  connect(ListView, &TFileListView::Resized, this, [this] { ShellPanelResize(); });
  connect(SortByList, &QComboBox::activated, this, [this] { SortByListClick(); });
  connect(BrowserContentList, &QComboBox::activated, this, [this] { BrowserContentListClick(); });

  connect(ParentButton2, &QToolButton::clicked, this, [this] { ParentButton2Click(); });
  connect(BntRefreshFolder, &QToolButton::clicked, this, [this] { BntRefreshFolderClick(); });
  connect(NewFolderButton, &QToolButton::clicked, this, [this] { NewFolderButtonClick(); });
  connect(TumbnailsButton, &QToolButton::clicked, this, [this] { TumbnailsButtonClick(); });
  connect(DetailsButton, &QToolButton::clicked, this, [this] { DetailsButtonClick(); });
  connect(IconListButton, &QToolButton::clicked, this, [this] { IconListButtonClick(); });
  connect(BntDeleteCS, &QToolButton::clicked, this, [this] { BntDeleteCSClick(); });
  connect(BntTag, &QToolButton::clicked, this, [this] { FRooms.Tags().BntTagClick(BntTag); });
  connect(BntTree, &QToolButton::clicked, this, [this] {
    BntTree->setChecked(!BntTree->isChecked()); // the handler decides the state
    BntTreeClick(BntTree);
  });
  PreviewSwitch->OnChangeRollState = [this] { PreviewSwitchChangeRollState(); };
  // Sets the buttons to the list's present style. setChecked does not emit clicked, so no style
  // handler runs.
  CheckViewButtons();
  BindListInput();
}
