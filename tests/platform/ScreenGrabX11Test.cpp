// Other programs' windows as the screen capture sees them, against a real X server (ctest runs
// it under xvfb-run): a window is found with its bounds, a shaped one with its shape, white
// outside it in the capture, and the program's own windows can be left out.

#include <algorithm>

#include <QColor>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QRegion>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include "platform/MyPsAPI.h"
#include "platform/ScreenGrab.h"

TEST(ScreenGrabOnX, WindowsHaveTheirBoundsAndShapes) {
  if (QGuiApplication::platformName() != u"xcb") {
    EXPECT_TRUE(DesktopWindows().empty());
    return;
  }
  QWidget W;
  W.setWindowFlags(Qt::FramelessWindowHint);
  W.setAutoFillBackground(true);
  QPalette P = W.palette();
  P.setColor(QPalette::Window, Qt::red);
  W.setPalette(P);
  W.setGeometry(50, 60, 120, 80);
  W.setMask(QRegion(0, 0, 60, 80));
  W.show();
  for (int I = 0; I < 200 && !W.windowHandle()->isExposed(); ++I)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  // Painted and on the screen before the desktop is frozen.
  W.repaint();
  for (int I = 0; I < 20; ++I) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(25);
  }
  const TWindowHandle Id = TWindowHandle(W.winId());
  const std::vector<TDesktopWindow> All = DesktopWindows();
  const auto It = std::find_if(All.begin(), All.end(), [&](const TDesktopWindow &D) { return D.Window == Id; });
  ASSERT_NE(It, All.end());
  EXPECT_EQ(It->Bounds, QRect(50, 60, 120, 80));
  ASSERT_FALSE(It->Shape.isEmpty());
  EXPECT_EQ(QRegion().united(It->Shape.front()).boundingRect().width(), 60);
  const std::vector<TDesktopWindow> Others = DesktopWindows({Id});
  EXPECT_TRUE(std::none_of(Others.begin(), Others.end(), [&](const TDesktopWindow &D) { return D.Window == Id; }));

  const TScreenGrabber G({}, [&] { return QList<TScreenGrabber::TWindow>{{It->Bounds, It->Shape, true}}; });
  const QImage Frozen = G.GrabDesktop();
  TScreenGrabber::TWindow Fore;
  ASSERT_TRUE(G.ForegroundWindow(Fore));
  const QImage C = G.CaptureWindow(Frozen, Fore);
  ASSERT_EQ(C.size(), QSize(120, 80));
  EXPECT_EQ(QColor(C.pixel(10, 10)), QColor(Qt::red));
  EXPECT_EQ(QColor(C.pixel(100, 10)), QColor(Qt::white));
}
