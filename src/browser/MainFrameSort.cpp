// Re-sorting and shuffling the filled list, and the sort combo and report headers.

#include "MainFrame.h"
#include "browser/ThumbCacheLink.h"

#include <chrono>
#include <memory>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "app/WaitingMessageWindow.h"
#include "controls/FileListModel.h"
#include "controls/ListSort.h"
#include "platform/Messager.h"

// Reorders the rows already in the list, by one of ten sort orders or by a random permutation.
// SortList and ShuffleFiles both compute a vector of positions from the model's records, hand it
// to ApplyRowOrder and then select CurrentFile again. The sort combo and the report headers only
// choose an order number and pass it to SortList. They and the shuffle refuse while the thumbnail
// thread is not done, a check SortList leaves to its callers. The waiting window belongs to the
// caller and goes away when its pointer leaves scope.
std::unique_ptr<TWaitingMessageWindow> TMainFrame::ShowReorderWaiting(const QString &Text) {
  auto W = std::make_unique<TWaitingMessageWindow>(FOwner);
  W->Tag = IsBrowserView() ? 1 : 0;
  W->MessageLabel->setText(Text);
  W->show();
  W->repaint();
  return W;
}

void TMainFrame::SelectSortComboItem(int Index) {
  if (SortByList->currentIndex() == Index)
    return;
  // With the signals blocked, a choice made by code does not reach the combo's handlers as if the
  // user had made it.
  const QSignalBlocker Block(SortByList);
  SortByList->setCurrentIndex(Index);
}

void TMainFrame::ApplyRowOrder(const std::vector<int> &Order) {
  ListView->LockUpdate();
  // One layout change: a failure leaves the old order whole.
  ListView->Model()->ApplyOrder(Order);
  ListView->UnlockUpdate();
  ListView->Repaint();
}

void TMainFrame::SortList(int Order) {
  if (!MainWinReady())
    return;
  // An empty combo gives -1, which becomes 0 here, so LastSortOrder ends up as an order that
  // exists.
  if (Order < 0 || Order > 9)
    Order = 0;
  std::unique_ptr<TWaitingMessageWindow> Waiting;
  try {
    if (ListView->Count() > 1000) {
      // An order and the one five above it share a text: 1 and 6 both show 57, while 0 and 5 keep
      // 59.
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
      Waiting = ShowReorderWaiting(Msg(Text));
    }
    // The positions are computed before the setting and the combo change, so a sort that throws
    // leaves both as they were.
    const std::vector<int> NewOrder = SortedPositions(ListView->Model()->Records(), ResortCompareOf(Order));
    Settings().LastSortOrder = Order;
    SelectSortComboItem(Order);
    ApplyRowOrder(NewOrder);
    if (!CurrentFile.isEmpty())
      SelectAndShowFileNoScroll(CurrentFile);
  } catch (...) {
  }
}

void TMainFrame::SortByListClick() {
  if (!MainWinReady() || SortByList->property("Tag").toInt() == 1)
    return;
  if (ListView->isVisible())
    ListView->ActiveView()->setFocus();
  if (!FRooms.ThumbLink().ThumbThreadDone()) {
    Messager->MessageDlg(Msg(18), mtInformation, mbOKOnly);
    // The combo has already moved to the new entry, so it is put back: to entry 10 when the box
    // has eleven entries, else to the last order.
    SelectSortComboItem(SortByList->count() == 11 ? 10 : Settings().LastSortOrder);
    return;
  }
  RefreshItemTexts(true, true);
  const int Entry = SortByList->currentIndex();
  if (Entry == 10) {
    ApplyCustomOrder();
  } else {
    Settings().LastSortOrder = Entry;
    SortList(Entry);
  }
  if (ListView->ViewStyle() == vsIcon)
    ScrollFocusedIntoView();
}

void TMainFrame::ListViewColumnClick(int Column) {
  if (!MainWinReady())
    return;
  if (!FRooms.ThumbLink().ThumbThreadDone()) {
    Messager->MessageDlg(Msg(18), mtInformation, mbOKOnly);
    return;
  }
  // A second click on a header switches to the paired order: after 1 the size column gives 6, and
  // after 6 it gives 1 again.
  const int Last = Settings().LastSortOrder;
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

void TMainFrame::ShuffleFiles() {
  if (!FRooms.ThumbLink().ThumbThreadDone()) {
    Messager->MessageDlg(Msg(18), mtInformation, mbOKOnly);
    return;
  }
  try {
    std::unique_ptr<TWaitingMessageWindow> Waiting;
    if (ListView->Count() > 0)
      Waiting = ShowReorderWaiting(Msg(60));
    // Seeded once per program run; later shuffles go on with the same sequence.
    static std::mt19937 Random(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    ApplyRowOrder(ShuffledFilePositions(ListView->Model()->Records(), Random));
    // The list is in no order the box names; choosing one sorts again.
    SelectSortComboItem(-1);
    if (!CurrentFile.isEmpty()) {
      SelectAndShowFileNoScroll(CurrentFile);
      UpdateImageCaption();
    }
  } catch (...) {
  }
}
