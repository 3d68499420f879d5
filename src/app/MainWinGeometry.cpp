// Where the main window goes at start.

#include "MainWin.h"

#include <algorithm>
#include <cmath>

#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>

#include "settings/ProgramSettings.h"
#include "platform/WindowUtils.h"

namespace {

// The steps are tested from the widest down and the first match wins, so a 1366 pixel screen gets
// 1130. In the three upper steps the result is smaller than the step's own limit, so the default
// fits the screen.
int DefaultClientWidth(int ScreenWidth) {
  if (ScreenWidth >= 1600)
    return 1270;
  if (ScreenWidth >= 1280)
    return 1130;
  if (ScreenWidth >= 1024)
    return 870;
  return 730;
}

int DefaultClientHeight(int ScreenHeight) {
  if (ScreenHeight >= 1200)
    return 900;
  if (ScreenHeight >= 1024)
    return 760;
  if (ScreenHeight >= 768)
    return 570;
  return 480;
}

// Halves round to even, as the placement rule is written.
int HalfOf(int Value) {
  // Dividing by 2.0 keeps the half for the rounding: 5 gives 2 and 7 gives 4, where integer
  // division would give 2 and 3.
  return static_cast<int>(std::nearbyint(Value / 2.0));
}

} // namespace

TWindowGeometry ComputeWindowGeometry(const QRect &Screen, const QRect &Desktop, const TProgramSettings &S) {
  TWindowGeometry G;
  G.DefaultClient = QSize(DefaultClientWidth(Screen.width()), DefaultClientHeight(Screen.height()));
  // The stored placement counts only on a desktop of the same size as last time, and only if its
  // size is above 100 and fits that desktop. After a change of monitors the window therefore
  // starts from the defaults.
  G.UseStored = Desktop.width() == S.lastScreenWidth && Desktop.height() == S.lastScreenHeight &&
                S.lastWidth > 100 && S.lastWidth <= Desktop.width() && S.lastHeight > 100 &&
                S.lastHeight <= Desktop.height();
  if (G.UseStored) {
    // At least 100 pixels stay between the window's corner and the far desktop edge: on a desktop
    // 1920 wide starting at 0, a stored X of 5000 becomes 1820. std::clamp needs its low limit not
    // above the high one, which holds because UseStored implies a desktop larger than 100 both
    // ways.
    const int X = std::clamp(S.lastX, Desktop.left(), Desktop.left() + Desktop.width() - 100);
    const int Y = std::clamp(S.lastY, Desktop.top(), Desktop.top() + Desktop.height() - 100);
    G.Bounds = QRect(X, Y, S.lastWidth, S.lastHeight);
  } else {
    // Centres the default size on the screen, not on the whole desktop: 1920 by 1080 gives a
    // client of 1270 by 760, placed 325 from the left and 160 from the top.
    G.Bounds = QRect(Screen.left() + HalfOf(Screen.width() - G.DefaultClient.width()),
                     Screen.top() + HalfOf(Screen.height() - G.DefaultClient.height()),
                     G.DefaultClient.width(), G.DefaultClient.height());
    G.ResetFullScreenPosition = true;
  }
  G.Maximize = Screen.width() < 1024 || S.Maximized;
  return G;
}

void TMainWin::RestoreWindowGeometry() {
  try {
    const QScreen *Scr = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!Scr || !FProgramSettings)
      return;
    const TWindowGeometry G =
        ComputeWindowGeometry(Scr->geometry(), Scr->virtualGeometry(), *FProgramSettings);
    FDefaultClientWidth = G.DefaultClient.width();
    FDefaultClientHeight = G.DefaultClient.height();
    if (G.UseStored) {
      SetNormalWindowRect(this, G.Bounds.x(), G.Bounds.y(), G.Bounds.width(), G.Bounds.height());
    } else {
      resize(G.Bounds.size());
      move(G.Bounds.topLeft());
      FProgramSettings->ProWX = -18298;
    }
    // The normal bounds are set before this, so the window has a place to return to when it leaves
    // the maximized state.
    if (G.Maximize)
      setWindowState(windowState() | Qt::WindowMaximized);
  } catch (...) {
  }
}
