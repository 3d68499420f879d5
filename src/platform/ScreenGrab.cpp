/*
 * Finds out how the desktop's picture can be had, freezes it into one image and cuts windows out
 * of that image. Access settles the way once; GrabDesktop then either paints the screens side by
 * side or lets the portal take the picture. Rectangles are in virtual-desktop coordinates, so a
 * point in the image is the desktop point minus the desktop's top-left corner. CaptureWindow asks
 * for DesktopRect anew, so the screens must still lie as they did when the image was frozen.
 */
#include "ScreenGrab.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QWidget>

#include "MyPsAPI.h"
#include "ScreenshotPortal.h"

TScreenGrabber::TScreenGrabber(TScreenSource Source, TWindowSource Windows, std::shared_ptr<TScreenshotPortal> Portal)
    : FSource(std::move(Source)), FWindows(std::move(Windows)), FPortal(std::move(Portal)) {}

TScreenGrabber::~TScreenGrabber() = default;

bool TScreenGrabber::IsWaylandSession() {
  if (qEnvironmentVariable("XDG_SESSION_TYPE").compare(u"wayland", Qt::CaseInsensitive) == 0 ||
      !qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty())
    return true;
  return QGuiApplication::platformName().startsWith(u"wayland");
}

// Wayland outweighs X11: with both true, as for a Qt program on xcb under XWayland, the answer is
// gaPortal or gaNone, never gaScreens.
TScreenGrabber::TAccess TScreenGrabber::SessionAccess(bool Wayland, bool X11, bool PortalAnswers) {
  if (X11 && !Wayland)
    return gaScreens;
  return PortalAnswers ? gaPortal : gaNone;
}

TScreenGrabber::TAccess TScreenGrabber::Access() const {
  // Decided at the first call and kept for the object's life, so a portal that appears later goes
  // unnoticed. A given screen source skips the session test altogether.
  if (FAccess < 0) {
    if (FSource) {
      FAccess = gaScreens;
    } else {
      const bool Wayland = IsWaylandSession();
      // The offscreen platform's screens are Qt's own, as under X11.
      const QString Platform = QGuiApplication::platformName();
      const bool X11 = Platform == u"xcb" || Platform == u"offscreen";
      bool Answers = false;
      // Asking the portal can block on the bus, so a plain X11 session does without. FPortal is
      // set here before gaPortal can result, which is why GrabFromPortal uses it without a null
      // check.
      if (Wayland || !X11) {
        if (!FPortal)
          FPortal = std::make_shared<TScreenshotPortal>();
        Answers = FPortal->Available();
      }
      FAccess = SessionAccess(Wayland, X11, Answers);
    }
  }
  return TAccess(FAccess);
}

QList<TScreenGrabber::TScreen> TScreenGrabber::Screens() const {
  if (FSource)
    return FSource();
  QList<TScreen> L;
  for (QScreen *S : QGuiApplication::screens()) {
    TScreen T;
    T.Geometry = S->geometry();
    // Holds the bare QScreen pointer, so the list is for use at once, not for keeping while
    // monitors may be unplugged.
    T.Grab = [S] {
      QImage I = S->grabWindow(0).toImage();
      if (I.size() != S->geometry().size())
        I = I.scaled(S->geometry().size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      return I;
    };
    L << T;
  }
  return L;
}

bool TScreenGrabber::Supports(TKind Kind) const {
  const bool Area = Kind == ckRectangle || Kind == ckFreeHand || Kind == ckFullScreen;
  switch (Access()) {
  // The window kinds need a list of windows, from the given source or from xcb; the offscreen
  // platform without a source offers the area kinds alone.
  case gaScreens: return Area || FWindows || QGuiApplication::platformName() == u"xcb";
  case gaPortal: return Area; // the portal knows no windows
  default: return false;
  }
}

QRect TScreenGrabber::DesktopRect() const {
  QRect R;
  for (const TScreen &S : Screens())
    R = R.united(S.Geometry);
  // With no screens listed, the size of the portal's last picture stands in. Before the first
  // successful grab that size is unset and the result stays empty.
  if (R.isEmpty() && Access() == gaPortal)
    R = QRect(QPoint(0, 0), FPortalSize);
  return R;
}

int TScreenGrabber::ScreenCount() const {
  return int(Screens().size());
}

// The portal's picture covers the whole desktop; like Qt's screen grabs it is brought to the
// desktop's logical size, so that the overlays' points are the screen's.
QImage TScreenGrabber::GrabFromPortal() const {
  QImage Shot;
  const TScreenshotPortal::TStatus Status = FPortal->Take(Shot);
  if (Status != TScreenshotPortal::psOk) {
    // The text is empty for a cancel, which is how a caller tells it from a failure.
    FGrabError = TScreenshotPortal::StatusText(Status);
    return {};
  }
  // Must be stored before DesktopRect is called, which may fall back on it.
  FPortalSize = Shot.size();
  const QRect Desk = DesktopRect();
  // A 3840x2160 picture of a desktop that is 1920x1080 in logical points is halved here.
  if (!Desk.isEmpty() && Shot.size() != Desk.size())
    Shot = Shot.scaled(Desk.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return Shot.convertToFormat(QImage::Format_RGB32);
}

QImage TScreenGrabber::GrabDesktop() const {
  // Cleared first, so that an earlier grab's error is not reported for this one.
  FGrabError.clear();
  if (Access() == gaPortal)
    return GrabFromPortal();
  if (Access() == gaNone)
    return {};
  const QList<TScreen> L = Screens();
  QRect Desk;
  for (const TScreen &S : L)
    Desk = Desk.united(S.Geometry);
  if (Desk.isEmpty())
    return {};
  QImage Image(Desk.size(), QImage::Format_RGB32);
  Image.fill(Qt::white);
  QPainter P(&Image);
  for (const TScreen &S : L) {
    const QImage Shot = S.Grab ? S.Grab() : QImage();
    // Screens at x -1280 and 0 give a desktop starting at -1280, so the second is drawn at 1280. A
    // screen without a picture stays white.
    if (!Shot.isNull())
      P.drawImage(S.Geometry.topLeft() - Desk.topLeft(), Shot);
  }
  return Image;
}

QList<TScreenGrabber::TWindow> TScreenGrabber::Windows() const {
  if (FWindows)
    return FWindows();
  std::vector<TWindowHandle> Own;
  for (QWidget *W : QApplication::topLevelWidgets())
    if (W->isVisible() && W->internalWinId())
      Own.push_back(TWindowHandle(W->internalWinId()));
  QList<TWindow> L;
  for (const TDesktopWindow &D : DesktopWindows(Own))
    L << TWindow{D.Bounds, D.Shape, D.Active};
  return L;
}

bool TScreenGrabber::ForegroundWindow(TWindow &Window) const {
  for (const TWindow &W : Windows())
    if (W.Active) {
      Window = W;
      return true;
    }
  return false;
}

QImage TScreenGrabber::CaptureWindow(const QImage &Frozen, const TWindow &Window) const {
  return CutWindow(Frozen, DesktopRect(), Window);
}

QRegion TScreenGrabber::WindowRegion(const TWindow &Window) {
  if (Window.Shape.isEmpty())
    return QRegion(Window.Bounds);
  QRegion R;
  for (const QRect &S : Window.Shape)
    R += S.translated(Window.Bounds.topLeft());
  return R;
}

QImage TScreenGrabber::CutWindow(const QImage &Frozen, const QRect &Desk, const TWindow &Window) {
  const QRect Part = Window.Bounds.intersected(Desk);
  // The empty case must end here: QImage::copy takes a null rectangle as the whole image.
  if (Part.isEmpty() || Frozen.isNull())
    return {};
  QImage Image = Frozen.copy(Part.translated(-Desk.topLeft()));
  if (!Window.Shape.isEmpty()) {
    // The shape is moved by Part's corner, not by Bounds': a window at x -50, 300 wide, on a
    // desktop starting at 0 leaves a Part of 250 from x 0, and its shape must begin 50 points left
    // of the image.
    const QRegion Inside = WindowRegion(Window).translated(-Part.topLeft());
    QPainter P(&Image);
    // Clipping to what the shape leaves out makes the fill whiten just those pixels.
    P.setClipRegion(QRegion(Image.rect()).subtracted(Inside));
    P.fillRect(Image.rect(), Qt::white);
  }
  return Image;
}
