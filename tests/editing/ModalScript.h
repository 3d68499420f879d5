#pragma once
// Plays the user inside a dialog's modal loop: Script runs once the loop of Dialog's exec()
// runs, not while showing the dialog still lets waiting events through (a close then would
// leave exec() waiting for ever).

#include <functional>

#include <QDialog>
#include <QThread>
#include <QTimer>

namespace editingtest {

// Call right before Dialog->exec().
inline void WhenModalLoopRuns(QDialog *Dialog, std::function<void()> Script) {
  const int Outer = QThread::currentThread()->loopLevel();
  auto *Poll = new QTimer(Dialog);
  Poll->setInterval(10);
  QObject::connect(Poll, &QTimer::timeout, Dialog, [Poll, Outer, Script = std::move(Script)] {
    if (QThread::currentThread()->loopLevel() <= Outer)
      return;
    Poll->stop();
    Poll->deleteLater();
    Script();
  });
  Poll->start();
}

} // namespace editingtest
