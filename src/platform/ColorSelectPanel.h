#pragma once
// TColorSelectPanel: a swatch showing one colour. A click (or Space/Enter) fires OnClick; Pick runs
// the colour dialog (full form, any colour, through the dialog hook of FileDialogs.h) from the
// panel's colour. GUI thread.

#include <functional>

#include <QFrame>

#include "platform/base/Colors.h"

class TColorSelectPanel : public QFrame {
  Q_OBJECT

public:
  explicit TColorSelectPanel(QWidget *Parent = nullptr);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  // True, with the colour taken, when the user confirmed one.
  bool Pick();
  std::function<void()> OnClick;

protected:
  void paintEvent(QPaintEvent *Event) override;
  void mouseReleaseEvent(QMouseEvent *Event) override;
  void keyPressEvent(QKeyEvent *Event) override;

private:
  TColor FColor = 0;
};
