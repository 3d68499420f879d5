#pragma once
// TWindowsCapture: picks a window or object of the frozen desktop: the window under the mouse
// (top-most first, within its shape) is framed in red; a left click takes it, white outside its
// shape; any other button or Escape cancels. The windows are those of the moment the desktop
// was frozen.

#include <QList>

#include "platform/ScreenGrab.h"
#include "tools/capture/CaptureOverlay.h"

class TWindowsCapture : public TCaptureOverlay {
  Q_OBJECT

public:
  TWindowsCapture(const QImage &Frozen, const QRect &Desktop, const QRect &Monitor,
                  QList<TScreenGrabber::TWindow> Windows, QWidget *Owner = nullptr);

  // The framed window's index in the list; -1 when none.
  int Framed() const { return FFramed; }
  // The window under P (image coordinates); -1 when none.
  int WindowAt(QPoint P) const;

protected:
  void MouseMove(QPoint P) override;
  void MouseDown(Qt::MouseButton B, QPoint P) override;
  void MouseUp(Qt::MouseButton B, QPoint P) override;
  void PaintMarks(QPainter &P) override;

private:
  QRect FDesktop;
  QList<TScreenGrabber::TWindow> FWindows;
  int FFramed = -1;
};
