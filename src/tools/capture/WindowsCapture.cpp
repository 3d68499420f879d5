/*
 * Follows the mouse over a fixed window list and cuts out the framed window on a left press.
 * FFramed links the steps: MouseMove sets it, PaintMarks frames it, MouseDown takes it. Window
 * shapes are in virtual desktop coordinates, so FDesktop's corner converts between them and the
 * overlay's points.
 */
#include "WindowsCapture.h"

#include <QPainter>

TWindowsCapture::TWindowsCapture(const QImage &Frozen, const QRect &Desktop, const QRect &Monitor,
                                 QList<TScreenGrabber::TWindow> Windows, QWidget *Owner)
    : TCaptureOverlay(Frozen, Desktop, Monitor, {}, Owner), FDesktop(Desktop), FWindows(std::move(Windows)) {
  setObjectName(QStringLiteral("WindowsCapture"));
  setCursor(Qt::PointingHandCursor);
}

int TWindowsCapture::WindowAt(QPoint P) const {
  const QPoint D = P + FDesktop.topLeft();
  for (int I = 0; I < FWindows.size(); ++I)
    if (TScreenGrabber::WindowRegion(FWindows[I]).contains(D))
      return I;
  return -1;
}

void TWindowsCapture::MouseMove(QPoint P) {
  const int W = WindowAt(P);
  // Over bare desktop the last frame stays, and a click there still takes that window.
  if (W < 0 || W == FFramed)
    return;
  FFramed = W;
  update();
}

void TWindowsCapture::MouseDown(Qt::MouseButton B, QPoint) {
  if (B != Qt::LeftButton || FFramed < 0)
    return;
  Result = TScreenGrabber::CutWindow(Frozen(), FDesktop, FWindows[FFramed]);
  hide();
  accept();
}

void TWindowsCapture::MouseUp(Qt::MouseButton B, QPoint) {
  if (B != Qt::LeftButton) {
    hide();
    reject();
  }
}

void TWindowsCapture::PaintMarks(QPainter &P) {
  if (FFramed < 0)
    return;
  // A 4-pixel red frame along the inside of the window's shape: the shape less what stays of it
  // when moved 4 pixels each way.
  const QRegion R = TScreenGrabber::WindowRegion(FWindows[FFramed]).translated(-FDesktop.topLeft());
  // A shape spanning x 0 to 99 keeps 4 to 95 here, leaving 4 pixels each side.
  const QRegion Inner = R.translated(4, 0) & R.translated(-4, 0) & R.translated(0, 4) & R.translated(0, -4);
  P.save();
  P.setClipRegion(R.subtracted(Inner));
  P.fillRect(R.boundingRect(), Qt::red);
  P.restore();
}
