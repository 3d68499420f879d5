#pragma once
// TRenameFileWindow: asks for the new name of a file or folder. The caller sets OldName (name
// only), NewName (= OldName) and IsFolder after creating it, shows it modally and reads NewName,
// which only OK changes; the caller renames when it differs. A name that would leave the folder
// ("/", NUL, "." or "..") is refused. GUI thread.

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TMyStringCollection10;

class TRenameFileWindow : public QDialog {
  Q_OBJECT

public:
  explicit TRenameFileWindow(QWidget *Parent = nullptr);

  QLabel *Label_oldName;
  QLabel *TypeText;
  QLabel *Label_Newname;
  QLineEdit *newNameEdit;
  QCheckBox *ChkExtension;
  QPushButton *BntOK;
  QPushButton *BntCancel;
  // S01 "New name cannot be empty!" .. S07 (the refused characters).
  TMyStringCollection10 *MyStringCollection;

  QString OldName;
  QString NewName;
  bool IsFolder = false;

  void FormCreate();
  void FormShow();
  void ChkExtensionClick();
  void BntOKClick();
  void BntCancelClick();
  void FormClose();

protected:
  void showEvent(QShowEvent *Event) override;
  void keyPressEvent(QKeyEvent *Event) override;
  void done(int Result) override;

private:
  QString Msg(int Number) const;
};
