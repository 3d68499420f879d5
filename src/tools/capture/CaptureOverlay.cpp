/*
 * Paints the frozen desktop image and turns Qt's mouse events into the MouseMove, MouseDown,
 * MouseUp and MouseDblClick hooks of a derived overlay. The handlers drop mouse input until
 * FormActivate has set Active, which the window's activation triggers through changeEvent. FCursor
 * is the shared state: handlers store the position there before they call MouseMove, MouseDown or
 * MouseUp, because the magnifier boxes read it back through CursorPos when they repaint. Both
 * magnifier panels exist from construction on, and PlaceMagnifier swaps them as the cursor comes
 * near.
 */
#include "CaptureOverlay.h"

#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "platform/ScreenGrab.h"
#include "platform/ShellUtils.h"

namespace {

// The 200 x 200 box that shows 40 x 40 pixels round the cursor five-fold.
class TMagnifierBox : public QWidget {
public:
  TMagnifierBox(TCaptureOverlay &Overlay, const QImage &Frozen, QWidget *Parent)
      : QWidget(Parent), FOverlay(Overlay), FFrozen(Frozen) {
    setFixedSize(200, 200);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter P(this);
    P.fillRect(rect(), Qt::white);
    const QPoint C = FOverlay.CursorPos();
    // The source starts 20 pixels before the cursor and is enlarged five times, so the cursor's
    // pixel begins at 20 * 5 = 100, where the two cyan lines cross.
    P.drawImage(rect(), FFrozen, QRect(C.x() - 20, C.y() - 20, 40, 40));
    P.setPen(QColor(0, 255, 255));
    P.drawLine(100, 90, 100, 110);
    P.drawLine(90, 100, 110, 100);
  }

private:
  TCaptureOverlay &FOverlay;
  const QImage &FFrozen;
};

} // namespace

TCaptureOverlay::TCaptureOverlay(const QImage &Frozen, const QRect &Desktop, const QRect &Monitor,
                                 const QStringList &Help, QWidget *Owner)
    : QDialog(Owner, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool), FFrozen(Frozen) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  // Without tracking, Qt sends move events only while a button is held, and the marks could not
  // follow a free cursor.
  setMouseTracking(true);
  setGeometry(Desktop);
  // Wayland compositors place windows themselves: full screen lays the overlay over the desktop.
  if (TScreenGrabber::IsWaylandSession())
    setWindowState(windowState() | Qt::WindowFullScreen);
  PaintPanel1 = MakePanel(FBox1, XYValue1, Help);
  PaintPanel2 = MakePanel(FBox2, XYValue2, Help);
  PaintPanel1->setObjectName(QStringLiteral("PaintPanel1"));
  PaintPanel2->setObjectName(QStringLiteral("PaintPanel2"));
  // Monitor is given in virtual desktop coordinates, child widgets need overlay ones: with the
  // desktop starting at x = -1920, a monitor at x = 0 lands at 1920.
  const QRect M = Monitor.translated(-Desktop.topLeft());
  PaintPanel1->move(M.topLeft());
  PaintPanel2->move(M.right() + 1 - PaintPanel2->width(), M.bottom() + 1 - PaintPanel2->height());
}

QWidget *TCaptureOverlay::MakePanel(QWidget *&Box, QLabel *&XY, const QStringList &Help) {
  auto *Panel = new QWidget(this);
  Panel->setAutoFillBackground(true);
  QPalette Pal = Panel->palette();
  Pal.setColor(QPalette::Window, QColor(255, 255, 225));
  Pal.setColor(QPalette::WindowText, Qt::black);
  Panel->setPalette(Pal);
  auto *L = new QVBoxLayout(Panel);
  L->setContentsMargins(6, 6, 6, 6);
  L->setSpacing(2);
  Box = new TMagnifierBox(*this, FFrozen, Panel);
  L->addWidget(Box, 0, Qt::AlignHCenter);
  XY = new QLabel;
  QFont Bold = XY->font();
  Bold.setBold(true);
  XY->setFont(Bold);
  L->addWidget(XY);
  for (const QString &H : Help) {
    auto *T = new QLabel(H);
    T->setWordWrap(true);
    L->addWidget(T);
  }
  // The width is fixed before adjustSize so that the wrapped help lines get their height for 260
  // pixels; the constructor needs the final size to place the second panel.
  Panel->setFixedWidth(260);
  Panel->adjustSize();
  Panel->hide();
  Panel->setAttribute(Qt::WA_TransparentForMouseEvents); // shows only; the overlay keeps the mouse
  return Panel;
}

void TCaptureOverlay::showEvent(QShowEvent *Event) {
  QDialog::showEvent(Event);
  raise();
}

void TCaptureOverlay::changeEvent(QEvent *Event) {
  if (Event->type() == QEvent::ActivationChange && isActiveWindow() && !Active)
    FormActivate();
  QDialog::changeEvent(Event);
}

void TCaptureOverlay::FormActivate() {
  if (Active)
    return;
  // An exception still leaves the overlay active, so the user can go on or cancel. The MouseMove
  // call sets up panel and marks before the mouse first moves.
  try {
    ClickToActivateForm(this, true);
    Active = true;
    grabKeyboard();
    const QPoint P = mapFromGlobal(QCursor::pos());
    FCursor = P;
    MouseMove(P);
    FlushMouseMessages();
  } catch (...) {
    Active = true;
  }
}

void TCaptureOverlay::SetCursorPos(QPoint P) {
  FCursor = P;
  if (isVisible())
    QCursor::setPos(mapToGlobal(P));
}

bool TCaptureOverlay::ArrowKey(int Key) {
  QPoint P = FCursor;
  const QRect D = DesktopRect();
  switch (Key) {
  case Qt::Key_Left: P.rx() = std::max(D.left(), P.x() - 1); break;
  case Qt::Key_Right: P.rx() = std::min(D.right(), P.x() + 1); break;
  case Qt::Key_Up: P.ry() = std::max(D.top(), P.y() - 1); break;
  case Qt::Key_Down: P.ry() = std::min(D.bottom(), P.y() + 1); break;
  default: return false;
  }
  // MouseMove is called directly, so the marks follow even where the system pointer does not move.
  // At the image's edge the position stays put, yet the key counts as handled.
  SetCursorPos(P);
  MouseMove(P);
  return true;
}

void TCaptureOverlay::PlaceMagnifier(QPoint P) {
  // A panel counts as near within 50 pixels: one spanning x 0 to 259 reacts up to x = 309.
  // Geometry is kept while hidden, so the test works for both panels.
  auto Near = [P](QWidget *W) { return W->geometry().adjusted(-50, -50, 50, 50).contains(P); };
  const bool V1 = PaintPanel1->isVisible(), V2 = PaintPanel2->isVisible();
  if (Near(PaintPanel1) && (V1 || !V2)) {
    PaintPanel1->hide();
    PaintPanel2->show();
  } else if (Near(PaintPanel2) && (V2 || !V1)) {
    PaintPanel2->hide();
    PaintPanel1->show();
  } else if (!V1 && !V2) {
    PaintPanel1->show();
  }
  (PaintPanel1->isVisible() ? FBox1 : FBox2)->update();
}

void TCaptureOverlay::SetCoordinates(const QString &Text) {
  XYValue1->setText(Text);
  XYValue2->setText(Text);
}

void TCaptureOverlay::paintEvent(QPaintEvent *Event) {
  QPainter P(this);
  // Fresh pixels go down before the marks on each paint; XOR marks drawn over their own earlier
  // trace would erase it.
  P.drawImage(Event->rect(), FFrozen, Event->rect());
  PaintMarks(P);
}

void TCaptureOverlay::mouseMoveEvent(QMouseEvent *Event) {
  if (!Active)
    return;
  FCursor = Event->position().toPoint();
  MouseMove(FCursor);
}

void TCaptureOverlay::mousePressEvent(QMouseEvent *Event) {
  if (!Active)
    return;
  FCursor = Event->position().toPoint();
  MouseDown(Event->button(), FCursor);
}

void TCaptureOverlay::mouseReleaseEvent(QMouseEvent *Event) {
  if (!Active)
    return;
  FCursor = Event->position().toPoint();
  MouseUp(Event->button(), FCursor);
}

void TCaptureOverlay::mouseDoubleClickEvent(QMouseEvent *Event) {
  if (!Active)
    return;
  // Qt sends the second press of a quick pair as a double click, so other buttons are passed on as
  // ordinary presses.
  if (Event->button() == Qt::LeftButton)
    MouseDblClick(Event->position().toPoint());
  else
    mousePressEvent(Event);
}
