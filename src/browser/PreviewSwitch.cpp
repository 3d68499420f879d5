/*
 * Draws a clickable bar and keeps the rolled state behind it. A plain left click goes through
 * SetRolled, which stores the new state, asks for a repaint and then calls OnChangeRollState, so
 * the callback already sees the new value. Tag 1 blocks clicks and silences the callback, while
 * SetRolled still changes the state.
 */
#include "PreviewSwitch.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

TPreviewSwitch::TPreviewSwitch(QWidget *Parent) : QWidget(Parent) {
  setObjectName(QStringLiteral("PreviewSwitch"));
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TPreviewSwitch::SetRolled(bool Value) {
  // Setting the present state again neither repaints nor calls back.
  if (FRolled == Value)
    return;
  FRolled = Value;
  update();
  if (Tag != 1 && OnChangeRollState)
    OnChangeRollState();
}

void TPreviewSwitch::SetCaption(const QString &Value) {
  FCaption = Value;
  update();
}

QString TPreviewSwitch::Hint() const {
  return QStringLiteral("Preview On / Off");
}

QSize TPreviewSwitch::sizeHint() const {
  return QSize(120, fontMetrics().height() + 8);
}

void TPreviewSwitch::paintEvent(QPaintEvent *) {
  QPainter P(this);
  const QRect R = rect();
  P.fillRect(R, palette().color(QPalette::Button));
  P.setPen(palette().color(QPalette::Mid));
  P.drawLine(R.bottomLeft(), R.bottomRight());
  P.setPen(palette().color(QPalette::ButtonText));
  QFont F = font();
  F.setBold(true);
  P.setFont(F);
  // The 24 pixels kept free at the right hold the arrow, which spans 4 pixels either side of its
  // centre.
  P.drawText(R.adjusted(8, 0, -24, 0), Qt::AlignVCenter | Qt::AlignLeft, FCaption);
  // The arrow points where a click moves the preview.
  const int Cx = R.right() - 10, Cy = R.center().y();
  QPolygon Arrow;
  if (FRolled)
    Arrow << QPoint(Cx - 4, Cy - 2) << QPoint(Cx + 4, Cy - 2) << QPoint(Cx, Cy + 3);
  else
    Arrow << QPoint(Cx - 4, Cy + 2) << QPoint(Cx + 4, Cy + 2) << QPoint(Cx, Cy - 3);
  P.setRenderHint(QPainter::Antialiasing);
  P.setBrush(palette().color(QPalette::ButtonText));
  P.setPen(Qt::NoPen);
  P.drawPolygon(Arrow);
}

void TPreviewSwitch::mousePressEvent(QMouseEvent *Event) {
  // The caption toggles, and so does the arrow (the panel's own button in its last 18 pixels).
  if (Event->button() == Qt::LeftButton && Event->modifiers() == Qt::NoModifier && Tag != 1)
    SetRolled(!FRolled);
  QWidget::mousePressEvent(Event);
}
