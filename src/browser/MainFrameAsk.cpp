// The frame's question that the user may switch off.

#include "MainFrame.h"

#include <QCheckBox>
#include <QLabel>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "browser/MessageWithNoMorebox.h"

namespace {

// Puts a question in a modal box whose check box can switch it off for good. The public variants
// and the Esc question all end here, differing in how they find the flag. A flag that is already
// false answers true with no box shown.
bool AskWithBox(TMainFrame &Fr, TMainWin *Owner, const QString &Question, int ExtraHeight, bool *AskAgain) {
  if (AskAgain && !*AskAgain)
    return true;
  bool Accepted = true, NoMore = false;
  try {
    TMessageWithNoMorebox Box(Owner);
    Box.ExtraHeight = ExtraHeight;
    Box.Question->setText(Question);
    Fr.ShowModalForm(&Box);
    NoMore = Box.ChkNoMore->isChecked();
    Accepted = Box.Accepted;
  } catch (...) {
    return true; // the setting stays
  }
  // A refusal with the box ticked changes nothing; storing it would make later calls answer true
  // unasked.
  if (Accepted && NoMore && AskAgain)
    *AskAgain = false;
  return Accepted;
}

} // namespace

bool TMainFrame::AskWithNoMoreOption(const QString &Question, bool &AskAgain) {
  return AskWithBox(*this, FOwner, Question, 0, &AskAgain);
}

bool TMainFrame::AskWithNoMoreOption(const QString &Question, int ExtraHeight, int Kind, int, int, int) {
  TProgramSettings &S = Settings();
  // Any other Kind leaves the pointer null, so the box is shown each time and a tick is not kept.
  bool *AskAgain = Kind == 1   ? &S.ConfirmOnESCExit
                   : Kind == 2 ? &S.ConfirmOnLosslessRotate
                   : Kind == 3 ? &S.EmailAskConfirmation
                               : nullptr;
  return AskWithBox(*this, FOwner, Question, ExtraHeight, AskAgain);
}

bool TMainFrame::ConfirmEscExit() {
  return AskWithNoMoreOption(Msg(83), Settings().ConfirmOnESCExit);
}
