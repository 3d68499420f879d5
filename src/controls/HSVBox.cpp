/*
 * Shows a colour as a marker in a hue-saturation square and a line on a value strip, and turns
 * mouse positions back into a colour. FHue, FSaturation and FValue are the state: paintEvent maps
 * them to positions, PickAt does the reverse. A press fixes in FDrag which part is dragged, and
 * later moves stay with that part even when the pointer leaves it.
 */
#include "controls/HSVBox.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int StripWidth = 16, Gap = 6;
}

THSVBox::THSVBox(QWidget *Parent) : QWidget(Parent) {
  setMinimumSize(80, 48);
  setCursor(Qt::CrossCursor);
}

TColor THSVBox::Color() const {
  const QColor C = QColor::fromHsv(FHue, FSaturation, FValue);
  return RGB(uint8_t(C.red()), uint8_t(C.green()), uint8_t(C.blue()));
}

void THSVBox::SetColor(TColor Value) {
  const QColor C(GetRValue(Value), GetGValue(Value), GetBValue(Value));
  FHue = std::max(C.hsvHue(), 0); // grey has no hue
  FSaturation = C.hsvSaturation();
  FValue = C.value();
  update();
}

QRect THSVBox::SquareRect() const {
  return QRect(0, 0, std::max(width() - StripWidth - Gap, 1), height());
}

QRect THSVBox::StripRect() const {
  return QRect(width() - StripWidth, 0, StripWidth, height());
}

void THSVBox::resizeEvent(QResizeEvent *Event) {
  QWidget::resizeEvent(Event);
  const QRect R = SquareRect();
  FSquare = QImage(R.size(), QImage::Format_RGB32);
  for (int Y = 0; Y < R.height(); ++Y) {
    auto *Row = reinterpret_cast<QRgb *>(FSquare.scanLine(Y));
    // Full saturation in the top row, 0 in the bottom one: of 120 rows, row 60 gets 255 - 128 =
    // 127. The max avoids a division by zero for a single row.
    const int S = 255 - Y * 255 / std::max(R.height() - 1, 1);
    for (int X = 0; X < R.width(); ++X)
      Row[X] = QColor::fromHsv(X * 359 / std::max(R.width() - 1, 1), S, 255).rgb();
  }
}

void THSVBox::paintEvent(QPaintEvent *) {
  QPainter P(this);
  const QRect Sq = SquareRect(), St = StripRect();
  P.drawImage(Sq.topLeft(), FSquare);
  // The square shows full value; a dark veil gives the chosen one.
  P.fillRect(Sq, QColor(0, 0, 0, 255 - FValue));
  QLinearGradient G(St.topLeft(), St.bottomLeft());
  G.setColorAt(0, QColor::fromHsv(FHue, FSaturation, 255));
  G.setColorAt(1, Qt::black);
  P.fillRect(St, G);
  P.setRenderHint(QPainter::Antialiasing);
  // The inverse of PickAt, but both divisions round down, so the marker can land a pixel beside
  // the click: in a 158 wide square a click at 78 gives hue 178, drawn at 77.
  const int X = Sq.left() + FHue * (Sq.width() - 1) / 359;
  const int Y = Sq.top() + (255 - FSaturation) * (Sq.height() - 1) / 255;
  P.setPen(QPen(FValue > 128 ? Qt::black : Qt::white, 1.5));
  P.drawEllipse(QPoint(X, Y), 4, 4);
  const int V = St.top() + (255 - FValue) * (St.height() - 1) / 255;
  P.setPen(QPen(palette().color(QPalette::WindowText), 2));
  P.drawLine(St.left() - 3, V, St.right() + 3, V);
}

void THSVBox::PickAt(const QPoint &Pos, bool Press) {
  const QRect Sq = SquareRect(), St = StripRect();
  // The strip also takes presses in the nearer 3 pixels of the gap. A press in the rest of the gap
  // sets None, and the drag that follows changes nothing.
  if (Press)
    FDrag = Sq.contains(Pos) ? Square : St.adjusted(-Gap / 2, 0, 0, 0).contains(Pos) ? Strip : None;
  if (FDrag == Square) {
    // Clamped, so a drag beyond the edge holds the edge value.
    const int X = std::clamp(Pos.x(), Sq.left(), Sq.right()), Y = std::clamp(Pos.y(), Sq.top(), Sq.bottom());
    FHue = (X - Sq.left()) * 359 / std::max(Sq.width() - 1, 1);
    FSaturation = 255 - (Y - Sq.top()) * 255 / std::max(Sq.height() - 1, 1);
  } else if (FDrag == Strip) {
    const int Y = std::clamp(Pos.y(), St.top(), St.bottom());
    FValue = 255 - (Y - St.top()) * 255 / std::max(St.height() - 1, 1);
  } else {
    return;
  }
  Changed();
}

// Runs for picks by mouse only; SetColor bypasses it, so an OnChange handler may call SetColor
// without a loop.
void THSVBox::Changed() {
  update();
  if (OnChange)
    OnChange(this);
}

void THSVBox::mousePressEvent(QMouseEvent *Event) {
  if (Event->button() == Qt::LeftButton)
    PickAt(Event->position().toPoint(), true);
}

void THSVBox::mouseMoveEvent(QMouseEvent *Event) {
  if (Event->buttons() & Qt::LeftButton)
    PickAt(Event->position().toPoint(), false);
}
