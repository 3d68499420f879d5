// Row wrapping of the arrow keys in thumbnail view, the housekeeping timer and the small
// routines of the list's keys (select all or none, full screen, the exit question).

#include "MainFrame.h"
#include "FileCommands.h"
#include "browser/ListTags.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>

#include "browser/FolderList.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "controls/FileListModel.h"
#include "controls/ShellFolderTree.h"
#include "platform/ShellUtils.h"
#include "platform/WindowUtils.h"
#include "platform/base/TextFormat.h"
#include "platform/base/Timer.h"

namespace {

// The row of the next (Step 1) or previous (Step -1) item when it starts another row of the
// thumbnail grid, -1 when it does not or there is none.
int OtherRowNeighbour(const TFileListView &List, int Focused, int Step) {
  // Step is added to a plain row number, so the result is a neighbour in list order; whether it
  // lies in another row of the grid is worked out from the rectangles alone.
  const int N = Focused + Step;
  // Focused is tested on its own because -1 with Step 1 gives N = 0, which is a valid row but the
  // neighbour of nothing.
  if (Focused < 0 || N < 0 || N >= List.Count())
    return -1;
  const QRect F = List.RowRect(Focused), R = List.RowRect(N);
  // Going forward, a new row starts where the left edge jumps back. In a grid four wide, item 3 at
  // the right end and item 4 at the left give 4 for Step 1, while items 1 and 2 give -1. The
  // comparison is strict, so a single column, where both edges are equal, counts as no wrap.
  const bool Wraps = Step > 0 ? R.left() < F.left() : R.left() > F.left();
  return Wraps ? N : -1;
}

} // namespace

bool TMainFrame::WrapToNextRow() {
  return WrapToNextRow(CurrentShiftState());
}

bool TMainFrame::WrapToPreviousRow() {
  return WrapToPreviousRow(CurrentShiftState());
}

// True stands for a consumed key. False comes back outside icon view, when the next item is in the
// same grid row, and after an exception.
bool TMainFrame::WrapToNextRow(TShiftState Shift) {
  if (ListView->ViewStyle() != vsIcon)
    return false;
  try {
    const int F = ListView->CurrentRow();
    // In an empty list Count() - 1 is -1, so without the F >= 0 test a current row of -1 would
    // pass for the last item.
    if (F >= 0 && F == ListView->Count() - 1)
      return true; // the last item: the key is consumed, nothing moves
    return WrapToRow(OtherRowNeighbour(*ListView, F, 1), F, Shift);
  } catch (...) {
    return false;
  }
}

// The first item has no special case here: its neighbour would be -1, OtherRowNeighbour reports
// none and WrapToRow answers false.
bool TMainFrame::WrapToPreviousRow(TShiftState Shift) {
  if (ListView->ViewStyle() != vsIcon)
    return false;
  try {
    const int F = ListView->CurrentRow();
    return WrapToRow(OtherRowNeighbour(*ListView, F, -1), F, Shift);
  } catch (...) {
    return false;
  }
}

// Target is either a row that OtherRowNeighbour has checked or -1, and -1 leaves the list as it
// is. A modifier mix with no branch below, such as Ctrl+Shift, moves nothing but still returns
// true.
bool TMainFrame::WrapToRow(int Target, int Focused, TShiftState Shift) {
  if (Target < 0)
    return false;
  // Only the three modifier keys are kept, because the branches compare for equality and one other
  // bit in Shift would make them all fail.
  const TShiftState M = Shift & (ssShift | ssCtrl | ssAlt);
  if (M == TShiftState()) {
    FRooms.List().DeselectAllItems();
    ListView->SetCurrentRow(Target, true);
    ListView->ScrollToRow(Target, false);
  } else if (M == TShiftState(ssCtrl)) {
    // Ctrl moves the current row without a call that selects or deselects, so a scattered
    // selection survives the move.
    ListView->SetCurrentRow(Target, false);
    ListView->ScrollToRow(Target, false);
  } else if (M == TShiftState(ssShift)) {
    // This is read before the current row moves, so that it describes the selection as the key
    // press found it.
    const bool WasSelected = ListView->SelectedRows().contains(Target);
    ListView->SetCurrentRow(Target, false);
    // A target already selected means the user is walking back over the range, so the row being
    // left is dropped. With 3 and 4 selected and 4 current, a step back to 3 deselects 4; a step
    // on to an unselected 5 adds 5.
    if (WasSelected)
      ListView->SelectRow(Focused, false);
    else
      ListView->SelectRow(Target, true);
    ListView->ScrollToRow(Target, false);
  }
  ListView->ActiveView()->viewport()->update(ListView->RowRect(Target));
  return true;
}

bool TMainFrame::ConfirmEscExit() {
  return AskWithNoMoreOption(Msg(83), Settings().ConfirmOnESCExit);
}

void TMainFrame::BntFullScreenClick() {
  // The click only arms the timer, so the switch happens about 30 ms later, when this handler has
  // long returned.
  GoFullScreenTimer->SetInterval(30);
  GoFullScreenTimer->SetEnabled(true);
}

void TMainFrame::SelectAllItems() {
  {
    // Slots connected to ListView do not hear of the mass selection, so the count text is set by
    // hand further down. The braces end the blocking before that.
    const QSignalBlocker Block(ListView);
    ListView->LockUpdate();
    ListView->ActiveView()->selectAll();
    ListView->UnlockUpdate();
  }
  SelectedNumberPanel->setText(FillMessageArgs(Msg(69), QString::number(ListView->SelectedCount())));
}

void TMainFrame::Folder_SelectNoneClick() {
  FRooms.List().DeselectAllItems();
}

void TMainFrame::Shuffletheorder1Click() {
  FRooms.List().ShuffleFiles();
  // The selected rows are asked for after the shuffle, so the row scrolled to is a new position
  // and not the one from before.
  TFileListView *List = GetActiveListView();
  if (List && !List->SelectedRows().isEmpty())
    List->ScrollToRow(List->SelectedRows().front(), false);
}

// ---- Housekeeping

void TMainFrame::RegularCheckTimerTimer() {
  if (!MainWinReady() || !FControlsEnabled || Rooms().Files().FileOperationRunning() || RegularCheckTimer->Tag() == 1)
    return;
  // Tag 1 marks a pass in progress, and the guard above turns away a second one that starts inside
  // it. Tag and interval are put back after the try block, so an exception in one step cannot
  // leave the timer locked out.
  RegularCheckTimer->SetTag(1);
  RegularCheckTimer->SetInterval(0);
  try {
    FRooms.List().RefreshItemTexts(false, false);
    if (ReloadShownFileIfChanged())
      FRooms.List().MarkQuietRescan();
    RefreshScrollBarsAfterMove();
    if (FRooms.Tags().TagsDirty())
      FRooms.Tags().SaveTagsToCache();
    FRooms.List().UpdateCountTexts();
    ClearPanelButtonHover(ImageControlPanel, 0);
    ClearPanelButtonHover(ShellControl, 0);
    SyncCurrentItemIndex();
  } catch (...) {
  }
  RegularCheckTimer->SetInterval(3000);
  RegularCheckTimer->SetTag(0);
}

void TMainFrame::ClearPanelButtonHover(QWidget *Panel, int Height) {
  if (!Panel || !IsCursorOutsidePanel(Panel, Height))
    return;
  // A button keeps its hover look when the mouse left while the program was busy.
  for (QToolButton *B : Panel->findChildren<QToolButton *>())
    if (B->testAttribute(Qt::WA_UnderMouse)) {
      // Qt takes the hover look from this attribute when it paints. Clearing it repaints nothing,
      // hence the update() that follows.
      B->setAttribute(Qt::WA_UnderMouse, false);
      B->update();
    }
}

void TMainFrame::RefreshScrollBarsAfterMove() {
  if (!MainWinReady() || !Settings().SkinWinBorder || IsFullScreen())
    return;
  const QPoint Pos = mapToGlobal(QPoint(0, 0));
  if (Pos == FLastFramePos)
    return;
  // The position is stored only past the checks above, so a move made while they turn the call
  // away is still noticed at the first call they let through.
  FLastFramePos = Pos;
  for (QAbstractScrollArea *Area : {static_cast<QAbstractScrollArea *>(ListView->ActiveView()),
                                    static_cast<QAbstractScrollArea *>(DirTree), static_cast<QAbstractScrollArea *>(&Img)})
    for (QScrollBar *Bar : {Area->verticalScrollBar(), Area->horizontalScrollBar()})
      if (Bar->isVisible())
        Bar->update();
}
