#pragma once
// THSVBox: a colour chooser of a hue-saturation square (hue across, saturation from the top)
// and a value strip on its right. Clicking or dragging in either part changes the colour and
// fires OnChange. GUI thread.

#include <functional>

#include <QImage>
#include <QWidget>

#include "platform/base/Colors.h"

class THSVBox : public QWidget {
  Q_OBJECT

public:
  explicit THSVBox(QWidget *Parent = nullptr);

  TColor Color() const;
  // Sets the colour (OnChange not fired).
  void SetColor(TColor Value);
  int Hue() const { return FHue; }               // 0..359
  int Saturation() const { return FSaturation; } // 0..255
  int Value() const { return FValue; }           // 0..255
  std::function<void(QObject *Sender)> OnChange;

  QSize sizeHint() const override { return {180, 120}; }

protected:
  void paintEvent(QPaintEvent *Event) override;
  void resizeEvent(QResizeEvent *Event) override;
  void mousePressEvent(QMouseEvent *Event) override;
  void mouseMoveEvent(QMouseEvent *Event) override;

private:
  QRect SquareRect() const;
  QRect StripRect() const;
  void PickAt(const QPoint &P, bool Press);
  void Changed();
  int FHue = 0, FSaturation = 0, FValue = 255;
  enum { None, Square, Strip } FDrag = None;
  QImage FSquare; // the square at full value, rebuilt on resize
};
