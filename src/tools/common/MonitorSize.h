#pragma once
// Windows that shrink on small screens: the main window's monitor size, and their first show.

#include <functional>

#include <QSize>

class QWidget;

// 1024 x 768 when there is no screen.
QSize MainMonitorSize();
// On the first call (Shown false, then set): Layout for the main monitor's size, then Window
// centred on that monitor.
void LayoutOnFirstShow(bool &Shown, QWidget *Window, const std::function<void(const QSize &Monitor)> &Layout);
