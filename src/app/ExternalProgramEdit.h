#pragma once
// TExternalProgramEdit: edits the display name and the parameters of one external program. The
// caller fills ProgramText, EditDisplayName and Parameters, shows it modally and reads Tag: 1
// after OK (the display name is then not empty), 0 after Cancel or Esc. GUI thread.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TMyStringCollection10;

class TExternalProgramEdit : public QDialog {
  Q_OBJECT

public:
  explicit TExternalProgramEdit(QWidget *Parent = nullptr);

  QLabel *Label1;      // "Display name:"
  QLabel *Label2;      // "Parameters:"
  QLabel *Label3;      // "Program:"
  QLabel *ProgramText; // the program's file name
  QLineEdit *EditDisplayName;
  QLineEdit *Parameters;
  QPushButton *BntOK;
  QPushButton *BntCancel;
  QPushButton *BntRename; // "?": the tips
  // S01 "Display name cannot be empty.", S02 the tips on the parameter macros.
  TMyStringCollection10 *MyStringCollection;

  int Tag = 0;

  void FormCreate();
  void FormShow();
  void FormActivate();
  void BntOKClick();
  void BntCancelClick();
  void BntRenameClick();

protected:
  void showEvent(QShowEvent *Event) override;
  void keyPressEvent(QKeyEvent *Event) override;
};
