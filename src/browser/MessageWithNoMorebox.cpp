/*
 * Lays out a modal question and turns the user's choice into a dialog result plus the Accepted
 * flag. The constructor builds the controls and then has the main window translate them. Showing
 * the dialog runs FormShow, which sizes it from the text set by then and clears the old answer. OK
 * sets Accepted; Cancel and Escape share one path that leaves it false.
 */
#include "MessageWithNoMorebox.h"

#include <algorithm>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/FormPlacement.h"
#include "app/MainWin.h"

TMessageWithNoMorebox::TMessageWithNoMorebox(QWidget *Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("MessageWithNoMorebox"));
  setWindowTitle(QStringLiteral("Tallowick"));
  // CustomizeWindowHint with just the title hint leaves the title bar without a close button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  const int IconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(IconSize));
  Image1->setAlignment(Qt::AlignTop);
  Question = new QLabel(this);
  Question->setObjectName(QStringLiteral("Question"));
  // Without wrapping, the label's size hint is as wide as its longest line, which FormShow relies
  // on.
  Question->setWordWrap(false);
  Question->setTextFormat(Qt::PlainText);
  CreateOkCancelButtons(this, BntOK, BntCancel, 90);
  ChkNoMore = new QCheckBox(QStringLiteral("Do not show this dialog again"), this);
  ChkNoMore->setObjectName(QStringLiteral("ChkNoMore"));

  auto *Top = new QHBoxLayout;
  Top->setSpacing(14);
  Top->addWidget(Image1, 0, Qt::AlignTop);
  Top->addWidget(Question, 1, Qt::AlignVCenter);
  auto *Buttons = new QHBoxLayout;
  Buttons->addStretch();
  Buttons->addWidget(BntOK);
  Buttons->addSpacing(12);
  Buttons->addWidget(BntCancel);
  Buttons->addStretch();
  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(16, 16, 16, 12);
  Layout->setSpacing(12);
  Layout->addLayout(Top, 1);
  Layout->addLayout(Buttons);
  Layout->addWidget(ChkNoMore);

  connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
  connect(BntCancel, &QPushButton::clicked, this, [this] { BntCancelClick(); });
  FormCreate();
}

void TMessageWithNoMorebox::FormCreate() {
  if (MainWin)
    MainWin->ApplyLanguage(this);
}

void TMessageWithNoMorebox::FormShow() {
  // Wide enough for the question, its extra lines below; the layout places the controls.
  const int Width = std::max(Question->sizeHint().width() + 130, sizeHint().width());
  // An ExtraHeight of 40 asks for 153 pixels, unless the layout needs more.
  const int Height = std::max(ExtraHeight + 113, sizeHint().height());
  PlaceSharedForm(this, Width, Height);
  Accepted = false;
  BntOK->setFocus();
}

void TMessageWithNoMorebox::showEvent(QShowEvent *Event) {
  FormShow();
  QDialog::showEvent(Event);
}

void TMessageWithNoMorebox::BntOKClick() {
  Accepted = true;
  accept();
}

void TMessageWithNoMorebox::BntCancelClick() {
  reject();
}

void TMessageWithNoMorebox::keyPressEvent(QKeyEvent *Event) {
  if (Event->key() == Qt::Key_Escape) {
    BntCancelClick();
    // Returning here keeps QDialog's own Escape handling from rejecting a second time.
    return;
  }
  QDialog::keyPressEvent(Event);
}
