#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

#include "platform/base/Timer.h"

namespace {

// Runs the event loop until Done or Ms have passed.
template <typename F> void RunFor(int Ms, F Done) {
  QDeadlineTimer Deadline(Ms);
  while (!Done() && !Deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
}

} // namespace

// The slideshow restarts its step timer with its own interval so that the delay counts anew.
TEST(Timer, SettingTheSameIntervalRestartsThePeriod) {
  TTimer T;
  T.SetInterval(600);
  int Fired = 0;
  qint64 FiredAt = -1;
  QElapsedTimer Clock;
  Clock.start();
  T.OnTimer = [&](QObject *) {
    if (++Fired == 1)
      FiredAt = Clock.elapsed();
  };
  RunFor(350, [] { return false; });
  ASSERT_EQ(Fired, 0);
  const qint64 RestartedAt = Clock.elapsed();
  T.SetInterval(T.Interval());
  RunFor(2000, [&] { return Fired > 0; });
  ASSERT_EQ(Fired, 1);
  EXPECT_GE(FiredAt, RestartedAt + 590);
}
