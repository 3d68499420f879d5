#pragma once
// TCaptureFreeHand: picks a free-hand polygon of the frozen desktop by clicks and drags; the
// path closes when it returns within 3 pixels of its start (more than 3 points), on a double
// click or Enter (more than 2 points). The capture is the polygon's bounding box, white outside
// the polygon. Space adds the cursor as a point, arrows move the cursor, Escape cancels.

#include <QPolygon>
#include <QTimer>

#include "tools/capture/CaptureOverlay.h"

class TCaptureFreeHand : public TCaptureOverlay {
  Q_OBJECT

public:
  TCaptureFreeHand(const QImage &Frozen, const QRect &Desktop, const QRect &Monitor, QWidget *Owner = nullptr);

  QPolygon Path;
  bool Drawing = false;
  bool Taken = false; // the closing mark
  QTimer *CloseTimer;

  bool IsPathClosed() const;
  bool IsNearFirstPoint(QPoint P) const;
  // Takes the shape into Result and starts the closing timer.
  void CaptureShape();

protected:
  void MouseMove(QPoint P) override;
  void MouseDown(Qt::MouseButton B, QPoint P) override;
  void MouseUp(Qt::MouseButton B, QPoint P) override;
  void MouseDblClick(QPoint P) override;
  void PaintMarks(QPainter &P) override;
  void keyPressEvent(QKeyEvent *Event) override;
};
