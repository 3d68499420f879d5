#pragma once
// The program's message box: a text, a dialog type and a set of buttons; the result is the pressed
// button's modal result. An answer hook (tests) replaces the dialog; without a hook and without a
// screen (offscreen platform) the default button is answered, so nothing blocks.

#include <cstdint>
#include <functional>

#include <QString>

#include "platform/base/Component.h"

class QWidget;

enum TMsgDlgType { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3, mtCustom = 4 };
enum TMsgDlgBtn {
  mbYes = 0, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp
};
// A set of TMsgDlgBtn as bits (1 << button): 4 = OK only, 3 = Yes and No, 11 = Yes, No, Cancel.
using TMsgDlgButtons = uint32_t;
constexpr TMsgDlgButtons MsgButtons(std::initializer_list<TMsgDlgBtn> L) {
  TMsgDlgButtons R = 0;
  for (TMsgDlgBtn B : L)
    R |= 1u << B;
  return R;
}
constexpr TMsgDlgButtons mbOKOnly = 1u << mbOK;
constexpr TMsgDlgButtons mbOKCancel = (1u << mbOK) | (1u << mbCancel);
constexpr TMsgDlgButtons mbYesNo = (1u << mbYes) | (1u << mbNo);
constexpr TMsgDlgButtons mbYesNoCancel = (1u << mbYes) | (1u << mbNo) | (1u << mbCancel);

constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
              mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10;

// The modal result a button gives.
int ModalResultOf(TMsgDlgBtn Button);
// False without a QApplication or on the offscreen and minimal platforms: no dialog could be
// answered there, unless SetModalDialogsOffscreen allows them (the journeys answer them with
// input events).
bool CanShowModalDialogs();
// The window a dialog opens over: the active window, unless a window that stays on top (full
// screen) is shown: a dialog owned by another window would open behind it.
// A window that stays on top of the others (full screen).
bool StaysOnTop(const QWidget *W);
QWidget *DialogOwnerWindow();
void SetModalDialogsOffscreen(bool Allow);

// While it lives, questions open over Owner (a progress window of the job that asks them), so
// that the job's own window never covers them. Nests; GUI thread only.
class TQuestionOwner {
public:
  explicit TQuestionOwner(QWidget *Owner);
  ~TQuestionOwner();
  TQuestionOwner(const TQuestionOwner &) = delete;
  TQuestionOwner &operator=(const TQuestionOwner &) = delete;

private:
  QWidget *FPrevious;
};

class TMessager : public TComponent {
  Q_OBJECT

public:
  using TAnswerHook = std::function<int(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons)>;

  explicit TMessager(QObject *AOwner = nullptr);

  // Shows the box modally over the active window and returns the pressed button's modal result.
  int MessageDlg(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx = 0);
  // Button width in pixels and translated captions (empty: the built-in English caption).
  int ButtonWidth = 75;
  void SetButtonCaption(TMsgDlgBtn Button, const QString &Caption);
  QString ButtonCaption(TMsgDlgBtn Button) const;

  // Replaces every message box of the process (nullptr restores the dialogs).
  static void SetAnswerHook(TAnswerHook Hook);
  // Inside a hook call: the modal result of the box's default button.
  static int HookDefaultResult();

private:
  QString FCaptions[mbHelp + 1];
};

// The platform's standard message dialog, with the same hook and results.
int MessageDlg(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx = 0);
// The standard message dialog whose default button (and focus) is the one giving DefaultResult
// (the usual default when no button gives it); without a screen that result is answered.
int MessageDlgWithDefault(const QString &Text, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpContext,
                          int DefaultResult);
