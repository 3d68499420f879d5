/*
 * Keeps the tool tip in step with the value through valueChanged and replaces QSlider's wheel
 * handling with fixed steps.
 */
#include "platform/OpacitySlider.h"

#include <QWheelEvent>

TOpacitySlider::TOpacitySlider(QWidget *Parent) : QSlider(Qt::Horizontal, Parent) {
  setRange(0, 100);
  setValue(100);
  // Set by hand, since the setValue above runs before the signal is connected.
  setToolTip(QStringLiteral("100"));
  setFocusPolicy(Qt::StrongFocus);
  connect(this, &QSlider::valueChanged, this, [this](int V) { setToolTip(QString::number(V)); });
}

void TOpacitySlider::wheelEvent(QWheelEvent *Event) {
  const int Delta = Event->angleDelta().y();
  // setValue clamps to the range: 95 plus 10 ends at 100.
  if (Delta != 0)
    setValue(value() + (Delta < 0 ? 10 : -10));
  Event->accept();
}

void TOpacitySlider::enterEvent(QEnterEvent *Event) {
  QSlider::enterEvent(Event);
  setFocus(Qt::MouseFocusReason);
}

#include "moc_OpacitySlider.cpp"
