// Routines every window uses to place itself, and the busy cursor.

#include "MainWin.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "settings/ProgramSettings.h"
#include "browser/FrameRooms.h"
#include "browser/FrameShell.h"
#include "platform/WindowPlacement.h"
#include "viewer/FullScreenRoom.h"
#include "viewer/FullScreenWindow.h"
#include "platform/base/OstrelUtils.h"

void TMainWin::CenterOnMainMonitor(QWidget *Window) {
  try {
    const QScreen *M = MainFormScreen();
    if (Window && M)
      Window->move(CenteredOnMonitor(M->geometry(), Window->frameGeometry().size()));
  } catch (...) {
  }
}

void TMainWin::SetFormClientSize(QWidget *Window, int Width, int Height) {
  // A Qt window's size is its client size.
  if (Window)
    Window->resize(Width, Height);
}

int TMainWin::GetOtherMonitorIndex() const {
  const QList<QScreen *> Screens = QGuiApplication::screens();
  return OtherMonitorIndex(static_cast<int>(Screens.size()),
                           static_cast<int>(std::max<qsizetype>(Screens.indexOf(MainFormScreen()), 0)));
}

void TMainWin::ShowBusyCursor() {
  if (FQuickLaunchForm)
    return;
  // The full-screen viewer keeps its cursor while its thumbnail strip is hidden.
  if (FProgramSettings && FProgramSettings->NoHourglassCursorInFullScreen && FFrameShell &&
      FFrameShell->Rooms().Form().IsFullScreen()) {
    const TFullScreenWindow *FS = FFrameShell->Rooms().Full().FullScreenWindow();
    if (!FS || !FS->ThumbnailPanelShown())
      return;
  }
  // One busy cursor of ours, whatever the number of calls; others' cursors stay below it.
  if (FBusyCursorSet)
    return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  FBusyCursorSet = true;
}

void TMainWin::HideBusyCursor() {
  if (!FBusyCursorSet)
    return;
  FBusyCursorSet = false;
  QApplication::restoreOverrideCursor();
}

QString TMainWin::GetMusicFileName(int Index) const {
  if (Index < 0 || Index >= static_cast<int>(FMusicFiles.size()))
    return {};
  const QString &F = FMusicFiles[static_cast<size_t>(Index)].Location;
  return FileExistsNotDir(F) ? F : QString();
}
