// Row wrapping of the arrow keys in thumbnail view, the housekeeping timer and the small
// routines of the list's keys (select all or none, full screen).

#include "ListInput.h"
#include "browser/FileCommands.h"
#include "viewer/Viewer.h"
#include "browser/ListTags.h"
#include "browser/FolderList.h"
#include "viewer/FullScreenRoom.h"
#include "viewer/FullScreenWindow.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "browser/FolderNav.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"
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
  const int N = Focused + Step;
  // A list with nothing focused passes -1, which with Step 1 would give N = 0 and look like a real
  // neighbour; hence the separate test of Focused.
  if (Focused < 0 || N < 0 || N >= List.Count())
    return -1;
  const QRect F = List.RowRect(Focused), R = List.RowRect(N);
  // In a grid five wide, row 4 ends a line and row 5 starts the next, so 5 has the smaller left
  // edge and is returned for Step 1. From row 3 the neighbour 4 lies further right, so the result
  // is -1.
  const bool Wraps = Step > 0 ? R.left() < F.left() : R.left() > F.left();
  return Wraps ? N : -1;
}

} // namespace

bool TListInput::WrapToNextRow() {
  return WrapToNextRow(CurrentShiftState());
}

bool TListInput::WrapToPreviousRow() {
  return WrapToPreviousRow(CurrentShiftState());
}

bool TListInput::WrapToNextRow(TShiftState Shift) {
  if (R.W().ListView->ViewStyle() != vsIcon)
    return false;
  try {
    const int F = R.W().ListView->CurrentRow();
    // In an empty list Count() - 1 is -1, so without the F >= 0 test a current row of -1 would
    // pass for the last item.
    if (F >= 0 && F == R.W().ListView->Count() - 1)
      return true; // the last item: the key is consumed, nothing moves
    return WrapToRow(OtherRowNeighbour(*R.W().ListView, F, 1), F, Shift);
  } catch (...) {
    return false;
  }
}

// The first item is not consumed here: row 0 gives the neighbour -1, WrapToRow refuses it and
// false goes back.
bool TListInput::WrapToPreviousRow(TShiftState Shift) {
  if (R.W().ListView->ViewStyle() != vsIcon)
    return false;
  try {
    const int F = R.W().ListView->CurrentRow();
    return WrapToRow(OtherRowNeighbour(*R.W().ListView, F, -1), F, Shift);
  } catch (...) {
    return false;
  }
}

bool TListInput::WrapToRow(int Target, int Focused, TShiftState Shift) {
  if (Target < 0)
    return false;
  // Other flags are masked out so that the exact comparisons below see the three modifiers alone.
  // A mix such as Ctrl+Shift matches no branch: focus and selection stay, yet the result is still
  // true.
  const TShiftState M = Shift & (ssShift | ssCtrl | ssAlt);
  if (M == TShiftState()) {
    // The old selection must go before the move, or it would take a selection made on Target with
    // it.
    R.List().DeselectAllItems();
    R.W().ListView->SetCurrentRow(Target, true);
    R.W().ListView->ScrollToRow(Target, false);
  } else if (M == TShiftState(ssCtrl)) {
    R.W().ListView->SetCurrentRow(Target, false);
    R.W().ListView->ScrollToRow(Target, false);
  } else if (M == TShiftState(ssShift)) {
    // Read before the focus moves, so the move cannot change the answer. A selected Target means
    // the range is shrinking: with 3, 4 and 5 selected and the focus going from 5 back to 4, row 5
    // is deselected. Otherwise Target joins the selection.
    const bool WasSelected = R.W().ListView->SelectedRows().contains(Target);
    R.W().ListView->SetCurrentRow(Target, false);
    if (WasSelected)
      R.W().ListView->SelectRow(Focused, false);
    else
      R.W().ListView->SelectRow(Target, true);
    R.W().ListView->ScrollToRow(Target, false);
  }
  // RowRect is asked after the scrolling, which may have moved the cell within the viewport.
  R.W().ListView->ActiveView()->viewport()->update(R.W().ListView->RowRect(Target));
  return true;
}

void TListInput::BntFullScreenClick() {
  // Nothing switches in this call; it only arms the timer, whose handler does the work 100 ms
  // later.
  R.W().GoFullScreenTimer->SetInterval(100);
  R.W().GoFullScreenTimer->SetEnabled(true);
}

void TListInput::SelectAllItems() {
  {
    // The list's own signals are held back during the mass selection, so listeners to them do not
    // update the count; the label is therefore set by hand once the blocker's scope has ended.
    const QSignalBlocker Block(R.W().ListView);
    R.W().ListView->LockUpdate();
    R.W().ListView->ActiveView()->selectAll();
    R.W().ListView->UnlockUpdate();
  }
  R.W().SelectedNumberPanel->setText(
      FillMessageArgs(R.App().Msg(69), QString::number(R.W().ListView->SelectedCount())));
}

void TListInput::Folder_SelectNoneClick() {
  R.List().DeselectAllItems();
}

// ---- Housekeeping

void TListInput::RegularCheckTimerTimer() {
  if (!R.Form().MainWinReady() || !R.Form().ControlsAreEnabled() || R.Files().FileOperationRunning() ||
      RegularCheckTimer->Tag() == 1)
    return;
  RegularCheckTimer->SetTag(1);
  RegularCheckTimer->SetInterval(0);
  try {
    R.List().RefreshItemTexts(false, false);
    if (R.Nav().ReloadShownFileIfChanged())
      R.List().MarkQuietRescan();
    RefreshScrollBarsAfterMove();
    // SaveTagsToCache returns early while the thumbnail thread is unfinished and leaves the dirty
    // flag set, so a later tick tries again.
    if (R.Tags().TagsDirty())
      R.Tags().SaveTagsToCache();
    R.List().UpdateCountTexts();
    ClearPanelButtonHover(R.W().ImageControlPanel, 0);
    // In full screen the strip's tool bar, while its panel sits at the top edge.
    QWidget *Toolbar = R.W().ShellControl;
    if (R.App().Viewer().IsFullScreen()) {
      const TFullScreenWindow *Full = R.Full().FullScreenWindow();
      Toolbar = Full && Full->ShellPanel && Full->ShellPanel->y() == 0 ? Full->ShellControl : nullptr;
    }
    ClearPanelButtonHover(Toolbar, 0);
    R.View().SyncCurrentItemIndex();
  } catch (...) {
  }
  // Reached after an exception too, since the catch swallows it. With Tag left at 1 later ticks
  // would return at the top and housekeeping would stop.
  RegularCheckTimer->SetInterval(3000);
  RegularCheckTimer->SetTag(0);
}

void TListInput::ClearPanelButtonHover(QWidget *Panel, int Height) {
  if (!Panel || !IsCursorOutsidePanel(Panel, Height))
    return;
  // A button keeps its hover look when the mouse left while the program was busy.
  for (QToolButton *B : Panel->findChildren<QToolButton *>())
    if (B->testAttribute(Qt::WA_UnderMouse)) {
      // Qt sets this attribute on enter and clears it on leave. Clearing it by hand causes no
      // repaint, so update() has to follow.
      B->setAttribute(Qt::WA_UnderMouse, false);
      B->update();
    }
}

void TListInput::RefreshScrollBarsAfterMove() {
  if (!R.Form().MainWinReady() || !R.App().Settings().SkinWinBorder || R.App().Viewer().IsFullScreen())
    return;
  const QPoint Pos = FForm.mapToGlobal(QPoint(0, 0));
  // An unmoved frame costs just this comparison; the bars are repainted only when the position
  // differs from the one last noted.
  if (Pos == FLastFramePos)
    return;
  FLastFramePos = Pos;
  for (QAbstractScrollArea *Area :
       {static_cast<QAbstractScrollArea *>(R.W().ListView->ActiveView()),
        static_cast<QAbstractScrollArea *>(R.W().DirTree), static_cast<QAbstractScrollArea *>(&R.W().Img)})
    for (QScrollBar *Bar : {Area->verticalScrollBar(), Area->horizontalScrollBar()})
      if (Bar->isVisible())
        Bar->update();
}
