#pragma once
// The clean-up of the uninstall switch "-Unstall": runs before any window or lock exists.

#include <QString>

// Removes what the program registered and the files it keeps: every association back to its
// old default, the folder command and both desktop entries, then the desktop is told; a
// thumbnail database in a custom folder; every file of the settings folder and its "Email/"
// subfolder (subfolders stay). ExeFolder (with "/") is where a portable settings folder lies;
// the running program's folder when omitted. Never raises.
void RunUninstallCleanup();
void RunUninstallCleanup(const QString &ExeFolder);

// The settings folder the clean-up works on: $XDG_CONFIG_HOME/Tallowick/TWPX/ when it exists,
// else ExeFolder.
QString UninstallSettingsFolder(const QString &ExeFolder);
// Deletes "RERovida.db" in the folder named by the first line of the settings folder's
// "DBPath.db" (a leading "*" ignored) when that folder exists.
void DeleteThumbnailDatabase(const QString &ExeFolder);
// Deletes the files of $XDG_CONFIG_HOME/Tallowick/TWPX/ and of its "Email/" subfolder.
void DeleteSettingsFolders();
