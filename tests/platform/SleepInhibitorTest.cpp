// The sleep inhibitor against a fake logind on a private bus: the descriptor it is handed stays
// open from Acquire to Release (or the end of its scope, an exception included).

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <stdexcept>

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>

#include "PrivateBus.h"
#include "platform/SleepInhibitor.h"

namespace {

class TFakeLogind : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
  ~TFakeLogind() override {
    if (ReadEnd >= 0)
      ::close(ReadEnd);
  }
  QStringList Args;
  int Calls = 0;
  int ReadEnd = -1;
  // True while a copy of the last descriptor handed out is open.
  bool Inhibited() const {
    pollfd P{ReadEnd, POLLIN, 0};
    return ReadEnd >= 0 && ::poll(&P, 1, 0) == 0;
  }

public slots:
  QDBusUnixFileDescriptor Inhibit(const QString &What, const QString &Who, const QString &Why,
                                  const QString &Mode) {
    ++Calls;
    Args = QStringList{What, Who, Why, Mode};
    if (ReadEnd >= 0)
      ::close(ReadEnd);
    int P[2];
    if (::pipe2(P, O_CLOEXEC) != 0)
      return {};
    ReadEnd = P[0];
    QDBusUnixFileDescriptor D(P[1]);
    ::close(P[1]);
    return D;
  }
};

} // namespace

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

#include "SleepInhibitorTest.moc"
