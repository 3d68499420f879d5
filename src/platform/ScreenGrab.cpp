#include "ScreenGrab.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QWidget>

#include "MyPsAPI.h"

namespace {

bool IsWaylandSession() {
  const QString Platform = QGuiApplication::platformName();
  return Platform.startsWith(u"wayland");
}

} // namespace

TScreenGrabber::TScreenGrabber(TScreenSource Source, TWindowSource Windows)
    : FSource(std::move(Source)), FWindows(std::move(Windows)) {}

QList<TScreenGrabber::TScreen> TScreenGrabber::Screens() const {
  if (FSource)
    return FSource();
  QList<TScreen> L;
  for (QScreen *S : QGuiApplication::screens()) {
    TScreen T;
    T.Geometry = S->geometry();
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
  if (!FSource && IsWaylandSession())
    return false;
  if (Kind == ckForeground || Kind == ckWindow)
    return FWindows || QGuiApplication::platformName() == u"xcb";
  return Kind == ckRectangle || Kind == ckFreeHand || Kind == ckFullScreen;
}

QRect TScreenGrabber::DesktopRect() const {
  QRect R;
  for (const TScreen &S : Screens())
    R = R.united(S.Geometry);
  return R;
}

int TScreenGrabber::ScreenCount() const {
  return int(Screens().size());
}

QImage TScreenGrabber::GrabDesktop() const {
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
  if (Part.isEmpty() || Frozen.isNull())
    return {};
  QImage Image = Frozen.copy(Part.translated(-Desk.topLeft()));
  if (!Window.Shape.isEmpty()) {
    const QRegion Inside = WindowRegion(Window).translated(-Part.topLeft());
    QPainter P(&Image);
    P.setClipRegion(QRegion(Image.rect()).subtracted(Inside));
    P.fillRect(Image.rect(), Qt::white);
  }
  return Image;
}
