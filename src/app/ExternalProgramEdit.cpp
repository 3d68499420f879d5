/*
 * Edits the display name and parameters of an external program, whose own name is shown as plain
 * text. The message texts are stored before FormCreate applies the main window's language. OK and
 * Cancel end the dialog through accept and reject and also leave 1 or 0 in Tag; OK first insists
 * on a display name.
 */
#include "ExternalProgramEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/FormPlacement.h"
#include "app/MainWin.h"
#include "settings/StringCollection10.h"
#include "platform/Messager.h"

namespace {

// (filepath) keeps its closing slash, which is why the long example joins it to the body name
// directly: /images/ and ABC give /images/ABC.ppm.
const char *const TipLines[] = {
    "(filename) - the full name of the file including the path",
    "(filepath) - the path of the file",
    "(filebodyWithExt) - the body part of the file name WITH extension",
    "(filebodyWithoutExt) - the body part of the file name WITHOUT extension",
    "",
    "Take /images/ABC.jpg for example:",
    "   Example1: (filename)=/images/ABC.jpg",
    "   Example2: (filepath)=/images/",
    "   Example3: (filebodyWithExt)=ABC.jpg",
    "   Example4: (filebodyWithoutExt)=ABC",
    "",
    "A complicated example:",
    "   -q -h (filename) (filepath)(filebodyWithoutExt).ppm",
    "   is equal to:",
    "   -q -h /images/ABC.jpg /images/ABC.ppm",
};

} // namespace

TExternalProgramEdit::TExternalProgramEdit(QWidget *Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("ExternalProgramEdit"));
  setWindowTitle(QStringLiteral("External Program"));
  const auto NewLabel = [this](const char *Name, const char *Text) {
    auto *L = new QLabel(QString::fromLatin1(Text), this);
    L->setObjectName(QString::fromLatin1(Name));
    return L;
  };
  Label1 = NewLabel("Label1", "Display name:");
  Label2 = NewLabel("Label2", "Parameters:");
  Label3 = NewLabel("Label3", "Program:");
  // Starts empty, and no method here fills it.
  ProgramText = NewLabel("ProgramText", "");
  QFont Bold = ProgramText->font();
  Bold.setBold(true);
  ProgramText->setFont(Bold);
  ProgramText->setTextInteractionFlags(Qt::TextSelectableByMouse);
  EditDisplayName = new QLineEdit(this);
  EditDisplayName->setObjectName(QStringLiteral("EditDisplayName"));
  Label1->setBuddy(EditDisplayName);
  Parameters = new QLineEdit(this);
  Parameters->setObjectName(QStringLiteral("Parameters"));
  Label2->setBuddy(Parameters);
  BntRename = new QPushButton(QStringLiteral("?"), this);
  BntRename->setObjectName(QStringLiteral("BntRename"));
  BntRename->setToolTip(QStringLiteral("Tips"));
  // The height serves as the width too, which makes the button about square.
  BntRename->setFixedWidth(BntRename->sizeHint().height());
  // Fills in BntOK and BntCancel, so it has to come before the layout and the connections that use
  // them.
  CreateOkCancelButtons(this, BntOK, BntCancel, 85);

  auto *Grid = new QGridLayout;
  Grid->setHorizontalSpacing(10);
  Grid->setVerticalSpacing(8);
  Grid->addWidget(Label3, 0, 0);
  Grid->addWidget(ProgramText, 0, 1, 1, 2);
  Grid->addWidget(Label1, 1, 0);
  Grid->addWidget(EditDisplayName, 1, 1, 1, 2);
  Grid->addWidget(Label2, 2, 0);
  Grid->addWidget(Parameters, 2, 1);
  Grid->addWidget(BntRename, 2, 2);
  Grid->setColumnStretch(1, 1);
  auto *Buttons = new QHBoxLayout;
  Buttons->addStretch();
  Buttons->addWidget(BntOK);
  Buttons->addWidget(BntCancel);
  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(12, 12, 12, 12);
  Layout->setSpacing(12);
  Layout->addLayout(Grid);
  Layout->addStretch();
  Layout->addLayout(Buttons);

  MyStringCollection = new TMyStringCollection10(this);
  MyStringCollection->SetName(QStringLiteral("MyStringCollection"));
  QStringList Tips;
  for (const char *Line : TipLines)
    Tips << QString::fromLatin1(Line);
  // The English texts go in before FormCreate; set after it, they would replace whatever
  // ApplyLanguage had put there.
  MyStringCollection->SetS01("Display name cannot be empty.");
  MyStringCollection->SetS02(Tips.join(QStringLiteral("\r\n")));

  connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
  connect(BntCancel, &QPushButton::clicked, this, [this] { BntCancelClick(); });
  connect(BntRename, &QPushButton::clicked, this, [this] { BntRenameClick(); });
  FormCreate();
}

void TExternalProgramEdit::FormCreate() {
  if (MainWin)
    MainWin->ApplyLanguage(this);
}

void TExternalProgramEdit::FormShow() {
  PlaceSharedForm(this, 397, 144);
}

void TExternalProgramEdit::FormActivate() {
  EditDisplayName->setFocus();
}

// The zero timer runs once control is back in the event loop. With this as its context, the call
// is dropped if the dialog is destroyed first.
void TExternalProgramEdit::showEvent(QShowEvent *Event) {
  FormShow();
  QDialog::showEvent(Event);
  // Once the window is up, as on its activation.
  QTimer::singleShot(0, this, [this] { FormActivate(); });
}

// A name of blanks alone counts as empty. Trimming serves the test only, so blanks around a real
// name stay in the field. After a refusal the dialog stays open with Tag unchanged.
void TExternalProgramEdit::BntOKClick() {
  if (EditDisplayName->text().trimmed().isEmpty()) {
    MessageDlg(MyStringCollection->S01(), mtInformation, mbOKOnly);
    EditDisplayName->setFocus();
    return;
  }
  Tag = 1;
  accept();
}

// Resetting Tag matters when the same dialog is shown again after an OK that left 1.
void TExternalProgramEdit::BntCancelClick() {
  Tag = 0;
  reject();
}

void TExternalProgramEdit::BntRenameClick() {
  MessageDlg(MyStringCollection->S02(), mtInformation, mbOKOnly);
}

// Escape is caught here because the base class would reject without clearing Tag.
void TExternalProgramEdit::keyPressEvent(QKeyEvent *Event) {
  if (Event->key() == Qt::Key_Escape) {
    BntCancelClick();
    return;
  }
  QDialog::keyPressEvent(Event);
}
