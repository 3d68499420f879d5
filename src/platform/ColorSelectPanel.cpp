/*
 * Holds one colour and repaints when it changes. Pick passes the dialog's answer through SetColor,
 * while clicks and keys only fire OnClick, so the owner decides whether to call Pick.
 */
#include "platform/ColorSelectPanel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/FileDialogs.h"
#include "platform/Graphics.h"

TColorSelectPanel::TColorSelectPanel(QWidget *Parent) : QFrame(Parent) {
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Sunken);
  setFixedSize(44, 22);
  // Lets the panel take focus by Tab or click, which it needs to receive keys.
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
}

void TColorSelectPanel::SetColor(TColor Value) {
  if (FColor == Value)
    return;
  FColor = Value;
  update();
}

bool TColorSelectPanel::Pick() {
  QColor C = ToQColor(FColor);
  // C goes in as the starting colour and comes back as the chosen one.
  if (!ExecuteColorDialog(C, toolTip(), window()))
    return false;
  SetColor(RGB(C.red(), C.green(), C.blue()));
  return true;
}

void TColorSelectPanel::paintEvent(QPaintEvent *Event) {
  QFrame::paintEvent(Event);
  QPainter P(this);
  const QRect R = contentsRect().adjusted(2, 2, -2, -2);
  P.fillRect(R, ToQColor(FColor));
  P.setPen(hasFocus() ? palette().highlight().color() : palette().mid().color());
  // drawRect's outline reaches one pixel past the given size, hence the smaller rectangle.
  P.drawRect(R.adjusted(0, 0, -1, -1));
}

void TColorSelectPanel::mouseReleaseEvent(QMouseEvent *Event) {
  QFrame::mouseReleaseEvent(Event);
  if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()) && OnClick)
    OnClick();
}

void TColorSelectPanel::keyPressEvent(QKeyEvent *Event) {
  if ((Event->key() == Qt::Key_Space || Event->key() == Qt::Key_Return) && OnClick) {
    OnClick();
    return;
  }
  QFrame::keyPressEvent(Event);
}

#include "moc_ColorSelectPanel.cpp"
