// TImgView: zoom, scroll position, scroll bars and the conversion between client and bitmap
// coordinates.
#include <algorithm>
#include <cmath>

#include <QScrollBar>
#include <QTimer>

#include "controls/ImgView.h"
#include "controls/ImgView_p.h"

namespace {

constexpr double MinZoom = 0.01;
constexpr double MaxZoom = 10000;
// Absorbs the error of dividing by a zoom such as 33.33 before a floor.
constexpr double Eps = 1e-7;

} // namespace

int TImgView::ClientWidth() const {
  return viewport()->width();
}

int TImgView::ClientHeight() const {
  return viewport()->height();
}

// FZoom is a percentage. A bitmap that isn't empty keeps at least one pixel: 3 pixels at 10
// percent round to 0 and become 1. An empty one gives 0.
int TImgView::ZoomedWidth() const {
  const int W = BitmapWidth(FBitmap);
  return W ? std::max(1, static_cast<int>(std::lround(W * FZoom / 100))) : 0;
}

int TImgView::ZoomedHeight() const {
  const int H = BitmapHeight(FBitmap);
  return H ? std::max(1, static_cast<int>(std::lround(H * FZoom / 100))) : 0;
}

// A bitmap narrower than the viewport is centred, otherwise the offset is the negated scroll
// position. With a 300 pixel viewport, a zoomed width of 100 gives 100, while a width of 500
// scrolled by 40 gives -40.
int TImgView::OffsetX() const {
  const int ZW = ZoomedWidth(), CW = ClientWidth();
  return ZW < CW ? (CW - ZW) / 2 : -FViewX;
}

int TImgView::OffsetY() const {
  const int ZH = ZoomedHeight(), CH = ClientHeight();
  return ZH < CH ? (CH - ZH) / 2 : -FViewY;
}

// Results aren't limited to the bitmap. The floor matters left of it: at 100 percent with an
// offset of 100, client column 99 gives -1, where a plain cast would give 0 and hit the first
// column.
int TImgView::ScrToBmpX(int X) const {
  return static_cast<int>(std::floor((X - OffsetX()) * 100.0 / FZoom + Eps));
}

int TImgView::ScrToBmpY(int Y) const {
  return static_cast<int>(std::floor((Y - OffsetY()) * 100.0 / FZoom + Eps));
}

// The first client column that shows bitmap column X.
int TImgView::BmpToScrX(int X) const {
  // The ceiling pairs with the floor in ScrToBmpX. At 250 percent and offset 0, bitmap column 1
  // starts at 2.5 and so at client column 3; ScrToBmpX maps 3 back to 1 and 2 to 0.
  return static_cast<int>(std::ceil(X * FZoom / 100.0 - Eps)) + OffsetX();
}

int TImgView::BmpToScrY(int Y) const {
  return static_cast<int>(std::ceil(Y * FZoom / 100.0 - Eps)) + OffsetY();
}

void TImgView::SetZoom(double Value) {
  ApplyZoom(Value, true);
}

void TImgView::SetZoomDirect(double Value) {
  ApplyZoom(Value, false);
}

void TImgView::ApplyZoom(double Value, bool Delayed) {
  if (!std::isfinite(Value))
    return;
  Value = std::clamp(Value, MinZoom, MaxZoom);
  // An unchanged zoom repaints but sends no view change and leaves a pending delay running.
  if (Value == FZoom) {
    Invalidate();
    return;
  }
  // Each further zoom step restarts the timer, so DelayTimerFired comes once the zoom has rested
  // for DelayTime. Without a filter there is nothing to postpone.
  if (Delayed && FDelayZoomFilter && FZoomFilter != rfNone) {
    FDelayPending = true;
    FDelayTimer->start(DelayTime);
  } else if (FDelayPending) {
    FDelayPending = false;
    FDelayTimer->stop();
    InvalidateRender();
  }
  // The bitmap point at the top-left corner stays there.
  const double Ratio = Value / FZoom;
  // Ratio comes from the old FZoom, so it is taken before the assignment below. A view at 100
  // going from 50 to 100 percent moves to 200.
  const int NewX = static_cast<int>(std::lround(FViewX * Ratio));
  const int NewY = static_cast<int>(std::lround(FViewY * Ratio));
  FZoom = Value;
  FViewX = NewX;
  FViewY = NewY;
  // This also clamps the view against the new zoomed size, so it must follow the assignments and
  // precede the notification, whose receivers then see a valid position.
  UpdateScrollBars();
  InvalidateRender();
  ViewChanged(ivcZoom);
  Invalidate();
}

// Keeps the bitmap point under client point X, Y in place. At 100 percent with the view at 100, X
// = 50 lies over bitmap point 150; at 200 percent that point is at 300, so the view becomes 250.
void TImgView::ZoomAt(int X, int Y, double Value) {
  if (!std::isfinite(Value))
    return;
  Value = std::clamp(Value, MinZoom, MaxZoom);
  // The point is kept as a fraction, since ScrToBmpX would round it down to a whole pixel and the
  // picture would drift at high zoom.
  const double BX = (X - OffsetX()) * 100.0 / FZoom;
  const double BY = (Y - OffsetY()) * 100.0 / FZoom;
  LockUpdate();
  ApplyZoom(Value, true);
  SetViewXY(static_cast<int>(std::lround(BX * FZoom / 100 - X)),
            static_cast<int>(std::lround(BY * FZoom / 100 - Y)));
  UnlockUpdateQuiet();
  Invalidate();
}

void TImgView::SetZoomFilter(TResampleFilter Value) {
  if (Value == FZoomFilter)
    return;
  FZoomFilter = Value;
  InvalidateRender();
  Invalidate();
}

void TImgView::SetDelayZoomFilter(bool Value) {
  FDelayZoomFilter = Value;
  // A delay still pending is settled at once, as the timer will no longer do it.
  if (!Value && FDelayPending) {
    FDelayPending = false;
    FDelayTimer->stop();
    InvalidateRender();
    Invalidate();
  }
}

void TImgView::DelayTimerFired() {
  if (!FDelayPending)
    return;
  FDelayPending = false;
  // The filter may have been switched to rfNone while the timer ran, and then no filtered
  // rendering is due.
  if (FZoomFilter != rfNone) {
    InvalidateRender();
    Invalidate();
  }
}

// When the zoomed bitmap fits the viewport the upper limit is 0, which resets the view and leaves
// the placing to OffsetX and OffsetY. A width of 500 in 300 allows 0 to 200.
void TImgView::ClampView() {
  FViewX = std::clamp(FViewX, 0, std::max(0, ZoomedWidth() - ClientWidth()));
  FViewY = std::clamp(FViewY, 0, std::max(0, ZoomedHeight() - ClientHeight()));
}

void TImgView::SetViewXY(int X, int Y) {
  const int OldX = FViewX, OldY = FViewY;
  FViewX = X;
  FViewY = Y;
  ClampView();
  // Compared after clamping, so scrolling on against an edge causes no notification or repaint.
  if (FViewX == OldX && FViewY == OldY)
    return;
  // The deltas say how far the content moves: a view going from 10 to 30 gives -20, a shift to the
  // left.
  ScrollRender(OldX - FViewX, OldY - FViewY);
  UpdateScrollBars();
  ScrollNotify(OldX - FViewX, OldY - FViewY);
  ViewChanged(ivcScroll);
  Invalidate();
}

void TImgView::UpdateScrollBars() {
  ClampView();
  // Setting a range or value makes Qt call scrollContentsBy. Without the flag, updating the
  // horizontal bar would feed the vertical bar's old value back into SetViewXY.
  FSettingBars = true;
  QScrollBar *H = horizontalScrollBar(), *V = verticalScrollBar();
  H->setRange(0, std::max(0, ZoomedWidth() - ClientWidth()));
  H->setPageStep(std::max(1, ClientWidth()));
  H->setSingleStep(20);
  H->setValue(FViewX);
  V->setRange(0, std::max(0, ZoomedHeight() - ClientHeight()));
  V->setPageStep(std::max(1, ClientHeight()));
  V->setSingleStep(20);
  V->setValue(FViewY);
  FSettingBars = false;
}

void TImgView::scrollContentsBy(int, int) {
  if (!FSettingBars)
    SetViewXY(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void TImgView::resizeEvent(QResizeEvent *E) {
  QAbstractScrollArea::resizeEvent(E);
  StopTransition();
  UpdateNoPaint();
  Invalidate();
  // The navigator's frame shows the visible part, which the new size changes.
  if (FNavigator)
    FNavigator->Invalidate();
}

void TImgView::ViewChanged(int Change) {
  ViewChangeNotify(Change);
  if (OnViewChange)
    OnViewChange(this, Change);
  if (FNavigator)
    FNavigator->Invalidate();
}
