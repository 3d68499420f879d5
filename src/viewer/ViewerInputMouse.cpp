// The viewer's mouse: press, move and release in Img and the GIF picture, click to browse, the
// lens between press and release, cursors, the hot edges of full screen and the wheel.

#include "viewer/ViewerInput.h"
#include "viewer/Viewer.h"
#include "browser/FrameRooms.h"
#include "browser/ListInput.h"
#include "viewer/InfoPanel.h"

#include <cmath>

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QRegion>

#include "app/MainWin.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"
#include "settings/ProgramSettings.h"
#include "controls/GifPicture.h"
#include "controls/ShellFolderTree.h"
#include "imagecore/PxBitmap.h"
#include "platform/ShellUtils.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/Timer.h"
#include "viewer/FullScreenRoom.h"
#include "viewer/FullScreenStrip.h"
#include "viewer/FullScreenWindow.h"
#include "viewer/ViewerInput_p.h"

namespace {

// Turns mouse events over the picture into browsing, scrolling, the lens, menus and zoom.
// ImgMouseDown records the press and either acts at once or leaves the choice to ImgMouseUp;
// FClickHandled carries that decision, and FMouseDownX and FMouseDownY let the release measure the
// travel. ImgMouseMove drags the lens while a button is down and otherwise looks after focus,
// cursor and the panels at the screen edges. The GIF picture has its own shorter handlers, and
// both wheel directions end in WheelStep. The main handlers do nothing until MainWinReady, and
// they swallow exceptions.
bool ButtonHeld(TShiftState Shift) {
  return Shift & (ssLeft | ssRight | ssMiddle);
}

// Compares the whole set, so miScroll combined with another mode does not pass.
bool NoneOrScroll(TPxMouseInteract Mode) {
  return Mode == TPxMouseInteract() || Mode == TPxMouseInteract(miScroll);
}

} // namespace

// The view point lies on the selection's bounding rectangle (inclusive), in bitmap coordinates.
static bool PointOnSelection(TImgView &Img, int X, int Y) {
  if (!Img.Selected())
    return false;
  const TRect R = Img.SelectionRect();
  const int BX = Img.ScrToBmpX(X), BY = Img.ScrToBmpY(Y);
  return BX >= R.Left && BX <= R.Right && BY >= R.Top && BY <= R.Bottom;
}

// Click to browse: the left button goes forward with LeftForNext, else the right one.
void TViewerInput::ClickBrowse(TMouseButton Button, bool Pages) {
  // Any button other than the chosen one goes back, so with LeftForNext set a right click shows
  // the previous image.
  const bool Forward = R.App().Settings().LeftForNext ? Button == mbLeft : Button == mbRight;
  if (Pages) {
    if (Forward)
      ShowNextPageOrImage();
    else
      ShowPreviousPageOrImage();
  } else if (Forward) {
    R.App().Viewer().ShowNextImage(R.App().Settings().RepeatMode);
  } else {
    R.App().Viewer().ShowPreviousImage(R.App().Settings().RepeatMode);
  }
}

// False while a press is in progress, so a drag that crosses the selection does not count as
// resting on it.
bool TViewerInput::IsCursorInSelection() {
  if (FViewMouseDown || !R.W().Img.Selected())
    return false;
  // A negative x means no usable remembered position; the real pointer is then mapped into the
  // viewport.
  const QPoint P = FLastViewMouse.x() >= 0 ? FLastViewMouse : R.W().Img.viewport()->mapFromGlobal(QCursor::pos());
  return PointOnSelection(R.W().Img, P.x(), P.y());
}

// Tells whether the point lies in one of the edge strips HotEdges reacts to, and the two must
// agree. With a panel height of 1080, rows 0 to 2 and from 1075 on qualify. The left and right
// strips run beside the function bar and the info panel and stop 10 pixels above their lower ends.
bool TViewerInput::IsOnHotEdge(int X, int Y) {
  if (!R.Full().IsFullScreen() && !R.Full().PreviewOnSecondMonitor())
    return false;
  const int PW = R.W().ImagePanel->width(), PH = R.W().ImagePanel->height();
  const TFullScreenWindow *FS = R.Full().FullScreenWindow();
  if (FS && X < 5 && Y >= FS->FunctionBarTop() && Y < FS->FunctionBarTop() + FS->FunctionBarHeight() - 10)
    return true;
  if (Y >= PH - 5 || Y < 3)
    return true;
  return X > PW - 5 && Y >= R.Info().ImageInfoPanel()->y() && Y < R.Info().ImageInfoPanel()->y() + R.Info().ImageInfoPanel()->height() - 10;
}

void TViewerInput::UpdateViewCursor() {
  if (!R.W().Img.hasFocus() || !NoneOrScroll(R.W().Img.MouseInteract()))
    return;
  const TProgramSettings &S = R.App().Settings();
  // The small tolerance absorbs rounding: a fit zoom of 50 and a zoom of 50.000005 still count as
  // fitting.
  if (R.View().GetStretchFitZoom(&R.W().Img) + 0.00001 >= R.W().Img.Zoom()) {
    if (S.LeftRightForNextPrev || R.View().IsVideoShown()) {
      R.W().Img.SetCursorNumber(0);
    } else {
      // Only these cursor numbers are replaced, so a cursor set for another mode survives. The
      // list names the number of the opposite zoom state, 1225 here and 1226 below, so the cursor
      // changes over when the zoom crosses the fit.
      const int C = R.W().Img.CursorNumber();
      if (C == 0 || C == -1 || C == -11 || C == 1225 || C == 1228 || C == 1780)
        R.W().Img.SetCursorNumber(1226);
    }
  } else {
    const int C = R.W().Img.CursorNumber();
    if (C == 0 || C == -1 || C == -11 || C == 1226 || C == 1228 || C == 1780)
      R.W().Img.SetCursorNumber(1225);
  }
  if (S.AutoHideMouseCursorInFullScreen)
    FCursorIdleCount = 0;
}

// Sets the cursor whatever the current one is, unlike UpdateViewCursor, because the mode behind
// the old cursor has just changed.
void TViewerInput::UpdateCursorAfterModeKey() {
  const bool Fits = R.View().GetStretchFitZoom(&R.W().Img) + 0.00001 >= R.W().Img.Zoom();
  if (FPanMode)
    R.W().Img.SetCursorNumber(R.App().Settings().LeftRightForNextPrev ? 0 : Fits ? 1226 : 1225);
  else if (IsCursorInSelection())
    R.W().Img.SetCursorNumber(1228);
  else
    R.W().Img.SetCursorNumber(Fits ? 1226 : 1225);
}

void TViewerInput::ClipCursorToImage(bool On) {
  // Qt cannot confine the pointer: the rectangle is kept, and the lens hides off the bitmap.
  TPxBitmap *B = R.W().Img.PxBitmap();
  if (!On || B->IsEmpty()) {
    FCursorClipRect = TRect();
    return;
  }
  // The corners come from the first and last pixels, so a bitmap 100 wide uses columns 0 and 99.
  // The result is in global coordinates and holds only for the view position at the time of the
  // call.
  const QPoint TL = R.W().Img.viewport()->mapToGlobal(QPoint(R.W().Img.BmpToScrX(0), R.W().Img.BmpToScrY(0)));
  const QPoint BR =
      R.W().Img.viewport()->mapToGlobal(QPoint(R.W().Img.BmpToScrX(B->GetWidth() - 1), R.W().Img.BmpToScrY(B->GetHeight() - 1)));
  FCursorClipRect = TRect(TL.x(), TL.y(), BR.x(), BR.y());
}

// Zeroing FViewMoveCount is what keeps the cursor hidden through small movements: ImgMouseMove
// counts up to 10 again before it calls UpdateViewCursor in full screen with auto-hide.
void TViewerInput::HideViewCursor() {
  R.W().Img.SetCursorNumber(-1);
  FViewMoveCount = 0;
  FCursorIdleCount = 0;
}

// Without an active list the index comes back unchanged.
int TViewerInput::HalfPageItemIndex(int Index) {
  const TFileListView *List = R.App().Browser().GetActiveListView();
  return List ? TFullScreenStrip::HalfPageItemIndex(*List, Index) : Index;
}

// Puts the panel fully back, including mask and geometry, whereas the release in ImgMouseUp just
// hides it. FMagnifierSource is kept for the next opening.
void TViewerInput::CloseMagnifier() {
  FMagnifierActive = false;
  FPaintPanel->hide();
  SuspendSmoothRedraw(false);
  ClipCursorToImage(false);
  FPaintPanelClientAligned = false;
  FPaintPanel->clearMask();
  FPaintPanel->setGeometry(0, 0, 100, 100);
}

// Opens the lens at view point (X, Y) (a press in magnifier mode).
void TViewerInput::OpenMagnifier(int X, int Y) {
  R.W().Img.SetCursorNumber(-1);
  // Done before the source is prepared below, since that reads the view's bitmap and zoom.
  R.App().Viewer().FlushDelayedImageUpdates(false);
  // The empty mode is what lets ImgMouseMove drag the lens; with miScroll set it would stay where
  // it opened.
  R.W().Img.SetMouseInteract(TPxMouseInteract());
  FMagnifierActive = true;
  FMagnifierX = X;
  FMagnifierY = Y;
  // Size 0 stands for a lens that covers the whole viewport.
  FPaintPanelClientAligned = FMagnifierSizePx == 0;
  if (FPaintPanelClientAligned)
    FPaintPanel->setGeometry(0, 0, R.W().Img.viewport()->width(), R.W().Img.viewport()->height());
  else
    FPaintPanel->resize(FMagnifierSizePx, FMagnifierSizePx);
  // At scale 1 without alpha PaintBoxPaint reads the view's bitmap, so no source is needed.
  if (!FMagnifierSourceValid && (GetMagnifierScale() > 1 || R.W().Img.PxBitmap()->HasAlphaChannel()))
    UpdateMagnifierSource(false);
  if (!FPaintPanelClientAligned) {
    const int W = FPaintPanel->width(), H = FPaintPanel->height();
    // Centres the lens on the pointer: size 300 at X 500 puts the left edge at 350.
    FPaintPanel->move(X - static_cast<int>(std::lrint(W / 2.0)), Y - static_cast<int>(std::lrint(H / 2.0)));
  }
  const int Shape = R.App().Settings().MagnifierShape;
  if (!FPaintPanelClientAligned && Shape == 1) {
    // A rectangle with 18 x 18 corner ellipses.
    const QRect Box(0, 0, FPaintPanel->width(), FPaintPanel->height());
    // Two bars inset by 9 pixels form a cross, and the four ellipses fill its corners. The offset
    // is 17 because QRect::right() is width - 1: at width 200 the right ellipse starts at 199 - 17
    // = 182 and its 18 pixels end exactly at the edge.
    QRegion Region(Box.adjusted(9, 0, -9, 0));
    Region += QRegion(Box.adjusted(0, 9, 0, -9));
    for (const QPoint C : {Box.topLeft(), QPoint(Box.right() - 17, 0), QPoint(0, Box.bottom() - 17),
                           QPoint(Box.right() - 17, Box.bottom() - 17)})
      Region += QRegion(C.x(), C.y(), 18, 18, QRegion::Ellipse);
    FPaintPanel->setMask(Region);
  } else if (!FPaintPanelClientAligned && Shape == 2) {
    FPaintPanel->setMask(QRegion(0, 0, FPaintPanel->width(), FPaintPanel->height(), QRegion::Ellipse));
  } else {
    // Needed because a release leaves the mask of the previous opening on the panel.
    FPaintPanel->clearMask();
  }
  SuspendSmoothRedraw(true);
  FPaintPanel->show();
  FPaintPanel->raise();
  ClipCursorToImage(true);
}

void TViewerInput::ImgMouseDown(QObject *, TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (!R.Form().MainWinReady())
    return;
  try {
    TProgramSettings &S = R.App().Settings();
    FMouseDownX = X;
    FMouseDownY = Y;
    FLastViewMouse = QPoint(X, Y);
    FClickHandled = false;
    FViewMouseDown = true;
    // Right below Left marks that nothing was selected at the press; ImgMouseUp tests for it
    // before it restores a selection.
    FSelectionDownBounds = R.W().Img.Selected() ? R.W().Img.SelectionRect() : TRect(0, 0, -1, -1);
    // Set by ImgDblClick: the next press is spent on closing the lens and does nothing else.
    if (FCloseMagnifierOnPress) {
      CloseMagnifier();
      FCloseMagnifierOnPress = false;
      return;
    }
    if (Button == mbMiddle) {
      R.Editing().FullScreenMenu1Click();
      return;
    }
    const bool ShiftOrCtrl = Shift & (ssShift | ssCtrl);
    const bool OnSelection = PointOnSelection(R.W().Img, X, Y);
    if (S.LeftRightForNextPrev && !ShiftOrCtrl) {
      if (!OnSelection) {
        // An image larger than the fit may be about to be dragged. FClickHandled stays false, so
        // ImgMouseUp browses if the pointer has hardly moved.
        if (R.W().Img.Zoom() > R.View().GetStretchFitZoom(&R.W().Img))
          return; // the release decides
        // The click is complete at the press. Without FClickHandled set, the release would browse
        // a second time.
        FViewMouseDown = false;
        ClickBrowse(Button, true);
        FClickHandled = true;
        return;
      }
      if (Button == mbRight) {
        R.Form().PopupMenu(R.Editing().SelectionPopUpMenu(), QCursor::pos());
        FClickHandled = true;
        return;
      }
    }
    // From here on the press belongs to scrolling, the lens or a menu, and the release must not
    // browse.
    FClickHandled = true;
    // The second press of a double click starts neither a scroll nor the lens.
    if (Button == mbLeft && (Shift & ssDouble))
      return;
    if (Button == mbLeft && NoneOrScroll(R.W().Img.MouseInteract())) {
      // Scrolling wins over the lens for video, on a selection, when the image exceeds the fit, or
      // when the lens would not enlarge: factor 2 at zoom 250 gives 200 < 250.
      if (R.View().IsVideoShown() || FMagnifierFactor * 100 < R.W().Img.Zoom() || R.W().Img.Zoom() > R.View().GetStretchFitZoom(&R.W().Img) + 0.00001 ||
          OnSelection)
        R.W().Img.SetMouseInteract(miScroll);
      else
        OpenMagnifier(X, Y);
    }
    if (FPanMode && R.W().Img.Selected() && Button != mbRight && R.W().Img.MouseInteract() != TPxMouseInteract(miSelect))
      R.W().Img.DeSelect();
    // With LeftRightForNextPrev a plain right click has been dealt with above, so the menu then
    // needs Shift or Ctrl.
    if (Button == mbRight && !R.W().Img.MouseInteract().testFlag(miZoom) && (!S.LeftRightForNextPrev || ShiftOrCtrl)) {
      R.Form().PopupMenu(OnSelection ? R.Editing().SelectionPopUpMenu() : R.View().IsVideoShown() ? R.View().GetVideoMenu() : R.Editing().ImagePopUpMenu(), QCursor::pos());
      // Ends the press here, so IsCursorInSelection and the cursor updates work again without
      // waiting for a release.
      FViewMouseDown = false;
    }
    if (Button == mbLeft && R.W().Img.MouseInteract() == TPxMouseInteract(miScroll) && OnSelection) {
      R.W().Img.LockUpdate();
      R.W().Img.Invalidate();
      R.W().Img.UnlockUpdate();
    }
  } catch (...) {
  }
}

// A move in full screen: the panels that slide in at the edges.
void TViewerInput::HotEdges(int X, int Y) {
  TFullScreenWindow *FS = R.Full().FullScreenWindow();
  const int PH = R.W().ImagePanel->height(), PW = R.W().ImagePanel->width();
  // ImgMouseUp sets FEdgePanelsHeld when a button is let go on an edge, and ImgMouseMove clears it
  // once the pointer leaves. Meanwhile the thumbnail and control panels neither open nor close;
  // the info panel and function bar below are not held.
  if (FS && !FEdgePanelsHeld) {
    if (Y < 3) {
      if (!FS->ThumbnailPanelShown()) {
        R.View().NoteActivity();
        FS->ShowThumbnailPanel();
        FS->HideFunctionBar();
        // A focused item off view is brought in with half a strip width beyond it.
        if (TFileListView *Strip = R.App().Browser().GetActiveListView()) {
          const int Focused = Strip->CurrentRow();
          if (Focused >= 0 && !Strip->ActiveView()->viewport()->rect().contains(Strip->RowRect(Focused)))
            Strip->ScrollToRow(HalfPageItemIndex(Focused), false);
        }
        if (!FS->ProWinRolledUp())
          R.Info().ShowInfoPanelInFullScreen(true);
      }
    } else if (FS->ThumbnailPanelShown()) {
      FS->HideThumbnailPanel();
    }
    // The bottom edge is split by the control panel's width. At height 1080 the left part opens
    // the panel from row 1075, while the rest calls ActivateDesktop from row 1078.
    if (X <= R.W().ImageControlPanel->width() && Y >= PH - 5) {
      R.Full().ShowImageControlPanel();
      R.App().Viewer().UpdateUndoRedoCommands();
      if (FS->NavigatorExpanded())
        LinkNavigator(true);
    } else if (FS->ControlPanelOut()) {
      R.Editing().HideImageControlPanel();
    }
    if (X > R.W().ImageControlPanel->width() && Y >= PH - 2)
      ActivateDesktop();
  }
  // With a width of 1920 this is X 1916 and beyond. The zone is compared with the panel's present
  // state, so show and hide run on a change and not on every move.
  const bool InfoZone = X > PW - 5 && Y >= R.Info().ImageInfoPanel()->y() &&
                        Y < R.Info().ImageInfoPanel()->y() + R.Info().ImageInfoPanel()->height() - 10;
  if (InfoZone) {
    if (!R.Info().InfoPanelSlidIn())
      R.Info().ShowInfoPanelInFullScreen(true);
  } else if (R.Info().InfoPanelSlidIn()) {
    R.Info().ShowInfoPanelInFullScreen(false);
    R.W().ImagePanel->update();
  }
  if (FS) {
    const bool BarZone = X < 5 && Y >= FS->FunctionBarTop() && Y < FS->FunctionBarTop() + FS->FunctionBarHeight() - 10;
    if (BarZone) {
      if (!FS->FunctionBarShown()) {
        FS->ShowFunctionBar();
        R.App().Viewer().UpdateUndoRedoCommands();
      }
    } else if (FS->FunctionBarShown()) {
      FS->HideFunctionBar();
    }
  }
}

void TViewerInput::ImgMouseMove(QObject *, TShiftState Shift, int X, int Y) {
  if (!R.Form().MainWinReady())
    return;
  R.View().NoteActivity();
  try {
    TProgramSettings &S = R.App().Settings();
    FLastViewMouse = QPoint(X, Y);
    FCursorIdleCount = 0;
    const bool Held = ButtonHeld(Shift);
    if (FEdgePanelsHeld && !IsOnHotEdge(X, Y))
      FEdgePanelsHeld = false;
    // A move with no button down also clears the press flags when the release never reached this
    // view.
    if (!Held) {
      FViewMouseDown = false;
      R.ListInput().SetListMouseDown(false);
    }
    // Focus follows the pointer, except during a drag without Ctrl alone, or while a name is being
    // edited in the folder tree, which a focus change would disturb.
    if (!R.W().Img.hasFocus() && (!Held || ModifiersOf(Shift) == TShiftState(ssCtrl)) && !R.W().DirTree->IsEditing() &&
        R.W().Img.isVisible())
      R.W().Img.setFocus();
    const TPxMouseInteract Mode = R.W().Img.MouseInteract();
    // A move without Ctrl puts the selection modes back to miScroll. Mode keeps the value read
    // before this, so the Shift test below still judges the earlier mode.
    if (!(Shift & ssCtrl) &&
        (Mode == TPxMouseInteract(miSelectZoom) || Mode == TPxMouseInteract(miSelect) ||
         Mode == TPxMouseInteract(miSelectCircle) || Mode == TPxMouseInteract(miSelectPolygon) ||
         R.W().Img.CursorNumber() == 1780))
      R.W().Img.SetMouseInteract(miScroll);
    if (!(Shift & ssShift) && Mode == TPxMouseInteract(miZoom)) {
      R.W().Img.SetMouseInteract(miScroll);
      UpdateCursorAfterModeKey();
    }
    if (!Held && !FViewMouseDown) {
      if (PointOnSelection(R.W().Img, X, Y)) {
        R.W().Img.SetCursorNumber(1228);
      } else if (R.Full().IsFullScreen() && S.AutoHideMouseCursorInFullScreen) {
        // With auto-hide in full screen, moves 1 to 9 leave the cursor as it is and the tenth
        // brings it back.
        if (FViewMoveCount < 10)
          ++FViewMoveCount;
        if (FViewMoveCount >= 10)
          UpdateViewCursor();
      } else {
        UpdateViewCursor();
      }
    }
    if (!Held && !FViewMouseDown && (R.Full().IsFullScreen() || R.Full().PreviewOnSecondMonitor()))
      HotEdges(X, Y);
    // Asks the view again instead of using Mode, because the lines above may have switched it to
    // miScroll.
    if (FMagnifierActive && R.W().Img.MouseInteract() == TPxMouseInteract()) {
      FMagnifierX = X;
      FMagnifierY = Y;
      if (!FPaintPanelClientAligned)
        FPaintPanel->move(X - static_cast<int>(std::lrint(FPaintPanel->width() / 2.0)),
                         Y - static_cast<int>(std::lrint(FPaintPanel->height() / 2.0)));
      // PaintBoxPaint reads FMagnifierX and FMagnifierY, so both are stored before the repaint is
      // requested.
      FPaintBox->update();
      TPxBitmap *B = R.W().Img.PxBitmap();
      const int BX = R.W().Img.ScrToBmpX(X), BY = R.W().Img.ScrToBmpY(Y);
      if (!B->IsEmpty() && BX >= 0 && BX <= B->GetWidth() && BY >= 0 && BY <= B->GetHeight()) {
        if (FPaintPanel->isHidden()) {
          SuspendSmoothRedraw(true);
          ClipCursorToImage(true);
          FPaintPanel->show();
        }
        R.W().Img.SetCursorNumber(-1);
      } else {
        // Off the bitmap the lens is hidden but FMagnifierActive stays set, so coming back with
        // the button still down shows it again. The redraw lock is released for that time, so the
        // view can repaint.
        FPaintPanel->hide();
        SuspendSmoothRedraw(false);
        ClipCursorToImage(false);
        R.W().Img.SetCursorNumber(0);
      }
    }
  } catch (...) {
  }
}

void TViewerInput::ImgMouseUp(QObject *, TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (!R.Form().MainWinReady())
    return;
  try {
    TProgramSettings &S = R.App().Settings();
    FViewMouseDown = false;
    if (R.View().GetUpdateImageTimer()->Enabled() && R.View().GetUpdateImageTimer()->Interval() == 50) {
      // Switching the timer off and on makes its interval run afresh from the release.
      R.View().GetUpdateImageTimer()->SetEnabled(false);
      R.View().GetUpdateImageTimer()->SetEnabled(true);
    }
    // A click on an edge keeps the panels from changing under the pointer until it moves away.
    if (IsOnHotEdge(X, Y))
      FEdgePanelsHeld = true;
    const int DX = X - FMouseDownX, DY = Y - FMouseDownY;
    // Less than 6 pixels of travel counts as a click: (3, 5) gives 34 and browses, (4, 5) gives 41
    // and is taken as a drag.
    if (S.LeftRightForNextPrev && !(Shift & (ssShift | ssCtrl)) && !FClickHandled && DX * DX + DY * DY < 36) {
      if (!PointOnSelection(R.W().Img, X, Y))
        ClickBrowse(Button, true);
      return;
    }
    // Cleared even if the panel is already hidden; otherwise the next move over the bitmap would
    // show the lens again.
    FMagnifierActive = false;
    if (!FPaintPanel->isHidden()) {
      if (R.W().Img.MouseInteract() == TPxMouseInteract())
        R.W().Img.SetCursorNumber(1226);
      FPaintPanel->hide();
      SuspendSmoothRedraw(false);
      ClipCursorToImage(false);
    }
    const TPxMouseInteract Mode = R.W().Img.MouseInteract();
    // A click that did not move, inside what was selected at the press, brings that selection
    // back.
    if (Button == mbLeft && X == FMouseDownX && Y == FMouseDownY && R.W().Img.Selected() &&
        (Mode == TPxMouseInteract(miSelect) || Mode == TPxMouseInteract(miSelectCircle)) &&
        FSelectionDownBounds.Right >= FSelectionDownBounds.Left && R.W().Img.ScrToBmpX(X) >= FSelectionDownBounds.Left &&
        R.W().Img.ScrToBmpX(X) <= FSelectionDownBounds.Right && R.W().Img.ScrToBmpY(Y) >= FSelectionDownBounds.Top &&
        R.W().Img.ScrToBmpY(Y) <= FSelectionDownBounds.Bottom) {
      R.W().Img.LockUpdate();
      // The stored bounds are inclusive and Select is given the edge one past them: columns 10 to
      // 19 are passed as 10 and 20.
      R.W().Img.Select(FSelectionDownBounds.Left, FSelectionDownBounds.Top, FSelectionDownBounds.Right + 1,
                 FSelectionDownBounds.Bottom + 1);
      R.W().Img.UnlockUpdate();
    } else if (FPanMode && R.W().Img.Selected() && Mode != TPxMouseInteract(miSelectZoom) &&
               Mode != TPxMouseInteract(miSelect)) {
      R.W().Img.DeSelect();
    }
  } catch (...) {
  }
}

void TViewerInput::ImgMouseEnter() {
  FMouseInView = true;
}

void TViewerInput::ImgMouseLeave() {
  FMouseInView = false;
}

void TViewerInput::ImgDblClick() {
  if (!R.Form().MainWinReady())
    return;
  try {
    TProgramSettings &S = R.App().Settings();
    // Set before any of the returns below, so the press after a double click closes the lens
    // whatever the double click did.
    FCloseMagnifierOnPress = true;
    if (R.View().IsVideoShown()) {
      if (FileExistsNotDir(R.App().Viewer().GetCurrentFile()))
        R.View().OpenWithAssociatedProgram(R.App().Viewer().GetCurrentFile());
      return;
    }
    // With click browsing the two presses have already browsed, so a double click must not switch
    // the screen as well.
    if (S.LeftRightForNextPrev || (CurrentShiftState() & (ssShift | ssCtrl | ssAlt)))
      return;
    SwitchFullScreen();
  } catch (...) {
  }
}

void TViewerInput::SwitchFullScreen() {
  // Started straight into full screen: leaving it comes back to the browser.
  if (TMainWin *Owner = R.App().OwnerWindow(); Owner && !Owner->isVisible())
    Owner->FBackToBrowser = true;
  if (R.Full().IsFullScreen()) {
    R.Full().ToggleFullScreen();
  } else if (R.App().Settings().LaunchMode == 2) {
    R.Form().BntTreeClick(&R.Form().FormWidget());
  } else {
    // The timer makes the switch after this handler has returned, not inside the mouse event.
    R.W().GoFullScreenTimer->SetInterval(30);
    R.W().GoFullScreenTimer->SetEnabled(true);
  }
}

// X and Y are used as view coordinates unchanged, so the caller must supply them that way.
void TViewerInput::FullScreenFilenameMouseMove(TShiftState Shift, int X, int Y) {
  ImgMouseMove(&R.W().Img, Shift, X, Y);
}

void TViewerInput::GifPicMouseDown(TMouseButton Button, TShiftState, int, int) {
  if (!R.Form().MainWinReady())
    return;
  try {
    TProgramSettings &S = R.App().Settings();
    if (Button == mbMiddle) {
      SwitchFullScreen();
    } else if (S.LeftRightForNextPrev) {
      // Passing false steps by whole images with RepeatMode and skips the page functions.
      ClickBrowse(Button, false);
    } else if (Button == mbRight) {
      R.Form().PopupMenu(R.Editing().ImagePopUpMenu(), QCursor::pos());
    }
  } catch (...) {
  }
}

// Follows HotEdges with narrower strips: at width 1920 the info panel needs X 1919 rather than
// 1916, and the control panel takes the last 2 rows, not 5. FEdgePanelsHeld is not consulted, and
// a preview on a second monitor alone is not enough.
void TViewerInput::GifPicMouseMove(TShiftState Shift, int X, int Y) {
  if (!R.Form().MainWinReady() || ButtonHeld(Shift))
    return;
  R.View().NoteActivity();
  try {
    // The edges belong to full screen only.
    TFullScreenWindow *FS = R.Full().FullScreenWindow();
    if (!FS || !R.Full().IsFullScreen())
      return;
    const int PH = R.W().ImagePanel->height(), PW = R.W().ImagePanel->width();
    if (Y < 3) {
      if (!FS->ThumbnailPanelShown()) {
        FS->ShowThumbnailPanel();
        FS->HideFunctionBar();
        if (TFileListView *Strip = R.App().Browser().GetActiveListView(); Strip && Strip->CurrentRow() >= 0)
          Strip->ScrollToRow(Strip->CurrentRow(), false);
      }
    } else if (FS->ThumbnailPanelShown()) {
      FS->HideThumbnailPanel();
    }
    if (X <= R.W().ImageControlPanel->width() && Y >= PH - 2) {
      R.Full().ShowImageControlPanel();
      R.App().Viewer().UpdateUndoRedoCommands();
    } else if (FS->ControlPanelOut()) {
      R.Editing().HideImageControlPanel();
    }
    const bool InfoZone =
        X >= PW - 1 && Y >= R.Info().ImageInfoPanel()->y() && Y < R.Info().ImageInfoPanel()->y() + R.Info().ImageInfoPanel()->height() - 10;
    if (InfoZone && !R.Info().InfoPanelSlidIn())
      R.Info().ShowInfoPanelInFullScreen(true);
    else if (!InfoZone && R.Info().InfoPanelSlidIn())
      R.Info().ShowInfoPanelInFullScreen(false);
    const bool BarZone = X <= 1 && Y >= FS->FunctionBarTop() && Y < FS->FunctionBarTop() + FS->FunctionBarHeight() - 10;
    if (BarZone && !FS->FunctionBarShown())
      FS->ShowFunctionBar();
    else if (!BarZone && FS->FunctionBarShown())
      FS->HideFunctionBar();
  } catch (...) {
  }
}

// ---- The wheel

void TViewerInput::WheelStep(TShiftState Shift, bool Up, bool &Handled) {
  if (!R.Form().MainWinReady())
    return;
  // Set before the work starts, so the turn counts as used even if a branch does nothing or
  // throws.
  Handled = true;
  try {
    TProgramSettings &S = R.App().Settings();
    auto Browse = [this, Up] {
      if (Up)
        ShowPreviousPageOrImage();
      else
        ShowNextPageOrImage();
    };
    const TShiftState M = ModifiersOf(Shift);
    // While the lens is up the wheel can browse but neither zooms nor scrolls.
    if (MagnifierShown()) {
      const QString Before = R.App().Viewer().GetCurrentFile();
      FlushMouseMessages();
      {
        TModalToolGuard Modal(R.Editing());
        if (M == TShiftState(ssShift) || M == TShiftState(ssAlt) || S.MouseWheelFunction == 0)
          Browse();
      }
      // Comparing file names shows whether browsing really moved on, as it may stay at the end of
      // a list. The unforced update rebuilds only if the source has been invalidated meanwhile.
      // The modal guard has ended by this point.
      if (R.App().Viewer().GetCurrentFile() != Before) {
        UpdateMagnifierSource(false);
        FPaintBox->update();
      }
      return;
    }
    TModalToolGuard Modal(R.Editing());
    // The first modifier found wins, in the order Shift, Alt, Ctrl.
    if (M & ssShift) {
      Browse();
    } else if (M & ssAlt) {
      // Up lowers ViewY: 250 becomes 150.
      R.W().Img.SetViewY(R.W().Img.ViewY() + (Up ? -100 : 100));
    } else if (M & ssCtrl) {
      if (Up)
        R.View().ZoomIn();
      else
        R.View().ZoomOut();
    } else if (!R.Full().IsFullScreen() ||
               (R.Full().FullScreenWindow() && !R.Full().FullScreenWindow()->ControlPanelOut() &&
                !R.Full().FullScreenWindow()->FunctionBarShown())) {
      FlushMouseMessages();
      // Function 0 browses, 1 zooms, and any other value scrolls by 100.
      if (S.MouseWheelFunction == 0)
        Browse();
      else if (S.MouseWheelFunction == 1)
        Up ? R.View().ZoomIn() : R.View().ZoomOut();
      else
        R.W().Img.SetViewY(R.W().Img.ViewY() + (Up ? -100 : 100));
    } else if (Up) {
      // Reached in full screen while the control panel or function bar is out: the plain wheel
      // then zooms whatever MouseWheelFunction says.
      R.View().ZoomIn();
    } else {
      R.View().ZoomOut();
    }
  } catch (...) {
  }
}

void TViewerInput::ImgMouseWheelUp(QObject *, TShiftState Shift, TPoint, bool &Handled) {
  WheelStep(Shift, true, Handled);
}

void TViewerInput::ImgMouseWheelDown(QObject *, TShiftState Shift, TPoint, bool &Handled) {
  WheelStep(Shift, false, Handled);
}
