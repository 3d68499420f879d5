/*
 * Undoes the program's desktop registration and deletes its own files. RunUninstallCleanup sets
 * the order, and the other functions find the folders again from the disk at each call, with no
 * state shared in memory.
 */
#include "Uninstall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/XdgAssociations.h"
#include "platform/base/AppPaths.h"
#include "platform/base/OstrelUtils.h"

namespace {

QString UserSettingsFolder() {
  const QString AppData = GetAppDataFolder();
  if (AppData.isEmpty() || !QFileInfo(AppData).isDir())
    return {};
  const QString Folder = AppData + QStringLiteral("Tallowick/TWPX/");
  return QFileInfo(Folder).isDir() ? Folder : QString();
}

// The first line of a small text file, empty when there is none.
QString FirstLine(const QString &FileName) {
  QFile F(FileName);
  if (!F.open(QIODevice::ReadOnly))
    return {};
  // The limit keeps a huge file without line breaks from being read whole.
  const QByteArray Line = F.readLine(64 * 1024);
  return QString::fromUtf8(Line).remove(u'\n').remove(u'\r');
}

} // namespace

QString UninstallSettingsFolder(const QString &ExeFolder) {
  const QString User = UserSettingsFolder();
  return User.isEmpty() ? ExeFolder : User;
}

void DeleteThumbnailDatabase(const QString &ExeFolder) {
  QString Folder = FirstLine(UninstallSettingsFolder(ExeFolder) + QStringLiteral("DBPath.db"));
  if (Folder.startsWith(u'*'))
    Folder.remove(0, 1);
  // No folder named there: the database's default place.
  if (Folder.isEmpty() || !QFileInfo(Folder).isDir())
    Folder = CacheFolder();
  const QString Db = AddTrailingBackslash(Folder) + QStringLiteral("RERovida.db");
  if (QFileInfo(Db).isFile())
    QFile::remove(Db);
  if (IsSameFolder(Folder, CacheFolder()))
    QDir().rmdir(CacheFolder()); // only when nothing else is left there
}

void DeleteSettingsFolders() {
  // Asks for the user's folder directly, without the fallback to ExeFolder, so the files beside a
  // portable program are not deleted.
  const QString Folder = UserSettingsFolder();
  if (Folder.isEmpty())
    return;
  if (QFileInfo(Folder + QStringLiteral("Email/")).isDir())
    DeleteFilesInFolder(Folder + QStringLiteral("Email/"));
  DeleteFilesInFolder(Folder);
}

void RunUninstallCleanup(const QString &ExeFolder) {
  for (const QString &Ext : AssociableExtensions())
    UnassociateFileType(Ext);
  if (HasBrowseFolderCommand())
    RemoveBrowseFolderCommand();
  DeleteProgramDesktopEntry();
  NotifyAssociationsChanged();
  // This must come before DeleteSettingsFolders, which deletes the DBPath.db that names the
  // database's folder.
  DeleteThumbnailDatabase(ExeFolder);
  DeleteSettingsFolders();
}

void RunUninstallCleanup() {
  RunUninstallCleanup(ExeFolder());
}
