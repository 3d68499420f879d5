#pragma once
// TFileTemplateWin: "Template List", the editor of the download window's file-name templates
// (add, edit, remove, move up and down). Modal. In: the list as text (one per line) and the
// index to select; out: Changed, the new text, the selected index and OKTag (1 after OK).

#include <functional>

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

class TFileTemplateWin : public QDialog {
  Q_OBJECT

public:
  explicit TFileTemplateWin(const QString &ListText, int Selected, QWidget *Owner = nullptr);

  bool Changed = false;
  QString ListText;
  int OKTag = 0;
  int SelectedIndex() const;

  QListWidget *TemplateList;
  QLabel *Label4, *Label5;
  QPushButton *BntAdd, *BntEdit, *BntRemove, *BntExUp, *BntExDn, *BntOK, *Button7;

  void UpdateButtons();
  void BntAddClick();
  void BntEditClick();
  void BntRemoveClick();
  void Move(int Step);
  void BntOKClick();

  // The input box used by Add and Edit (tests replace it): false when cancelled.
  std::function<bool(const QString &Caption, const QString &Prompt, QString &Value)> InputBox;

protected:
  void keyPressEvent(QKeyEvent *Event) override;
};
