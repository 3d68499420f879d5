#include "ScreenGrab.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace {

bool IsWaylandSession() {
  const QString Platform = QGuiApplication::platformName();
  return Platform.startsWith(u"wayland");
}

} // namespace

TScreenGrabber::TScreenGrabber(TScreenSource Source) : FSource(std::move(Source)) {}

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
  // Finding other programs' windows needs the window system's walk, not built yet.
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
