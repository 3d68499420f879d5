// Program entry: the uninstall switch, a second start handing over to the running instance, or
// the running instance itself with its main window.

#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QDir>

#include "app/Application.h"
#ifdef TW_BENCH_HOOKS
#include "app/BenchHooks.h"
#endif
#include "app/HandOver.h"
#include "app/MainWin.h"
#include "app/Uninstall.h"
#include "app/XdgAssociations.h"
#include "imagecore/ImageCoreInit.h"
#include "platform/Platform.h"
#include "platform/SingleInstance.h"

namespace {

// Qt would abort without a display; say how to get one instead.
bool HasDisplay() {
  if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
    return true;
  if (qEnvironmentVariableIsSet("DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
  }
  return qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char **argv) {
  QStringList Args;
  for (int I = 1; I < argc; ++I)
    Args << QString::fromLocal8Bit(argv[I]);

  if (!Args.isEmpty() && Args[0] == u"-Unstall") {
    QCoreApplication App(argc, argv);
    try {
      RunUninstallCleanup();
    } catch (...) {
    }
    return 0;
  }

  TSingleInstance Instance;
  const TSingleInstance::TLockResult Lock = Instance.TryLock();
  if (Lock == TSingleInstance::lrRunning) {
    QCoreApplication App(argc, argv);
    return RunSecondStart(Instance.SocketPath(), Args, QDir::currentPath());
  }
  if (Lock == TSingleInstance::lrFailed)
    std::fprintf(stderr, "Tallowick: no single-instance lock (%s); running on its own.\n",
                 qPrintable(Instance.ErrorString()));

  if (!HasDisplay()) {
    std::fprintf(stderr, "Tallowick needs a display (X11 or Wayland). Without one, run it under a "
                         "virtual display: xvfb-run -a scripts/run [FILE-OR-FOLDER]\n");
    return 1;
  }
  TApplication App(argc, argv);
#ifdef TW_BENCH_HOOKS
  BenchStampAt("app");
#endif
  App.OnException = IgnoreException;
  QApplication::setApplicationName(QStringLiteral("Tallowick"));
  InitPlatform();
  InitImageCore();
  TXdgAssociationBackend Associations(QCoreApplication::applicationFilePath());
  SetAssociationBackend(&Associations);
  TMainWin Win;
  Win.FormCreate(Args);
  if (Lock == TSingleInstance::lrFirst) {
    ServeHandOver(Instance, &Win);
    if (!Instance.Listen())
      std::fprintf(stderr, "Tallowick: later starts cannot hand over (%s).\n",
                   qPrintable(Instance.ErrorString()));
  }
  // The quick full-screen launch leaves the main window to the full-screen viewer.
  if (Win.FShowMainForm)
    Win.show();
  const int Result = App.exec();
  Instance.StopListening();
  FinalizeImageCore();
  return Result;
}
