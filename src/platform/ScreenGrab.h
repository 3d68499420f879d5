#pragma once
// TScreenGrabber: the desktop frozen into one image for the screen-capture commands. The image
// covers the virtual desktop (every monitor); with several monitors, areas no monitor covers
// are white. Under X11 (and the offscreen platform) the screens come from Qt, and the other
// programs' top-level windows (frames, with their shapes) from the window system, this
// program's own left out; the foreground window is the active one. In a Wayland session (where
// XWayland's root shows only X clients) and without X11 the desktop portal gives the image, so
// only the area kinds are offered; without either nothing is. The screens, the windows and the
// portal can be replaced (tests). GUI thread.

#include <functional>
#include <memory>

#include <QImage>
#include <QList>
#include <QRect>
#include <QRegion>

class TScreenshotPortal;

class TScreenGrabber {
public:
  enum TKind { ckForeground, ckWindow, ckRectangle, ckFreeHand, ckFullScreen };
  // How the desktop is reached: not at all, Qt's screens (X11), the screenshot portal.
  enum TAccess { gaNone, gaScreens, gaPortal };

  struct TScreen {
    QRect Geometry;                  // in virtual-desktop coordinates
    std::function<QImage()> Grab;    // the screen's picture, Geometry's size
  };
  using TScreenSource = std::function<QList<TScreen>()>;

  struct TWindow {
    QRect Bounds;        // in virtual-desktop coordinates
    QList<QRect> Shape;  // relative to Bounds' corner; empty: the whole rectangle
    bool Active = false; // the foreground window
  };
  // Top-most first.
  using TWindowSource = std::function<QList<TWindow>()>;

  // Source: Qt's screens or the portal when empty; Windows: the X11 windows when empty;
  // Portal: the session bus's when null.
  explicit TScreenGrabber(TScreenSource Source = {}, TWindowSource Windows = {},
                          std::shared_ptr<TScreenshotPortal> Portal = {});
  ~TScreenGrabber();

  // The access of a session: a Wayland one (or one without X11) has the portal's, if it answers.
  static TAccess SessionAccess(bool Wayland, bool X11, bool PortalAnswers);
  // XDG_SESSION_TYPE is wayland, WAYLAND_DISPLAY is set or Qt runs on Wayland.
  static bool IsWaylandSession();
  TAccess Access() const;
  bool Supports(TKind Kind) const;
  // The virtual desktop's rectangle.
  QRect DesktopRect() const;
  // The frozen desktop, 32-bit RGB, origin at DesktopRect's top-left; null when the portal
  // gave none (GrabError says why; empty when the user cancelled).
  QImage GrabDesktop() const;
  QString GrabError() const { return FGrabError; }
  int ScreenCount() const;
  QList<TWindow> Windows() const;
  // The foreground window; false when there is none.
  bool ForegroundWindow(TWindow &Window) const;
  // The part of Frozen (origin at DesktopRect's corner) under Window, clipped to the desktop,
  // white outside its shape; null when nothing of it is on the desktop.
  QImage CaptureWindow(const QImage &Frozen, const TWindow &Window) const;
  // The same on a frozen image whose origin is Desktop's corner.
  static QImage CutWindow(const QImage &Frozen, const QRect &Desktop, const TWindow &Window);
  // The window's shape on the virtual desktop.
  static QRegion WindowRegion(const TWindow &Window);

private:
  QList<TScreen> Screens() const;
  QImage GrabFromPortal() const;
  TScreenSource FSource;
  TWindowSource FWindows;
  mutable std::shared_ptr<TScreenshotPortal> FPortal;
  mutable QSize FPortalSize;
  mutable int FAccess = -1; // not decided yet
  mutable QString FGrabError;
};
