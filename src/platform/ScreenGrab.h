#pragma once
// TScreenGrabber: the desktop frozen into one image for the screen-capture commands. The image
// covers the virtual desktop (every monitor); with several monitors, areas no monitor covers
// are white. Under X11 (and the offscreen platform) the screens come from Qt; under Wayland
// only the portal could give the image, which is not supported here, so no kind is offered.
// Under X11 the other programs' top-level windows (frames, with their shapes) come from the
// window system, this program's own left out; the foreground window is the active one. The
// screens and the windows can be replaced (tests). GUI thread.

#include <functional>

#include <QImage>
#include <QList>
#include <QRect>
#include <QRegion>

class TScreenGrabber {
public:
  enum TKind { ckForeground, ckWindow, ckRectangle, ckFreeHand, ckFullScreen };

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

  // Source: Qt's screens when empty; Windows: the X11 windows when empty.
  explicit TScreenGrabber(TScreenSource Source = {}, TWindowSource Windows = {});

  bool Supports(TKind Kind) const;
  // The virtual desktop's rectangle.
  QRect DesktopRect() const;
  // The frozen desktop, 32-bit RGB, origin at DesktopRect's top-left.
  QImage GrabDesktop() const;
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
  TScreenSource FSource;
  TWindowSource FWindows;
};
