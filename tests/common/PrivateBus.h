#pragma once
// A private D-Bus daemon for tests that talk to fake services.

#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace twtest {

inline bool HasDbusDaemon() {
  return !QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty();
}

// Starts a session daemon in Bus; its address, empty when it did not start.
inline QString StartPrivateBus(QProcess &Bus) {
  Bus.start(QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
  if (!Bus.waitForStarted(5000) || !Bus.waitForReadyRead(5000))
    return {};
  return QString::fromUtf8(Bus.readLine()).trimmed();
}

} // namespace twtest
