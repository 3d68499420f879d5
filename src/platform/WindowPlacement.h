#pragma once
// Placing windows on the monitors.

#include <functional>

class QPoint;
class QRect;
class QScreen;
class QSize;
class QWidget;

// Answers the application's main form (nullptr when there is none). Empty until the main window
// installs one.
using TMainFormHook = std::function<QWidget *()>;
void SetMainFormHook(TMainFormHook Hook);

// Moves Window, without resizing, activating or raising it, to the horizontal centre and the
// upper third of the monitor that shows the main form (the first monitor without one). A window
// larger than the monitor gets a negative offset from its left and top edges.
void CenterWindowOnMainMonitor(QWidget *Window);

// The monitor that shows the main form (the first monitor without one); nullptr without screens.
QScreen *MainFormScreen();
// Top-left of a window of Size centred on Monitor, 25 pixels higher than the middle (halves
// round to even).
QPoint CenteredOnMonitor(const QRect &Monitor, const QSize &Size);
// -1 with fewer than two monitors, else the lowest index other than MainIndex.
int OtherMonitorIndex(int MonitorCount, int MainIndex);
