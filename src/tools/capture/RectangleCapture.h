#pragma once
// TRectangleCapture: picks a rectangle of the frozen desktop by a drag or by two clicks, with a
// cross-hair, a size label, the magnifier and keyboard control (Enter or Space set the corners,
// arrows move the cursor, Escape cancels). Both corners belong to the capture.

#include "tools/capture/CaptureOverlay.h"

class TRectangleCapture : public TCaptureOverlay {
  Q_OBJECT

public:
  TRectangleCapture(const QImage &Frozen, const QRect &Desktop, const QRect &Monitor, QWidget *Owner = nullptr);

  QPoint Anchor{-1, -1}, Second{-1, -1}, CrossHair{-1, -1};
  // The size label's text and place while a rectangle is drawn (empty otherwise).
  QString SizeLabelText() const;
  QRect SizeLabelRect() const;

protected:
  void MouseMove(QPoint P) override;
  void MouseDown(Qt::MouseButton B, QPoint P) override;
  void MouseUp(Qt::MouseButton B, QPoint P) override;
  void PaintMarks(QPainter &P) override;
  void keyPressEvent(QKeyEvent *Event) override;

private:
  bool HasAnchor() const { return Anchor.x() >= 0; }
  bool HasSecond() const { return Second.x() >= 0; }
};
