#pragma once
// TSkinSlider: the skinned horizontal slider of the edit dialogs. Page Up/Down and clicks on the
// groove move it by its page step; each wheel notch moves it one unit (down +1, up -1) and is
// taken, so the window behind never scrolls; the mouse entering it gives it the focus; its hint
// shows the value. GUI thread.

#include <functional>

#include <QSlider>

class TSkinSlider : public QSlider {
  Q_OBJECT

public:
  explicit TSkinSlider(QWidget *Parent = nullptr);
  // Replaces the one-unit wheel step when set: Step is +1 for a notch down, -1 up.
  std::function<void(int Step)> OnWheelStep;

protected:
  void wheelEvent(QWheelEvent *Event) override;
  void enterEvent(QEnterEvent *Event) override;
  void sliderChange(SliderChange Change) override;
};
