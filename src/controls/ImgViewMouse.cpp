// TImgView: mouse modes, wheel, keys, the pop-up menu and the navigator link.
#include <algorithm>
#include <cmath>

#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

#include "controls/ImgView.h"
#include "controls/ImgView_p.h"
#include "imagecore/PxBitmap.h"
#include "platform/Canvas.h"
#include "platform/KeyMapping.h"

namespace {

constexpr double ZoomStep = 1.5;
constexpr int WheelPixels = 60;
// The most pixels one mouse move may scroll the view on each axis while a drag is outside the
// client area.
constexpr int AutoScrollStep = 30;

// Any button other than right or middle counts as the left one.
TMouseButton ButtonOf(Qt::MouseButton B) {
  return B == Qt::RightButton ? mbRight : B == Qt::MiddleButton ? mbMiddle : mbLeft;
}

TShiftState ShiftOf(const QMouseEvent *E) {
  return ShiftStateOf(E->modifiers(), E->buttons());
}

} // namespace

// The caller's handler runs first, then the press is recorded in FDrag, and the first mode that
// fits sets the drag's Kind: navigator, zoom, layer, grip, moving the selection, new selection,
// pan. mouseMoveEvent and FinishDrag act on that Kind alone.
void TImgView::mousePressEvent(QMouseEvent *E) {
  const int X = static_cast<int>(E->position().x()), Y = static_cast<int>(E->position().y());
  const TMouseButton B = ButtonOf(E->button());
  if (!hasFocus())
    setFocus(Qt::MouseFocusReason);
  if (OnMouseDown) {
    TShiftState Shift = ShiftOf(E);
    if (FDoubleClick)
      Shift |= ssDouble;
    OnMouseDown(this, B, Shift, X, Y);
  }
  // The start is kept in client and in bitmap coordinates. Panning measures from the client point
  // and the old view position, while a new selection is anchored at the bitmap point, which stays
  // right when the view scrolls during the drag.
  FDrag = std::make_unique<TDrag>();
  FDrag->Button = B;
  FDrag->StartX = X;
  FDrag->StartY = Y;
  FDrag->StartViewX = FViewX;
  FDrag->StartViewY = FViewY;
  FDrag->BmpX = ScrToBmpX(X);
  FDrag->BmpY = ScrToBmpY(Y);
  // In a navigator, a left press moves the main view at once, and no other mouse mode applies.
  if (FNavigatorOf) {
    if (B == mbLeft) {
      FDrag->Kind = TDrag::dkNavigator;
      NavigatorDrag(X, Y);
    }
    return;
  }
  if (IsEmpty())
    return;
  const TPxMouseInteract M = FMouseInteract;
  // Zoom mode acts on the press itself and starts no drag: from 100 a left click asks for 150, and
  // a right click divides by the same step.
  if (M.testFlag(miZoom)) {
    if (B == mbLeft)
      ZoomAt(X, Y, FZoom * ZoomStep);
    else if (B == mbRight)
      ZoomAt(X, Y, FZoom / ZoomStep);
    return;
  }
  if (B != mbLeft)
    return;
  if (M.testFlag(miMoveLayers)) {
    // LayerAt gives 0 where no layer lies, and the press then falls through to the selection
    // modes.
    if (const int L = LayerAt(X, Y)) {
      FDrag->Kind = TDrag::dkLayer;
      FDrag->Layer = L;
      FDrag->LayerX = FLayers[size_t(L - 1)].PosX;
      FDrag->LayerY = FLayers[size_t(L - 1)].PosY;
      SetLayersCurrent(L);
      return;
    }
  }
  const bool Selecting = M & (miSelect | miSelectCircle | miSelectPolygon);
  // Grips are tested before the inside of the selection, since half of each grip's area lies over
  // it; the other order would move the selection instead of resizing it.
  if (const int G = Selecting ? GripAt(X, Y) : 0) {
    FDrag->Kind = TDrag::dkGrip;
    FDrag->Grip = G;
    FDrag->StartBox = FSelBox;
  } else if (Selecting && SelectionOptions.testFlag(pxsoMoveable) && InSelection(X, Y)) {
    FDrag->Kind = TDrag::dkMove;
    FDrag->StartBox = FSelBox;
    FDrag->StartPoints = FSelPoints;
  } else if (M.testFlag(miSelect)) {
    FDrag->Kind = TDrag::dkSelect;
  } else if (M.testFlag(miSelectCircle)) {
    FDrag->Kind = TDrag::dkEllipse;
  } else if (M.testFlag(miSelectPolygon)) {
    FDrag->Kind = TDrag::dkPolygon;
    // Each mouse move adds a vertex to this first one. RebuildMask needs three points, so nothing
    // is selected until the second move.
    FDrag->Polygon.push_back({FDrag->BmpX, FDrag->BmpY});
  } else if (M.testFlag(miSelectZoom)) {
    FDrag->Kind = TDrag::dkSelectZoom;
  } else if (M.testFlag(miScroll)) {
    FDrag->Kind = TDrag::dkPan;
    viewport()->setCursor(Qt::ClosedHandCursor);
  }
}

void TImgView::mouseMoveEvent(QMouseEvent *E) {
  const int X = static_cast<int>(E->position().x()), Y = static_cast<int>(E->position().y());
  if (OnMouseMove)
    OnMouseMove(this, ShiftOf(E), X, Y);
  // Without a drag or a held button, a move only updates the cursor.
  if (!FDrag || !(E->buttons() & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton))) {
    UpdateMouseCursor(X, Y);
    return;
  }
  // A selection dragged past the client edge scrolls the view by the overshoot.
  if (SelectionOptions.testFlag(pxsoCanScroll) && FDrag->Kind != TDrag::dkPan &&
      FDrag->Kind != TDrag::dkNavigator && FDrag->Kind != TDrag::dkNone)
    AutoScrollAt(X, Y);
  // Read after the scrolling above, so the point under the mouse matches the new view position.
  const int BX = ScrToBmpX(X), BY = ScrToBmpY(Y);
  switch (FDrag->Kind) {
  case TDrag::dkPan:
    // The view moves against the mouse: dragging 10 pixels to the right lowers the view's X by 10.
    SetViewXY(FDrag->StartViewX - (X - FDrag->StartX), FDrag->StartViewY - (Y - FDrag->StartY));
    break;
  case TDrag::dkNavigator: NavigatorDrag(X, Y); break;
  case TDrag::dkSelect:
  case TDrag::dkSelectZoom:
  case TDrag::dkEllipse: {
    int X2 = BX, Y2 = BY;
    // The height follows the width, and the mouse's Y only chooses up or down: with FAspect 0.5, a
    // drag 100 pixels wide is 50 high.
    if (FAspect > 0 && FDrag->Kind == TDrag::dkSelect) {
      const int Hh = static_cast<int>(std::lround(std::abs(X2 - FDrag->BmpX) * FAspect));
      Y2 = FDrag->BmpY + (Y2 >= FDrag->BmpY ? Hh : -Hh);
    }
    const TRect R(std::min(FDrag->BmpX, X2), std::min(FDrag->BmpY, Y2), std::max(FDrag->BmpX, X2),
                  std::max(FDrag->BmpY, Y2));
    // Notify is false during the drag: OnSelectionChanging reports each step, and FinishDrag
    // reports the final selection once.
    SetShape(FDrag->Kind == TDrag::dkEllipse ? ivskEllipse : ivskRectangle, R, false);
    if (OnSelectionChanging)
      OnSelectionChanging(this);
    break;
  }
  case TDrag::dkPolygon:
    FDrag->Polygon.push_back({BX, BY});
    SetSelectionPoints(FDrag->Polygon, ivskPolygon, false);
    if (OnSelectionChanging)
      OnSelectionChanging(this);
    break;
  case TDrag::dkMove:
  case TDrag::dkGrip: DragSelectionTo(X, Y, false); break;
  case TDrag::dkLayer: DragLayerTo(X, Y, false); break;
  case TDrag::dkNone: break;
  }
}

// Scrolls by the distance outside the client area, limited to AutoScrollStep. With a client width
// of 400, X 400 scrolls by 1 and X 450 by 30 instead of 51. Returns true only if the view position
// really changed.
bool TImgView::AutoScrollAt(int X, int Y) {
  const int DX = X < 0 ? X : X >= ClientWidth() ? X - ClientWidth() + 1 : 0;
  const int DY = Y < 0 ? Y : Y >= ClientHeight() ? Y - ClientHeight() + 1 : 0;
  if (!DX && !DY)
    return false;
  const int OldX = FViewX, OldY = FViewY;
  SetViewXY(FViewX + std::clamp(DX, -AutoScrollStep, AutoScrollStep),
            FViewY + std::clamp(DY, -AutoScrollStep, AutoScrollStep));
  return FViewX != OldX || FViewY != OldY;
}

void TImgView::mouseReleaseEvent(QMouseEvent *E) {
  const int X = static_cast<int>(E->position().x()), Y = static_cast<int>(E->position().y());
  // The drag ends before OnMouseUp, so the handler sees the finished selection or layer position.
  FinishDrag(X, Y);
  if (OnMouseUp)
    OnMouseUp(this, ButtonOf(E->button()), ShiftOf(E), X, Y);
}

// Completes the drag by its Kind. FDrag is released last because DragSelectionTo and DragLayerTo
// still read their start values from it.
void TImgView::FinishDrag(int X, int Y) {
  if (!FDrag)
    return;
  switch (FDrag->Kind) {
  case TDrag::dkPan: SetCursorNumber(FCursorNumber); break;
  case TDrag::dkSelect:
  case TDrag::dkEllipse:
  case TDrag::dkPolygon: SelectionChanged(); break;
  case TDrag::dkSelectZoom:
    // The selection here only marks the area to zoom to, and it must live until ZoomSelection has
    // read it.
    if (FSelected) {
      ZoomSelection();
      DeSelect();
    }
    break;
  case TDrag::dkMove:
  case TDrag::dkGrip: DragSelectionTo(X, Y, true); break;
  case TDrag::dkLayer: DragLayerTo(X, Y, true); break;
  default: break;
  }
  FDrag.reset();
}

void TImgView::UpdateMouseCursor(int X, int Y) {
  // Numbers follow GripPoints, clockwise from the top-left corner: odd ones are corners, even ones
  // are sides, and opposite grips share a cursor.
  switch (GripAt(X, Y)) {
  case 1:
  case 5: viewport()->setCursor(Qt::SizeFDiagCursor); return;
  case 3:
  case 7: viewport()->setCursor(Qt::SizeBDiagCursor); return;
  case 2:
  case 6: viewport()->setCursor(Qt::SizeVerCursor); return;
  case 4:
  case 8: viewport()->setCursor(Qt::SizeHorCursor); return;
  default: break;
  }
  if ((FMouseInteract & (miSelect | miSelectCircle | miSelectPolygon)) &&
      SelectionOptions.testFlag(pxsoMoveable) && InSelection(X, Y)) {
    viewport()->setCursor(Qt::SizeAllCursor);
    return;
  }
  SetCursorNumber(FCursorNumber);
}

void TImgView::mouseDoubleClickEvent(QMouseEvent *E) {
  if (OnDblClick)
    OnDblClick(this);
  // Qt sends this event in place of the second press, so it is passed on as a press, with the flag
  // adding ssDouble to the shift state for OnMouseDown.
  FDoubleClick = true;
  mousePressEvent(E);
  FDoubleClick = false;
}

void TImgView::wheelEvent(QWheelEvent *E) {
  const int Delta = E->angleDelta().y();
  if (Delta == 0)
    return;
  bool Handled = false;
  const TPoint P(static_cast<int>(E->position().x()), static_cast<int>(E->position().y()));
  const TShiftState S = ShiftStateOf(E->modifiers());
  if (Delta > 0 && OnMouseWheelUp)
    OnMouseWheelUp(this, S, P, Handled);
  else if (Delta < 0 && OnMouseWheelDown)
    OnMouseWheelDown(this, S, P, Handled);
  // A wheel notch of 120 scrolls 60 pixels. Multiplying before dividing keeps small deltas from
  // touchpads: 15 gives 7 pixels, not 0.
  if (!Handled)
    SetViewY(FViewY - Delta * WheelPixels / 120);
  E->accept();
}

void TImgView::keyPressEvent(QKeyEvent *E) {
  TShiftState S;
  int Key = KeyEventToVirtualKey(*E, S);
  // Without a handler the scroll area gets the key, so its own key handling keeps working.
  if (!OnKeyDown) {
    QAbstractScrollArea::keyPressEvent(E);
    return;
  }
  OnKeyDown(this, Key, S);
  E->accept();
}

void TImgView::keyReleaseEvent(QKeyEvent *E) {
  TShiftState S;
  int Key = KeyEventToVirtualKey(*E, S);
  if (OnKeyUp)
    OnKeyUp(this, Key, S);
  E->accept();
}

void TImgView::enterEvent(QEnterEvent *E) {
  if (OnMouseEnter)
    OnMouseEnter(this);
  QAbstractScrollArea::enterEvent(E);
}

void TImgView::leaveEvent(QEvent *E) {
  if (OnMouseLeave)
    OnMouseLeave(this);
  QAbstractScrollArea::leaveEvent(E);
}

void TImgView::contextMenuEvent(QContextMenuEvent *E) {
  // In zoom mode the right button zooms out, so no menu opens there.
  if (FPopupMenu && !FMouseInteract.testFlag(miZoom)) {
    FPopupMenu->popup(E->globalPos());
    E->accept();
  }
}

QMenu *TImgView::PopupMenu() const {
  return FPopupMenu;
}

void TImgView::SetPopupMenu(QMenu *Menu) {
  FPopupMenu = Menu;
}

// ---- Navigator

void TImgView::SetNavigator(TImgView *Nav) {
  if (FNavigator == Nav)
    return;
  // The links are cut first, then the shared bitmap is let go, and only then is Old's image freed.
  // Freeing it earlier would hit the bitmap this view still shows.
  if (TImgView *Old = FNavigator) {
    FNavigator = nullptr;
    Old->FNavigatorOf = nullptr;
    Old->SetSharedBitmap(nullptr);
    Old->PxBitmap()->FreeImage(true);
    Old->Update();
  }
  if (!Nav)
    return;
  // A navigator serves one main view at a time, so its former main view gives it up first, which
  // also clears the back link.
  if (Nav->FNavigatorOf)
    Nav->FNavigatorOf->SetNavigator(nullptr);
  FNavigator = Nav;
  Nav->FNavigatorOf = this;
  Nav->SetSharedBitmap(FBitmap);
  Nav->Update();
}

// In the navigator: the main view centres on the bitmap point under (X, Y).
void TImgView::NavigatorDrag(int X, int Y) {
  TImgView *Main = FNavigatorOf;
  if (!Main || IsEmpty())
    return;
  // The point is kept as a fraction, not a whole bitmap pixel, so the main view moves smoothly.
  // Bitmap X 100 in a main view at zoom 200 and 300 wide gives 200 - 150 = 50 as the new view X.
  const double BX = (X - OffsetX()) * 100.0 / FZoom, BY = (Y - OffsetY()) * 100.0 / FZoom;
  Main->SetViewXY(static_cast<int>(std::lround(BX * Main->Zoom() / 100 - Main->ClientWidth() / 2.0)),
                  static_cast<int>(std::lround(BY * Main->Zoom() / 100 - Main->ClientHeight() / 2.0)));
}

// In the navigator: the frame around the part the main view shows.
void TImgView::DrawNavigatorFrame() {
  TImgView *Main = FNavigatorOf;
  // The frame makes sense only while both views show the same bitmap.
  if (!Main || IsEmpty() || Main->PxBitmap() != FBitmap)
    return;
  const int W = BitmapWidth(FBitmap), H = BitmapHeight(FBitmap);
  // Clamped to the image, because the main view may be larger than its picture.
  const int L = std::clamp(Main->ScrToBmpX(0), 0, W), T = std::clamp(Main->ScrToBmpY(0), 0, H);
  const int R = std::clamp(Main->ScrToBmpX(Main->ClientWidth()), 0, W);
  const int B = std::clamp(Main->ScrToBmpY(Main->ClientHeight()), 0, H);
  TCanvas *C = FBackBuffer.Canvas();
  C->Pen().Color = 0x0000FF;
  C->Pen().Width = 2;
  C->Brush().Style = bsClear;
  // At least 2 pixels each way, so the frame does not collapse when the main view shows a tiny
  // part.
  C->Rectangle(BmpToScrX(L), BmpToScrY(T), std::max(BmpToScrX(R), BmpToScrX(L) + 2),
               std::max(BmpToScrY(B), BmpToScrY(T) + 2));
  // Later drawing on this canvas, such as in OnDrawBackBuffer, should not inherit the clear brush
  // and wide pen.
  C->Brush().Style = bsSolid;
  C->Pen().Width = 1;
}
