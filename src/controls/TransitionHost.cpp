/*
 * Copies the running transition's current frame into the widget, unscaled.
 */
#include "TransitionHost.h"

#include <QPainter>

bool TTransitionHost::PaintFrame(QPainter &Painter, const QRect &Rect) const {
  const QImage *F = Frame();
  if (!F)
    return false;
  Painter.drawImage(Rect, *F, Rect);
  return true;
}
