#include "Application.h"

#include <exception>

TApplication::TApplication(int &Argc, char **Argv) : QApplication(Argc, Argv) {}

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
