#pragma once
// The settings folder and the settings file "TWSettings.db" (the TProgramSettings component
// stream), with the fallback copy and the first-run association list of the read-only data
// folder. Folders end with "/". User-interface thread only.

#include <memory>
#include <vector>

#include <QLocale>
#include <QString>

#include "settings/ProgramSettings.h"
#include "settings/UserLists.h"

class TAssociationBackend;

// ExeFolder when "Portable.db" is a file there or for operating-system classes 0..4; else
// AppDataFolder + "Tallowick/TWPX/", created with its parents (AppDataFolder too); ExeFolder when
// that fails or AppDataFolder is empty.
QString SelectSettingsFolder(const QString &ExeFolder, int OSClass, const QString &AppDataFolder);

struct TSettingsFolders {
  QString ConfigFolder; // the settings folder
  QString ExeFolder;    // the program's folder (portable mode when it is the settings folder)
  QString DataFolder;   // read-only data: the fallback "TWSettings.db", "AutoAssociateFiles.ini"
};

struct TLoadedSettings {
  std::unique_ptr<TProgramSettings> Settings; // never null
  std::vector<TExProgram> Favorites;
  std::vector<TExProgram> ExPrograms;
  std::vector<TSlideShowMP3> MusicFiles;
  QString BackupFile; // where an unreadable settings file was moved, when it was
};

// Reads the settings file of the settings folder, else the fallback copy (then, outside portable
// mode, applies "AutoAssociateFiles.ini"), else uses defaults; an unreadable settings file is
// renamed to "TWSettings.db.<yyyy-mm-dd_hhnnss>.bak" first. Then rebuilds the user lists and
// corrects the values (language from Locale). Never fails.
TLoadedSettings LoadSettingsFile(const TSettingsFolders &Folders, const QLocale &Locale,
                                 TAssociationBackend *Associations);

// Writes the settings file through a temporary file; on failure the old file stays whole, a
// warning is printed and the result is false.
bool SaveSettingsFile(const QString &ConfigFolder, const TProgramSettings &Settings);

// Ticks each of the 20 association types whose token occurs in the file's upper-cased text,
// unticks the others, and applies only the differences from the current state. Errors end the
// import silently.
void ApplyAutoAssociateFile(const QString &FileName, TAssociationBackend *Associations);
