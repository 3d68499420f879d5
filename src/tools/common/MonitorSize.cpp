/*
 * Finds the main window's monitor size and lays a window out just once, setting Shown before
 * Layout so a nested call returns at once.
 */
#include "tools/common/MonitorSize.h"

#include <QScreen>

#include "platform/WindowPlacement.h"

QSize MainMonitorSize() {
  const QScreen *Screen = MainFormScreen();
  return Screen ? Screen->geometry().size() : QSize(1024, 768);
}

void LayoutOnFirstShow(bool &Shown, QWidget *Window, const std::function<void(const QSize &Monitor)> &Layout) {
  if (Shown)
    return;
  Shown = true;
  Layout(MainMonitorSize());
  CenterWindowOnMainMonitor(Window);
}
