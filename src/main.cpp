// Program entry: the uninstall switch, then the start (ProgramStart.h): a second start hands over
// to the running instance, or this process becomes the running instance with its main window.

#include <cstdio>

#include <QCoreApplication>
#include <QDir>

#include "app/Application.h"
#include "app/BenchHooks.h"
#include "app/ProgramStart.h"
#include "app/Uninstall.h"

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
  BenchTrace("main");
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

  TProgramStart Start;
  if (Start.HandsOver()) {
    QCoreApplication App(argc, argv);
    return Start.HandOver(Args, QDir::currentPath());
  }
  if (!HasDisplay()) {
    std::fprintf(stderr, "Tallowick needs a display (X11 or Wayland). Without one, run it under a "
                         "virtual display: xvfb-run -a scripts/run [FILE-OR-FOLDER]\n");
    return 1;
  }
  TApplication App(argc, argv);
#ifdef TW_BENCH_HOOKS
  BenchStampAt("app");
#endif
  Start.Run(App, Args);
  const int Result = App.exec();
  Start.Finish();
  return Result;
}
