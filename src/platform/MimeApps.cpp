/*
 * Answers which installed desktop entry opens a MIME type, and edits the ini-style files that
 * record such choices. A lookup builds its candidate files from environment variables, parses each
 * through TMimeAppsFile and accepts an id only when FindDesktopFile finds it on disk.
 * TMimeAppsFile holds the file as a list of raw lines, and edits replace, insert or remove single
 * lines, so the others keep their text and order. These functions cache nothing: each lookup reads
 * the environment and the files again.
 */
#include "MimeApps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace {

// A relative path counts as unset, because the XDG base directory rules accept absolute paths
// only.
QString EnvFolder(const char *Name, const QString &Fallback) {
  const QString V = QFile::decodeName(qgetenv(Name));
  return V.isEmpty() || !QDir::isAbsolutePath(V) ? Fallback : V;
}

QStringList EnvFolders(const char *Name, const QString &Fallback) {
  QStringList R;
  const QString V = QFile::decodeName(qgetenv(Name));
  // The fallback replaces an empty variable, not bad entries in a set one: "rel:/opt/share" gives
  // just /opt/share, and "rel" alone gives an empty list.
  for (const QString &P : (V.isEmpty() ? Fallback : V).split(u':', Qt::SkipEmptyParts))
    if (QDir::isAbsolutePath(P))
      R << P;
  return R;
}

QString ConfigHome() {
  return EnvFolder("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
}

QStringList ApplicationFolders() {
  // The user's folder comes first, so in FindDesktopFile a user's entry hides a system one with
  // the same id.
  QStringList R{UserApplicationsFolder()};
  for (const QString &D : EnvFolders("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")))
    R << D + QStringLiteral("/applications");
  return R;
}

// The mimeapps.list files in order of precedence.
QStringList MimeAppsFiles() {
  // XDG_CURRENT_DESKTOP may name several desktops. "ubuntu:GNOME" puts ubuntu-mimeapps.list and
  // gnome-mimeapps.list, in that order, before the plain mimeapps.list of each folder.
  QStringList Desktops;
  for (const QString &D : QString::fromUtf8(qgetenv("XDG_CURRENT_DESKTOP")).split(u':', Qt::SkipEmptyParts))
    Desktops << D.toLower();
  QStringList Folders{ConfigHome()};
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

QStringList IniList(const QString &File, const QString &Section, const QString &Key) {
  TMimeAppsFile F;
  // The result of Load can be ignored here: a file that cannot be read leaves F without lines, and
  // List then returns nothing.
  F.Load(File);
  return F.List(Section, Key);
}

// The section a header line opens, or a null string when the line is no header.
QString HeaderOf(const QString &Line) {
  const QString T = Line.trimmed();
  if (T.startsWith(u'[') && T.endsWith(u']'))
    return T.mid(1, T.size() - 2);
  return {};
}

bool IsKeyLine(const QString &Line, const QString &Key) {
  const QString T = Line.trimmed();
  if (T.startsWith(u'#'))
    return false;
  // The whole text before the first "=" must equal Key, case included: "text/plain = a.desktop"
  // matches "text/plain" but not "text". A line that starts with "=" has no key.
  const qsizetype Eq = T.indexOf(u'=');
  return Eq > 0 && T.left(Eq).trimmed() == Key;
}

} // namespace

QString UserMimeAppsFile() {
  return ConfigHome() + QStringLiteral("/mimeapps.list");
}

QString UserApplicationsFolder() {
  return EnvFolder("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share")) +
         QStringLiteral("/applications");
}

TMimeAppsFile::TMimeAppsFile(const QByteArray &Text) {
  QString S = QString::fromUtf8(Text);
  S.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  FLines = S.split(u'\n');
  // Text ends each line with a line feed, so splitting "a\nb\n" yields a third, empty piece.
  // Without dropping it, every load and save would add a blank line.
  if (!FLines.isEmpty() && FLines.last().isEmpty())
    FLines.removeLast();
}

bool TMimeAppsFile::Load(const QString &FileName) {
  // Cleared before the file is tried, so after a failed load the object is empty rather than
  // holding its former content.
  FLines.clear();
  QFile F(FileName);
  if (!F.exists())
    return true;
  if (!F.open(QIODevice::ReadOnly))
    return false;
  *this = TMimeAppsFile(F.readAll());
  return true;
}

QByteArray TMimeAppsFile::Text() const {
  QByteArray R;
  for (const QString &L : FLines)
    R += L.toUtf8() + '\n';
  return R;
}

bool TMimeAppsFile::Save(const QString &FileName) const {
  // QSaveFile does not create missing folders, so they are made first.
  QDir().mkpath(QFileInfo(FileName).absolutePath());
  QSaveFile F(FileName);
  if (!F.open(QIODevice::WriteOnly))
    return false;
  const QByteArray T = Text();
  // A short write skips commit, and without commit QSaveFile discards its temporary file.
  return F.write(T) == T.size() && F.commit();
}

qsizetype TMimeAppsFile::FindKey(const QString &Section, const QString &Key) const {
  QString Current = QStringLiteral("");
  for (qsizetype I = 0; I < FLines.size(); ++I) {
    const QString H = HeaderOf(FLines[I]);
    if (!H.isNull()) {
      // Every header switches the current section, so a section that appears twice in the file is
      // searched in both places.
      Current = H;
      continue;
    }
    if (Current == Section && IsKeyLine(FLines[I], Key))
      return I;
  }
  return -1;
}

bool TMimeAppsFile::HasKey(const QString &Section, const QString &Key) const {
  return FindKey(Section, Key) >= 0;
}

QString TMimeAppsFile::Value(const QString &Section, const QString &Key) const {
  const qsizetype I = FindKey(Section, Key);
  if (I < 0)
    return {};
  const QString &L = FLines[I];
  // Only the first "=" separates key and value: "k=a=b" has the value "a=b".
  return L.mid(L.indexOf(u'=') + 1).trimmed();
}

QStringList TMimeAppsFile::List(const QString &Section, const QString &Key) const {
  QStringList R;
  for (const QString &E : Value(Section, Key).split(u';', Qt::SkipEmptyParts))
    if (!E.trimmed().isEmpty())
      R << E.trimmed();
  return R;
}

void TMimeAppsFile::SetValue(const QString &Section, const QString &Key, const QString &Value) {
  const QString Line = Key + u'=' + Value;
  if (const qsizetype I = FindKey(Section, Key); I >= 0) {
    // The line is rebuilt whole, so indentation and spaces around the old "=" are not kept.
    FLines[I] = Line;
    return;
  }
  // After the last non-blank line of the first matching section.
  QString Current = QStringLiteral("");
  qsizetype InsertAt = -1;
  // The section "" has no header to find, so it is open from the start, and with no lines of its
  // own the key goes to index 0, above the first header.
  bool InSection = Section.isEmpty();
  if (InSection)
    InsertAt = 0;
  for (qsizetype I = 0; I < FLines.size(); ++I) {
    const QString H = HeaderOf(FLines[I]);
    if (!H.isNull()) {
      if (InSection)
        break;
      Current = H;
      InSection = Current == Section;
      if (InSection)
        InsertAt = I + 1;
      continue;
    }
    // Blank lines do not move the insertion point, which keeps the gap before the next header.
    // With "[A]", "x=1", "", "[B]", a new key in A gets 1 from the header, then 2 from "x=1", and
    // is inserted at index 2.
    if (InSection && !FLines[I].trimmed().isEmpty())
      InsertAt = I + 1;
  }
  if (InsertAt >= 0) {
    FLines.insert(InsertAt, Line);
    return;
  }
  if (!FLines.isEmpty() && !FLines.last().trimmed().isEmpty())
    FLines << QString();
  FLines << u'[' + Section + u']' << Line;
}

void TMimeAppsFile::RemoveKey(const QString &Section, const QString &Key) {
  // Each removal shifts the later indices, so the search starts again until no line of the key is
  // left.
  for (qsizetype I; (I = FindKey(Section, Key)) >= 0;)
    FLines.removeAt(I);
}

void TMimeAppsFile::AddToList(const QString &Section, const QString &Key, const QString &Entry) {
  QStringList L = List(Section, Key);
  if (L.contains(Entry))
    return;
  L << Entry;
  // The closing ";" ends the last entry too; List skips the empty piece it makes.
  SetValue(Section, Key, L.join(u';') + u';');
}

void TMimeAppsFile::RemoveFromList(const QString &Section, const QString &Key, const QString &Entry) {
  QStringList L = List(Section, Key);
  if (!L.contains(Entry))
    return;
  L.removeAll(Entry);
  if (L.isEmpty())
    RemoveKey(Section, Key);
  else
    SetValue(Section, Key, L.join(u';') + u';');
}

QString FindDesktopFile(const QString &DesktopId) {
  if (DesktopId.isEmpty() || DesktopId.contains(u'/') || !DesktopId.endsWith(QStringLiteral(".desktop")))
    return {};
  for (const QString &Folder : ApplicationFolders()) {
    const QString Direct = Folder + u'/' + DesktopId;
    if (QFileInfo(Direct).isFile())
      return Direct;
    // Only the first dash is tried as a folder separator: "kde4-foo-bar.desktop" is also looked
    // for as kde4/foo-bar.desktop. The direct name wins within a folder, but either form in an
    // earlier folder beats both in a later one.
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
  // Removals are gathered from all files before a candidate is judged, so they apply to the
  // defaults, the added associations and the caches alike.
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
  // The stages run one after another over all files, so a default in the last file still beats an
  // added association in the first.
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
