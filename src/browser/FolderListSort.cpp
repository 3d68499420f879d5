// Re-sorting and shuffling the filled list, and the sort combo and report headers.

#include "FolderList.h"
#include "viewer/Viewer.h"
#include "browser/ThumbCacheLink.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include <QAbstractItemView>
#include <QComboBox>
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
#include "settings/ProgramSettings.h"
#include "app/WaitingMessageWindow.h"
#include "controls/FileListModel.h"
#include "controls/ListSort.h"
#include "platform/Messager.h"

// Reorders the rows already in the list, without reading the folder again. The sort box and the
// report headers both lead to SortList, which computes a permutation, stores the choice and passes
// the permutation to ApplyRowOrder; shuffling uses the same last step with random positions. A
// permutation holds old row numbers at their new places. Sorting and shuffling from the controls
// are refused while the thumbnail thread is working.
std::unique_ptr<TWaitingMessageWindow> TFolderList::ShowReorderWaiting(const QString &Text) {
  auto W = std::make_unique<TWaitingMessageWindow>(R.App().OwnerWindow());
  W->Tag = R.App().Viewer().IsBrowserView() ? 1 : 0;
  W->MessageLabel->setText(Text);
  W->show();
  // Paints at once, since the caller goes on to work that keeps the event loop from running.
  W->repaint();
  return W;
}

// Moves the box without its signals, so that a change made by code is not taken for a choice by
// the user. An index of -1 leaves the box with no entry selected.
void TFolderList::SelectSortComboItem(int Index) {
  if (R.W().SortByList->currentIndex() == Index)
    return;
  const QSignalBlocker Block(R.W().SortByList);
  R.W().SortByList->setCurrentIndex(Index);
}

void TFolderList::ApplyRowOrder(const std::vector<int> &Order) {
  TFileListView *const ListView = R.W().ListView;
  ListView->LockUpdate();
  // One layout change: a failure leaves the old order whole.
  ListView->Model()->ApplyOrder(Order);
  // The view gets the same permutation once the model has taken it, so both speak of the same
  // rows.
  R.View().FollowRowOrder(Order);
  ListView->UnlockUpdate();
  ListView->Repaint();
}

// Moves the given rows to where the current sort puts them and leaves the others in their relative
// order. Returns the first row that now holds one of them, or -1 when no given row is valid.
int TFolderList::PlaceRowsBySort(const std::vector<int> &Rows) {
  TFileListModel *M = R.W().ListView->Model();
  const int Count = M->Count();
  std::vector<bool> Moving(static_cast<size_t>(Count), false);
  std::vector<int> Placed;
  // Rows out of range and repeats are dropped: with 5 rows in the list, {3, 3, 9} leaves just {3}.
  for (int Row : Rows)
    if (Row >= 0 && Row < Count && !Moving[static_cast<size_t>(Row)]) {
      Moving[static_cast<size_t>(Row)] = true;
      Placed.push_back(Row);
    }
  if (Placed.empty())
    return -1;
  const int Order = R.W().SortByList->currentIndex();
  const int Lowest = *std::min_element(Placed.begin(), Placed.end());
  TRecordCompare Compare = nullptr;
  if (Order == 10 && R.Order().HasCustomOrder()) {
    // Shown in the custom order, files keep the places it gave them; folders still go first, by name.
    std::erase_if(Placed, [M](int Row) { return !M->Record(Row)->IsFolder; });
    if (Placed.empty())
      return Lowest;
    Compare = SortCompareName;
  } else if (Order < 0 || Order > 9) {
    // A shuffled list (-1), or entry 10 with no custom order loaded, has no compare to place by,
    // so the rows stay and the lowest one is reported.
    return Lowest;
  } else {
    Compare = ResortCompareOf(Order);
  }
  const std::vector<int> NewOrder = MergedPositions(M->Records(), std::move(Placed), Compare);
  // Finds the new place of the first given row: with row 3 moving and a new order of {0, 3, 1, 2},
  // the result is 1. Moving still marks files that the custom order left out of Placed.
  const int First = static_cast<int>(
      std::find_if(NewOrder.begin(), NewOrder.end(), [&](int Old) { return Moving[static_cast<size_t>(Old)]; }) -
      NewOrder.begin());
  // A permutation in ascending order is no change.
  if (std::is_sorted(NewOrder.begin(), NewOrder.end()))
    return First;
  R.W().ListView->LockUpdate();
  M->ApplyOrder(NewOrder, true);
  R.W().ListView->UnlockUpdate();
  return First;
}

// Rebuilds the lookup from file name to row. The numbers hold for the row order at the time of the
// call, and a repeated name keeps its last row.
void TFolderList::IndexItems() {
  const TFileListModel *M = R.W().ListView->Model();
  QHash<QString, int> &Index = R.Form().ItemIndex();
  Index.clear();
  for (int Row = 0; Row < M->Count(); ++Row)
    Index.insert(M->Record(Row)->FileName, Row);
}

// Orders 0 to 4 and 5 to 9 are pairs on the same key, so 1 and 6 share a waiting text. Anything
// outside 0 to 9 becomes 0.
void TFolderList::SortList(int Order) {
  TFileListView *const ListView = R.W().ListView;
  if (!R.Form().MainWinReady())
    return;
  if (Order < 0 || Order > 9)
    Order = 0;
  std::unique_ptr<TWaitingMessageWindow> Waiting;
  try {
    if (ListView->Count() > 1000) {
      int Text = 59;
      switch (Order) {
      case 1:
      case 6: Text = 57; break;
      case 2:
      case 7: Text = 58; break;
      case 3:
      case 8: Text = 56; break;
      case 4:
      case 9: Text = 55; break;
      default: break;
      }
      Waiting = ShowReorderWaiting(R.App().Msg(Text));
    }
    // The permutation is worked out before the setting and the box change, so a failure in sorting
    // leaves both as they were.
    const std::vector<int> NewOrder = SortedPositions(ListView->Model()->Records(), ResortCompareOf(Order));
    R.App().Settings().LastSortOrder = Order;
    SelectSortComboItem(Order);
    ApplyRowOrder(NewOrder);
    if (!R.App().Viewer().GetCurrentFile().isEmpty())
      R.View().SelectAndShowFileNoScroll(R.App().Viewer().GetCurrentFile());
  } catch (...) {
  }
}

void TFolderList::SortByListClick() {
  TFileListView *const ListView = R.W().ListView;
  if (!R.Form().MainWinReady() || R.W().SortByList->property("Tag").toInt() == 1)
    return;
  if (ListView->isVisible())
    ListView->ActiveView()->setFocus();
  if (!R.ThumbLink().ThumbThreadDone()) {
    R.App().GetMessager()->MessageDlg(R.App().Msg(18), mtInformation, mbOKOnly);
    // The box already shows the refused choice, so it is put back. With 11 entries the last one,
    // index 10, is the custom order; otherwise the stored order is shown.
    SelectSortComboItem(R.W().SortByList->count() == 11 ? 10 : R.App().Settings().LastSortOrder);
    return;
  }
  RefreshItemTexts(true, true);
  const int Entry = R.W().SortByList->currentIndex();
  if (Entry == 10) {
    R.Order().ApplyCustomOrder();
  } else {
    R.App().Settings().LastSortOrder = Entry;
    SortList(Entry);
  }
  if (ListView->ViewStyle() == vsIcon)
    ScrollFocusedIntoView();
}

void TFolderList::ListViewColumnClick(int Column) {
  if (!R.Form().MainWinReady())
    return;
  if (!R.ThumbLink().ThumbThreadDone()) {
    R.App().GetMessager()->MessageDlg(R.App().Msg(18), mtInformation, mbOKOnly);
    return;
  }
  // A repeated click takes the other order of the pair: with 1 stored, a click on the size column
  // gives 6, and the next click gives 1 again. Coming from another column starts with the lower
  // number.
  const int Last = R.App().Settings().LastSortOrder;
  int Order = 0;
  switch (Column) {
  case TFileListModel::colType: Order = Last == 4 ? 9 : 4; break;
  case TFileListModel::colDimension: Order = Last == 3 ? 8 : 3; break;
  case TFileListModel::colSize: Order = Last == 1 ? 6 : 1; break;
  case TFileListModel::colDate: Order = Last == 2 ? 7 : 2; break;
  default: Order = Last != 0 ? 0 : 5; break;
  }
  SortList(Order);
}

void TFolderList::ShuffleFiles() {
  TFileListView *const ListView = R.W().ListView;
  if (!R.ThumbLink().ThumbThreadDone()) {
    R.App().GetMessager()->MessageDlg(R.App().Msg(18), mtInformation, mbOKOnly);
    return;
  }
  try {
    std::unique_ptr<TWaitingMessageWindow> Waiting;
    if (ListView->Count() > 0)
      Waiting = ShowReorderWaiting(R.App().Msg(60));
    // Seeded once and kept between calls, so a second shuffle continues the sequence and does not
    // start it over.
    static std::mt19937 Random(
        static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    ApplyRowOrder(ShuffledFilePositions(ListView->Model()->Records(), Random));
    // The list is in no order the box names; choosing one sorts again.
    SelectSortComboItem(-1);
    if (!R.App().Viewer().GetCurrentFile().isEmpty()) {
      R.View().SelectAndShowFileNoScroll(R.App().Viewer().GetCurrentFile());
      R.App().Viewer().UpdateImageCaption();
    }
  } catch (...) {
  }
}

// The shuffle can carry the selection out of sight, so the first selected row is scrolled to
// afterwards.
void TFolderList::Shuffletheorder1Click() {
  ShuffleFiles();
  TFileListView *List = R.App().Browser().GetActiveListView();
  if (List && !List->SelectedRows().isEmpty())
    List->ScrollToRow(List->SelectedRows().front(), false);
}
