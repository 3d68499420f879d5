/*
 * Runs the program's main instance, or passes a second start's arguments to it. The constructor
 * tries the lock, and its result decides between HandOver and Run. Run sets up the libraries,
 * associations and window in that order, and Finish takes them down in reverse.
 */
#include "ProgramStart.h"

#include <cstdio>

#include <QCoreApplication>

#include "app/Application.h"
#include "app/BenchHooks.h"
#include "settings/AssociationBackend.h"
#include "app/HandOver.h"
#include "app/MainWin.h"
#include "app/XdgAssociations.h"
#include "formats/ImageCoreInit.h"
#include "platform/Platform.h"

TProgramStart::TProgramStart() : FLock(FInstance.TryLock()) {
  if (FLock == TSingleInstance::lrFailed)
    std::fprintf(stderr, "Tallowick: no single-instance lock (%s); running on its own.\n",
                 qPrintable(FInstance.ErrorString()));
}

TProgramStart::~TProgramStart() {
  Finish();
}

int TProgramStart::HandOver(const QStringList &Args, const QString &CurrentFolder) {
  return RunSecondStart(FInstance.SocketPath(), Args, CurrentFolder);
}

TMainWin &TProgramStart::Run(TApplication &App, const QStringList &Args) {
  App.OnException = IgnoreException;
  QCoreApplication::setApplicationName(QStringLiteral("Tallowick"));
  InitPlatform();
  InitImageCore();
  BenchTrace("libraries");
  // Set before the window is made, so the destructor's Finish() also cleans up after an exception
  // there.
  FRunning = true;
  FAssociations = std::make_unique<TXdgAssociationBackend>(QCoreApplication::applicationFilePath());
  SetAssociationBackend(FAssociations.get());
  FWin = std::make_unique<TMainWin>(nullptr, TMainWin::TFormBuild::InFormCreate);
  FWin->FormCreate(Args);
  if (FLock == TSingleInstance::lrFirst) {
    // The handler is in place before Listen(), so no early request goes unanswered.
    ServeHandOver(FInstance, FWin.get());
    if (!FInstance.Listen())
      std::fprintf(stderr, "Tallowick: later starts cannot hand over (%s).\n",
                   qPrintable(FInstance.ErrorString()));
  }
  FWin->ShowAtStart();
  return *FWin;
}

void TProgramStart::Finish() {
  if (!FRunning)
    return;
  FRunning = false;
  FInstance.StopListening();
  // The window goes first, while the associations and the image core still exist.
  FWin.reset();
  SetAssociationBackend(nullptr);
  FAssociations.reset();
  FinalizeImageCore();
}
