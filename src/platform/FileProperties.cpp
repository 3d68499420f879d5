#include "FileProperties.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "DesktopBackend.h"

bool RequestItemProperties(const QDBusConnection &Bus, const QString &Path) {
  if (!Bus.isConnected())
    return false;
  QDBusMessage Call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItemProperties"));
  const QString Uri = QUrl::fromLocalFile(QFileInfo(Path).absoluteFilePath()).toString(QUrl::FullyEncoded);
  Call << QStringList{Uri} << QString();
  // Without a running file manager the bus answers at once with an error; a hung one may not
  // hold the window longer than this.
  const QDBusMessage Reply = QDBusConnection(Bus).call(Call, QDBus::Block, 2000);
  return Reply.type() == QDBusMessage::ReplyMessage;
}

bool ShowFileProperties(const QString &Path, const QDBusConnection &Bus) {
  const QFileInfo Info(QDir::cleanPath(Path));
  if (Path.isEmpty() || !Info.exists())
    return false;
  if (RequestItemProperties(Bus, Info.absoluteFilePath()))
    return true;
  const QString Folder = Info.absoluteDir().absolutePath();
  return DesktopBackend().OpenUrl(QUrl::fromLocalFile(Folder));
}

bool ShowFileProperties(const QString &Path) {
  return ShowFileProperties(Path, QDBusConnection::sessionBus());
}
