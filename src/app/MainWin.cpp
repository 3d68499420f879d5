#include "MainWin.h"

#include <QLocale>
#include <QStandardPaths>

#include "app/AssociationBackend.h"
#include "app/ProgramSettings.h"
#include "app/SettingsFile.h"
#include "platform/base/AppPaths.h"

TMainWin *MainWin = nullptr;

namespace {

// The user's configuration folder ($XDG_CONFIG_HOME, else ~/.config) with a trailing "/".
QString AppDataFolder() {
  QString Folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (!Folder.isEmpty() && !Folder.endsWith(u'/'))
    Folder += u'/';
  return Folder;
}

} // namespace

TMainWin::TMainWin(QWidget *Parent)
    : QMainWindow(Parent), FExeFolder(::ExeFolder()), FConfigFolder(FExeFolder) {
  MainWin = this;
  setWindowTitle(QStringLiteral("Tallowick"));
  resize(1130, 760);
}

TMainWin::~TMainWin() {
  if (MainWin == this)
    MainWin = nullptr;
}

void TMainWin::ChooseSettingsFolder() {
  FConfigFolder = SelectSettingsFolder(FExeFolder, FOSClass, AppDataFolder());
}

void TMainWin::LoadSettings() {
  TLoadedSettings L =
      LoadSettingsFile({FConfigFolder, FExeFolder, DataFolder()}, QLocale::system(), AssociationBackend());
  FProgramSettings = std::move(L.Settings);
  FFavorites = std::move(L.Favorites);
  FExPrograms = std::move(L.ExPrograms);
  FMusicFiles = std::move(L.MusicFiles);
}

bool TMainWin::SaveSettings() {
  return FProgramSettings && SaveSettingsFile(FConfigFolder, *FProgramSettings);
}

void TMainWin::ImportAutoAssociations(const QString &FileName) {
  ApplyAutoAssociateFile(FileName, AssociationBackend());
}

QString TMainWin::GetDefaultPaperSizes() const {
  return DefaultPaperSizes();
}
