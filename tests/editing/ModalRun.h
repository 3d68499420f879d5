#pragma once
// Opens a dialog through a viewer command, runs it modally and plays the user inside its loop.

#include <functional>

#include <gtest/gtest.h>

#include <QDialog>
#include <QTest>

#include "ModalScript.h"
#include "platform/ModalForm.h"

namespace editingtest {

// Command opens the dialog; Act plays the user once the dialog shows; a dialog still open
// afterwards is cancelled.
inline void RunModalCommand(const std::function<void()> &Command, const std::function<void(QDialog &)> &Act) {
  bool Ran = false;
  SetModalFormHook([&](QDialog *D) {
    WhenModalLoopRuns(D, [&Act, &Ran, D] {
      Ran = true;
      if (QTest::qWaitForWindowExposed(D))
        Act(*D);
      if (D->isVisible())
        D->reject();
    });
    return D->exec() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
  });
  Command();
  SetModalFormHook(nullptr);
  EXPECT_TRUE(Ran) << "no dialog was opened";
}

} // namespace editingtest
