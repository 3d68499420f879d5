// Placing windows on the main monitor.
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/WindowPlacement.h"

TEST(WindowPlacement, CentresHorizontallyAndInTheUpperThird) {
  const QRect M = QGuiApplication::screens().first()->geometry();
  QWidget W;
  W.resize(100, 60);
  CenterWindowOnMainMonitor(&W);
  // A third of the free height goes above the window: on a monitor 1080 high, (1080 - 60) / 3 =
  // 340.
  EXPECT_EQ(W.pos(), QPoint(M.left() + (M.width() - 100) / 2, M.top() + (M.height() - 60) / 3));
  EXPECT_EQ(W.size(), QSize(100, 60));

  QWidget Main;
  SetMainFormHook([&Main] { return &Main; });
  QWidget Big;
  Big.resize(M.width() + 200, 30);
  CenterWindowOnMainMonitor(&Big);
  EXPECT_EQ(Big.pos().x(), M.left() - 100); // larger than the monitor: a negative offset
  // The hook holds a reference to Main, a local, so it must be cleared before the test returns.
  SetMainFormHook(nullptr);
}
