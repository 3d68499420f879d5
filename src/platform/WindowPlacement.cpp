#include "WindowPlacement.h"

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

void CenterWindowOnMainMonitor(QWidget *Window) {
  if (!Window)
    return;
  const QList<QScreen *> Screens = QGuiApplication::screens();
  if (Screens.isEmpty())
    return;
  QScreen *Screen = Screens.first();
  QWidget *Main = MainFormHook() ? MainFormHook()() : nullptr;
  if (Main && Main != Window) {
    QScreen *S = Main->screen();
    if (S && Screens.contains(S))
      Screen = S;
  }
  const QRect M = Screen->geometry();
  const QRect F = Window->frameGeometry();
  // Integer division truncating toward zero, as the placement rule is written.
  const int Left = M.left() + (M.width() - F.width()) / 2;
  const int Top = M.top() + (M.height() - F.height()) / 3;
  Window->move(Left, Top);
}
