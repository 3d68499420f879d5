#include "Application.h"

#include <exception>

TApplication::TApplication(int &Argc, char **Argv) : QApplication(Argc, Argv) {
  // The menu bar is drawn in the window: no desktop menu service is looked for.
  setAttribute(Qt::AA_DontUseNativeMenuBar);
}

bool TApplication::notify(QObject *Receiver, QEvent *Event) {
  try {
    return QApplication::notify(Receiver, Event);
  } catch (...) {
    if (!OnException)
      std::terminate();
    OnException();
    return false;
  }
}

void IgnoreException() {}
