// Program entry.

#include <cstdio>
#include <cstdlib>

#include <QApplication>

#include "app/MainWin.h"
#include "imagecore/ImageCoreInit.h"
#include "platform/Platform.h"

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
  if (!HasDisplay()) {
    std::fprintf(stderr, "Tallowick needs a display (X11 or Wayland). Without one, run it under a "
                         "virtual display: xvfb-run -a scripts/run [FILE-OR-FOLDER]\n");
    return 1;
  }
  QApplication App(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tallowick"));
  InitPlatform();
  InitImageCore();
  TMainWin Win;
  Win.ChooseSettingsFolder();
  Win.LoadSettings();
  Win.show();
  const int Result = App.exec();
  Win.SaveSettings();
  FinalizeImageCore();
  return Result;
}
