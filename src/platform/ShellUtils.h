#pragma once
// Shell, desktop and input routines over Qt. None raises: failures show as false, a result
// code or no effect. GUI thread only.

#include <QString>

#include "platform/base/Colors.h"
#include "platform/base/Events.h"
#include "platform/base/Types.h"

class QRect;
class QWidget;

// ---- Opening files and the desktop

// Opens the file (or folder) with the desktop's default application. Returns a code above 32 on
// success, 2 when the path does not exist, 0 when the desktop could not open it.
int ShellOpenFile(const QString &FileName);
// True when the file exists and an installed application is associated with its MIME type.
bool HasAssociatedProgram(const QString &FileName);
// Sets (an empty FileName removes) the desktop wallpaper; Tile wins over Stretch, neither
// centres it. False when the file is missing or the desktop is not supported.
bool SetDesktopWallpaper(const QString &FileName, bool Tile, bool Stretch);
// Sets the desktop background colour; does nothing (false) where the desktop has none to set.
bool SetDesktopColor(TColor Color);
// The desktop's colour where the desktop tells it, else black.
TColor GetDesktopColor();
// Brings the desktop to the front where the desktop back end can; else no effect.
void ActivateDesktop();
// The strip of the primary screen that panels take (the first non-empty of bottom, top, left,
// right); false and Rect unchanged when the whole screen is available.
bool GetTaskbarRect(TRect &Rect);
// The same from a screen's geometry and available geometry.
bool TaskbarRectOf(const QRect &Screen, const QRect &Available, TRect &Rect);

// ---- Windows and input

// Restores a minimised window, raises and activates it; true when it ends up active (the
// window manager may refuse, as under Wayland).
bool ForceForegroundWindow(QWidget *Window);
// Held Shift, Alt and Ctrl.
TShiftState CurrentShiftState();
// True while the key (a VK_ code) is held: modifiers and mouse buttons from the system,
// other keys as seen by this program's windows.
bool IsKeyDown(int VirtualKey);
bool IsModifierDown();
bool IsCtrlDown();
bool IsShiftDown();
bool IsAltDown();
// Held Shift, Alt and Ctrl as the input event being handled carries them (a key or click that
// has since been let go still counts), not as the keyboard is now.
TShiftState EventShiftState();
// Shift held in EventShiftState: a delete for good.
bool EventShiftHeld();
// Tests: where the keyboard's present modifiers come from (nullptr: the window system). A real
// server has often seen a short chord let go by the time its key event is handled.
void SetKeyboardStateSource(Qt::KeyboardModifiers (*Source)());
// Drops the mouse (move, buttons, wheel) or keyboard events queued before the call: events
// delivered later whose timestamp is not newer than the flush are discarded.
void FlushMouseMessages();
void FlushKeyboardMessages();
// Lets painting and window-system traffic through during a long job; user input and timers
// stay queued.
void KeepMessageQueueAlive();
// A left button press and release on this program's widget under the cursor.
void SimulateLeftClick();
// Activates a newly shown form by clicking the last pixel of its client area (or the screen
// origin when AtOrigin) once the form lies under that point, waiting at most about a second;
// then asks the window manager to activate it, which a synthetic click does not do here.
void ClickToActivateForm(QWidget *Form, bool AtOrigin);
// Frame widening for captures of Vista-era frames: never needed here, always false.
bool AdjustAeroWindowRect(QWidget *Window, TRect &Rect);

// Installs the application event filter behind the flushes and IsKeyDown (InitPlatform does).
void InstallInputFilter();
