/*
 * Edits a list of file-name templates in a modal dialog and hands the result back through
 * ListText. The constructor splits the given text into rows; the add, edit, remove and move
 * handlers work on those rows and set Changed once they altered something. The rows are the
 * working copy, so nothing reaches ListText before BntOKClick, and a cancelled dialog leaves
 * ListText empty and OKTag at 0.
 */
#include "FileTemplateWin.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/InputBox.h"
#include "app/MainWin.h"

TFileTemplateWin::TFileTemplateWin(const QString &Text, int Selected, QWidget *Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("FileTemplateWin"));
  setWindowTitle(QStringLiteral("Template List"));
  // Set here because Add and Edit call it without a test, and calling an empty std::function
  // throws.
  InputBox = [](const QString &C, const QString &P, QString &V) { return ShowInputBox(C, P, V); };
  auto *Root = new QHBoxLayout(this);
  Root->setContentsMargins(12, 12, 12, 12);
  Root->setSpacing(10);
  auto *Left = new QVBoxLayout;
  TemplateList = new QListWidget;
  TemplateList->setObjectName(QStringLiteral("TemplateList"));
  Left->addWidget(TemplateList, 1);
  Label5 = new QLabel(QStringLiteral("Tips:"));
  Label4 = new QLabel(QStringLiteral("#  - One digit of the sequential number \n$Y - Year,     $M - Month,     $D - "
                                     "Day\n$H - Hour,      $N - Minute,     $S - Second\n$F - Original file name"));
  Label5->setObjectName(QStringLiteral("Label5"));
  Label4->setObjectName(QStringLiteral("Label4"));
  Left->addWidget(Label5);
  Left->addWidget(Label4);
  Root->addLayout(Left, 1);
  auto *Right = new QVBoxLayout;
  auto Button = [this, Right](QPushButton *&B, const char *Name, const QString &Text) {
    B = new QPushButton(Text);
    B->setObjectName(QString::fromLatin1(Name));
    Right->addWidget(B);
  };
  Button(BntAdd, "BntAdd", QStringLiteral("Add"));
  Button(BntEdit, "BntEdit", QStringLiteral("Edit"));
  Button(BntRemove, "BntRemove", QStringLiteral("Remove"));
  Right->addSpacing(8);
  Button(BntExUp, "BntExUp", QString());
  Button(BntExDn, "BntExDn", QString());
  BntExUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
  BntExDn->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  BntExUp->setToolTip(QStringLiteral("Move up"));
  BntExDn->setToolTip(QStringLiteral("Move down"));
  Right->addStretch();
  Button(BntOK, "BntOK", QStringLiteral("OK"));
  Button(Button7, "Button7", QStringLiteral("Cancel"));
  BntOK->setDefault(true);
  Root->addLayout(Right);
  // Empty lines are dropped, so Selected counts the rows that remain and not the lines of Text:
  // with "a", an empty line and "b", the row of "b" is 1.
  for (const QString &L : Text.split(u'\n', Qt::SkipEmptyParts))
    TemplateList->addItem(L);
  if (Selected >= 0 && Selected < TemplateList->count())
    TemplateList->setCurrentRow(Selected);
  // Connected after the rows and the first selection are set, so the first button state comes from
  // the explicit UpdateButtons call below.
  connect(TemplateList, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
  connect(TemplateList, &QListWidget::itemDoubleClicked, this, [this] { BntEditClick(); });
  connect(BntAdd, &QPushButton::clicked, this, [this] { BntAddClick(); });
  connect(BntEdit, &QPushButton::clicked, this, [this] { BntEditClick(); });
  connect(BntRemove, &QPushButton::clicked, this, [this] { BntRemoveClick(); });
  connect(BntExUp, &QPushButton::clicked, this, [this] { Move(-1); });
  connect(BntExDn, &QPushButton::clicked, this, [this] { Move(1); });
  connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
  connect(Button7, &QPushButton::clicked, this, &QDialog::reject);
  UpdateButtons();
  resize(370, 331);
  if (MainWin)
    MainWin->ApplyLanguage(this);
}

// Qt lets the current row be unselected; that counts as no selection here, and the handlers then
// change nothing.
int TFileTemplateWin::SelectedIndex() const {
  return TemplateList->currentItem() && TemplateList->currentItem()->isSelected() ? TemplateList->currentRow() : -1;
}

// With three rows, row 0 can only move down and row 2 only up; an index of -1 disables all four
// buttons.
void TFileTemplateWin::UpdateButtons() {
  const int I = SelectedIndex();
  BntRemove->setEnabled(I >= 0);
  BntEdit->setEnabled(I >= 0);
  BntExUp->setEnabled(I > 0);
  BntExDn->setEnabled(I >= 0 && I < TemplateList->count() - 1);
}

void TFileTemplateWin::BntAddClick() {
  QString V;
  if (!InputBox(QStringLiteral("Add"), QStringLiteral("New Filename Template:"), V) || V.trimmed().isEmpty())
    return;
  TemplateList->addItem(V.trimmed());
  TemplateList->setCurrentRow(TemplateList->count() - 1);
  TemplateList->scrollToItem(TemplateList->currentItem());
  Changed = true;
  UpdateButtons();
}

void TFileTemplateWin::BntEditClick() {
  const int I = SelectedIndex();
  if (I < 0)
    return;
  QString V = TemplateList->item(I)->text();
  if (!InputBox(QStringLiteral("Edit"), QStringLiteral("Change Filename Template:"), V) || V.trimmed().isEmpty())
    return;
  TemplateList->item(I)->setText(V.trimmed());
  TemplateList->setCurrentRow(I);
  Changed = true;
}

void TFileTemplateWin::BntRemoveClick() {
  const int I = SelectedIndex();
  if (I < 0)
    return;
  delete TemplateList->takeItem(I);
  // The row that slid into the gap is selected, or the new last row when the last one went:
  // removing row 4 of 5 gives min(4, 3) = 3.
  if (TemplateList->count() > 0)
    TemplateList->setCurrentRow(std::min(I, TemplateList->count() - 1));
  Changed = true;
  TemplateList->setFocus();
  UpdateButtons();
}

void TFileTemplateWin::Move(int Step) {
  const int I = SelectedIndex(), J = I + Step;
  TemplateList->setFocus();
  if (I < 0 || J < 0 || J >= TemplateList->count())
    return;
  // The item belongs to no list between takeItem and insertItem, so nothing may return in between.
  // J stays valid after the removal: moving row 1 of 3 down inserts at 2, the end of the two rows
  // left.
  QListWidgetItem *Item = TemplateList->takeItem(I);
  TemplateList->insertItem(J, Item);
  TemplateList->setCurrentRow(J);
  TemplateList->scrollToItem(Item);
  Changed = true;
  UpdateButtons();
}

void TFileTemplateWin::BntOKClick() {
  // Without a change ListText stays empty, so the caller has to look at Changed before using it.
  if (Changed) {
    QStringList L;
    for (int I = 0; I < TemplateList->count(); ++I)
      L << TemplateList->item(I)->text();
    ListText = L.join(u'\n');
  }
  OKTag = 1;
  accept();
}

void TFileTemplateWin::keyPressEvent(QKeyEvent *Event) {
  if (Event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(Event);
}
