/*
 * Builds a rectangle from two corners, Anchor and Second, where a negative x means "not set". A
 * left press sets Anchor, moves drag Second along, and a release elsewhere cuts the area from the
 * frozen image and accepts the dialog. A release on Anchor itself keeps the overlay open for a
 * second click. Enter and Space go through the same MouseDown and MouseUp, so mouse and keyboard
 * can be mixed.
 */
#include "RectangleCapture.h"

#include <algorithm>
#include <cstdlib>

#include <QKeyEvent>
#include <QPainter>

namespace {

// The rectangle with both corners inside (QRect::normalized() drops them when swapping).
QRect Spanned(QPoint A, QPoint B) {
  // A QRect made from two points includes both: (5,5) and (2,3) give the corner (2,3) and a size
  // of 4 x 3.
  return QRect(QPoint(std::min(A.x(), B.x()), std::min(A.y(), B.y())),
               QPoint(std::max(A.x(), B.x()), std::max(A.y(), B.y())));
}

// XOR with this colour flips green and blue and keeps red, so a white pixel turns red.
const QColor XorCyan(0, 255, 255);

QStringList RectangleHelpTexts() {
  return {QStringLiteral("- Click and drag with the left mouse button to select an area"),
          QStringLiteral("- OR: Click on one corner, move the mouse to the other and click to define an area. "
                         "(2-point select)"),
          QStringLiteral("- Enter or Space key to accept corners"), QStringLiteral("- Arrow keys to move"),
          QStringLiteral("- Esc key to cancel")};
}

} // namespace

TRectangleCapture::TRectangleCapture(const QImage &Frozen, const QRect &Desktop, const QRect &Monitor, QWidget *Owner)
    : TCaptureOverlay(Frozen, Desktop, Monitor, RectangleHelpTexts(), Owner) {
  setObjectName(QStringLiteral("RectangleCapture"));
  setCursor(Qt::CrossCursor);
}

QString TRectangleCapture::SizeLabelText() const {
  if (!HasAnchor() || !HasSecond())
    return QString();
  const int W = std::abs(Anchor.x() - Second.x()) + 1, H = std::abs(Anchor.y() - Second.y()) + 1;
  return QStringLiteral(" %1x%2 ").arg(W).arg(H);
}

QRect TRectangleCapture::SizeLabelRect() const {
  const QString T = SizeLabelText();
  if (T.isEmpty())
    return {};
  const QFontMetrics M(font());
  const QSize S(M.horizontalAdvance(T), M.height());
  // The label keeps 15 pixels off the moving corner; when that corner is up and left of Anchor, it
  // goes to the outer side, clear of the rectangle.
  const bool UpLeft = Second.x() < Anchor.x() && Second.y() < Anchor.y();
  const QPoint TopLeft = UpLeft ? Second - QPoint(S.width() + 15, S.height() + 15) : Second + QPoint(15, 15);
  return QRect(TopLeft, S);
}

void TRectangleCapture::MouseMove(QPoint P) {
  PlaceMagnifier(P);
  if (!HasAnchor())
    CrossHair = P;
  else
    Second = P;
  const QString Size = !HasAnchor() || !HasSecond()
                           ? QStringLiteral(" W x H=0 x 0")
                           : QStringLiteral(" W x H=%1 x %2")
                                 .arg(std::abs(Anchor.x() - Second.x()) + 1)
                                 .arg(std::abs(Anchor.y() - Second.y()) + 1);
  SetCoordinates(QStringLiteral("X , Y=%1 , %2   ").arg(P.x()).arg(P.y()) + Size);
  update();
}

void TRectangleCapture::MouseDown(Qt::MouseButton B, QPoint P) {
  if (B != Qt::LeftButton)
    return;
  CrossHair = {-1, -1};
  if (!HasAnchor()) {
    Anchor = P;
    Second = {-1, -1};
  } else {
    Second = P;
  }
  update();
}

void TRectangleCapture::MouseUp(Qt::MouseButton B, QPoint P) {
  if (B != Qt::LeftButton) {
    reject();
    return;
  }
  // A release can come without an anchor, for example when the press fell before the overlay
  // became active.
  if (!HasAnchor())
    return;
  if (P == Anchor) { // two-point mode: the next click sets the far corner
    Second = {-1, -1};
    update();
    return;
  }
  Second = P;
  const QRect R = Spanned(Anchor, Second);
  // Clearing Active first makes the handlers ignore further mouse input while the dialog closes.
  Active = false;
  // A drag may end outside the overlay; clipping keeps QImage::copy from padding the result with
  // empty pixels.
  Result = Frozen().copy(R.intersected(DesktopRect()));
  accept();
}

void TRectangleCapture::keyPressEvent(QKeyEvent *Event) {
  const int K = Event->key();
  if (K == Qt::Key_Escape) {
    reject();
    return;
  }
  if (!Active)
    return;
  // The first key press sets Anchor, the next acts as the release; pressing again on the same spot
  // just stays in two-point mode.
  if (K == Qt::Key_Return || K == Qt::Key_Enter || K == Qt::Key_Space) {
    if (!HasAnchor())
      MouseDown(Qt::LeftButton, CursorPos());
    else
      MouseUp(Qt::LeftButton, CursorPos());
    return;
  }
  ArrowKey(K);
}

void TRectangleCapture::PaintMarks(QPainter &P) {
  P.save();
  P.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  P.setPen(QPen(XorCyan, 1));
  P.setBrush(Qt::NoBrush);
  if (!HasAnchor() && CrossHair.x() >= 0) {
    P.drawLine(0, CrossHair.y(), width() - 1, CrossHair.y());
    P.drawLine(CrossHair.x(), 0, CrossHair.x(), height() - 1);
  } else if (HasAnchor()) {
    const QPoint Far = HasSecond() ? Second : Anchor;
    const QRect R = Spanned(Anchor, Far);
    // drawRect with a 1-pixel pen covers one pixel more each way, so a 5 x 4 area is drawn as 4 x
    // 3. An area one pixel wide or high would become invalid and is drawn unshrunk.
    P.drawRect(R.adjusted(0, 0, -1, -1).isValid() ? R.adjusted(0, 0, -1, -1) : R);
  }
  P.restore();
  const QRect L = SizeLabelRect();
  if (!L.isEmpty()) {
    P.fillRect(L, QColor(255, 255, 225));
    P.setPen(Qt::black);
    P.drawText(L, Qt::AlignCenter, SizeLabelText());
    P.setPen(QColor(150, 150, 150));
    P.drawLine(L.left(), L.bottom(), L.right(), L.bottom());
    P.drawLine(L.right(), L.bottom(), L.right(), L.top() - 1);
  }
}
