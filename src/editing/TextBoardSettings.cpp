/*
 * Keeps one settings object in a file. Loading tries two folders in turn and falls back to a
 * default object; saving writes to the settings folder alone. Exceptions from the streaming calls
 * end here and reach the caller as a flag or a false result.
 */
#include "editing/TextBoardSettings.h"

#include <QFileInfo>

#include "platform/base/ComponentStream.h"

TTextBoardSettings::TTextBoardSettings(QObject *AOwner) : TComponent(AOwner) {}

QString TextBoardSettingsFile(const QString &Folder) {
  QString F = Folder;
  if (!F.isEmpty() && !F.endsWith(u'/'))
    F += u'/';
  return F + QStringLiteral("TBSettings.db");
}

std::unique_ptr<TTextBoardSettings> LoadTextBoardSettings(const QString &ConfigFolder, const QString &DataFolder,
                                                          bool &Damaged) {
  Damaged = false;
  QString File = TextBoardSettingsFile(ConfigFolder);
  if (!QFileInfo(File).isFile())
    File = TextBoardSettingsFile(DataFolder);
  if (QFileInfo(File).isFile()) {
    RegisterClass<TTextBoardSettings>();
    try {
      std::unique_ptr<TComponent> C = LoadComponentFromFile(File);
      if (auto *S = qobject_cast<TTextBoardSettings *>(C.get())) {
        // S points at the object C owns, so C must let go before the returned pointer takes over;
        // otherwise both would delete it.
        C.release();
        return std::unique_ptr<TTextBoardSettings>(S);
      }
    } catch (...) {
    }
    Damaged = true;
  }
  return std::make_unique<TTextBoardSettings>();
}

bool SaveTextBoardSettings(const QString &ConfigFolder, const TTextBoardSettings &Settings) {
  RegisterClass<TTextBoardSettings>();
  try {
    SaveComponentToFile(TextBoardSettingsFile(ConfigFolder), &Settings);
    return true;
  } catch (...) {
    return false;
  }
}
