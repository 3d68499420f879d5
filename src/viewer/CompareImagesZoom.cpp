// The compare window's zoom, drags, wheel and keys: every pane together, or one pane with Ctrl
// (or the right button). Empty panes take no part.

#include "viewer/CompareImagesWindow.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>

#include "app/AppServices.h"
#include "controls/ImgView.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/VirtualKeys.h"
#include "viewer/ViewerDocument.h"
#include "viewer/ZoomLadder.h"

namespace {

// Cursor numbers for SetCursorNumber: the open hand at rest, the closed hand during a drag, the
// pointing hand over a tag box.
constexpr int OpenHand = 1225, ClosedHand = 1782, HandPoint = 1791;
constexpr int ArrowStep = 60;

// The zoom, in percent, at which the whole image fits the view: the smaller of the width and
// height ratios. A 4000 x 3000 image in an 800 x 900 client area gives min(0.2, 0.3), so 20. Small
// images come out above 100, up to the ladder's maximum. An empty view gives 100, which also keeps
// the divisions below away from zero.
double FitZoomOf(TImgView *View) {
  TPxBitmap *B = View->PxBitmap();
  if (View->IsEmpty() || B->GetWidth() <= 0 || B->GetHeight() <= 0)
    return 100;
  const double Z = std::min(double(View->ClientWidth()) / B->GetWidth(), double(View->ClientHeight()) / B->GetHeight());
  return std::clamp(Z * 100, 0.01, zoomladder::MaxZoom);
}

} // namespace

// Zooms about the middle of the client area. Empty views are skipped here, so callers can loop
// over all four panes without testing each one.
void TCompareImagesWindow::ZoomAround(TImgView *View, double Zoom) {
  if (View->IsEmpty() || Zoom == View->Zoom())
    return;
  View->ZoomAt(View->ClientWidth() / 2, View->ClientHeight() / 2, Zoom);
}

void TCompareImagesWindow::ZoomInView(TImgView *View) {
  if (View->IsEmpty())
    return;
  // The ladder takes the open zoom as well as the current one; without app services the fit zoom
  // stands in for it.
  const double Open = FApp ? FApp->Viewer().GetOpenZoom(View) : FitZoomOf(View);
  ZoomAround(View, zoomladder::NextZoomInLevel(Open, View->Zoom()));
}

void TCompareImagesWindow::ZoomOutView(TImgView *View) {
  if (View->IsEmpty())
    return;
  const double Open = FApp ? FApp->Viewer().GetOpenZoom(View) : FitZoomOf(View);
  ZoomAround(View, zoomladder::NextZoomOutLevel(Open, View->Zoom()));
}

void TCompareImagesWindow::FitView(TImgView *View) {
  ZoomAround(View, FitZoomOf(View));
}

// Shows each pane's real zoom rounded to a whole percent, so 33.4 reads "33%".
void TCompareImagesWindow::WriteZoomBoxes() {
  for (size_t I = 0; I < PaneCount; ++I)
    ZoomCombobox[I]->setEditText(QString::number(std::lrint(Img[I]->Zoom())) + u'%');
}

void TCompareImagesWindow::ZoomComboboxApply(int Pane, TShiftState Shift) {
  try {
    const int Value = zoomladder::ComboTextValue(ZoomCombobox[size_t(Pane - 1)]->currentText());
    // Only 2 to 5000 changes a zoom. For any other value the panes stay as they are, and the
    // rewrite below replaces the typed text with the current zoom.
    if (Value > 1 && Value <= 5000) {
      if (Shift.testFlag(ssCtrl))
        ZoomAround(ViewOf(Pane), Value);
      else
        for (TImgView *V : Img)
          ZoomAround(V, Value);
    }
    WriteZoomBoxes();
  } catch (...) {
  }
}

void TCompareImagesWindow::BntZoomInClick(int Pane, TShiftState Shift) {
  if (Shift.testFlag(ssCtrl))
    ZoomInView(ViewOf(Pane));
  else
    for (TImgView *V : Img)
      ZoomInView(V);
}

void TCompareImagesWindow::BntZoomOutClick(int Pane, TShiftState Shift) {
  if (Shift.testFlag(ssCtrl))
    ZoomOutView(ViewOf(Pane));
  else
    for (TImgView *V : Img)
      ZoomOutView(V);
}

// An empty pane has no fit to hand on, so its button leaves the other panes alone too.
void TCompareImagesWindow::BntBestFitClick(int Pane, TShiftState Shift) {
  TImgView *Own = ViewOf(Pane);
  if (Own->IsEmpty())
    return;
  // The others take this pane's fit, not their own.
  const double Fit = FitZoomOf(Own);
  ZoomAround(Own, Fit);
  if (!Shift.testFlag(ssCtrl))
    for (TImgView *V : Img)
      ZoomAround(V, Fit);
}

void TCompareImagesWindow::BntOriginalSizeClick(int Pane, TShiftState Shift) {
  for (TImgView *V : Img) {
    if ((Shift.testFlag(ssCtrl) && V != ViewOf(Pane)) || V->IsEmpty())
      continue;
    V->LockUpdate();
    // SetZoom is used rather than ZoomAround, which returns early at an equal zoom: a view already
    // at 100 must still be centred.
    V->SetZoom(100);
    CentreView(V);
    V->UnlockUpdate();
  }
}

// Works as a toggle, judged by this view's zoom alone: with 200 asked for, a view at 150 goes to
// 200, and one already at 200 goes back to fit. Without Ctrl the other panes follow that choice
// whatever their own zoom.
void TCompareImagesWindow::ZoomToPercent(TImgView *View, TShiftState Shift, int Percent) {
  if (View->IsEmpty())
    return;
  if (Shift.testFlag(ssCtrl)) {
    if (View->Zoom() != Percent)
      ZoomAround(View, Percent);
    else
      FitView(View);
  } else if (View->Zoom() != Percent) {
    for (TImgView *V : Img)
      ZoomAround(V, Percent);
  } else {
    // Each pane takes its own fit here, unlike BntBestFitClick, which spreads one pane's fit.
    for (TImgView *V : Img)
      FitView(V);
  }
}

void TCompareImagesWindow::ImgMouseWheel(TImgView *View, TShiftState Shift, bool Up, bool &Handled) {
  Handled = true;
  try {
    const bool Right = QGuiApplication::mouseButtons().testFlag(Qt::RightButton);
    if (Shift.testFlag(ssCtrl) || Right) {
      Up ? ZoomInView(View) : ZoomOutView(View);
      if (Right) {
        // The zoom has just shifted the view under a held right button, so the single drag starts
        // again from the current cursor position. The group drag is cleared because ImgMouseMove
        // tests it first.
        FSingleStart = QCursor::pos();
        FSingleDragPane = View->Tag;
        FGroupStart = {INT_MAX, INT_MAX};
      }
    } else {
      for (TImgView *V : Img)
        Up ? ZoomInView(V) : ZoomOutView(V);
    }
  } catch (...) {
  }
}

void TCompareImagesWindow::ImgMouseDown(TImgView *View, TMouseButton Button, TShiftState Shift, int X, int Y) {
  try {
    if (Shift.testFlag(ssDouble))
      return; // the double click's own handler has run
    if (Button == mbMiddle) {
      if (FOnePaneView)
        ReturnFromFullScreen();
      else
        close();
      return;
    }
    // Drags are measured in screen coordinates, so the start and later positions compare directly
    // whichever view reports them.
    const QPoint Screen = View->viewport()->mapToGlobal(QPoint(X, Y));
    if (Button == mbLeft && !Shift.testFlag(ssCtrl)) {
      // The tag box comes before the drag: a click on it toggles the tag and starts no drag.
      if (TagBoxAt(View, X, Y)) {
        ToggleTag(View->Tag);
        return;
      }
      FGroupStart = Screen;
      for (size_t I = 0; I < PaneCount; ++I) {
        FGroupViews[I] = QPoint(Img[I]->ViewX(), Img[I]->ViewY());
        Img[I]->SetCursorNumber(ClosedHand);
      }
      FSingleDragPane = 0;
    } else if (Button == mbRight || Shift.testFlag(ssCtrl)) {
      FSingleStart = Screen;
      FSingleDragPane = View->Tag;
      FGroupStart = {INT_MAX, INT_MAX};
      View->SetCursorNumber(ClosedHand);
    }
  } catch (...) {
  }
}

void TCompareImagesWindow::ImgMouseMove(TImgView *View, TShiftState Shift, int X, int Y) {
  try {
    // Focus follows the mouse, so keys act on the pane under the cursor.
    if (!View->hasFocus() && View->isVisible())
      View->setFocus(Qt::MouseFocusReason);
    if (!Shift.testFlag(ssLeft) && !Shift.testFlag(ssRight)) {
      // A move with no button held ends any drag whose release did not arrive. It must precede
      // ApplyMouseCursor, since it sets the open hand on this view.
      ImgMouseUp(View);
      ApplyMouseCursor(View, X, Y);
      return;
    }
    const QPoint Now = View->viewport()->mapToGlobal(QPoint(X, Y));
    if (FGroupStart.x() != INT_MAX) {
      // Group positions are always counted from the start of the drag. A view that began at 100
      // with the cursor at 500 stands at 120 once the cursor is at 480.
      const QPoint D = FGroupStart - Now;
      for (size_t I = 0; I < PaneCount; ++I)
        if (!Img[I]->IsEmpty())
          Img[I]->SetViewXY(FGroupViews[I].x() + D.x(), FGroupViews[I].y() + D.y());
      return;
    }
    if (FSingleDragPane >= 1) {
      TImgView *V = ViewOf(FSingleDragPane);
      const QPoint D = FSingleStart - Now;
      V->SetViewXY(V->ViewX() + D.x(), V->ViewY() + D.y());
      // The single drag adds to the current position, so the start moves along; otherwise earlier
      // movement would be added again.
      FSingleStart = Now;
    }
  } catch (...) {
  }
}

void TCompareImagesWindow::ImgMouseUp(TImgView *View) {
  FGroupStart = {INT_MAX, INT_MAX};
  FSingleDragPane = 0;
  // This also runs on every move without a button, so other views are touched only when their
  // cursor differs.
  for (TImgView *V : Img)
    if (V->CursorNumber() != OpenHand && V != View)
      V->SetCursorNumber(OpenHand);
  View->SetCursorNumber(OpenHand);
}

void TCompareImagesWindow::ApplyMouseCursor(TImgView *View, int X, int Y) {
  View->SetCursorNumber(TagBoxAt(View, X, Y) ? HandPoint : OpenHand);
}

void TCompareImagesWindow::ChkSmoothClick() {
  const TResampleFilter Filter = chkSmooth->isChecked() ? rfFastLinear : rfNone;
  for (TImgView *V : Img)
    V->SetZoomFilter(Filter);
  // The overlay views take the same filter, so a held comparison is drawn like the panes.
  for (TImgView *V : {PB1, PB3})
    V->SetZoomFilter(Filter);
}

void TCompareImagesWindow::ImgKeyDown(TImgView *View, int &Key, TShiftState Shift) {
  try {
    const int Pane = View->Tag;
    // Mouse button flags are dropped, so the exact comparisons with Alt and Ctrl below still hold
    // while a button is down.
    const TShiftState Mods = Shift & (ssShift | ssCtrl | ssAlt);
    // Escape is handled before the empty test, so it works from an empty pane too.
    if (Key == VK_ESCAPE) {
      if (FOnePaneView)
        ReturnFromFullScreen();
      else
        close();
      return;
    }
    if (View->IsEmpty())
      return;
    int Digit = -1;
    if (Key >= '0' && Key <= '9')
      Digit = Key - '0';
    else if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9)
      Digit = Key - VK_NUMPAD0;
    // Alt with a digit picks a pane in the single view. Elsewhere, or beyond the file count, it is
    // swallowed and does not become a zoom.
    if (Digit >= 1 && Mods == TShiftState(ssAlt)) {
      if (FOnePaneView && Digit <= int(FFiles.size()))
        ShowSingleFullScreen(Digit);
      return;
    }
    if (Digit >= 1) {
      // Digits 1 to 9 ask for 100 to 900 percent; 0 passes on to the switch as best fit.
      ZoomToPercent(View, Mods, Digit * 100);
      return;
    }
    switch (Key) {
    case VK_SPACE:
    case 'B':
    case '0':
    case VK_NUMPAD0: BntBestFitClick(Pane, Mods); break;
    case 'A': BntOriginalSizeClick(Pane, Mods); break;
    case 'F': BntFullScreenClick(Pane); break;
    case VK_PRIOR: SelectPreviousImage(); break;
    case VK_NEXT: SelectNextImage(); break;
    case VK_ADD:
    case VK_OEM_PLUS: BntZoomInClick(Pane, Mods); break;
    case VK_SUBTRACT:
    case VK_OEM_MINUS: BntZoomOutClick(Pane, Mods); break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
      const bool Alone = Mods == TShiftState(ssCtrl);
      // Ctrl alone moves just this view, by a step that grows with the zoom: 4 at 400 percent, and
      // at least 1, as at 50 percent where the rounding gives 0.
      const int Step = Alone ? std::max(1, int(std::lrint(View->Zoom() / 100))) : ArrowStep;
      const int DX = Key == VK_LEFT ? -Step : Key == VK_RIGHT ? Step : 0;
      const int DY = Key == VK_UP ? -Step : Key == VK_DOWN ? Step : 0;
      for (TImgView *V : Img)
        if ((!Alone || V == View) && !V->IsEmpty())
          V->SetViewXY(V->ViewX() + DX, V->ViewY() + DY);
      break;
    }
    case 'C':
      // The copy, move, delete and tag keys also need MouseInView for the pane; keyboard focus
      // alone is not enough.
      if (MouseInView(Pane))
        BntCopyTo1Click(Pane);
      break;
    case 'M':
      if (MouseInView(Pane))
        BntMoveTo1Click(Pane);
      break;
    case VK_DELETE:
      if (MouseInView(Pane))
        BntDelete1Click(Pane);
      break;
    case VK_OEM_5:
      if (MouseInView(Pane))
        ToggleTag(Pane);
      break;
    default: break;
    }
  } catch (...) {
  }
}
