#pragma once
// TClampSpinEdit: a fractional spin edit that takes a typed number outside its range and, when
// the typing ends (Enter, focus loss), sets the nearest end of the range, where a plain spin
// edit would refuse the keystroke (80 typed into -20..20 became 8). GUI thread.

#include <QDoubleSpinBox>

class TClampSpinEdit : public QDoubleSpinBox {
  Q_OBJECT

public:
  explicit TClampSpinEdit(QWidget *Parent = nullptr);

  QValidator::State validate(QString &Text, int &Pos) const override;
  void fixup(QString &Text) const override;

private:
  // The number in Text without prefix and suffix; false when there is none.
  bool Number(const QString &Text, double &Value) const;
};
