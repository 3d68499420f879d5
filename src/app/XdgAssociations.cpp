/*
 * Edits the user's MIME defaults and desktop entries so that the program opens image types and can
 * be offered for folders. Associating a type writes the desktop entry, then the backup, then the
 * defaults list, and stops at the first step that fails, so a default is not replaced before its
 * old value is saved. The backup is keyed by MIME type; its folder key instead notes the
 * application that was put ahead of the folder command. The back-end class maps type numbers to
 * extensions and passes the work on to the free functions.
 */
#include "XdgAssociations.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>

#include "imagecore/ImageFileTypes.h"
#include "platform/DesktopEntry.h"
#include "platform/MimeApps.h"
#include "platform/base/OstrelUtils.h"

namespace {

const QString DefaultSection = QStringLiteral("Default Applications");
const QString AddedSection = QStringLiteral("Added Associations");
const QString FolderMime = QStringLiteral("inode/directory");

// An associable type: its extension has an icon (jpg, jpe and jpeg share one type, as do tif
// and tiff).
const TImageFileType *FindExt(const QString &Ext) {
  const TImageFileType *T = FindImageFileType(Ext);
  return T && T->Icon >= 0 ? T : nullptr;
}

QString ProgramEntryFile() {
  return UserApplicationsFolder() + u'/' + QLatin1String(ProgramDesktopId);
}

QString FolderEntryFile() {
  return UserApplicationsFolder() + u'/' + QLatin1String(FolderDesktopId);
}

bool NamesUs(const TMimeAppsFile &File, const QString &Mime) {
  // The first name in a default line is the preferred application, so being listed further back
  // does not count.
  const QStringList L = File.List(DefaultSection, Mime);
  return !L.isEmpty() && L.first() == QLatin1String(ProgramDesktopId);
}

// Rewrites the whole entry on each association, which also brings the program path up to date.
bool WriteProgramEntry(const QString &ExePath) {
  TDesktopEntry E;
  E.Name = QStringLiteral("Tallowick");
  E.Comment = QStringLiteral("View, browse, convert and edit images");
  E.Program = ExePath;
  E.MimeTypes = AssociationMimeTypes();
  E.Categories = {QStringLiteral("Graphics"), QStringLiteral("Viewer")};
  return WriteDesktopEntry(ProgramEntryFile(), E);
}

} // namespace

const QStringList &AssociableExtensions() {
  // Built on the first call and kept, so the returned reference stays valid.
  static const QStringList L = [] {
    QStringList R;
    for (const TImageFileType &T : ImageFileTypes())
      if (T.Icon >= 0)
        R << QLatin1String(T.Ext);
    return R;
  }();
  return L;
}

QString AssociationMimeType(const QString &Ext) {
  const TImageFileType *E = FindExt(Ext);
  return E ? QLatin1String(E->Mime) : QString();
}

QStringList AssociationMimeTypes() {
  QStringList R;
  for (const TAssociationType &T : AssociationTypes())
    R << AssociationMimeType(T.Extensions.first());
  return R;
}

int AssociationIconIndex(const QString &Ext) {
  const TImageFileType *E = FindExt(Ext);
  return E ? E->Icon : -1;
}

QString AssociationBackupFile() {
  return GetAppDataFolder() + QStringLiteral("Tallowick/TWPX/Tallowick.bak");
}

bool IsFileTypeAssociated(const QString &Ext) {
  const QString Mime = AssociationMimeType(Ext);
  return !Mime.isEmpty() && DefaultDesktopEntry(Mime) == QLatin1String(ProgramDesktopId);
}

void AssociateFileType(const QString &Ext, const QString &ExePath, int IconIndex) {
  (void)IconIndex;
  const QString Mime = AssociationMimeType(Ext);
  if (Mime.isEmpty() || ExePath.isEmpty() || !WriteProgramEntry(ExePath))
    return;
  TMimeAppsFile Apps;
  if (!Apps.Load(UserMimeAppsFile()))
    return;
  // Skipped once we are first. Associating jpg saves the old image/jpeg line; jpe, sharing that
  // MIME type, then finds us in front and must not overwrite the backup with our own name.
  if (!NamesUs(Apps, Mime)) {
    TMimeAppsFile Backup;
    if (!Backup.Load(AssociationBackupFile()))
      return;
    // Keeps the complete line, so applications listed after the first come back too.
    Backup.SetValue(QString(), Mime, Apps.Value(DefaultSection, Mime));
    if (!Backup.Save(AssociationBackupFile()))
      return;
  }
  Apps.SetValue(DefaultSection, Mime, QLatin1String(ProgramDesktopId) + u';');
  Apps.Save(UserMimeAppsFile());
}

void UnassociateFileType(const QString &Ext) {
  const QString Mime = AssociationMimeType(Ext);
  if (Mime.isEmpty())
    return;
  TMimeAppsFile Apps;
  // A default that was changed to another application in the meantime is left alone.
  if (!Apps.Load(UserMimeAppsFile()) || !NamesUs(Apps, Mime))
    return;
  TMimeAppsFile Backup;
  if (!Backup.Load(AssociationBackupFile()))
    return;
  const QString Old = Backup.Value(QString(), Mime);
  if (Old.isEmpty())
    Apps.RemoveKey(DefaultSection, Mime);
  else
    Apps.SetValue(DefaultSection, Mime, Old);
  Apps.Save(UserMimeAppsFile());
}

void AddBrowseFolderCommand(const QString &ExePath, const QString &MenuText) {
  // Starts from a state without the command, so a repeated call neither duplicates the entry nor
  // stacks up applications ahead of it. With an empty ExePath the call amounts to a removal.
  RemoveBrowseFolderCommand();
  if (ExePath.isEmpty())
    return;
  TDesktopEntry E;
  E.Name = MenuText.isEmpty() ? QStringLiteral("Browse with Tallowick") : MenuText;
  E.Program = ExePath;
  E.MimeTypes = {FolderMime};
  // Keeps the entry out of application menus while it can still be offered for folders.
  E.NoDisplay = true;
  if (!WriteDesktopEntry(FolderEntryFile(), E))
    return;
  TMimeAppsFile Apps;
  if (!Apps.Load(UserMimeAppsFile()))
    return;
  // The first added association would become the folders' default where no default is set:
  // the application that opens folders now goes in front of ours, noted in the backup so that
  // the removal takes it out again.
  const QString Current = DefaultDesktopEntry(FolderMime);
  if (!Current.isEmpty() && !Apps.List(AddedSection, FolderMime).contains(Current)) {
    TMimeAppsFile Backup;
    if (!Backup.Load(AssociationBackupFile()))
      return;
    Backup.SetValue(QString(), FolderMime, Current);
    // Saved before the list changes: without the note, the removal could not tell which entry was
    // put in front by us.
    if (!Backup.Save(AssociationBackupFile()))
      return;
    QStringList L = Apps.List(AddedSection, FolderMime);
    L.prepend(Current);
    Apps.SetValue(AddedSection, FolderMime, L.join(u';') + u';');
  }
  Apps.AddToList(AddedSection, FolderMime, QLatin1String(FolderDesktopId));
  Apps.Save(UserMimeAppsFile());
}

void RemoveBrowseFolderCommand() {
  TMimeAppsFile Apps;
  if (Apps.Load(UserMimeAppsFile()) &&
      Apps.List(AddedSection, FolderMime).contains(QLatin1String(FolderDesktopId))) {
    Apps.RemoveFromList(AddedSection, FolderMime, QLatin1String(FolderDesktopId));
    TMimeAppsFile Backup;
    if (Backup.Load(AssociationBackupFile())) {
      const QString Ahead = Backup.Value(QString(), FolderMime);
      const QStringList L = Apps.List(AddedSection, FolderMime);
      // Taken out only while it still leads the list; if the order has changed since, the entry
      // stays.
      if (!Ahead.isEmpty() && !L.isEmpty() && L.first() == Ahead)
        Apps.RemoveFromList(AddedSection, FolderMime, Ahead);
    }
    Apps.Save(UserMimeAppsFile());
  }
  // Runs even when the list could not be loaded, because HasBrowseFolderCommand goes by this file
  // alone.
  QFile::remove(FolderEntryFile());
}

bool HasBrowseFolderCommand() {
  return QFile::exists(FolderEntryFile());
}

void DeleteProgramDesktopEntry() {
  QFile::remove(ProgramEntryFile());
}

void NotifyAssociationsChanged() {
  const QString Tool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
  const QString Folder = UserApplicationsFolder();
  if (Tool.isEmpty() || !QDir(Folder).exists())
    return;
  QProcess P;
  P.start(Tool, {QStringLiteral("-q"), Folder});
  // Blocks the caller for up to 5 seconds while the tool starts and 10 while it runs, then kills
  // it.
  if (P.waitForStarted(5000) && !P.waitForFinished(10000))
    P.kill();
  // Lets a killed process be collected before P is destroyed; it returns at once when the tool has
  // already ended.
  P.waitForFinished(1000);
}

bool TXdgAssociationBackend::IsAssociated(int TypeIndex) {
  if (TypeIndex < 0 || TypeIndex >= AssociationTypeCount)
    return false;
  // Testing the first extension is enough, since the others of the type have the same MIME type.
  return IsFileTypeAssociated(AssociationTypes()[static_cast<size_t>(TypeIndex)].Extensions.first());
}

void TXdgAssociationBackend::SetAssociated(int TypeIndex, bool On) {
  if (TypeIndex < 0 || TypeIndex >= AssociationTypeCount)
    return;
  // Repeats for a shared MIME type are harmless: the backup is written only the first time, and a
  // second removal finds that we are no longer in front.
  for (const QString &Ext : AssociationTypes()[static_cast<size_t>(TypeIndex)].Extensions) {
    if (On)
      AssociateFileType(Ext, FExePath, AssociationIconIndex(Ext));
    else
      UnassociateFileType(Ext);
  }
}

void TXdgAssociationBackend::NotifyChanged() {
  NotifyAssociationsChanged();
}

bool TXdgAssociationBackend::HasFolderCommand() {
  return HasBrowseFolderCommand();
}

void TXdgAssociationBackend::SetFolderCommand(bool On, const QString &MenuText) {
  if (On)
    AddBrowseFolderCommand(FExePath, MenuText);
  else
    RemoveBrowseFolderCommand();
}
