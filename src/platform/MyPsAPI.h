#pragma once
// Finding the main window of another running program by the name of its executable, so that
// the program can bring it forward after handing it a file. X11 only (through Qt's xcb
// connection): on Wayland and offscreen every search answers 0, which callers treat as "not
// found". GUI thread.

#include <cstdint>
#include <vector>

#include <QList>
#include <QRect>
#include <QString>

// An X window id; 0 for none.
using TWindowHandle = uint32_t;

// True when the window system connection the finder needs is there (Qt runs on xcb).
bool LoadPsapi();
// The executable's base name of a process (the target of /proc/<pid>/exe), empty when it
// cannot be read.
QString GetProcessModuleName(int64_t ProcessId);

// A collected window as the finder measures it again before picking.
struct TFoundWindow {
  TWindowHandle Window = 0;
  bool Exists = false; // still there when measured
  int64_t Area = 0;    // width x height
};
// The largest existing window of positive area; the first of equal areas; 0 when none.
TWindowHandle PickLargestWindow(const std::vector<TFoundWindow> &Windows);

// The visible (viewable) top-level windows whose process's upper-cased executable name
// contains Name upper-cased, in the order the window system lists them.
std::vector<TWindowHandle> CollectProgramWindows(const QString &Name);
// Of those, the largest that still exists; 0 when none.
TWindowHandle FindProgramWindow(const QString &Name);
// Asks the window manager to activate the window (EWMH _NET_ACTIVE_WINDOW); false without an
// X connection or for window 0.
bool ActivateProgramWindow(TWindowHandle Window);

// A top-level window as the screen capture sees it: its frame's bounds on the root, its shape
// (rectangles relative to the bounds' corner; empty when the window is not shaped) and whether
// it is the active one (_NET_ACTIVE_WINDOW, else the input focus).
struct TDesktopWindow {
  TWindowHandle Window = 0;
  QRect Bounds;
  QList<QRect> Shape;
  bool Active = false;
};
// The root's viewable children, top-most first, without the frames holding any of Skip; empty
// without an X connection.
std::vector<TDesktopWindow> DesktopWindows(const std::vector<TWindowHandle> &Skip = {});
