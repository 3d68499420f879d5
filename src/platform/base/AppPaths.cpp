/*
 * Finds the program's files from the folder of the executable, so the working directory plays no
 * part, and its caches from Qt's standard location.
 */
#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "BuildPaths.h"

QString ExeFolder() {
  QString Dir = QCoreApplication::applicationDirPath();
  // The root folder already ends in a slash; other paths get one here.
  if (!Dir.endsWith(u'/'))
    Dir += u'/';
  return Dir;
}

QString HelperFile(const QString &Name) {
  for (const QString &Dir : {ExeFolder(), ExeFolder() + QStringLiteral("../bin/")}) {
    const QFileInfo F(Dir + Name);
    // A folder of the same name does not count.
    if (F.isFile())
      return QDir::cleanPath(F.absoluteFilePath());
  }
  return QString();
}

QString CacheFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Tallowick/");
}

QString DataFolder() {
  const QString Installed = QDir::cleanPath(ExeFolder() + QStringLiteral("../share/tallowick"));
  if (QFileInfo(Installed).isDir())
    return Installed + u'/';
  return QStringLiteral(TW_SOURCE_DATA_DIR "/");
}
