#pragma once
// The program's start after the uninstall switch, as main() runs it (the journey tests start the
// program through it too): the single-instance lock; a second start hands its command line over
// and ends; the running instance gets its main window and serves later starts. GUI thread.

#include <memory>

#include <QString>
#include <QStringList>

#include "platform/SingleInstance.h"

class TApplication;
class TMainWin;
class TXdgAssociationBackend;

class TProgramStart {
public:
  // Takes the single-instance lock; no application object is needed yet.
  TProgramStart();
  // Finish(), when the running instance has not finished yet.
  ~TProgramStart();
  TProgramStart(const TProgramStart &) = delete;
  TProgramStart &operator=(const TProgramStart &) = delete;

  // Another instance runs: this start only hands its command line over.
  bool HandsOver() const { return FLock == TSingleInstance::lrRunning; }
  // The second start (a QCoreApplication must exist): the process's exit code.
  int HandOver(const QStringList &Args, const QString &CurrentFolder);

  // The running instance: the application's exception handler, the platform and image core,
  // the file associations, the main window made from Args (shown unless the quick full-screen
  // launch keeps it hidden), then the server for later starts.
  TMainWin &Run(TApplication &App, const QStringList &Args);
  TMainWin *Window() const { return FWin.get(); }
  // Closes the server, frees the main window and ends the image core (before the application
  // object goes).
  void Finish();

private:
  TSingleInstance FInstance;
  TSingleInstance::TLockResult FLock;
  std::unique_ptr<TXdgAssociationBackend> FAssociations;
  std::unique_ptr<TMainWin> FWin;
  bool FRunning = false;
};
