/*
 * Lets an out-of-range number stand while it is typed: validate calls it unfinished instead of
 * invalid, and fixup later moves it to the nearer limit.
 */
#include "platform/ClampSpinEdit.h"

#include <algorithm>

TClampSpinEdit::TClampSpinEdit(QWidget *Parent) : QDoubleSpinBox(Parent) {
  setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

bool TClampSpinEdit::Number(const QString &Text, double &Value) const {
  QString S = Text;
  if (!prefix().isEmpty() && S.startsWith(prefix()))
    S.remove(0, prefix().size());
  if (!suffix().isEmpty() && S.endsWith(suffix()))
    S.chop(suffix().size());
  bool Ok = false;
  Value = locale().toDouble(S.trimmed(), &Ok);
  return Ok;
}

QValidator::State TClampSpinEdit::validate(QString &Text, int &Pos) const {
  const QValidator::State State = QDoubleSpinBox::validate(Text, Pos);
  double Value = 0;
  // Only text that reads as a number is let through; 80 in -20..20 stays until fixup clamps it to
  // 20.
  if (State == QValidator::Invalid && Number(Text, Value) && (Value > maximum() || Value < minimum()))
    return QValidator::Intermediate;
  return State;
}

void TClampSpinEdit::fixup(QString &Text) const {
  double Value = 0;
  if (Number(Text, Value))
    Text = prefix() + textFromValue(std::clamp(Value, minimum(), maximum())) + suffix();
  else
    QDoubleSpinBox::fixup(Text);
}
