/*
 * Asks logind for an inhibitor over D-Bus and keeps a duplicate of the descriptor it answers with;
 * FFd alone tells whether one is held, so a failed Acquire leaves it negative and a later call can
 * try again.
 */
#include "SleepInhibitor.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>

namespace {

// A hung logind must not stall the start of a run.
constexpr int InhibitTimeoutMs = 2000;

} // namespace

TSleepInhibitor::TSleepInhibitor(const QDBusConnection &Bus) : FBus(Bus) {}

TSleepInhibitor::~TSleepInhibitor() {
  Release();
}

bool TSleepInhibitor::Acquire(const QString &Why) {
  // A second request would overwrite FFd and leave the first descriptor open with nothing left to
  // close it.
  if (Held())
    return true;
  if (!FBus.isConnected())
    return false;
  QDBusMessage Call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
      QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
  Call << QStringLiteral("sleep:idle") << QStringLiteral("Tallowick") << Why << QStringLiteral("block");
  const QDBusMessage Reply = FBus.call(Call, QDBus::Block, InhibitTimeoutMs);
  if (Reply.type() != QDBusMessage::ReplyMessage || Reply.arguments().isEmpty())
    return false;
  const auto Descriptor = Reply.arguments().first().value<QDBusUnixFileDescriptor>();
  if (!Descriptor.isValid())
    return false;
  // Our own copy: the reply's closes with it.
  FFd = fcntl(Descriptor.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
  // fcntl answers -1 when it cannot duplicate, which Held() reads as not held.
  return Held();
}

void TSleepInhibitor::Release() {
  if (!Held())
    return;
  ::close(FFd);
  FFd = -1;
}
