/*
 * A horizontal slider that takes focus under the mouse, shows its value as its tooltip and moves
 * one step per wheel event.
 */
#include "platform/SkinSlider.h"

#include <QWheelEvent>

TSkinSlider::TSkinSlider(QWidget *Parent) : QSlider(Qt::Horizontal, Parent) {
  setFocusPolicy(Qt::StrongFocus);
  setTracking(true);
  setToolTip(QString::number(value()));
}

void TSkinSlider::wheelEvent(QWheelEvent *Event) {
  Event->accept();
  const int Delta = Event->angleDelta().y() != 0 ? Event->angleDelta().y() : Event->angleDelta().x();
  if (Delta == 0 || !isEnabled())
    return;
  // Turning the wheel up lowers the value: a delta of 120 gives -1 and -120 gives 1, whatever its
  // size.
  const int Step = Delta < 0 ? 1 : -1;
  if (OnWheelStep)
    OnWheelStep(Step);
  else
    setValue(value() + Step);
}

void TSkinSlider::enterEvent(QEnterEvent *Event) {
  QSlider::enterEvent(Event);
  if (isEnabled() && isVisible())
    setFocus(Qt::MouseFocusReason);
}

void TSkinSlider::sliderChange(SliderChange Change) {
  QSlider::sliderChange(Change);
  if (Change == SliderValueChange)
    setToolTip(QString::number(value()));
}

#include "moc_SkinSlider.cpp"
