#pragma once
// TPaperRatioSettings: the list dialog of the crop board's paper ratios (the setting
// PaperSizeList); TNewPaperRatio (NewPaperRatio.h) edits one entry. Modal, GUI thread.

#include <functional>

#include <QDialog>

class QListWidget;
class QPushButton;
class QToolButton;
class TAppServices;

class TPaperRatioSettings : public QDialog {
  Q_OBJECT

public:
  TPaperRatioSettings(TAppServices *App, QWidget *Owner);

  // The list was changed since the dialog showed; the entry selected at OK (-1 otherwise).
  bool ListChanged = false;
  int SelectedIndex = -1;

  QListWidget *PSizeList;
  QPushButton *BntOK, *BntCancel, *BntAdd, *BntEdit, *BntRemove, *BntDefaults;
  QToolButton *BntUp, *BntDown;

  // Texts S01 and S02.
  static QString Msg(int Number);
  // Runs the entry editor on Text (empty: a new entry); the new line, or Text when cancelled.
  // Tests replace it.
  std::function<QString(const QString &Text, bool Editing)> EditorRunner;

  void FormShow();
  void UpdateButtons();
  void BntAddClick();
  void BntEditClick();
  void BntRemoveClick();
  void MoveItem(int Delta);
  void BntDefaultsClick();
  void BntOKClick();

private:
  void SelectItem(int Index);
  TAppServices *FApp;
};
