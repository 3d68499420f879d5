#include "MainWin.h"

#include <QLocale>

#include "app/AssociationBackend.h"
#include "app/ProgramSettings.h"
#include "app/SettingsFile.h"
#include "platform/base/AppPaths.h"
#include "platform/base/OstrelUtils.h"

TMainWin *MainWin = nullptr;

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
  FConfigFolder = SelectSettingsFolder(FExeFolder, FOSClass, GetAppDataFolder());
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
