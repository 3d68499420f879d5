// The screenshot portal against a fake portal on a private bus: its answers (a picture, cancel,
// failure, none, URIs that are no local file, a signal from another sender), and the capture
// kinds a Wayland session offers with and without the portal.

#include <gtest/gtest.h>

#include <QColor>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include "FakePortal.h"
#include "PrivateBus.h"
#include "TestUtils.h"
#include "platform/ScreenGrab.h"
#include "platform/ScreenshotPortal.h"

using twtest::TEnvGuard;
using twtest::TFakePortal;

namespace {

bool WaitFor(const std::function<bool()> &Done, int Ms) {
  QElapsedTimer T;
  T.start();
  while (!Done() && T.elapsed() < Ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
  return Done();
}

} // namespace

TEST(ScreenshotPortal, RequestPathAndLocalFileUris) {
  EXPECT_EQ(TScreenshotPortal::RequestPath(QStringLiteral(":1.42"), QStringLiteral("tok")),
            u"/org/freedesktop/portal/desktop/request/1_42/tok");
  const struct {
    const char *Uri, *File;
  } Cases[] = {
      {"file:///tmp/shot.png", "/tmp/shot.png"},
      {"file://localhost/tmp/a%20b.png", "/tmp/a b.png"},
      {"file://elsewhere/tmp/shot.png", ""},
      {"http://127.0.0.1/shot.png", ""},
      {"file:shot.png", ""},
      {"/tmp/shot.png", ""},
      {"", ""},
  };
  for (const auto &C : Cases)
    EXPECT_EQ(TScreenshotPortal::LocalFileOfUri(QString::fromUtf8(C.Uri)), QString::fromUtf8(C.File))
        << C.Uri;
}

TEST(ScreenshotPortal, AnswersOfThePortal) {
  if (!twtest::HasDbusDaemon())
    GTEST_SKIP() << "dbus-daemon is not installed";
  TFakePortal Fake;
  ASSERT_TRUE(Fake.Started);
  TScreenshotPortal Portal(Fake.Client);
  EXPECT_TRUE(Portal.Available());

  // A picture: read from the portal's file, which stays where it is.
  Fake.SetMode("ok");
  QImage Image;
  ASSERT_EQ(Portal.Take(Image, 10000), TScreenshotPortal::psOk);
  ASSERT_EQ(Image.size(), QSize(64, 40));
  EXPECT_EQ(QColor(Image.pixel(0, 0)), QColor(0, 255, 0));
  EXPECT_EQ(QColor(Image.pixel(10, 10)), QColor(Qt::red));
  EXPECT_EQ(QColor(Image.pixel(50, 10)), QColor(Qt::blue));
  EXPECT_TRUE(QFileInfo::exists(Fake.Shot()));
  // Asked without the portal's own selection, with a token of ours.
  EXPECT_TRUE(Fake.Calls().contains(u"interactive=false")) << Fake.Calls().toStdString();
  EXPECT_TRUE(Fake.Calls().contains(u"token=tallowick")) << Fake.Calls().toStdString();

  const struct {
    const char *Mode;
    TScreenshotPortal::TStatus Status;
    int TimeoutMs;
  } Cases[] = {
      {"cancel", TScreenshotPortal::psCancelled, 10000},
      {"fail", TScreenshotPortal::psFailed, 10000},
      {"http", TScreenshotPortal::psBadResult, 10000},
      {"remote", TScreenshotPortal::psBadResult, 10000},
      {"garbage", TScreenshotPortal::psBadResult, 10000},
      {"silent", TScreenshotPortal::psTimedOut, 700},
      // Anyone else's Response on our request path is not the portal's answer.
      {"spoof", TScreenshotPortal::psTimedOut, 700},
      {"ownpath", TScreenshotPortal::psOk, 10000}, // an older portal's path is followed
      {"ok", TScreenshotPortal::psOk, 10000},      // the earlier requests left nothing behind
  };
  for (const auto &C : Cases) {
    Fake.SetMode(C.Mode);
    Image = QImage(4, 4, QImage::Format_RGB32);
    EXPECT_EQ(Portal.Take(Image, C.TimeoutMs), C.Status) << C.Mode;
    EXPECT_EQ(Image.isNull(), C.Status != TScreenshotPortal::psOk) << C.Mode;
    EXPECT_EQ(TScreenshotPortal::StatusText(C.Status).isEmpty(),
              C.Status == TScreenshotPortal::psOk || C.Status == TScreenshotPortal::psCancelled)
        << C.Mode;
  }
  // A request that got no answer is closed, so that the portal takes down what it shows.
  EXPECT_TRUE(WaitFor([&] { return Fake.Calls().count(u"close ") == 2; }, 5000))
      << Fake.Calls().toStdString();
}

TEST(ScreenshotPortal, NoPortalOnTheBus) {
  TScreenshotPortal NoBus{QDBusConnection(QStringLiteral("tw-no-bus"))};
  EXPECT_FALSE(NoBus.Available());
  QImage Image;
  EXPECT_EQ(NoBus.Take(Image, 100), TScreenshotPortal::psNoPortal);
  if (!twtest::HasDbusDaemon())
    return;
  QProcess Bus;
  const QString Address = twtest::StartPrivateBus(Bus);
  ASSERT_FALSE(Address.isEmpty());
  {
    QDBusConnection C = QDBusConnection::connectToBus(Address, QStringLiteral("tw-empty-bus"));
    TScreenshotPortal Empty(C);
    EXPECT_FALSE(Empty.Available());
    EXPECT_EQ(Empty.Take(Image, 1000), TScreenshotPortal::psNoPortal);
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("tw-empty-bus"));
  Bus.kill();
  Bus.waitForFinished(5000);
}

TEST(ScreenshotPortal, KindsOfferedBySession) {
  using G = TScreenGrabber;
  const struct {
    bool Wayland, X11, Portal;
    G::TAccess Access;
  } Cases[] = {
      {false, true, false, G::gaScreens}, {false, true, true, G::gaScreens}, // X11 keeps its own way
      {true, true, true, G::gaPortal},    {true, false, true, G::gaPortal}, // XWayland's root shows X clients
                                                                            // only
      {false, false, true, G::gaPortal},  {true, true, false, G::gaNone},    {false, false, false, G::gaNone},
  };
  for (const auto &C : Cases)
    EXPECT_EQ(G::SessionAccess(C.Wayland, C.X11, C.Portal), C.Access) << C.Wayland << C.X11 << C.Portal;

  TEnvGuard Env;
  Env.Set("XDG_SESSION_TYPE", "wayland");
  EXPECT_TRUE(G::IsWaylandSession());
  const G::TKind All[] = {G::ckForeground, G::ckWindow, G::ckRectangle, G::ckFreeHand, G::ckFullScreen};
  {
    // No portal: nothing is offered, and nothing is grabbed.
    const G None({}, {}, std::make_shared<TScreenshotPortal>(QDBusConnection(QStringLiteral("tw-no-bus"))));
    for (G::TKind K : All)
      EXPECT_FALSE(None.Supports(K)) << K;
    EXPECT_TRUE(None.GrabDesktop().isNull());
  }
  if (!twtest::HasDbusDaemon())
    return;
  TFakePortal Fake;
  ASSERT_TRUE(Fake.Started);
  Fake.SetMode("ok");
  // The window list is ignored: a Wayland session shows no other program's windows.
  const G Grabber(
      {},
      [] {
        return QList<G::TWindow>{{QRect(0, 0, 5, 5), {}, true}};
      },
      std::make_shared<TScreenshotPortal>(Fake.Client));
  EXPECT_EQ(Grabber.Access(), G::gaPortal);
  for (G::TKind K : All)
    EXPECT_EQ(Grabber.Supports(K), K != G::ckForeground && K != G::ckWindow) << K;
  // The portal's picture covers the desktop at its logical size.
  const QImage D = Grabber.GrabDesktop();
  const QRect Desk = Grabber.DesktopRect();
  ASSERT_FALSE(Desk.isEmpty());
  ASSERT_EQ(D.size(), Desk.size());
  EXPECT_EQ(QColor(D.pixel(D.width() / 4, D.height() / 2)), QColor(Qt::red));
  EXPECT_EQ(QColor(D.pixel(D.width() * 3 / 4, D.height() / 2)), QColor(Qt::blue));
  EXPECT_TRUE(Grabber.GrabError().isEmpty());
  Fake.SetMode("fail");
  EXPECT_TRUE(Grabber.GrabDesktop().isNull());
  EXPECT_EQ(Grabber.GrabError(), TScreenshotPortal::StatusText(TScreenshotPortal::psFailed));
}
