/*
 * Edits the stored paper sizes in a list widget and writes them back to the settings only on OK.
 * FormShow must run before the user works with the dialog, as it loads the list and resets
 * ListChanged; later changes touch the widget alone and set that flag, so Cancel has nothing to
 * reverse. Adding and editing get their text from EditorRunner, which opens TNewPaperRatio.
 * UpdateButtons derives the enabled state from the current row and the row count.
 */
#include "PaperRatioSettings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "app/AppServices.h"
#include "editing/NewPaperRatio.h"
#include "editing/PaperRatio.h"
#include "platform/Messager.h"
#include "platform/ModalForm.h"
#include "platform/WindowUtils.h"

QString TPaperRatioSettings::Msg(int Number) {
  switch (Number) {
  case 1: return QStringLiteral("Load the default sizes ?");
  case 2: return QStringLiteral("Edit Paper Ratio");
  default: return {};
  }
}

TPaperRatioSettings::TPaperRatioSettings(TAppServices *App, QWidget *Owner) : QDialog(Owner), FApp(App) {
  setObjectName(QStringLiteral("PaperRatioSettings"));
  setWindowTitle(QStringLiteral("Paper Ratio Settings"));
  auto *Label = new QLabel(QStringLiteral("Paper Ratio List:"), this);
  Label->setObjectName(QStringLiteral("Label1"));
  PSizeList = new QListWidget(this);
  PSizeList->setObjectName(QStringLiteral("PSizeList"));
  PSizeList->setSelectionMode(QAbstractItemView::SingleSelection);
  // In-place editing is off so that a line changes only through the entry editor, which checks and
  // formats it; a double click opens that editor instead.
  PSizeList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  auto Button = [this](const char *Name, const char *Text) {
    auto *B = new QPushButton(QString::fromLatin1(Text), this);
    B->setObjectName(QString::fromLatin1(Name));
    // With auto-default off, a focused button such as Remove does not take over the Enter key; OK
    // alone is made the default below.
    B->setAutoDefault(false);
    return B;
  };
  BntAdd = Button("BntAdd", "Add");
  BntEdit = Button("BntEdit", "Edit");
  BntRemove = Button("BntRemove", "Remove");
  BntDefaults = Button("BntDefaults", "Defaults");
  BntOK = Button("BntOK", "OK");
  BntCancel = Button("BntCancel", "Cancel");
  BntOK->setDefault(true);
  auto Arrow = [this](const char *Name, QStyle::StandardPixmap Icon, const char *Hint) {
    auto *B = new QToolButton(this);
    B->setObjectName(QString::fromLatin1(Name));
    B->setIcon(style()->standardIcon(Icon));
    B->setToolTip(QString::fromLatin1(Hint));
    return B;
  };
  BntUp = Arrow("BntUp", QStyle::SP_ArrowUp, "Move up");
  BntDown = Arrow("BntDown", QStyle::SP_ArrowDown, "Move down");

  auto *Side = new QVBoxLayout;
  for (QWidget *W : {static_cast<QWidget *>(BntAdd), static_cast<QWidget *>(BntEdit),
                     static_cast<QWidget *>(BntRemove)})
    Side->addWidget(W);
  auto *Arrows = new QHBoxLayout;
  Arrows->addWidget(BntUp);
  Arrows->addWidget(BntDown);
  Side->addLayout(Arrows);
  Side->addStretch(1);
  Side->addWidget(BntDefaults);
  auto *Grid = new QGridLayout;
  Grid->addWidget(Label, 0, 0);
  Grid->addWidget(PSizeList, 1, 0);
  Grid->addLayout(Side, 1, 1);
  auto *Bottom = new QHBoxLayout;
  Bottom->addStretch(1);
  Bottom->addWidget(BntOK);
  Bottom->addWidget(BntCancel);
  auto *Main = new QVBoxLayout(this);
  Main->addLayout(Grid, 1);
  Main->addLayout(Bottom);

  connect(PSizeList, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
  connect(PSizeList, &QListWidget::itemDoubleClicked, this, [this] { BntEditClick(); });
  connect(BntAdd, &QPushButton::clicked, this, [this] { BntAddClick(); });
  connect(BntEdit, &QPushButton::clicked, this, [this] { BntEditClick(); });
  connect(BntRemove, &QPushButton::clicked, this, [this] { BntRemoveClick(); });
  connect(BntUp, &QToolButton::clicked, this, [this] { MoveItem(-1); });
  connect(BntDown, &QToolButton::clicked, this, [this] { MoveItem(1); });
  connect(BntDefaults, &QPushButton::clicked, this, [this] { BntDefaultsClick(); });
  connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
  connect(BntCancel, &QPushButton::clicked, this, [this] { reject(); });

  // A cancelled editor leaves RatioText as it was passed in, so adding gets an empty text back and
  // editing gets the old line. Both callers read that as "nothing to do", and a replacement runner
  // has to keep to it.
  EditorRunner = [this](const QString &Text, bool Editing) {
    TNewPaperRatio Editor(FApp, this);
    if (Editing)
      Editor.setWindowTitle(Msg(2));
    Editor.RatioText = Text;
    Editor.FormShow();
    ShowModal(&Editor);
    return Editor.RatioText;
  };
  SelectedIndex = -1;
  if (TMainWin *W = FApp->OwnerWindow())
    W->ApplyLanguage(this);
}

void TPaperRatioSettings::FormShow() {
  if (TMainWin *W = FApp->OwnerWindow()) {
    W->SetFormClientSize(this, 264, 334);
    W->CenterOnMainMonitor(this);
  }
  PSizeList->clear();
  PSizeList->addItems(PaperListLines(QString(FApp->Settings().PaperSizeList)));
  // No row is current at the start, so Edit, Remove and the arrows stay disabled until the user
  // picks an entry.
  PSizeList->setCurrentRow(-1);
  ListChanged = false;
  UpdateButtons();
}

// With three rows, row 0 allows only Down, row 1 both arrows and row 2 only Up. Call it after a
// change in the number of rows too, since the current row may keep its number and then no signal
// arrives.
void TPaperRatioSettings::UpdateButtons() {
  const int I = PSizeList->currentRow();
  const bool Sel = I >= 0 && I < PSizeList->count();
  BntEdit->setEnabled(Sel);
  BntRemove->setEnabled(Sel);
  BntUp->setEnabled(Sel && I > 0);
  BntDown->setEnabled(Sel && I < PSizeList->count() - 1);
}

// Expects the list to be in its new state already. The direct UpdateButtons call covers an Index
// that was current before, for which currentRowChanged is not emitted.
void TPaperRatioSettings::SelectItem(int Index) {
  PSizeList->setCurrentRow(Index);
  if (QListWidgetItem *Item = PSizeList->item(Index))
    PSizeList->scrollToItem(Item);
  PSizeList->setFocus();
  UpdateButtons();
}

void TPaperRatioSettings::BntAddClick() {
  try {
    const QString Text = EditorRunner(QString(), false);
    if (Text.isEmpty())
      return;
    PSizeList->addItem(Text);
    SelectItem(PSizeList->count() - 1);
    ListChanged = true;
  } catch (...) {
  }
}

void TPaperRatioSettings::BntEditClick() {
  try {
    const int I = PSizeList->currentRow();
    if (I < 0 || I >= PSizeList->count())
      return;
    const QString Old = PSizeList->item(I)->text();
    const QString Text = EditorRunner(Old, true);
    // An unchanged line, which is also what a cancelled editor returns, must not mark the list as
    // changed.
    if (Text.isEmpty() || Text == Old)
      return;
    PSizeList->item(I)->setText(Text);
    SelectItem(I);
    ListChanged = true;
  } catch (...) {
  }
}

void TPaperRatioSettings::BntRemoveClick() {
  try {
    const int I = PSizeList->currentRow();
    if (I < 0 || I >= PSizeList->count())
      return;
    // Worked out while the row still counts. Of three rows, removing row 2 selects row 1, and
    // removing row 1 selects the entry that moves up into its place; removing the only row leaves
    // nothing selected.
    const bool WasLast = I == PSizeList->count() - 1;
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete PSizeList->takeItem(I);
    if (WasLast && I > 0)
      SelectItem(I - 1);
    else if (I < PSizeList->count())
      SelectItem(I);
    else
      PSizeList->setCurrentRow(-1);
    ListChanged = true;
    PSizeList->setFocus();
    UpdateButtons();
  } catch (...) {
  }
}

// Delta is -1 for up and 1 for down. A target row beyond either end changes nothing, so the first
// entry cannot go up nor the last one down.
void TPaperRatioSettings::MoveItem(int Delta) {
  const int I = PSizeList->currentRow(), J = I + Delta;
  if (I < 0 || J < 0 || J >= PSizeList->count())
    return;
  SwapListViewItems(PSizeList, I, J);
  // The selection follows the entry, so repeated clicks keep moving the same one.
  SelectItem(J);
  ListChanged = true;
}

void TPaperRatioSettings::BntDefaultsClick() {
  if (FApp->GetMessager()->MessageDlg(Msg(1), mtConfirmation, mbYesNo) != mrYes)
    return;
  // Only the widget is refilled; the stored list stays as it is until OK.
  PSizeList->clear();
  PSizeList->addItems(PaperListLines(DefaultPaperSizes()));
  ListChanged = true;
  UpdateButtons();
}

void TPaperRatioSettings::BntOKClick() {
  // Without a change the setting is not rewritten, which keeps the stored text exactly as it was,
  // including its line endings and empty lines.
  if (ListChanged) {
    QStringList Lines;
    for (int I = 0; I < PSizeList->count(); ++I)
      Lines << PSizeList->item(I)->text();
    FApp->Settings().PaperSizeList = AnsiString(PaperListText(Lines));
  }
  // Without a current row the value is -1, which passes the comparison and is kept. Otherwise the
  // index counts in the list as it stands at OK, after any moves and removals.
  SelectedIndex = PSizeList->currentRow() < PSizeList->count() ? PSizeList->currentRow() : -1;
  accept();
}
