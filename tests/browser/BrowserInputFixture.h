#pragma once
// The browser under test for the list's input and drag and drop: a started main window showing
// a folder the test makes, messages answered without a dialog, and an event loop runner.

#include <functional>
#include <memory>

#include <QStringList>

#include "../app/MainWinTestUtils.h"
#include "TestUtils.h"
#include "browser/MainFrame.h"
#include "platform/Messager.h"

namespace browsertest {

// Runs events for Ms, or until Done (at most 5 s: a loaded machine is slow).
void Settle(int Ms = 40, const std::function<bool()> &Done = {});

// Messages shown through Messager, answered with Answer.
struct TMessages {
  QStringList Shown;
  int Answer = mrOk;
  TMessages();
  ~TMessages();
};

// A started, shown main window in the browser layout (1100 x 700), settings changed by Adjust.
std::unique_ptr<TMainWin> Browser(const std::function<void(TProgramSettings &)> &Adjust = {});

// The names of the listed items in list order.
QStringList Names(const TMainFrame &Fr);

} // namespace browsertest
