/*
 * Turns mouse and command input into zoom, scroll and clipboard actions on a TImgView passed in by
 * the caller. Zoom steps run from the wheel handlers through ZoomStep, which asks FitZoom for the
 * current fit and hands the chosen level to ZoomAboutCentre. BindMouse installs the handlers once
 * and keeps the state of a right-button drag between press, move and release. The arithmetic of
 * the fit itself is in cropsel.
 */
#include "CropBoardView.h"

#include <algorithm>
#include <memory>

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QPoint>

#include "controls/ImgView.h"
#include "editing/CropSelection.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/Colors.h"
#include "viewer/ZoomLadder.h"

namespace boardview {

namespace {

constexpr int CrossCursor = 1780, ClosedHandCursor = 1782;

// Global cursor position and view scroll at the moment of the press.
struct TPan {
  bool Active = false;
  QPoint Origin, Scroll;
};

} // namespace

double FitZoom(TImgView &View, bool Margin) {
  TPxBitmap *B = View.PxBitmap();
  return cropsel::FitZoom(B->GetWidth(), B->GetHeight(), View.ClientWidth(), View.ClientHeight(), Margin);
}

void Fit(TImgView &View, bool Margin) {
  View.SetZoom(std::min(FitZoom(View, Margin), 100.0));
}

void ZoomAboutCentre(TImgView &View, double Value) {
  if (Value != View.Zoom())
    View.ZoomAt(View.ClientWidth() / 2, View.ClientHeight() / 2, Value);
}

void ZoomStep(TImgView &View, bool Margin, bool In) {
  const double Fit = FitZoom(View, Margin);
  ZoomAboutCentre(View, In ? zoomladder::NextZoomInLevel(Fit, View.Zoom())
                           : zoomladder::NextZoomOutLevel(Fit, View.Zoom()));
}

void CopySelection(TImgView &View) {
  if (!View.Selected())
    return;
  const TColor Old = View.Background();
  // The lock spans the background swap, so the temporary white is not painted on screen.
  View.LockUpdate();
  View.SetBackground(clWhite);
  View.Proc()->SelCopyToClip();
  View.SetBackground(Old);
  View.UnlockUpdateQuiet();
}

void BindMouse(TImgView &View, QMenu *Popup, bool Margin,
               std::function<void(TShiftState Shift, Qt::MouseButtons Buttons)> OnMove) {
  // The handlers keep raw pointers to the view and to Popup, so the menu must live as long as they
  // can run.
  TImgView *V = &View;
  View.OnMouseWheelUp = [V, Margin](QObject *, TShiftState, TPoint, bool &Handled) {
    ZoomStep(*V, Margin, true);
    Handled = true;
  };
  View.OnMouseWheelDown = [V, Margin](QObject *, TShiftState, TPoint, bool &Handled) {
    ZoomStep(*V, Margin, false);
    Handled = true;
  };
  // Shared ownership lets three separate handlers use one state that outlives this call.
  auto Pan = std::make_shared<TPan>();
  View.OnMouseDown = [V, Pan](QObject *, TMouseButton Button, TShiftState, int, int) {
    if (Button != mbRight)
      return;
    Pan->Active = true;
    Pan->Origin = QCursor::pos();
    Pan->Scroll = QPoint(V->ViewX(), V->ViewY());
    V->SetCursorNumber(ClosedHandCursor);
  };
  View.OnMouseMove = [V, Pan, OnMove = std::move(OnMove)](QObject *, TShiftState Shift, int, int) {
    const Qt::MouseButtons Buttons = QGuiApplication::mouseButtons();
    if (Pan->Active && (Buttons & Qt::RightButton)) {
      const QPoint P = QCursor::pos();
      // Measured from the press, not from the last move, so no error builds up: scroll 200, press
      // at 500, cursor at 480 gives 220.
      V->SetViewXY(Pan->Scroll.x() + Pan->Origin.x() - P.x(), Pan->Scroll.y() + Pan->Origin.y() - P.y());
    } else if (!(Buttons & (Qt::LeftButton | Qt::RightButton))) {
      // Ends a pan whose release never arrived.
      Pan->Active = false;
    }
    if (OnMove)
      OnMove(Shift, Buttons);
  };
  View.OnMouseUp = [V, Pan, Popup](QObject *, TMouseButton Button, TShiftState, int, int) {
    // Must be worked out before Active is cleared.
    const bool Click = Button == mbRight && Pan->Active && QCursor::pos() == Pan->Origin;
    Pan->Active = false;
    V->SetCursorNumber(CrossCursor);
    if (Click && Popup)
      Popup->popup(QCursor::pos());
  };
}

} // namespace boardview
