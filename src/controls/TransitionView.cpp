/*
 * Shows either the stored picture or, while a transition runs, the frame handed over last. The
 * setters store a value and ask for a repaint, which the lock counter can hold back. Transition
 * frames go past that lock, because paintEvent tries them first.
 */
#include "TransitionView.h"

#include <QPainter>
#include <QPaintEvent>

#include "platform/Graphics.h"

TTransitionView::TTransitionView(QWidget *Parent)
    : QWidget(Parent) {
  // Qt no longer clears the background, so paintEvent has to cover the whole area itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

TTransitionView::~TTransitionView() {
  FTransition.Stop();
}

void TTransitionView::SetPicture(const QImage &Value) {
  // Blanking the view ends a run; the empty view paints itself.
  if (Value.isNull())
    FTransition.Stop();
  FPicture = Value.isNull() ? QImage() : Value.convertToFormat(QImage::Format_RGB32);
  Update();
}

void TTransitionView::SetStretch(bool Value) {
  FStretch = Value;
  Update();
}

void TTransitionView::SetBackground(TColor Value) {
  FBackground = Value;
  Update();
}

void TTransitionView::Update() {
  if (FLockCount == 0)
    update();
}

void TTransitionView::UnlockUpdateQuiet() {
  if (FLockCount > 0)
    --FLockCount;
}

void TTransitionView::PaintAppearanceTo(QImage &Bitmap) const {
  QPainter P(&Bitmap);
  P.fillRect(Bitmap.rect(), ToQColor(FBackground));
  if (FPicture.isNull())
    return;
  if (!FStretch) {
    P.drawImage(0, 0, FPicture);
    return;
  }
  // A 400 x 200 picture in a 300 x 300 view becomes 300 x 150 and is drawn at (0, 75).
  const QSize Fit = FPicture.size().scaled(size(), Qt::KeepAspectRatio);
  const QRect Target(QPoint((width() - Fit.width()) / 2, (height() - Fit.height()) / 2), Fit);
  P.setRenderHint(QPainter::SmoothPixmapTransform, Fit != FPicture.size());
  P.drawImage(Target, FPicture);
}

void TTransitionView::PrepareTransition() {
  FTransition.PrepareTransition();
}

void TTransitionView::TransitionShowFrame(const QImage &Frame) {
  FTransition.ShowFrame(Frame);
  repaint();
}

void TTransitionView::paintEvent(QPaintEvent *Event) {
  QPainter P(this);
  if (FTransition.PaintFrame(P, Event->rect()))
    return;
  // Returning without drawing leaves the pixels already on screen in place while the lock is held.
  if (FLockCount > 0)
    return;
  QImage Buffer(size(), QImage::Format_RGB32);
  PaintAppearanceTo(Buffer);
  P.drawImage(0, 0, Buffer);
}

void TTransitionView::resizeEvent(QResizeEvent *Event) {
  QWidget::resizeEvent(Event);
  if (FTransition.Running()) {
    FTransition.Stop();
    Update();
  }
}
