/*
 * Builds the donation dialog in code and ties its check box to the program settings. The
 * constructor creates and lays out the widgets before FormCreate applies the main window's
 * language to them. Showing the window places it and loads the box; done, through which accept and
 * reject both end, stores the box again.
 */
#include "DonateWindow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/FormPlacement.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "app/WebAddresses.h"

TDonateWindow::TDonateWindow(QWidget *Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("DonateWindow"));
  setWindowTitle(QStringLiteral("Make a Donation"));
  Label1 = new QLabel(QStringLiteral("Thank you for using Tallowick!"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  QFont Big = Label1->font();
  // A base font of 10 points gives 14.
  Big.setPointSizeF(Big.pointSizeF() * 1.4);
  Big.setBold(true);
  Label1->setFont(Big);
  Label2 = new QLabel(
      QStringLiteral("Tallowick is free. If it saves you time, please consider a donation: it keeps "
                     "the program growing, with new formats, tools and fixes for everyone."),
      this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setWordWrap(true);
  Image3 = new QToolButton(this);
  Image3->setObjectName(QStringLiteral("Image3"));
  Image3->setToolTip(QStringLiteral("Make a Donation"));
  // An icon theme may lack this name; the icon is then null and the style's own stands in.
  QIcon Heart = QIcon::fromTheme(QStringLiteral("emblem-favorite"));
  if (Heart.isNull())
    Heart = style()->standardIcon(QStyle::SP_DialogYesButton);
  Image3->setIcon(Heart);
  Image3->setIconSize(QSize(64, 64));
  Image3->setAutoRaise(true);
  Image3->setCursor(Qt::PointingHandCursor);
  BntHowToRegister = new QPushButton(QStringLiteral("Make a Donation"), this);
  BntHowToRegister->setObjectName(QStringLiteral("BntHowToRegister"));
  BntClose = new QPushButton(QStringLiteral("Close"), this);
  BntClose->setObjectName(QStringLiteral("BntClose"));
  // Enter presses Close unless another button has the focus.
  BntClose->setDefault(true);
  for (QPushButton *B : {BntHowToRegister, BntClose})
    B->setMinimumWidth(110);
  ChkShowDialog = new QCheckBox(QStringLiteral("Show this dialog on startup"), this);
  ChkShowDialog->setObjectName(QStringLiteral("ChkShowDialog"));

  auto *Text = new QVBoxLayout;
  Text->setSpacing(10);
  Text->addWidget(Label1);
  Text->addWidget(Label2);
  Text->addStretch();
  auto *Top = new QHBoxLayout;
  Top->setSpacing(16);
  Top->addWidget(Image3, 0, Qt::AlignTop);
  Top->addLayout(Text, 1);
  auto *Buttons = new QHBoxLayout;
  Buttons->addWidget(ChkShowDialog);
  Buttons->addStretch();
  Buttons->addWidget(BntHowToRegister);
  Buttons->addWidget(BntClose);
  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(18, 18, 18, 14);
  Layout->setSpacing(14);
  Layout->addLayout(Top, 1);
  Layout->addLayout(Buttons);

  connect(Image3, &QToolButton::clicked, this, [this] { Image2Click(); });
  connect(BntHowToRegister, &QPushButton::clicked, this, [this] { Image2Click(); });
  connect(BntClose, &QPushButton::clicked, this, [this] { BntCloseClick(); });
  FormCreate();
}

void TDonateWindow::FormCreate() {
  if (MainWin)
    MainWin->ApplyLanguage(this);
}

// Runs at each show, so the box follows the setting's present value. At 29 starts the box is
// hidden, at 30 it appears; without settings it is unticked and hidden.
void TDonateWindow::FormShow() {
  PlaceSharedForm(this, 538, 300);
  const TProgramSettings *S = MainWin ? MainWin->ProgramSettings() : nullptr;
  ChkShowDialog->setChecked(S && S->ShowDonateDialog);
  ChkShowDialog->setVisible(S && S->RunCounts >= 30);
}

void TDonateWindow::showEvent(QShowEvent *Event) {
  FormShow();
  QDialog::showEvent(Event);
}

// Escape leaves by the same way as the Close button.
void TDonateWindow::keyPressEvent(QKeyEvent *Event) {
  if (Event->key() == Qt::Key_Escape) {
    BntCloseClick();
    return;
  }
  QDialog::keyPressEvent(Event);
}

void TDonateWindow::BntCloseClick() {
  reject();
}

void TDonateWindow::Image2Click() {
  OpenWebPage(DonationUrl());
}

// isHidden tells whether the box itself was hidden, where isVisible would also be false for a
// hidden dialog. A box that was not offered leaves the setting alone.
void TDonateWindow::FormClose() {
  if (!ChkShowDialog->isHidden() && MainWin && MainWin->ProgramSettings())
    MainWin->ProgramSettings()->ShowDonateDialog = ChkShowDialog->isChecked();
}

// Stores the setting before the base class ends the dialog, so a caller waiting in exec finds it
// up to date.
void TDonateWindow::done(int Result) {
  FormClose();
  QDialog::done(Result);
}
