/*
 * Runs a dialog that turns typed text into a checked new name and hands it back in NewName; the
 * file itself is not renamed here. The constructor builds the controls and message texts, and each
 * show copies OldName into the form through FormShow. From then on the "Show extension" box
 * rewrites the edit field, while BntOKClick validates the text, puts back a hidden extension and
 * accepts. OldName, IsFolder and the state of the box are shared by these steps, so the caller has
 * to set the first two between construction and showing. Every ending passes through done, which
 * saves the state of the box.
 */
#include "RenameFileWindow.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/FormPlacement.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "settings/StringCollection10.h"
#include "app/AppServices.h"
#include "controls/FolderScan.h"
#include "platform/Messager.h"
#include "platform/WindowUtils.h"

namespace {

// The extension with its dot from the last ".", as the name writes it; "" when none.
QString ExtensionOf(const QString &Name) {
  // The last dot decides: "a.tar.gz" gives ".gz", "name." gives "." and ".profile" gives the whole
  // name.
  const qsizetype Dot = Name.lastIndexOf(u'.');
  return Dot >= 0 ? Name.mid(Dot) : QString();
}

// Through the browser's message box when it exists.
int Ask(const QString &Text, TMsgDlgType Type, TMsgDlgButtons Buttons) {
  // The global MessageDlg covers the case where the main window's services or their message box do
  // not exist.
  if (TAppServices *App = AppServicesOf(MainWin); App && App->GetMessager())
    return App->GetMessager()->MessageDlg(Text, Type, Buttons);
  return MessageDlg(Text, Type, Buttons);
}

// On Linux "/" and NUL are the two characters a file name cannot hold, while "." and ".." name
// directories that already exist.
bool LeavesTheFolder(const QString &Name) {
  return Name.contains(u'/') || Name.contains(QChar(0)) || Name == u"." || Name == u"..";
}

} // namespace

TRenameFileWindow::TRenameFileWindow(QWidget *Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("RenameFileWindow"));
  setWindowTitle(QStringLiteral("Rename"));
  const auto NewLabel = [this](const char *Name, const char *Text) {
    auto *L = new QLabel(QString::fromLatin1(Text), this);
    L->setObjectName(QString::fromLatin1(Name));
    return L;
  };
  Label_oldName = NewLabel("Label_oldName", "");
  QFont Bold = Label_oldName->font();
  Bold.setBold(true);
  Label_oldName->setFont(Bold);
  Label_oldName->setTextInteractionFlags(Qt::TextSelectableByMouse);
  TypeText = NewLabel("TypeText", "File Name:");
  Label_Newname = NewLabel("Label_Newname", "Rename to:");
  newNameEdit = new QLineEdit(this);
  newNameEdit->setObjectName(QStringLiteral("newNameEdit"));
  Label_Newname->setBuddy(newNameEdit);
  ChkExtension = new QCheckBox(QStringLiteral("Show extension"), this);
  ChkExtension->setObjectName(QStringLiteral("ChkExtension"));
  // Sets BntOK and BntCancel, which the layout and the connections below use.
  CreateOkCancelButtons(this, BntOK, BntCancel, 85);

  auto *Grid = new QGridLayout;
  Grid->setHorizontalSpacing(10);
  Grid->setVerticalSpacing(8);
  Grid->addWidget(TypeText, 0, 0);
  Grid->addWidget(Label_oldName, 0, 1);
  Grid->addWidget(Label_Newname, 1, 0);
  Grid->addWidget(newNameEdit, 1, 1);
  Grid->setColumnStretch(1, 1);
  auto *Buttons = new QHBoxLayout;
  Buttons->addWidget(ChkExtension);
  Buttons->addStretch();
  Buttons->addWidget(BntOK);
  Buttons->addWidget(BntCancel);
  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(12, 12, 12, 12);
  Layout->setSpacing(12);
  Layout->addLayout(Grid);
  Layout->addLayout(Buttons);

  MyStringCollection = new TMyStringCollection10(this);
  MyStringCollection->SetName(QStringLiteral("MyStringCollection"));
  const char *const Texts[] = {"New name cannot be empty!",
                               "New name has no main part!",
                               "Changed file extension is not supported: cannot proceed!",
                               "File extension has been changed, are you sure?",
                               "Folder Name:",
                               "File Name:",
                               "A name cannot hold \"/\" or be \".\" or \"..\"."};
  // Stores the texts as properties S01 to S07: index 0 becomes "S01", padded to two digits. Msg
  // builds the same key, so the order of Texts fixes the numbers used in the calls, and the bound
  // 7 has to follow the array's length.
  for (int I = 0; I < 7; ++I)
    MyStringCollection->setProperty(
        QStringLiteral("S%1").arg(I + 1, 2, 10, QLatin1Char('0')).toLatin1().constData(),
        QVariant::fromValue(AnsiString(Texts[I])));

  // The clicked signal answers the user and not setChecked, which is why FormShow calls
  // ChkExtensionClick itself.
  connect(ChkExtension, &QCheckBox::clicked, this, [this] { ChkExtensionClick(); });
  connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
  connect(BntCancel, &QPushButton::clicked, this, [this] { BntCancelClick(); });
  FormCreate();
}

// Number counts from 1 as in the S01 to S07 keys, so Msg(5) reads "S05".
QString TRenameFileWindow::Msg(int Number) const {
  return MyStringCollection
      ->property(QStringLiteral("S%1").arg(Number, 2, 10, QLatin1Char('0')).toLatin1().constData())
      .value<AnsiString>();
}

void TRenameFileWindow::FormCreate() {
  if (MainWin)
    MainWin->ApplyLanguage(this);
  newNameEdit->clear();
  OldName.clear();
  NewName.clear();
  IsFolder = false;
}

// For a folder the whole name is put in the field and the extension box goes away, since a dot in
// a folder name starts no extension here. For a file the text comes from ChkExtensionClick, whose
// empty-field branch fills the field that FormCreate cleared.
void TRenameFileWindow::FormShow() {
  PlaceSharedForm(this, 448, 107);
  Label_oldName->setText(OldName);
  if (IsFolder) {
    TypeText->setText(Msg(5));
    ChkExtension->hide();
    newNameEdit->setText(OldName);
  } else {
    TypeText->setText(Msg(6));
    ChkExtension->show();
    {
      const QSignalBlocker Block(ChkExtension);
      // Without a main window or settings the box starts unticked.
      ChkExtension->setChecked(MainWin && MainWin->ProgramSettings() &&
                               MainWin->ProgramSettings()->ShowExtensionInRename);
    }
    ChkExtensionClick();
  }
  newNameEdit->setFocus();
}

void TRenameFileWindow::showEvent(QShowEvent *Event) {
  FormShow();
  QDialog::showEvent(Event);
}

// Rewrites the field to suit the box. Typed text is kept: for OldName "a.jpg", ticking turns "b"
// into "b.jpg" and unticking takes the extension off again. A blank field is refilled from OldName
// instead.
void TRenameFileWindow::ChkExtensionClick() {
  if (IsFolder)
    return;
  const QString Text = newNameEdit->text().trimmed();
  if (!Text.isEmpty()) {
    if (ChkExtension->isChecked())
      newNameEdit->setText(newNameEdit->text() + ExtensionOf(OldName));
    else
      newNameEdit->setText(FileNameWithoutExt(newNameEdit->text()));
  } else {
    newNameEdit->setText(ChkExtension->isChecked() ? OldName : FileNameWithoutExt(OldName));
  }
  newNameEdit->selectAll();
}

// The checks run from the plainest to the one that needs an answer, and each refusal returns with
// the dialog still open and NewName untouched.
void TRenameFileWindow::BntOKClick() {
  QString Name = newNameEdit->text().trimmed();
  if (Name.isEmpty()) {
    Ask(Msg(1), mtError, mbOKOnly);
    return;
  }
  if (LeavesTheFolder(Name)) {
    Ask(Msg(7), mtError, mbOKOnly);
    return;
  }
  if (FileNameWithoutExt(Name).isEmpty()) {
    Ask(Msg(2), mtError, mbOKOnly);
    return;
  }
  if (!IsFolder) {
    // With OldName "a.jpg" and the extension hidden, "b.c" becomes "b.c.jpg", while "b.jpg" stays
    // as typed. With it shown, "b" still gains ".jpg", but "b.png" is kept and counts as a change
    // of extension below.
    const QString OldExt = ExtensionOf(OldName), Ext = ExtensionOf(Name);
    // With the extension hidden, a typed suffix is part of the name.
    if (Ext.isEmpty() || (!ChkExtension->isChecked() && Ext != OldExt))
      Name += OldExt;
    // Upper case on both sides lets "a.jpg" become "a.JPG" without a question. NewExt is not empty
    // once the two differ, because a name typed without an extension has just received the old
    // one.
    const QString NewExt = ExtensionOf(Name).toUpper();
    if (OldExt.toUpper() != NewExt) {
      if (!ExtensionFilterFor(0).contains(NewExt)) {
        Ask(Msg(3), mtError, mbOKOnly);
        return;
      }
      if (Ask(Msg(4), mtConfirmation, mbYesNo) != mrYes)
        return;
    }
  }
  NewName = Name;
  accept();
}

void TRenameFileWindow::BntCancelClick() {
  reject();
}

// isHidden tells whether the box itself was hidden, as FormShow does for folders. A folder rename
// therefore leaves the stored preference alone.
void TRenameFileWindow::FormClose() {
  if (!ChkExtension->isHidden() && MainWin && MainWin->ProgramSettings())
    MainWin->ProgramSettings()->ShowExtensionInRename = ChkExtension->isChecked();
}

// accept, reject and the title bar's close button all lead here, so the preference is stored after
// Cancel too.
void TRenameFileWindow::done(int Result) {
  FormClose();
  QDialog::done(Result);
}

void TRenameFileWindow::keyPressEvent(QKeyEvent *Event) {
  if (Event->key() == Qt::Key_Escape) {
    BntCancelClick();
    return;
  }
  QDialog::keyPressEvent(Event);
}
