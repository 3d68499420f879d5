/*
 * Holds the screensaver off by a cookie: Inhibit asks the service on the session bus and keeps the
 * number it answers with, and UnInhibit hands that number back. FHeld tells whether the cookie
 * counts, so a repeated call of either sends nothing, and a failed Inhibit can be tried again.
 */
#include "ScreenSaver.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace {

const char Service[] = "org.freedesktop.ScreenSaver";
const char Path[] = "/org/freedesktop/ScreenSaver";

// A short timeout: a hung desktop service must not stall the slideshow.
constexpr int ScreenSaverTimeoutMs = 2000;

QDBusMessage SaverCall(const char *Method) {
  return QDBusMessage::createMethodCall(QLatin1String(Service), QLatin1String(Path), QLatin1String(Service),
                                        QLatin1String(Method));
}

} // namespace

TScreenSaverInhibitor::~TScreenSaverInhibitor() {
  UnInhibit();
}

bool TScreenSaverInhibitor::Inhibit(const QString &Reason) {
  if (FHeld)
    return true;
  QDBusConnection Bus = QDBusConnection::sessionBus();
  if (!Bus.isConnected())
    return false;
  QDBusMessage Call = SaverCall("Inhibit");
  Call << QStringLiteral("Tallowick") << Reason;
  const QDBusMessage Reply = Bus.call(Call, QDBus::Block, ScreenSaverTimeoutMs);
  if (Reply.type() != QDBusMessage::ReplyMessage || Reply.arguments().isEmpty())
    return false;
  FCookie = Reply.arguments().first().toUInt();
  FHeld = true;
  return true;
}

void TScreenSaverInhibitor::UnInhibit() {
  if (!FHeld)
    return;
  // Cleared before the bus is looked at, so a lost connection ends the hold here as well.
  FHeld = false;
  QDBusConnection Bus = QDBusConnection::sessionBus();
  if (!Bus.isConnected())
    return;
  QDBusMessage Call = SaverCall("UnInhibit");
  Call << FCookie;
  // No reply is waited for, so the destructor cannot stall on a hung service.
  Bus.call(Call, QDBus::NoBlock);
}
