#pragma once
// The fake screenshot portal (tests/plugins/FakeScreenshotPortal.cpp) on a private bus, and a
// client connection to that bus. SetMode picks the next call's answer; Calls reads its log.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "PrivateBus.h"

namespace twtest {

class TFakePortal {
public:
  // Started: true once the portal owns its name; Client is then connected to its bus.
  TFakePortal() {
    Address = StartPrivateBus(FBus);
    if (Address.isEmpty() || !FDir.isValid())
      return;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), Address);
    FPortal.setProcessEnvironment(Env);
    FPortal.start(QCoreApplication::applicationDirPath() + QStringLiteral("/testplugins/tw_fake_portal"),
                  {FDir.path()});
    if (!FPortal.waitForStarted(5000) || !FPortal.waitForReadyRead(10000) ||
        !FPortal.readLine().startsWith("ready"))
      return;
    FName = QStringLiteral("tw-portal-client-%1").arg(++Serial());
    Client = QDBusConnection::connectToBus(Address, FName);
    Started = Client.isConnected();
  }
  ~TFakePortal() {
    Client = QDBusConnection(QString());
    if (!FName.isEmpty())
      QDBusConnection::disconnectFromBus(FName);
    for (QProcess *P : {&FPortal, &FBus})
      if (P->state() != QProcess::NotRunning) {
        P->kill();
        P->waitForFinished(5000);
      }
  }
  TFakePortal(const TFakePortal &) = delete;
  TFakePortal &operator=(const TFakePortal &) = delete;

  void SetMode(const char *Mode) {
    QFile F(FDir.filePath(QStringLiteral("mode")));
    if (F.open(QIODevice::WriteOnly | QIODevice::Truncate))
      F.write(Mode);
  }
  QString Calls() const {
    QFile F(FDir.filePath(QStringLiteral("calls")));
    return F.open(QIODevice::ReadOnly) ? QString::fromUtf8(F.readAll()) : QString();
  }
  QString Shot() const { return FDir.filePath(QStringLiteral("shot.png")); }

  bool Started = false;
  QString Address;
  QDBusConnection Client{QString()};

private:
  static int &Serial() {
    static int S = 0;
    return S;
  }
  QTemporaryDir FDir;
  QProcess FBus, FPortal;
  QString FName;
};

} // namespace twtest
