/*
 * Finds the monitor to use and works out window positions on it. The main form comes from an
 * installed hook that is asked anew on each call, so its answer may change over time.
 */
#include "WindowPlacement.h"

#include <cmath>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
TMainFormHook &MainFormHook() {
  static TMainFormHook Hook;
  return Hook;
}
} // namespace

void SetMainFormHook(TMainFormHook Hook) {
  MainFormHook() = std::move(Hook);
}

QScreen *MainFormScreen() {
  const QList<QScreen *> Screens = QGuiApplication::screens();
  if (Screens.isEmpty())
    return nullptr;
  QWidget *Main = MainFormHook() ? MainFormHook()() : nullptr;
  QScreen *S = Main ? Main->screen() : nullptr;
  return S && Screens.contains(S) ? S : Screens.first();
}

void CenterWindowOnMainMonitor(QWidget *Window) {
  if (!Window)
    return;
  QScreen *Screen = MainFormScreen();
  QWidget *Main = MainFormHook() ? MainFormHook()() : nullptr;
  // The main form itself goes to the first screen, not to the one it is on.
  if (Main == Window && !QGuiApplication::screens().isEmpty())
    Screen = QGuiApplication::screens().first();
  if (!Screen)
    return;
  const QRect M = Screen->geometry();
  const QRect F = Window->frameGeometry();
  // Integer division truncating toward zero, as the placement rule is written.
  const int Left = M.left() + (M.width() - F.width()) / 2;
  // A third of the spare height goes above: 1080 minus 780 leaves 300, so 100 above and 200 below.
  const int Top = M.top() + (M.height() - F.height()) / 3;
  Window->move(Left, Top);
}

QPoint CenteredOnMonitor(const QRect &Monitor, const QSize &Size) {
  // Under the default rounding mode halves go to the even number. A window of 801 x 600 on a 1920
  // x 1080 monitor at 0,0 has 1119 and 455 to spare; 559.5 becomes 560 and 227.5 becomes 228.
  const auto Half = [](int V) { return static_cast<int>(std::nearbyint(V / 2.0)); };
  return {Monitor.left() + Half(Monitor.width() - Size.width()),
          Monitor.top() + Half(Monitor.height() - 25 - Size.height())};
}

int OtherMonitorIndex(int MonitorCount, int MainIndex) {
  if (MonitorCount < 2)
    return -1;
  return MainIndex == 0 ? 1 : 0;
}
