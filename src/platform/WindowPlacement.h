#pragma once
// Placing windows on the monitors.

#include <functional>

class QWidget;

// Answers the application's main form (nullptr when there is none). Empty until the main window
// installs one.
using TMainFormHook = std::function<QWidget *()>;
void SetMainFormHook(TMainFormHook Hook);

// Moves Window, without resizing, activating or raising it, to the horizontal centre and the
// upper third of the monitor that shows the main form (the first monitor without one). A window
// larger than the monitor gets a negative offset from its left and top edges.
void CenterWindowOnMainMonitor(QWidget *Window);
