#pragma once
// TOpacitySlider: a horizontal 0..100 slider (starting at 100) whose tool tip shows its value;
// the wheel moves it by 10 (down +10, up -10) and the mouse entering it gives it the focus.

#include <QSlider>

class TOpacitySlider : public QSlider {
  Q_OBJECT

public:
  explicit TOpacitySlider(QWidget *Parent = nullptr);

protected:
  void wheelEvent(QWheelEvent *Event) override;
  void enterEvent(QEnterEvent *Event) override;
};
