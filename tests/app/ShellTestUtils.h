/*
 * While it lives, a hook stores each box's text, type and buttons and returns the set answer.
 */
#pragma once
// Message boxes of the shell tests: every box is recorded and answered without a dialog.

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/Messager.h"

namespace twtest {

class TMessageRecorder {
public:
  explicit TMessageRecorder(int Answer = mrOk) : FAnswer(Answer) {
    TMessager::SetAnswerHook([this](const QString &Msg, TMsgDlgType Type, TMsgDlgButtons Buttons) {
      Texts << Msg;
      Types << Type;
      ButtonSets << Buttons;
      return FAnswer;
    });
  }
  ~TMessageRecorder() { TMessager::SetAnswerHook(nullptr); }
  // The hook holds this object's address, so a copy's destructor would remove the hook while the
  // first recorder still needs it.
  TMessageRecorder(const TMessageRecorder &) = delete;
  TMessageRecorder &operator=(const TMessageRecorder &) = delete;
  void SetAnswer(int Answer) { FAnswer = Answer; }
  // Empties the three lists together, so equal indexes keep meaning the same box.
  void Clear() {
    Texts.clear();
    Types.clear();
    ButtonSets.clear();
  }

  QStringList Texts;
  QList<TMsgDlgType> Types;
  QList<TMsgDlgButtons> ButtonSets;

private:
  int FAnswer;
};

} // namespace twtest
