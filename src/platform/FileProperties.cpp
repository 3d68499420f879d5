/*
 * Asks the file manager over D-Bus to show a file's properties and opens the containing folder
 * when that request fails. The call blocks the calling thread until a reply, an error or the time
 * limit.
 */
#include "FileProperties.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

#include "DesktopBackend.h"

bool CallFileManager(const QDBusConnection &Bus, const QString &Method, const QStringList &Paths) {
  if (!Bus.isConnected() || Paths.isEmpty())
    return false;
  QDBusMessage Call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), Method);
  QStringList Uris;
  // Relative paths are resolved against this process's current directory, which the file manager
  // does not share.
  for (const QString &P : Paths)
    Uris << QUrl::fromLocalFile(QFileInfo(P).absoluteFilePath()).toString(QUrl::FullyEncoded);
  Call << Uris << QString();
  // Without a running file manager the bus answers at once with an error; a hung one may not
  // hold the window longer than this.
  const QDBusMessage Reply = QDBusConnection(Bus).call(Call, QDBus::Block, 2000);
  return Reply.type() == QDBusMessage::ReplyMessage;
}

bool RequestItemProperties(const QDBusConnection &Bus, const QString &Path) {
  return CallFileManager(Bus, QStringLiteral("ShowItemProperties"), {Path});
}

bool ShowFileProperties(const QString &Path, const QDBusConnection &Bus) {
  // cleanPath drops a trailing slash: "/a/b/" becomes "/a/b", so the folder taken below is "/a"
  // and not "/a/b" itself.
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
