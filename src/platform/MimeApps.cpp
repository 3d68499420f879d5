#include "MimeApps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>

namespace {

QString EnvFolder(const char *Name, const QString &Fallback) {
  const QString V = QFile::decodeName(qgetenv(Name));
  return V.isEmpty() || !QDir::isAbsolutePath(V) ? Fallback : V;
}

QStringList EnvFolders(const char *Name, const QString &Fallback) {
  QStringList R;
  const QString V = QFile::decodeName(qgetenv(Name));
  for (const QString &P : (V.isEmpty() ? Fallback : V).split(u':', Qt::SkipEmptyParts))
    if (QDir::isAbsolutePath(P))
      R << P;
  return R;
}

QStringList ApplicationFolders() {
  QStringList R{EnvFolder("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share")) +
                QStringLiteral("/applications")};
  for (const QString &D : EnvFolders("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")))
    R << D + QStringLiteral("/applications");
  return R;
}

// The mimeapps.list files in order of precedence.
QStringList MimeAppsFiles() {
  QStringList Desktops;
  for (const QString &D : QString::fromUtf8(qgetenv("XDG_CURRENT_DESKTOP")).split(u':', Qt::SkipEmptyParts))
    Desktops << D.toLower();
  QStringList Folders{EnvFolder("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"))};
  Folders << EnvFolders("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
  Folders << ApplicationFolders();
  QStringList R;
  for (const QString &F : Folders) {
    for (const QString &D : Desktops)
      R << F + u'/' + D + QStringLiteral("-mimeapps.list");
    R << F + QStringLiteral("/mimeapps.list");
  }
  return R;
}

// The entries of Key in Section of a desktop-style ini file (values separated by ";").
QStringList IniList(const QString &File, const QString &Section, const QString &Key) {
  QFile F(File);
  if (!F.open(QIODevice::ReadOnly | QIODevice::Text))
    return {};
  QTextStream In(&F);
  bool InSection = false;
  while (!In.atEnd()) {
    const QString Line = In.readLine().trimmed();
    if (Line.startsWith(u'[')) {
      InSection = Line == u'[' + Section + u']';
      continue;
    }
    if (!InSection)
      continue;
    const qsizetype Eq = Line.indexOf(u'=');
    if (Eq > 0 && Line.left(Eq).trimmed() == Key)
      return Line.mid(Eq + 1).trimmed().split(u';', Qt::SkipEmptyParts);
  }
  return {};
}

} // namespace

QString FindDesktopFile(const QString &DesktopId) {
  if (DesktopId.isEmpty() || DesktopId.contains(u'/') || !DesktopId.endsWith(QStringLiteral(".desktop")))
    return {};
  for (const QString &Folder : ApplicationFolders()) {
    const QString Direct = Folder + u'/' + DesktopId;
    if (QFileInfo(Direct).isFile())
      return Direct;
    const qsizetype Dash = DesktopId.indexOf(u'-');
    if (Dash > 0) {
      const QString Nested = Folder + u'/' + DesktopId.left(Dash) + u'/' + DesktopId.mid(Dash + 1);
      if (QFileInfo(Nested).isFile())
        return Nested;
    }
  }
  return {};
}

QString DefaultDesktopEntry(const QString &MimeType) {
  if (MimeType.isEmpty())
    return {};
  const QStringList Files = MimeAppsFiles();
  QSet<QString> Removed;
  for (const QString &F : Files)
    for (const QString &Id : IniList(F, QStringLiteral("Removed Associations"), MimeType))
      Removed.insert(Id);
  auto FirstInstalled = [&](const QStringList &Ids) -> QString {
    for (const QString &Id : Ids)
      if (!Removed.contains(Id) && !FindDesktopFile(Id).isEmpty())
        return Id;
    return {};
  };
  for (const QString &F : Files)
    if (const QString Id = FirstInstalled(IniList(F, QStringLiteral("Default Applications"), MimeType));
        !Id.isEmpty())
      return Id;
  for (const QString &F : Files)
    if (const QString Id = FirstInstalled(IniList(F, QStringLiteral("Added Associations"), MimeType));
        !Id.isEmpty())
      return Id;
  for (const QString &Folder : ApplicationFolders())
    if (const QString Id = FirstInstalled(
            IniList(Folder + QStringLiteral("/mimeinfo.cache"), QStringLiteral("MIME Cache"), MimeType));
        !Id.isEmpty())
      return Id;
  return {};
}
