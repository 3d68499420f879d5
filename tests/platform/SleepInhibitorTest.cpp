// The sleep inhibitor against a fake logind on a private bus: the descriptor it is handed stays
// open from Acquire to Release (or the end of its scope, an exception included).

#include <stdexcept>

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>

#include "FakeLogind.h"
#include "PrivateBus.h"
#include "platform/SleepInhibitor.h"

using twtest::TFakeLogind;

TEST(SleepInhibitor, NoBusHoldsNothing) {
  TSleepInhibitor None{QDBusConnection(QStringLiteral("tw-no-bus"))};
  EXPECT_FALSE(None.Acquire("Converting"));
  EXPECT_FALSE(None.Held());
  None.Release();
}

TEST(SleepInhibitor, FakeLogindSeesTheInhibitorHeldAndLetGo) {
  if (!twtest::HasDbusDaemon())
    GTEST_SKIP() << "dbus-daemon is not installed";
  QProcess Bus;
  const QString Address = twtest::StartPrivateBus(Bus);
  ASSERT_FALSE(Address.isEmpty());
  {
    QDBusConnection C = QDBusConnection::connectToBus(Address, QStringLiteral("tw-sleep-bus"));
    ASSERT_TRUE(C.isConnected());
    {
      TSleepInhibitor NoLogind(C); // no service on the bus yet
      EXPECT_FALSE(NoLogind.Acquire("Converting"));
    }
    TFakeLogind Logind;
    ASSERT_TRUE(C.registerObject("/org/freedesktop/login1", &Logind, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(C.registerService("org.freedesktop.login1"));

    TSleepInhibitor Inhibitor(C);
    ASSERT_TRUE(Inhibitor.Acquire("Converting images"));
    EXPECT_EQ(Logind.Args, (QStringList{"sleep:idle", "Tallowick", "Converting images", "block"}));
    EXPECT_TRUE(Logind.Inhibited());
    EXPECT_TRUE(Inhibitor.Acquire("again")); // one per run: not asked twice
    EXPECT_EQ(Logind.Calls, 1);
    Inhibitor.Release();
    EXPECT_FALSE(Logind.Inhibited());

    // A run's scope ends through an exception: the descriptor goes with it.
    try {
      TSleepInhibitor Run(C);
      ASSERT_TRUE(Run.Acquire("Converting images"));
      EXPECT_TRUE(Logind.Inhibited());
      throw std::runtime_error("cancelled");
    } catch (const std::runtime_error &) {
    }
    EXPECT_FALSE(Logind.Inhibited());
    C.unregisterService("org.freedesktop.login1");
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("tw-sleep-bus"));
  Bus.kill();
  Bus.waitForFinished(5000);
}
