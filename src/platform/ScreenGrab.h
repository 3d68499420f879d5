#pragma once
// TScreenGrabber: the desktop frozen into one image for the screen-capture commands. The image
// covers the virtual desktop (every monitor); with several monitors, areas no monitor covers
// are white. Under X11 (and the offscreen platform) the screens come from Qt; under Wayland
// only the portal could give the image, which is not supported here, so no kind is offered.
// The screens can be replaced (tests). GUI thread.

#include <functional>

#include <QImage>
#include <QList>
#include <QRect>

class TScreenGrabber {
public:
  enum TKind { ckForeground, ckWindow, ckRectangle, ckFreeHand, ckFullScreen };

  struct TScreen {
    QRect Geometry;                  // in virtual-desktop coordinates
    std::function<QImage()> Grab;    // the screen's picture, Geometry's size
  };
  using TScreenSource = std::function<QList<TScreen>()>;

  // Source: Qt's screens when empty.
  explicit TScreenGrabber(TScreenSource Source = {});

  bool Supports(TKind Kind) const;
  // The virtual desktop's rectangle.
  QRect DesktopRect() const;
  // The frozen desktop, 32-bit RGB, origin at DesktopRect's top-left.
  QImage GrabDesktop() const;
  int ScreenCount() const;

private:
  QList<TScreen> Screens() const;
  TScreenSource FSource;
};
