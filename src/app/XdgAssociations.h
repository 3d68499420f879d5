#pragma once
// File associations and the folder command on a freedesktop desktop. The program's desktop
// entry "tallowick.desktop" (in $XDG_DATA_HOME/applications) becomes the default application of
// each associated type in $XDG_CONFIG_HOME/mimeapps.list; the default it replaced is kept as a
// "mime=value" line in the backup file "Tallowick.bak" and comes back when the type is
// unassociated. The folder command is "tallowick-folder.desktop", offered for folders under
// [Added Associations], never their default. Nothing is written outside the user's own XDG
// folders; every write goes through a temporary file. Errors are swallowed. GUI thread.

#include <QString>
#include <QStringList>

#include "settings/AssociationBackend.h"

inline constexpr char ProgramDesktopId[] = "tallowick.desktop";
inline constexpr char FolderDesktopId[] = "tallowick-folder.desktop";

// The 23 extensions the program can associate, lower case, without the dot.
const QStringList &AssociableExtensions();
// The canonical MIME type of one of them; empty for any other extension.
QString AssociationMimeType(const QString &Ext);
// The 20 distinct MIME types, in the order of the association types.
QStringList AssociationMimeTypes();
// The icon number of an extension in the program's icon table (-1 for others).
int AssociationIconIndex(const QString &Ext);
// $XDG_CONFIG_HOME/Tallowick/TWPX/Tallowick.bak, also in portable mode.
QString AssociationBackupFile();

// True when the default application of the extension's type, along the whole chain, is ours.
bool IsFileTypeAssociated(const QString &Ext);
// Writes our desktop entry, backs up the type's old default line unless it already names us
// first, then makes us the default. IconIndex is kept for the callers; desktop entries have one
// icon.
void AssociateFileType(const QString &Ext, const QString &ExePath, int IconIndex);
// Only when the type's default line names us first: the backed-up value comes back, or the
// line goes when the backup is empty or missing. The backup stays.
void UnassociateFileType(const QString &Ext);
// Writes the folder entry named MenuText and offers it for inode/directory.
void AddBrowseFolderCommand(const QString &ExePath, const QString &MenuText);
// Deletes the folder entry and its [Added Associations] entry.
void RemoveBrowseFolderCommand();
// True when the folder entry exists.
bool HasBrowseFolderCommand();
// Rebuilds the user's desktop database (update-desktop-database) when the tool is installed.
void NotifyAssociationsChanged();
// Deletes the program's desktop entry (the uninstall).
void DeleteProgramDesktopEntry();

// The desktop back end of the settings dialog and the first-run import.
class TXdgAssociationBackend : public TAssociationBackend {
public:
  explicit TXdgAssociationBackend(QString ExePath) : FExePath(std::move(ExePath)) {}
  bool IsAssociated(int TypeIndex) override;
  void SetAssociated(int TypeIndex, bool On) override;
  void NotifyChanged() override;
  bool HasFolderCommand() override;
  void SetFolderCommand(bool On, const QString &MenuText) override;

private:
  QString FExePath;
};
