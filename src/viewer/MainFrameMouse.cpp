// The viewer's mouse: press, move and release in Img and the GIF picture, click to browse, the
// lens between press and release, cursors, the hot edges of full screen and the wheel.

#include "browser/CustomOrderRoom.h"
#include "browser/MainFrame.h"
#include "viewer/Viewer.h"
#include "browser/ListInput.h"
#include "editing/Editing.h"
#include "viewer/FullScreenWindow.h"

#include <cmath>

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QRegion>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "controls/GifPicture.h"
#include "controls/ShellFolderTree.h"
#include "imagecore/PxBitmap.h"
#include "platform/ShellUtils.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/Timer.h"
#include "viewer/FullScreenStrip.h"
#include "viewer/ViewerInput_p.h"
#include "viewer/InfoPanel.h"

namespace {

// Handles the mouse over the image view and the GIF picture. A press records its point, the
// selection bounds and, in ClickHandled, whether it has already acted; the release reads these to
// tell a click from a drag. A left press on a fitted image opens the lens, moves carry it along
// and the release hides it. Moves also bring back scroll mode once Ctrl or Shift is up, choose the
// cursor and, in full screen, slide panels in and out at the edges. The wheel browses, zooms or
// scrolls by modifier and setting.
bool ButtonHeld(TShiftState Shift) {
  return Shift & (ssLeft | ssRight | ssMiddle);
}

// The empty mode is the one the lens runs in, so both values mean that no selecting or zooming is
// under way.
bool NoneOrScroll(TPxMouseInteract Mode) {
  return Mode == TPxMouseInteract() || Mode == TPxMouseInteract(miScroll);
}

} // namespace

// The view point lies on the selection's bounding rectangle (inclusive), in bitmap coordinates.
static bool PointOnSelection(TImgView &Img, int X, int Y) {
  if (!Img.Selected())
    return false;
  // A circle or polygon counts by its bounding rectangle too, so a point in an empty corner is
  // still on the selection.
  const TRect R = Img.SelectionRect();
  const int BX = Img.ScrToBmpX(X), BY = Img.ScrToBmpY(Y);
  return BX >= R.Left && BX <= R.Right && BY >= R.Top && BY <= R.Bottom;
}

static void PopupAt(TMainFrame &F, QMenu *Menu) {
  if (!Menu)
    return;
  // A runner, if set, takes the place of QMenu::popup, which returns without waiting for a choice.
  if (F.PopupMenuRunner)
    F.PopupMenuRunner(Menu, QCursor::pos());
  else
    Menu->popup(QCursor::pos());
}

// Click to browse: the left button goes forward with LeftForNext, else the right one.
static void ClickBrowse(TMainFrame &F, TMouseButton Button, bool Pages) {
  // With LeftForNext off, a middle or left click goes back; with it on, everything but the left
  // button does.
  const bool Forward = F.Settings().LeftForNext ? Button == mbLeft : Button == mbRight;
  if (Pages) {
    if (Forward)
      F.ShowNextPageOrImage();
    else
      F.ShowPreviousPageOrImage();
  } else if (Forward) {
    F.ShowNextImage(F.Settings().RepeatMode);
  } else {
    F.ShowPreviousImage(F.Settings().RepeatMode);
  }
}

bool TMainFrame::IsCursorInSelection() {
  // False during a press, so the selection cursor does not appear in the middle of a drag.
  if (ViewMouseDown || !Img.Selected())
    return false;
  // A negative x means that no point in the view is known yet; the global pointer position then
  // stands in.
  const QPoint P = FLastViewMouse.x() >= 0 ? FLastViewMouse : Img.viewport()->mapFromGlobal(QCursor::pos());
  return PointOnSelection(Img, P.x(), P.y());
}

// True in the strips that HotEdges watches: the left edge beside the function bar, the whole top
// and bottom, and the right edge beside the info panel. With a panel height of 1000 the bottom
// strip starts at row 995.
bool TMainFrame::IsOnHotEdge(int X, int Y) {
  if (!IsFullScreen() && !PreviewOnSecondMonitor)
    return false;
  const int PW = ImagePanel->width(), PH = ImagePanel->height();
  if (FFullScreenWindow && X < 5 && Y >= FFullScreenWindow->FunctionBarTop() &&
      Y < FFullScreenWindow->FunctionBarTop() + FFullScreenWindow->FunctionBarHeight() - 10)
    return true;
  if (Y >= PH - 5 || Y < 3)
    return true;
  return X > PW - 5 && Y >= FRooms.Info().ImageInfoPanel()->y() && Y < FRooms.Info().ImageInfoPanel()->y() + FRooms.Info().ImageInfoPanel()->height() - 10;
}

void TMainFrame::UpdateViewCursor() {
  if (!Img.hasFocus() || !NoneOrScroll(Img.MouseInteract()))
    return;
  const TProgramSettings &S = Settings();
  // The small tolerance keeps a rounding difference between two zooms from making a fitted image
  // look too large.
  if (FRooms.View().GetStretchFitZoom(&Img) + 0.00001 >= Img.Zoom()) {
    if (S.LeftRightForNextPrev || FRooms.View().IsVideoShown()) {
      Img.SetCursorNumber(0);
    } else {
      // Only the cursors listed are replaced, so one set for another purpose survives. 1226
      // belongs to a fitted image, 1225 to one that exceeds the view.
      const int C = Img.CursorNumber();
      if (C == 0 || C == -1 || C == -11 || C == 1225 || C == 1228 || C == 1780)
        Img.SetCursorNumber(1226);
    }
  } else {
    const int C = Img.CursorNumber();
    if (C == 0 || C == -1 || C == -11 || C == 1226 || C == 1228 || C == 1780)
      Img.SetCursorNumber(1225);
  }
  if (S.AutoHideMouseCursorInFullScreen)
    CursorIdleCount = 0;
}

// Unlike UpdateViewCursor this asks for neither focus nor mode and replaces whatever cursor is
// set, since the mode key has just been let go.
void TMainFrame::UpdateCursorAfterModeKey() {
  const bool Fits = FRooms.View().GetStretchFitZoom(&Img) + 0.00001 >= Img.Zoom();
  if (PanMode)
    Img.SetCursorNumber(Settings().LeftRightForNextPrev ? 0 : Fits ? 1226 : 1225);
  else if (IsCursorInSelection())
    Img.SetCursorNumber(1228);
  else
    Img.SetCursorNumber(Fits ? 1226 : 1225);
}

void TMainFrame::ClipCursorToImage(bool On) {
  // Qt cannot confine the pointer: the rectangle is kept, and the lens hides off the bitmap.
  TPxBitmap *B = Img.PxBitmap();
  if (!On || B->IsEmpty()) {
    CursorClipRect = TRect();
    return;
  }
  const QPoint TL = Img.viewport()->mapToGlobal(QPoint(Img.BmpToScrX(0), Img.BmpToScrY(0)));
  // The far corner is the last pixel, column 99 for a width of 100, not the column after it.
  const QPoint BR =
      Img.viewport()->mapToGlobal(QPoint(Img.BmpToScrX(B->GetWidth() - 1), Img.BmpToScrY(B->GetHeight() - 1)));
  CursorClipRect = TRect(TL.x(), TL.y(), BR.x(), BR.y());
}

void TMainFrame::ResetMouseTracking() {
  FDragOriginIndex = -1;
  FRooms.Order().ClearDropTarget();
  FDragAnchor = QPoint(-1, -1);
}

// Without an active list the index comes back unchanged.
int TMainFrame::HalfPageItemIndex(int Index) {
  const TFileListView *List = GetActiveListView();
  return List ? TFullScreenStrip::HalfPageItemIndex(*List, Index) : Index;
}

void TMainFrame::RepaintHostWindow() {
  if (IsFullScreen())
    FFullScreenWindow->repaint();
  else
    FOwner->repaint();
}

// Undoes all that OpenMagnifier set up: the flag, the paint lock, the kept rectangle, the mask and
// the size. Leaving out SuspendSmoothRedraw would keep the view locked.
void TMainFrame::CloseMagnifier() {
  MagnifierActive = false;
  PaintPanel->hide();
  SuspendSmoothRedraw(false);
  ClipCursorToImage(false);
  PaintPanelClientAligned = false;
  PaintPanel->clearMask();
  PaintPanel->setGeometry(0, 0, 100, 100);
}

// Opens the lens at view point (X, Y) (step 6 of the press).
static void OpenMagnifier(TMainFrame &F, int X, int Y) {
  TImgView &Img = F.Img;
  Img.SetCursorNumber(-1);
  F.FlushDelayedImageUpdates(false);
  // The empty mode is what ImgMouseMove and ImgMouseUp recognize the open lens by.
  Img.SetMouseInteract(TPxMouseInteract());
  F.MagnifierActive = true;
  F.MagnifierX = X;
  F.MagnifierY = Y;
  F.PaintPanelClientAligned = F.MagnifierSizePx == 0;
  if (F.PaintPanelClientAligned)
    F.PaintPanel->setGeometry(0, 0, Img.viewport()->width(), Img.viewport()->height());
  else
    F.PaintPanel->resize(F.MagnifierSizePx, F.MagnifierSizePx);
  // The scaled copy is built on first use only, and not at all for an opaque image at scale 1,
  // which the lens reads from the view.
  if (!F.MagnifierSourceValid && (F.GetMagnifierScale() > 1 || Img.PxBitmap()->HasAlphaChannel()))
    F.UpdateMagnifierSource(false);
  if (!F.PaintPanelClientAligned) {
    const int W = F.PaintPanel->width(), H = F.PaintPanel->height();
    // Puts the middle of the panel on the pointer: a lens of 200 at X 500 starts at 400.
    F.PaintPanel->move(X - static_cast<int>(std::lrint(W / 2.0)), Y - static_cast<int>(std::lrint(H / 2.0)));
  }
  const int Shape = F.Settings().MagnifierShape;
  if (!F.PaintPanelClientAligned && Shape == 1) {
    // A rectangle with 18 x 18 corner ellipses.
    const QRect R(0, 0, F.PaintPanel->width(), F.PaintPanel->height());
    // Two crossing rectangles cover everything but the four 9 x 9 corners, which the ellipses
    // below round off.
    QRegion Region(R.adjusted(9, 0, -9, 0));
    Region += QRegion(R.adjusted(0, 9, 0, -9));
    // QRect::right() is the last column inside: for a width of 100 it is 99, and 99 - 17 = 82 lets
    // the ellipse cover columns 82 to 99.
    for (const QPoint C : {R.topLeft(), QPoint(R.right() - 17, 0), QPoint(0, R.bottom() - 17),
                           QPoint(R.right() - 17, R.bottom() - 17)})
      Region += QRegion(C.x(), C.y(), 18, 18, QRegion::Ellipse);
    F.PaintPanel->setMask(Region);
  } else if (!F.PaintPanelClientAligned && Shape == 2) {
    F.PaintPanel->setMask(QRegion(0, 0, F.PaintPanel->width(), F.PaintPanel->height(), QRegion::Ellipse));
  } else {
    F.PaintPanel->clearMask();
  }
  F.SuspendSmoothRedraw(true);
  F.PaintPanel->show();
  F.PaintPanel->raise();
  F.ClipCursorToImage(true);
}

void TMainFrame::ImgMouseDown(QObject *, TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (!MainWinReady())
    return;
  try {
    TProgramSettings &S = Settings();
    MouseDownX = X;
    MouseDownY = Y;
    FLastViewMouse = QPoint(X, Y);
    // False leaves the decision to ImgMouseUp; each branch that acts on the press sets it, so that
    // one click cannot browse twice.
    ClickHandled = false;
    ViewMouseDown = true;
    // Without a selection the right edge, -1, lies left of the left one, 0, which ImgMouseUp reads
    // as no bounds.
    SelectionDownBounds = Img.Selected() ? Img.SelectionRect() : TRect(0, 0, -1, -1);
    // Set by ImgDblClick: the next press only puts the lens panel away and starts nothing new.
    if (CloseMagnifierOnPress) {
      CloseMagnifier();
      CloseMagnifierOnPress = false;
      return;
    }
    if (Button == mbMiddle) {
      FRooms.Editing().FullScreenMenu1Click();
      return;
    }
    const bool ShiftOrCtrl = Shift & (ssShift | ssCtrl);
    const bool OnSelection = PointOnSelection(Img, X, Y);
    if (S.LeftRightForNextPrev && !ShiftOrCtrl) {
      if (!OnSelection) {
        // On an image larger than the view the press may begin a scroll, so ClickHandled stays
        // false and the distance moved settles it at the release. A fitted image cannot scroll and
        // browses right away.
        if (Img.Zoom() > FRooms.View().GetStretchFitZoom(&Img))
          return; // the release decides
        ViewMouseDown = false;
        ClickBrowse(*this, Button, true);
        ClickHandled = true;
        return;
      }
      if (Button == mbRight) {
        PopupAt(*this, FRooms.Editing().SelectionPopUpMenu());
        ClickHandled = true;
        return;
      }
    }
    ClickHandled = true;
    // The second press of a double click belongs to ImgDblClick and must not open the lens.
    if (Button == mbLeft && (Shift & ssDouble))
      return;
    if (Button == mbLeft && NoneOrScroll(Img.MouseInteract())) {
      // The lens opens only over a fitted image that it would enlarge. With factor 2 and a zoom of
      // 250 it would show less than the view does, so the press scrolls; video and a press on the
      // selection scroll too.
      if (FRooms.View().IsVideoShown() || MagnifierFactor * 100 < Img.Zoom() || Img.Zoom() > FRooms.View().GetStretchFitZoom(&Img) + 0.00001 ||
          OnSelection)
        Img.SetMouseInteract(miScroll);
      else
        OpenMagnifier(*this, X, Y);
    }
    // In pan mode a selection lasts only until the next press, unless that press selects anew or
    // opens a menu.
    if (PanMode && Img.Selected() && Button != mbRight && Img.MouseInteract() != TPxMouseInteract(miSelect))
      Img.DeSelect();
    if (Button == mbRight && !Img.MouseInteract().testFlag(miZoom) && (!S.LeftRightForNextPrev || ShiftOrCtrl)) {
      PopupAt(*this, OnSelection  ? FRooms.Editing().SelectionPopUpMenu()
                     : FRooms.View().IsVideoShown() ? FRooms.View().GetVideoMenu()
                                  : FRooms.Editing().ImagePopUpMenu());
      // The menu may take the release for itself, so the press is ended here.
      ViewMouseDown = false;
    }
    if (Button == mbLeft && Img.MouseInteract() == TPxMouseInteract(miScroll) && OnSelection) {
      Img.LockUpdate();
      Img.Invalidate();
      Img.UnlockUpdate();
    }
  } catch (...) {
  }
}

// Steps 5 to 7 of a move: the full-screen panels that slide in at the edges.
static void HotEdges(TMainFrame &F, int X, int Y) {
  // Null when only the preview on the second monitor is used; the info panel below works without
  // it, the other panels do not.
  TFullScreenWindow *FS = F.FFullScreenWindow.get();
  const int PH = F.ImagePanel->height(), PW = F.ImagePanel->width();
  // Set by a release at an edge and cleared once the pointer leaves it, so that panels do not
  // slide in straight after a drag that ended there.
  if (FS && !F.EdgePanelsHeld) {
    if (Y < 3) {
      if (!FS->ThumbnailPanelShown()) {
        F.Rooms().View().NoteActivity();
        FS->ShowThumbnailPanel();
        FS->HideFunctionBar();
        // A focused item off view is brought in with half a strip width beyond it.
        if (TFileListView *Strip = F.GetActiveListView()) {
          // A focused item already in sight is left where it is, so opening the strip does not
          // shift it.
          const int Focused = Strip->CurrentRow();
          if (Focused >= 0 && !Strip->ActiveView()->viewport()->rect().contains(Strip->RowRect(Focused)))
            Strip->ScrollToRow(F.HalfPageItemIndex(Focused), false);
        }
        if (!FS->ProWinRolledUp())
          F.Rooms().Info().ShowInfoPanelInFullScreen(true);
      }
    } else if (FS->ThumbnailPanelShown()) {
      FS->HideThumbnailPanel();
    }
    if (X <= F.ImageControlPanel->width() && Y >= PH - 5) {
      F.ShowImageControlPanel();
      F.UpdateUndoRedoCommands();
      if (FS->NavigatorExpanded())
        F.LinkNavigator(true);
    } else if (FS->ControlPanelOut()) {
      F.Rooms().Editing().HideImageControlPanel();
    }
    // The last two rows right of the control panel's width, 998 and 999 for a height of 1000, lead
    // to the desktop.
    if (X > F.ImageControlPanel->width() && Y >= PH - 2)
      ActivateDesktop();
  }
  const bool InfoZone = X > PW - 5 && Y >= F.Rooms().Info().ImageInfoPanel()->y() &&
                        Y < F.Rooms().Info().ImageInfoPanel()->y() + F.Rooms().Info().ImageInfoPanel()->height() - 10;
  if (InfoZone) {
    if (!F.Rooms().Info().InfoPanelSlidIn())
      F.Rooms().Info().ShowInfoPanelInFullScreen(true);
  } else if (F.Rooms().Info().InfoPanelSlidIn()) {
    F.Rooms().Info().ShowInfoPanelInFullScreen(false);
    F.ImagePanel->update();
  }
  if (FS) {
    // The zone ends 10 pixels above the bar's lower end, as in IsOnHotEdge.
    const bool BarZone = X < 5 && Y >= FS->FunctionBarTop() && Y < FS->FunctionBarTop() + FS->FunctionBarHeight() - 10;
    if (BarZone) {
      if (!FS->FunctionBarShown()) {
        FS->ShowFunctionBar();
        F.UpdateUndoRedoCommands();
      }
    } else if (FS->FunctionBarShown()) {
      FS->HideFunctionBar();
    }
  }
}

void TMainFrame::ImgMouseMove(QObject *, TShiftState Shift, int X, int Y) {
  if (!MainWinReady())
    return;
  FRooms.View().NoteActivity();
  try {
    TProgramSettings &S = Settings();
    FLastViewMouse = QPoint(X, Y);
    CursorIdleCount = 0;
    const bool Held = ButtonHeld(Shift);
    if (EdgePanelsHeld && !IsOnHotEdge(X, Y))
      EdgePanelsHeld = false;
    // A move without buttons proves the press is over even if its release never came here.
    if (!Held) {
      ViewMouseDown = false;
      Rooms().ListInput().SetListMouseDown(false);
    }
    // The view takes the focus as the pointer crosses it, so that keys work without a click. A
    // name being edited in the folder tree keeps the focus, and so does a drag, unless Ctrl alone
    // is held.
    if (!Img.hasFocus() && (!Held || ModifiersOf(Shift) == TShiftState(ssCtrl)) && !DirTree->IsEditing() &&
        Img.isVisible())
      Img.setFocus();
    const TPxMouseInteract Mode = Img.MouseInteract();
    // Catches a Ctrl release that ImgKeyUp did not get, for instance because another window had
    // the focus; Shift and zoom mode follow below.
    if (!(Shift & ssCtrl) &&
        (Mode == TPxMouseInteract(miSelectZoom) || Mode == TPxMouseInteract(miSelect) ||
         Mode == TPxMouseInteract(miSelectCircle) || Mode == TPxMouseInteract(miSelectPolygon) ||
         Img.CursorNumber() == 1780))
      Img.SetMouseInteract(miScroll);
    if (!(Shift & ssShift) && Mode == TPxMouseInteract(miZoom)) {
      Img.SetMouseInteract(miScroll);
      UpdateCursorAfterModeKey();
    }
    if (!Held && !ViewMouseDown) {
      if (PointOnSelection(Img, X, Y)) {
        Img.SetCursorNumber(1228);
      } else if (IsFullScreen() && S.AutoHideMouseCursorInFullScreen) {
        // While the pointer may be hidden, moves before the tenth leave the cursor as it is, so
        // that a slight jolt does not bring it back. The count stops at 10.
        if (ViewMoveCount < 10)
          ++ViewMoveCount;
        if (ViewMoveCount >= 10)
          UpdateViewCursor();
      } else {
        UpdateViewCursor();
      }
    }
    if (!Held && !ViewMouseDown && (IsFullScreen() || PreviewOnSecondMonitor))
      HotEdges(*this, X, Y);
    // Both are needed: the flag says that a press opened the lens, the empty mode that no other
    // mouse mode has replaced it since.
    if (MagnifierActive && Img.MouseInteract() == TPxMouseInteract()) {
      MagnifierX = X;
      MagnifierY = Y;
      if (!PaintPanelClientAligned)
        PaintPanel->move(X - static_cast<int>(std::lrint(PaintPanel->width() / 2.0)),
                         Y - static_cast<int>(std::lrint(PaintPanel->height() / 2.0)));
      PaintBox->update();
      TPxBitmap *B = Img.PxBitmap();
      const int BX = Img.ScrToBmpX(X), BY = Img.ScrToBmpY(Y);
      if (!B->IsEmpty() && BX >= 0 && BX <= B->GetWidth() && BY >= 0 && BY <= B->GetHeight()) {
        // Back on the bitmap after leaving it: lock, rectangle and panel are restored without a
        // new press, because MagnifierActive stayed true.
        if (PaintPanel->isHidden()) {
          SuspendSmoothRedraw(true);
          ClipCursorToImage(true);
          PaintPanel->show();
        }
        Img.SetCursorNumber(-1);
      } else {
        // Off the bitmap the lens is only hidden, and the view may paint again meanwhile.
        PaintPanel->hide();
        SuspendSmoothRedraw(false);
        ClipCursorToImage(false);
        Img.SetCursorNumber(0);
      }
    }
  } catch (...) {
  }
}

void TMainFrame::ImgMouseUp(QObject *, TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (!MainWinReady())
    return;
  try {
    TProgramSettings &S = Settings();
    ViewMouseDown = false;
    if (FRooms.View().GetUpdateImageTimer()->Enabled() && FRooms.View().GetUpdateImageTimer()->Interval() == 50) {
      // Switching the timer off and on starts its wait of 50 afresh from the release.
      FRooms.View().GetUpdateImageTimer()->SetEnabled(false);
      FRooms.View().GetUpdateImageTimer()->SetEnabled(true);
    }
    if (IsOnHotEdge(X, Y))
      EdgePanelsHeld = true;
    const int DX = X - MouseDownX, DY = Y - MouseDownY;
    // Under 6 pixels counts as a click: a move of 3 and 5 gives 34 and browses, one of 6 and 0
    // gives 36 and was a drag. ClickHandled excludes presses that have already acted.
    if (S.LeftRightForNextPrev && !(Shift & (ssShift | ssCtrl)) && !ClickHandled && DX * DX + DY * DY < 36) {
      if (!PointOnSelection(Img, X, Y))
        ClickBrowse(*this, Button, true);
      return;
    }
    MagnifierActive = false;
    if (!PaintPanel->isHidden()) {
      if (Img.MouseInteract() == TPxMouseInteract())
        Img.SetCursorNumber(1226);
      PaintPanel->hide();
      SuspendSmoothRedraw(false);
      ClipCursorToImage(false);
    }
    const TPxMouseInteract Mode = Img.MouseInteract();
    // A click inside the selection that did not move would lose it in a select mode, so the bounds
    // saved at the press are selected again.
    if (Button == mbLeft && X == MouseDownX && Y == MouseDownY && Img.Selected() &&
        (Mode == TPxMouseInteract(miSelect) || Mode == TPxMouseInteract(miSelectCircle)) &&
        SelectionDownBounds.Right >= SelectionDownBounds.Left && Img.ScrToBmpX(X) >= SelectionDownBounds.Left &&
        Img.ScrToBmpX(X) <= SelectionDownBounds.Right && Img.ScrToBmpY(Y) >= SelectionDownBounds.Top &&
        Img.ScrToBmpY(Y) <= SelectionDownBounds.Bottom) {
      Img.LockUpdate();
      // The saved bounds include their last pixel while Select takes the end after it: 10 to 19 is
      // passed as 10 and 20.
      Img.Select(SelectionDownBounds.Left, SelectionDownBounds.Top, SelectionDownBounds.Right + 1,
                 SelectionDownBounds.Bottom + 1);
      Img.UnlockUpdate();
    } else if (PanMode && Img.Selected() && Mode != TPxMouseInteract(miSelectZoom) &&
               Mode != TPxMouseInteract(miSelect)) {
      Img.DeSelect();
    }
  } catch (...) {
  }
}

void TMainFrame::ImgMouseEnter() {
  MouseInView = true;
}

void TMainFrame::ImgMouseLeave() {
  MouseInView = false;
}

void TMainFrame::ImgDblClick() {
  if (!MainWinReady())
    return;
  try {
    TProgramSettings &S = Settings();
    // The lens may have been opened by the first press; the next press will clear it away.
    CloseMagnifierOnPress = true;
    if (FRooms.View().IsVideoShown()) {
      if (FileExistsNotDir(GetCurrentFile()))
        FRooms.View().OpenWithAssociatedProgram(GetCurrentFile());
      return;
    }
    // With click to browse, both clicks have already served as browsing steps.
    if (S.LeftRightForNextPrev || (CurrentShiftState() & (ssShift | ssCtrl | ssAlt)))
      return;
    if (IsFullScreen()) {
      ToggleFullScreen();
    } else if (S.LaunchMode == 2) {
      BntTreeClick(this);
    } else {
      // The timer lets this handler return before the window changes.
      GoFullScreenTimer->SetInterval(30);
      GoFullScreenTimer->SetEnabled(true);
    }
  } catch (...) {
  }
}

// The file name label counts as part of the view: its moves take the same path, with the
// coordinates passed on unchanged.
void TMainFrame::FullScreenFilenameMouseMove(TShiftState Shift, int X, int Y) {
  ImgMouseMove(&Img, Shift, X, Y);
}

void TMainFrame::GifPicMouseDown(TMouseButton Button, TShiftState, int, int) {
  if (!MainWinReady())
    return;
  try {
    TProgramSettings &S = Settings();
    if (Button == mbMiddle) {
      if (IsFullScreen()) {
        ToggleFullScreen();
      } else if (S.LaunchMode == 2) {
        BntTreeClick(this);
      } else {
        GoFullScreenTimer->SetInterval(30);
        GoFullScreenTimer->SetEnabled(true);
      }
    } else if (S.LeftRightForNextPrev) {
      // The GIF picture browses by image only, without trying pages first, and does so on the
      // press.
      ClickBrowse(*this, Button, false);
    } else if (Button == mbRight) {
      PopupAt(*this, FRooms.Editing().ImagePopUpMenu());
    }
  } catch (...) {
  }
}

// Follows HotEdges, but with thinner zones, 1 or 2 pixels instead of 5 at the sides and the
// bottom, and without heeding EdgePanelsHeld.
void TMainFrame::GifPicMouseMove(TShiftState Shift, int X, int Y) {
  if (!MainWinReady() || ButtonHeld(Shift))
    return;
  FRooms.View().NoteActivity();
  try {
    TFullScreenWindow *FS = FFullScreenWindow.get();
    if (!FS)
      return;
    const int PH = ImagePanel->height(), PW = ImagePanel->width();
    if (Y < 3) {
      if (!FS->ThumbnailPanelShown()) {
        FS->ShowThumbnailPanel();
        FS->HideFunctionBar();
        if (TFileListView *Strip = GetActiveListView(); Strip && Strip->CurrentRow() >= 0)
          Strip->ScrollToRow(Strip->CurrentRow(), false);
      }
    } else if (FS->ThumbnailPanelShown()) {
      FS->HideThumbnailPanel();
    }
    if (X <= ImageControlPanel->width() && Y >= PH - 2) {
      ShowImageControlPanel();
      UpdateUndoRedoCommands();
    } else if (FS->ControlPanelOut()) {
      FRooms.Editing().HideImageControlPanel();
    }
    const bool InfoZone =
        X >= PW - 1 && Y >= FRooms.Info().ImageInfoPanel()->y() && Y < FRooms.Info().ImageInfoPanel()->y() + FRooms.Info().ImageInfoPanel()->height() - 10;
    if (InfoZone && !FRooms.Info().InfoPanelSlidIn())
      FRooms.Info().ShowInfoPanelInFullScreen(true);
    else if (!InfoZone && FRooms.Info().InfoPanelSlidIn())
      FRooms.Info().ShowInfoPanelInFullScreen(false);
    const bool BarZone = X <= 1 && Y >= FS->FunctionBarTop() && Y < FS->FunctionBarTop() + FS->FunctionBarHeight() - 10;
    if (BarZone && !FS->FunctionBarShown())
      FS->ShowFunctionBar();
    else if (!BarZone && FS->FunctionBarShown())
      FS->HideFunctionBar();
  } catch (...) {
  }
}

// ---- The wheel

static void WheelStep(TMainFrame &F, TShiftState Shift, bool Up, bool &Handled) {
  if (!F.MainWinReady())
    return;
  // Set before any work, so the step counts as used even if a command fails or the setting gives
  // it nothing to do.
  Handled = true;
  try {
    TProgramSettings &S = F.Settings();
    auto Browse = [&F, Up] {
      if (Up)
        F.ShowPreviousPageOrImage();
      else
        F.ShowNextPageOrImage();
    };
    const TShiftState M = ModifiersOf(Shift);
    if (F.MagnifierShown()) {
      const QString Before = F.GetCurrentFile();
      FlushMouseMessages();
      {
        TModalToolGuard Modal(F.Rooms().Editing());
        // Under the lens the wheel can only browse: with Shift or Alt alone, or if browsing is its
        // set function. Zooming and scrolling are left out.
        if (M == TShiftState(ssShift) || M == TShiftState(ssAlt) || S.MouseWheelFunction == 0)
          Browse();
      }
      if (F.GetCurrentFile() != Before) {
        F.UpdateMagnifierSource(false);
        F.PaintBox->update();
      }
      return;
    }
    TModalToolGuard Modal(F.Rooms().Editing());
    // Tested bit by bit, so Shift wins over Alt and Alt over Ctrl: Ctrl+Shift browses.
    if (M & ssShift) {
      Browse();
    } else if (M & ssAlt) {
      F.Img.SetViewY(F.Img.ViewY() + (Up ? -100 : 100));
    } else if (M & ssCtrl) {
      if (Up)
        F.Rooms().View().ZoomIn();
      else
        F.Rooms().View().ZoomOut();
    } else if (!F.IsFullScreen() ||
               (F.FFullScreenWindow && !F.FFullScreenWindow->ControlPanelOut() && !F.FFullScreenWindow->FunctionBarShown())) {
      // The plain wheel follows the setting: 0 browses, 1 zooms, any other value scrolls by 100.
      FlushMouseMessages();
      if (S.MouseWheelFunction == 0)
        Browse();
      else if (S.MouseWheelFunction == 1)
        Up ? F.Rooms().View().ZoomIn() : F.Rooms().View().ZoomOut();
      else
        F.Img.SetViewY(F.Img.ViewY() + (Up ? -100 : 100));
    } else if (Up) {
      // In full screen with the control panel or function bar out, the plain wheel zooms whatever
      // the setting, so the image being worked on is not left by accident.
      F.Rooms().View().ZoomIn();
    } else {
      F.Rooms().View().ZoomOut();
    }
  } catch (...) {
  }
}

void TMainFrame::ImgMouseWheelUp(QObject *, TShiftState Shift, TPoint, bool &Handled) {
  WheelStep(*this, Shift, true, Handled);
}

void TMainFrame::ImgMouseWheelDown(QObject *, TShiftState Shift, TPoint, bool &Handled) {
  WheelStep(*this, Shift, false, Handled);
}
