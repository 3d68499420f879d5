/*
 * Asks the user for one line of text in a modal dialog laid out by hand in pixels. ShowInputBox
 * first offers the question to the installed hook, then gives up if no modal dialog can be shown,
 * and builds the dialog last. Positions are computed from top to bottom, each from the geometry of
 * the widget above, so the order of the layout steps matters.
 */
#include "InputBox.h"

#include <algorithm>

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "app/MainWin.h"
#include "settings/StringCollection10.h"
#include "platform/Messager.h"
#include "platform/ModalForm.h"

namespace {

// A local static is constructed on first use, so the hook can be set or read however early that
// happens.
TInputBoxHook &Hook() {
  static TInputBoxHook H;
  return H;
}

// The button texts come from the main window's translated messages; without a main window, or with
// an empty text, the English words are used.
QString StandardText(bool Ok) {
  QString T;
  if (MainWin && MainWin->StandardMsgs)
    T = Ok ? MainWin->StandardMsgs->S01() : MainWin->StandardMsgs->S02();
  return !T.isEmpty() ? T : Ok ? QStringLiteral("OK") : QStringLiteral("Cancel");
}

} // namespace

void SetInputBoxHook(TInputBoxHook H) {
  Hook() = std::move(H);
}

bool ShowInputBox(const QString &Caption, const QString &Prompt, QString &Value) {
  // Asked before the screen check, so that a hook also answers where no dialog could be shown.
  if (Hook())
    return Hook()(Caption, Prompt, Value);
  if (!CanShowModalDialogs())
    return false;

  QDialog Form(QApplication::activeWindow());
  Form.setWindowTitle(Caption);
  QFont F(QStringLiteral("Tahoma"));
  F.setPointSize(Form.font().pointSize());
  Form.setFont(F);
  // Wide enough for the window manager to show the whole caption beside its icon and buttons
  // (its title font is its own: a fifth more than ours, bold, leaves room).
  QFont TitleFont = QApplication::font();
  TitleFont.setBold(true);
  // A caption 100 pixels wide gives 100 * 6 / 5 + 144 = 264; short captions keep the minimum of
  // 220.
  const int ClientWidth = std::max(220, QFontMetrics(TitleFont).horizontalAdvance(Caption) * 6 / 5 + 6 * 24);
  // Half of the extra width keeps the button pair centred: at 264 the shift is 22, and the buttons
  // start at 37 and 142.
  const int Shift = (ClientWidth - 220) / 2;
  auto *Label = new QLabel(Prompt, &Form);
  Label->setWordWrap(true);
  // As wide as the prompt needs, up to 170 pixels; longer prompts wrap.
  const QRect Text = Label->fontMetrics().boundingRect(QRect(0, 0, 170, 0), Qt::TextWordWrap, Prompt);
  const int LabelWidth = std::min(170, Text.width() + 2);
  Label->setGeometry(10, 12, LabelWidth, Label->heightForWidth(LabelWidth));
  auto *Edit = new QLineEdit(&Form);
  Edit->setMaxLength(255);
  Edit->setText(Value);
  Edit->selectAll();
  // QRect::bottom() is the last row inside the rectangle, hence the + 1 before the gap of 8.
  Edit->setGeometry(Label->x(), Label->geometry().bottom() + 1 + 8, ClientWidth - 20, Edit->sizeHint().height());
  const int ButtonTop = Edit->geometry().bottom() + 1 + 12;
  auto *Ok = new QPushButton(StandardText(true), &Form);
  Ok->setGeometry(15 + Shift, ButtonTop, 85, 25);
  Ok->setDefault(true);
  auto *Cancel = new QPushButton(StandardText(false), &Form);
  Cancel->setGeometry(120 + Shift, ButtonTop, 85, 25);
  QObject::connect(Ok, &QPushButton::clicked, &Form, &QDialog::accept);
  QObject::connect(Cancel, &QPushButton::clicked, &Form, &QDialog::reject);
  Form.setFixedSize(ClientWidth, ButtonTop + 25 + 13);
  if (const QScreen *S = Form.screen())
    Form.move(S->geometry().center() - QPoint(Form.width() / 2, Form.height() / 2));
  // On Cancel the caller's Value stays as it was.
  if (ExecOverOwner(&Form) != QDialog::Accepted)
    return false;
  Value = Edit->text();
  return true;
}
