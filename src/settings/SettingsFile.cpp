/*
 * Chooses the settings folder, loads the settings component and saves it back. Loading looks in
 * the settings folder first and in the data folder second; when neither gives a usable component,
 * a default object takes its place. The user lists are parsed from the loaded texts before the
 * values are corrected. An unreadable file of the settings folder is moved aside during loading,
 * so that a later save does not overwrite it.
 */
#include "SettingsFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "settings/AssociationBackend.h"
#include "platform/base/ComponentStream.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/StringList.h"

namespace {

const QString SettingsName = QStringLiteral("TWSettings.db");

std::unique_ptr<TProgramSettings> ReadSettings(const QString &FileName, QString &Error) {
  try {
    std::unique_ptr<TComponent> C = LoadComponentFromFile(FileName);
    if (auto *S = qobject_cast<TProgramSettings *>(C.get())) {
      // Ownership moves after the cast has succeeded; a component of another class stays with C
      // and is freed on leaving the block.
      C.release();
      return std::unique_ptr<TProgramSettings>(S);
    }
    Error = QStringLiteral("Invalid stream format");
  } catch (const Exception &E) {
    Error = E.Message();
  }
  return nullptr;
}

// Moves the file aside under a name that no file has yet; empty on failure.
QString MoveAside(const QString &FileName) {
  const QString Base =
      FileName + u'.' + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HHmmss"));
  // The first name carries no number and later ones add -2 up to -99, so a second move within the
  // same second ends in "-2.bak".
  for (int N = 1; N < 100; ++N) {
    const QString Target =
        Base + (N == 1 ? QString() : QStringLiteral("-%1").arg(N)) + QStringLiteral(".bak");
    if (QFileInfo::exists(Target))
      continue;
    // QFile::rename never replaces an existing file.
    if (QFile::rename(FileName, Target))
      return Target;
    // The target is still free, so the rename failed for a reason other than a name clash and
    // further numbers would not help.
    if (!QFileInfo::exists(Target))
      break;
  }
  return {};
}

} // namespace

QString SelectSettingsFolder(const QString &ExeFolder, int OSClass, const QString &AppDataFolder) {
  if (FileExistsNotDir(ExeFolder + QStringLiteral("Portable.db")))
    return ExeFolder;
  if (OSClass >= 0 && OSClass <= 4)
    return ExeFolder;
  // A missing configuration folder is created with the rest, as the XDG rules ask.
  if (AppDataFolder.isEmpty())
    return ExeFolder;
  QString Folder = AppDataFolder;
  if (!Folder.endsWith(u'/'))
    Folder += u'/';
  Folder += QStringLiteral("Tallowick/TWPX/");
  QDir().mkpath(Folder);
  return QFileInfo(Folder).isDir() ? Folder : ExeFolder;
}

TLoadedSettings LoadSettingsFile(const TSettingsFolders &Folders, const QLocale &Locale,
                                 TAssociationBackend *Associations) {
  RegisterClass<TProgramSettings>();
  TLoadedSettings R;
  const QString Own = Folders.ConfigFolder + SettingsName;
  const QString Fallback = Folders.DataFolder + SettingsName;
  QString Error;
  // The fallback copy is read only when this file does not exist; an unreadable one leads straight
  // to the defaults.
  if (FileExistsNotDir(Own)) {
    R.Settings = ReadSettings(Own, Error);
    if (!R.Settings) {
      R.BackupFile = MoveAside(Own);
      qWarning("Settings file %s cannot be read (%s); using defaults, the file %s", qUtf8Printable(Own),
               qUtf8Printable(Error),
               R.BackupFile.isEmpty() ? "could not be moved aside"
                                      : qUtf8Printable(QStringLiteral("is kept as ") + R.BackupFile));
    }
  } else if (FileExistsNotDir(Fallback)) {
    R.Settings = ReadSettings(Fallback, Error);
    if (!R.Settings)
      R.Settings = std::make_unique<TProgramSettings>();
    const QString AutoFile = Folders.DataFolder + QStringLiteral("AutoAssociateFiles.ini");
    // The import also runs when the fallback copy was unreadable. Once a save has created the file
    // in the settings folder, this branch is no longer reached.
    if (Folders.ConfigFolder != Folders.ExeFolder && FileExistsNotDir(AutoFile))
      ApplyAutoAssociateFile(AutoFile, Associations);
  }
  if (!R.Settings)
    R.Settings = std::make_unique<TProgramSettings>();

  TProgramSettings &S = *R.Settings;
  if (!S.FavoritesStringText.isEmpty())
    R.Favorites = ParseExProgramList(S.FavoritesStringText, false);
  if (!S.ExProgramsStringText.isEmpty())
    R.ExPrograms = ParseExProgramList(S.ExProgramsStringText, true);
  if (!S.SlideShowMP3StringText.isEmpty())
    R.MusicFiles = ParseMusicList(S.SlideShowMP3StringText);
  CorrectLoadedSettings(S, Locale);
  return R;
}

bool SaveSettingsFile(const QString &ConfigFolder, const TProgramSettings &Settings) {
  const QString FileName = ConfigFolder + SettingsName;
  try {
    SaveComponentToFile(FileName, &Settings);
    return true;
  } catch (const Exception &E) {
    qWarning("Settings not saved to %s: %s", qUtf8Printable(FileName), qUtf8Printable(E.Message()));
    return false;
  }
}

void ApplyAutoAssociateFile(const QString &FileName, TAssociationBackend *Associations) {
  try {
    TStringList Lines;
    Lines.LoadFromFile(FileName);
    const QString Text = Lines.Text().toUpper();
    const TAssociationState Before = ReadAssociationState(Associations);
    TAssociationState After{};
    // The token is searched in the whole text, not line by line, so its position and the
    // separators around it do not matter.
    for (size_t I = 0; I < After.size(); ++I)
      After[I] = Text.contains(QLatin1String(AssociationTypes()[I].Token));
    ApplyAssociations(Associations, Before, After);
  } catch (const Exception &) {
    // A missing or unreadable list changes nothing.
  }
}
