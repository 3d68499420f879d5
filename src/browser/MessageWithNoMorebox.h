#pragma once
// TMessageWithNoMorebox: a question with OK and Cancel and a "Do not show this dialog again"
// box, created and freed for each question by TMainFrame::AskWithNoMoreOption. The caller sets
// ExtraHeight and the question's text, shows it modally and reads Accepted and ChkNoMore.
// GUI thread.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

class TMessageWithNoMorebox : public QDialog {
  Q_OBJECT

public:
  explicit TMessageWithNoMorebox(QWidget *Parent = nullptr);

  QLabel *Image1;
  QLabel *Question;
  QPushButton *BntOK, *BntCancel;
  QCheckBox *ChkNoMore;

  int ExtraHeight = 0;
  bool Accepted = false;

  void FormCreate();
  void FormShow();
  void BntOKClick();
  void BntCancelClick();

protected:
  void showEvent(QShowEvent *Event) override;
  void keyPressEvent(QKeyEvent *Event) override;
};
