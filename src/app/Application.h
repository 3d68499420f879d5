#pragma once
// The application object. An exception that escapes an event handler reaches OnException (the
// program installs IgnoreException, which drops it) instead of ending the program.

#include <functional>

#include <QApplication>

class TApplication : public QApplication {
  Q_OBJECT

public:
  TApplication(int &Argc, char **Argv);

  bool notify(QObject *Receiver, QEvent *Event) override;

  // Without a handler an escaping exception ends the program, as Qt's own loop would.
  std::function<void()> OnException;
};

// The program's exception handler: does nothing, so the exception is dropped without a dialog.
void IgnoreException();
