/*
 * Forwards paint and mouse events to the settings window, which holds the preview's state and does
 * the drawing and hit testing.
 */
#pragma once
// The settings window's preview box: paints and takes the mouse through the window's handlers.

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "app/SettingsWindow.h"

class TSettingsPreviewBox : public QWidget {
public:
  explicit TSettingsPreviewBox(TSettingsWindow *Owner) : FOwner(Owner) {
    // Without tracking, Qt would send moves only while a button is down, and ThumbnailBoxMouseMove
    // ignores those.
    setMouseTracking(true);
    setMinimumSize(230, 200);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter P(this);
    FOwner->ThumbnailBoxPaint(P);
  }
  void mouseMoveEvent(QMouseEvent *E) override {
    FOwner->ThumbnailBoxMouseMove(E->position().toPoint().x(), E->position().toPoint().y(), E->buttons() != 0);
  }
  void mousePressEvent(QMouseEvent *E) override {
    FOwner->ThumbnailBoxMouseDown(E->position().toPoint().x(), E->position().toPoint().y());
  }

private:
  // Not owned here, and used without a null check.
  TSettingsWindow *FOwner;
};
