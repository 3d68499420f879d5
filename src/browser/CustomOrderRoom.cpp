// The folder's custom order: its file, the "Custom Sort" entry, the re-sort by it, its
// deletion, and the move of the selection to another place in the list.

#include "viewer/Viewer.h"
#include "CustomOrderRoom.h"
#include "browser/ThumbCacheLink.h"

#include <algorithm>
#include <numeric>

#include <QComboBox>
#include <QFile>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QToolButton>

#include "app/MainWin.h"
#include "browser/FolderList.h"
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
#include "browser/CustomOrderFile.h"
#include "controls/FileListModel.h"
#include "controls/ListSort.h"
#include "platform/Messager.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"
#include "browser/FolderNav.h"

namespace {

// The file names of a list's file items, in list order.
QStringList ListedFileNames(const TFileListView &List) {
  QStringList Names;
  // Folders, released records and records that carry a DisplayName are left out, so an order file
  // names plain files.
  for (const TMyMCThumbnail *R : List.Model()->Records())
    if (R && !R->IsFolder && !R->Released && R->DisplayName.isEmpty())
      Names.append(R->FileName);
  return Names;
}

} // namespace

TCustomOrderRoom::TCustomOrderRoom(TFrameRooms &Rooms) : R(Rooms) {}

// The drop target (a child) goes before the list it is registered with.
TCustomOrderRoom::~TCustomOrderRoom() = default;

// Folder and name are joined without a separator, so the folder's path has to end with one. The
// tagged-only mode has a file of its own: loading, saving and deleting act on whichever file the
// current mode selects.
QString TCustomOrderRoom::CustomOrderFileName() const {
  return R.App().Browser().GetCurrentFolder() +
         (R.List().GetTaggedOnly() ? QStringLiteral("twsortTag.ini") : QStringLiteral("twsort.ini"));
}

// Tests that the file exists without reading it, so a damaged file counts here although
// LoadCustomOrder returns nullptr for it. DeleteCustomOrder can therefore remove a damaged file
// too.
bool TCustomOrderRoom::HasCustomOrder() const {
  return !R.Nav().VirtualFolder() && !R.App().Browser().GetCurrentFolder().isEmpty() &&
         FileExistsNotDir(CustomOrderFileName());
}

std::unique_ptr<TCustomOrder> TCustomOrderRoom::LoadCustomOrder() {
  if (R.Nav().VirtualFolder() || R.App().Browser().GetCurrentFolder().isEmpty())
    return nullptr;
  const QString FileName = CustomOrderFileName();
  auto Order = std::make_unique<TCustomOrder>();
  switch (ReadCustomOrderFile(FileName, *Order)) {
  case TCustomOrderRead::Read: return Order;
  case TCustomOrderRead::Missing: return nullptr;
  case TCustomOrderRead::Damaged: break;
  }
  // The set holds full paths, so each folder and mode is reported separately. SaveCustomOrder
  // takes the path out again after storing, and damage that comes later is then reported anew.
  if (!FReportedOrderFiles.contains(FileName)) {
    FReportedOrderFiles.insert(FileName);
    R.App().GetMessager()->MessageDlg(
        FillMessageArgs(QStringLiteral("The custom order file \"%1%\" is damaged and was ignored. It "
                                       "is written anew at the next reorder."),
                        FileName),
        mtInformation, mbOKOnly);
  }
  return nullptr;
}

void TCustomOrderRoom::ShowCustomSortEntry(bool Show) {
  // The combo's signals are held back while its entries change, so no sort starts from here. A
  // caller that wants another sort has to start it itself, as BntDeleteCSClick does.
  const QSignalBlocker Block(R.W().SortByList);
  if (Show) {
    // The other sorts take indexes 0 to 9, so the custom entry is index 10, and the count tells
    // whether it is there already. A change to the number of sorts has to reach each 10 and 11 in
    // this code.
    if (R.W().SortByList->count() == 10)
      R.W().SortByList->addItem(R.App().Msg(48));
    // The property keeps the wanted state apart from the visible one, since a narrow pane hides
    // the button: with a ShellControl 300 wide it shows up to x = 270.
    R.W().BntDeleteCS->setProperty("Tag", 1);
    R.W().BntDeleteCS->setVisible(R.W().BntDeleteCS->x() <= R.W().ShellControl->width() - 30);
  } else {
    if (R.W().SortByList->count() == 11) {
      // The selection leaves the entry before it is removed, or the combo would pick another index
      // by itself.
      if (R.W().SortByList->currentIndex() == 10)
        R.W().SortByList->setCurrentIndex(R.App().Settings().LastSortOrder);
      R.W().SortByList->removeItem(10);
    }
    R.W().BntDeleteCS->setProperty("Tag", 0);
    R.W().BntDeleteCS->hide();
  }
}

void TCustomOrderRoom::SaveCustomOrder(bool Reordered) {
  if (R.Nav().VirtualFolder() || R.App().Browser().GetCurrentFolder().isEmpty() ||
      !FolderExistsQuiet(R.App().Browser().GetCurrentFolder()))
    return;
  // Shown in another sort, the list's order is not the custom one: the file keeps its order.
  const bool ListInCustomOrder = Reordered || R.W().SortByList->currentIndex() == 10;
  bool Stored = false;
  try {
    const QString FileName = CustomOrderFileName();
    TCustomOrder Old;
    // A missing or damaged file leaves Old empty, so the merge below gives just the listed names
    // and the file is written anew.
    const TCustomOrderRead Read = ReadCustomOrderFile(FileName, Old);
    const QString Folder = R.App().Browser().GetCurrentFolder();
    QStringList Listed = ListedFileNames(*R.App().Browser().GetActiveListView());
    // With a, b, c listed by another sort and c, a stored, Listed becomes c, a, b.
    if (!ListInCustomOrder && Read == TCustomOrderRead::Read)
      Listed = KeepCustomOrder(Listed, Old.Names());
    // Lines of files that exist but are not listed now survive. With b, a listed and a, x, b
    // stored, x stays behind a and the result is b, a, x.
    const QStringList Names = MergeCustomOrder(Listed, Old.Names(), [&Folder](const QString &N) {
      return FileExistsNotDir(Folder + N);
    });
    // An unchanged order counts as stored without a write, so the entry is still shown below.
    if (Read == TCustomOrderRead::Read && Names == Old.Names()) {
      Stored = true;
    } else {
      R.Nav().StopFolderMonitor();
      Stored = WriteCustomOrderFile(FileName, Names);
    }
  } catch (...) {
  }
  // Stands after the catch, so the monitor runs again after a failed write as well.
  R.Nav().RestartFolderMonitor();
  try {
    if (!Stored)
      return;
    FReportedOrderFiles.remove(CustomOrderFileName());
    ShowCustomSortEntry(true);
    if (ListInCustomOrder)
      R.List().SelectSortComboItem(10);
  } catch (...) {
  }
}

void TCustomOrderRoom::DeleteCustomOrder() {
  // The entry goes even when there is no file to remove, which also covers virtual folders.
  if (HasCustomOrder()) {
    R.Nav().StopFolderMonitor();
    QFile::remove(CustomOrderFileName());
    R.Nav().RestartFolderMonitor();
  }
  ShowCustomSortEntry(false);
}

void TCustomOrderRoom::ApplyCustomOrder() {
  TFileListView *const ListView = this->R.W().ListView;
  if (!this->R.Form().MainWinReady())
    return;
  const std::unique_ptr<TCustomOrder> Order = LoadCustomOrder();
  if (!Order)
    return;
  try {
    std::unique_ptr<TWaitingMessageWindow> Waiting;
    if (ListView->Count() > 1000)
      Waiting = this->R.List().ShowReorderWaiting(this->R.App().Msg(74));
    // This copy keeps the old row order, which the positions computed from it refer to.
    const std::vector<TMyMCThumbnail *> Records = ListView->Model()->Records();
    // Files the order does not name come first here (-1), after the folders (-2).
    for (TMyMCThumbnail *R : Records)
      R->CustomIndex = R->IsFolder ? -2 : Order->IndexOf(R->FileName);
    // With a folder d, files a, b, c and the stored lines b, a, the keys are d -2, c -1, b 0, a 1,
    // and the rows become d, c, b, a.
    this->R.List().ApplyRowOrder(SortedPositions(Records, SortCompareCustom));
    if (!this->R.App().Viewer().GetCurrentFile().isEmpty())
      this->R.View().SelectAndShowFileNoScroll(this->R.App().Viewer().GetCurrentFile());
  } catch (...) {
  }
}

void TCustomOrderRoom::BntDeleteCSClick() {
  if (!R.ThumbLink().ThumbThreadDone()) {
    R.App().GetMessager()->MessageDlg(R.App().Msg(18), mtInformation, mbOKOnly);
    return;
  }
  // Read before the deletion, which moves the combo off entry 10.
  const int Entry = R.W().SortByList->currentIndex();
  DeleteCustomOrder();
  if (Entry == 10) {
    R.List().SelectSortComboItem(R.App().Settings().LastSortOrder);
    R.List().SortList(R.App().Settings().LastSortOrder);
  }
}

// ---- Reordering

void TCustomOrderRoom::MoveSelectionTo(int Target) {
  TFileListView *L = this->R.W().ListView;
  TFileListModel *M = L->Model();
  const int Count = M->Count();
  if (Target < 0 || Target >= Count)
    return;
  // Copied because the old rows are looked up again after ApplyRowOrder has changed the model.
  const std::vector<TMyMCThumbnail *> Records = M->Records();
  std::vector<bool> Moving(static_cast<size_t>(Count));
  // P is the gap the files go into, from 0 to Count. Lo and Hi grow from it to the smallest range
  // of rows that the move can touch.
  const int P = FDropBefore ? Target : Target + 1;
  int Lo = P, Hi = P;
  for (int Row : L->SelectedRows()) {
    const TMyMCThumbnail *R = Records[static_cast<size_t>(Row)];
    if (!R || R->IsFolder)
      continue;
    Moving[static_cast<size_t>(Row)] = true;
    if (Row < Lo)
      Lo = Row;
    else if (Row > Hi)
      Hi = Row;
  }
  // A drop after the last of 6 rows gives P = 6, which is no row, so both ends are brought back to
  // 5 at most.
  Lo = std::clamp(Lo, 0, Count - 1);
  Hi = std::clamp(Hi, 0, Count - 1);
  if (!this->R.ThumbLink().ThumbThreadDone())
    for (int Row = Lo; Row <= Hi; ++Row)
      if (!Records[static_cast<size_t>(Row)]->ThumbReady) {
        this->R.App().GetMessager()->MessageDlg(this->R.App().Msg(8), mtInformation, mbOKOnly);
        return;
      }
  // Before the insertion point what stays, then the moving files, then what stays after it.
  std::vector<int> Order(static_cast<size_t>(Count));
  // Order maps each new row to its old one. Rows outside Lo to Hi keep their own number.
  std::iota(Order.begin(), Order.end(), 0);
  size_t Out = static_cast<size_t>(Lo);
  // With 6 rows, rows 1 and 4 moving and P = 3, Lo is 1 and Hi is 4. The three loops write 2, then
  // 1 and 4, then 3, so Order is 0, 2, 1, 4, 3, 5.
  for (int Row = Lo; Row < P && Row <= Hi; ++Row)
    if (!Moving[static_cast<size_t>(Row)])
      Order[Out++] = Row;
  for (int Row = Lo; Row <= Hi; ++Row)
    if (Moving[static_cast<size_t>(Row)])
      Order[Out++] = Row;
  for (int Row = P; Row <= Hi; ++Row)
    if (!Moving[static_cast<size_t>(Row)])
      Order[Out++] = Row;
  bool Changed = false;
  for (int Row = Lo; Row <= Hi; ++Row)
    Changed = Changed || Order[static_cast<size_t>(Row)] != Row;
  if (!Changed) {
    L->Repaint();
    return;
  }
  // The selection and the focus travel with their items.
  const TMyMCThumbnail *Focused = M->Record(L->CurrentRow());
  try {
    this->R.List().ApplyRowOrder(Order);
    QItemSelection Selection;
    for (int Row = 0; Row < Count; ++Row) {
      const int From = Order[static_cast<size_t>(Row)];
      if (Moving[static_cast<size_t>(From)])
        Selection.select(M->index(Row, 0), M->index(Row, M->columnCount() - 1));
      // NoUpdate moves the focus without touching the selection, which is replaced in one step
      // after the loop.
      if (Records[static_cast<size_t>(From)] == Focused)
        L->SelectionModel()->setCurrentIndex(M->index(Row, 0), QItemSelectionModel::NoUpdate);
    }
    L->SelectionModel()->select(Selection, QItemSelectionModel::ClearAndSelect);
  } catch (...) {
  }
  L->Repaint();
  // True because the rows now are the custom order, whatever sort the combo showed before; the
  // save then selects entry 10.
  SaveCustomOrder(true);
}
