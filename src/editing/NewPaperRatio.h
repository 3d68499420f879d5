#pragma once
// TNewPaperRatio: edits one paper-ratio entry (width, height, unit). Modal, GUI thread.

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class TAppServices;

class TNewPaperRatio : public QDialog {
  Q_OBJECT

public:
  TNewPaperRatio(TAppServices *App, QWidget *Owner);

  // In: the line to edit (empty for a new one); out: the new line (unchanged when cancelled).
  QString RatioText;
  QDoubleSpinBox *SWidth, *SHeight;
  QComboBox *PUnit;
  QPushButton *BntOK, *BntCancel;

  static QString Msg(int Number);
  void FormShow();
  void PUnitChange();
  void BntOKClick();

private:
  TAppServices *FApp;
};
