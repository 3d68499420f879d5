#pragma once
// TPxEdit: the borderless single-line edit the vector layer lays over a text object. It keeps
// Tab and the navigation keys from moving the focus and drops Tab; the layer handles its keys
// through OnKeyDown (setting Key to 0 consumes one).

#include <functional>

#include <QLineEdit>

#include "platform/base/Events.h"

class TPxEdit : public QLineEdit {
  Q_OBJECT

public:
  explicit TPxEdit(QWidget *Parent = nullptr);

  std::function<void(QObject *Sender, int &Key, TShiftState Shift)> OnKeyDown;

protected:
  bool focusNextPrevChild(bool Next) override;
  void keyPressEvent(QKeyEvent *E) override;
};
