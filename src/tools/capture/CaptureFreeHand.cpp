/*
 * Lets the user draw a free shape over a frozen picture of the desktop and cuts out what lies
 * inside. Mouse and key events add points to Path. Coming back to the first point, a double click
 * or Enter closes it, and CaptureShape makes Result from it. From then on Taken blocks further
 * drawing, and a single-shot timer accepts the window shortly after.
 */
#include "CaptureFreeHand.h"

#include <cstdlib>

#include <QKeyEvent>
#include <QPainter>

namespace {

QStringList FreeHandHelpTexts() {
  return {QStringLiteral("- Click and / or drag with the left mouse button to define any shape"),
          QStringLiteral("- Space key to accept points in the path"),
          QStringLiteral("- Press Enter key or Double click to close the path"), QStringLiteral("- Arrow keys to move"),
          QStringLiteral("- Esc key to cancel")};
}

// The distance counts per axis: (10,10) and (13,7) are near, (10,10) and (14,10) are not.
bool Within3(QPoint A, QPoint B) {
  return std::abs(A.x() - B.x()) <= 3 && std::abs(A.y() - B.y()) <= 3;
}

} // namespace

TCaptureFreeHand::TCaptureFreeHand(const QImage &Frozen, const QRect &Desktop, const QRect &Monitor, QWidget *Owner)
    : TCaptureOverlay(Frozen, Desktop, Monitor, FreeHandHelpTexts(), Owner) {
  setObjectName(QStringLiteral("CaptureFreeHand"));
  setCursor(Qt::CrossCursor);
  CloseTimer = new QTimer(this);
  CloseTimer->setObjectName(QStringLiteral("CloseTimer"));
  CloseTimer->setSingleShot(true);
  connect(CloseTimer, &QTimer::timeout, this, [this] { accept(); });
}

bool TCaptureFreeHand::IsPathClosed() const {
  return Path.size() > 3 && Within3(Path.last(), Path.first());
}

// P is not yet part of the path, so one point fewer is needed than in IsPathClosed, where the last
// point is the one tested.
bool TCaptureFreeHand::IsNearFirstPoint(QPoint P) const {
  return Path.size() > 2 && Within3(P, Path.first());
}

void TCaptureFreeHand::MouseMove(QPoint P) {
  if (Taken)
    return;
  PlaceMagnifier(P);
  SetCoordinates(QStringLiteral("X , Y = %1 , %2").arg(P.x()).arg(P.y()));
  // Points are gathered only while the button is held, and a repeated position is left out.
  if (Drawing && (Path.isEmpty() || Path.last() != P))
    Path << P;
  setCursor(IsNearFirstPoint(P) ? Qt::PointingHandCursor : Qt::CrossCursor);
  update();
}

void TCaptureFreeHand::MouseDown(Qt::MouseButton B, QPoint P) {
  if (Taken || B != Qt::LeftButton)
    return;
  Drawing = true;
  if (Path.isEmpty() || Path.last() != P)
    Path << P;
  update();
}

void TCaptureFreeHand::MouseUp(Qt::MouseButton B, QPoint) {
  if (Taken)
    return;
  if (B != Qt::LeftButton) {
    reject();
    return;
  }
  Drawing = false;
  if (IsPathClosed())
    CaptureShape();
}

void TCaptureFreeHand::MouseDblClick(QPoint) {
  // Two points enclose no area, so the path stays open for more.
  if (Taken || Path.size() <= 2)
    return;
  Path << Path.first();
  CaptureShape();
}

void TCaptureFreeHand::keyPressEvent(QKeyEvent *Event) {
  const int K = Event->key();
  if (K == Qt::Key_Escape) {
    reject();
    return;
  }
  if (!Active || Taken)
    return;
  if (K == Qt::Key_Return || K == Qt::Key_Enter) {
    MouseDblClick(CursorPos());
  } else if (K == Qt::Key_Space) {
    // MouseDown starts a drag, but Space should add just one point, so the earlier drag state is
    // put back.
    const bool Was = Drawing;
    MouseDown(Qt::LeftButton, CursorPos());
    Drawing = Was;
    if (IsPathClosed())
      CaptureShape();
  } else {
    ArrowKey(K);
  }
}

void TCaptureFreeHand::CaptureShape() {
  if (Taken)
    return;
  Taken = true;
  // Points right of or below their predecessor move one pixel on, so that the polygon covers
  // the pixels the path passed through.
  QPolygon Poly = Path;
  for (int I = 1; I < Poly.size(); ++I) {
    if (Poly[I].x() > Poly[I - 1].x())
      Poly[I].rx() += 1;
    if (Poly[I].y() > Poly[I - 1].y())
      Poly[I].ry() += 1;
  }
  const QRegion Shape(Poly, Qt::WindingFill);
  const QRect Box = Shape.boundingRect().intersected(DesktopRect());
  // A shape without area or wholly off the desktop also ends the capture, but Result is not set.
  if (Box.isEmpty()) {
    Path.clear();
    CloseTimer->start(100);
    return;
  }
  QImage Out(Box.size(), QImage::Format_RGB32);
  // The clip keeps the picture inside the shape, so the rest of the bounding box stays white.
  Out.fill(Qt::white);
  {
    QPainter P(&Out);
    // The shape is in desktop coordinates and Out starts at (0,0): with Box at (100,50) the clip
    // moves by (-100,-50).
    P.setClipRegion(Shape.translated(-Box.topLeft()));
    P.drawImage(QPoint(0, 0), Frozen(), Box);
  }
  Path.clear();
  Result = Out;
  CloseTimer->start(100);
}

void TCaptureFreeHand::PaintMarks(QPainter &P) {
  if (Taken)
    return;
  P.save();
  // Xor with this colour inverts green and blue, so the marks show on light and dark ground: white
  // turns red, black turns cyan.
  P.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  P.setPen(QPen(QColor(0, 255, 255), 1));
  if (Path.size() > 1)
    P.drawPolyline(Path);
  const QPoint C = CursorPos();
  // Joins the last point to the cursor as a preview of the next segment.
  if (!Path.isEmpty() && Path.last() != C)
    P.drawLine(Path.last(), C);
  // The small cross marks the cursor only until the first point is set.
  if (Path.isEmpty() && C.x() >= 0) {
    P.drawLine(C.x() - 4, C.y(), C.x() + 5, C.y());
    P.drawLine(C.x(), C.y() - 4, C.x(), C.y() + 5);
  }
  P.restore();
}
