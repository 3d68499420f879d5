#pragma once
// The program's main window. It owns the settings object and the user lists; every window
// reaches them through MainWin.

#include <memory>
#include <vector>

#include <QMainWindow>
#include <QString>

#include "app/UserLists.h"
#include "platform/base/OstrelUtils.h"

class TProgramSettings;

class TMainWin : public QMainWindow {
  Q_OBJECT

public:
  explicit TMainWin(QWidget *Parent = nullptr);
  ~TMainWin() override;

  // Sets the settings folder: the program's folder in portable mode, else
  // $XDG_CONFIG_HOME/Tallowick/TWPX/.
  void ChooseSettingsFolder();
  // Loads the settings object (never null afterwards) and the user lists.
  void LoadSettings();
  // Writes the settings file; false (with a warning) when it could not be written.
  bool SaveSettings();
  // Applies a first-run association list through the installed association back end.
  void ImportAutoAssociations(const QString &FileName);
  QString GetDefaultPaperSizes() const;

  TProgramSettings *ProgramSettings() const { return FProgramSettings.get(); }
  const QString &ExeFolder() const { return FExeFolder; }
  const QString &ConfigFolder() const { return FConfigFolder; }
  int OSClass() const { return FOSClass; }
  std::vector<TExProgram> &Favorites() { return FFavorites; }
  std::vector<TExProgram> &ExPrograms() { return FExPrograms; }
  std::vector<TSlideShowMP3> &MusicFiles() { return FMusicFiles; }

private:
  QString FExeFolder;
  QString FConfigFolder;
  int FOSClass = GetOSClass();
  std::unique_ptr<TProgramSettings> FProgramSettings;
  std::vector<TExProgram> FFavorites;
  std::vector<TExProgram> FExPrograms;
  std::vector<TSlideShowMP3> FMusicFiles;
};

// The one main window, alive from its creation to the end of the program.
extern TMainWin *MainWin;
