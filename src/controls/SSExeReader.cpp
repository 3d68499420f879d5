/*
 * Opens a slide show program as a database embedded in the file and loads its settings, cover and
 * record lists at once. The constructor leaves the three list tables open; the data methods later
 * move the cursors of those same tables to fetch one blob at a time. An entry's place in a list is
 * also its record number in the table, so the lists must be filled in table order with no record
 * skipped. Library exceptions are turned into ESSExeError, with the file name in the message.
 */
#include "controls/SSExeReader.h"

#include <atomic>

#include <QObject>

#include "controls/SSExeSettings.h"
#include "platform/base/Stream.h"
#include "platform/base/data/Field.h"
#include "thumbdb/engine/MiniDB.h"

namespace {

QString Damaged(const QString &FileName, const QString &Why) {
  return QStringLiteral("The slide show in \"%1\" is damaged (%2).").arg(FileName, Why);
}

// The checked cast turns a field of another type into an EDatabaseError, which the callers'
// handlers then report as damage to the file.
TBlobField *BlobField(TMiniTable *T, const char *Name) {
  auto *F = dynamic_cast<TBlobField *>(T->FieldByName(QString::fromLatin1(Name)));
  if (!F)
    throw EDatabaseError(QStringLiteral("Field %1 is not a blob").arg(QString::fromLatin1(Name)));
  return F;
}

} // namespace

TSSExeReader::TSSExeReader(const QString &FileName) : FFileName(FileName), FOwner(std::make_unique<QObject>()) {
  QString Error;
  if (!ReadSSExeLayout(FileName, FLayout, Error))
    throw ESSExeError(Error);
  InitMiniDB();
  static std::atomic<int> Counter{0};
  // The tables find their database by name, so each reader in the process needs a name of its own;
  // the counter gives "tw-slideshow-1", then "tw-slideshow-2".
  const QString DbName = QStringLiteral("tw-slideshow-%1").arg(++Counter);
  try {
    FDatabase = new TMiniDatabase(FOwner.get());
    FDatabase->SetDatabaseName(DbName);
    FDatabase->SetFileName(FileName);
    FDatabase->SetReadOnly(true);
    FDatabase->SetStartOffset(static_cast<int32_t>(FLayout.StubSize));
    FDatabase->Open();
    const auto OpenTable = [&](const char *Name) {
      auto *T = new TMiniTable(FOwner.get());
      T->SetDatabaseName(DbName);
      T->SetTableName(QString::fromLatin1(Name));
      T->SetReadOnly(true);
      T->Open();
      return T;
    };
    TMiniTable *Settings = OpenTable("Settings");
    if (Settings->IsEmpty())
      throw EDatabaseError(QStringLiteral("no settings record"));
    Settings->First();
    TMemoryStream S;
    const QByteArray Data = BlobField(Settings, "settingdata")->AsBytes();
    S.WriteBuffer(Data.constData(), Data.size());
    // Writing leaves the position at the end of the data; without this step ReadFrom would start
    // there and find nothing.
    S.SetPosition(0);
    FSettings = TSSExeSettings::ReadFrom(&S);
    FCover = BlobField(Settings, "thumbnail")->AsBytes();
    Settings->Close();

    FImageTable = OpenTable("Images");
    for (FImageTable->First(); !FImageTable->Eof(); FImageTable->Next())
      FImages.push_back({FImageTable->FieldByName(QStringLiteral("filename"))->AsString(),
                         FImageTable->FieldByName(QStringLiteral("filedatetime"))->AsDateTime(),
                         FImageTable->FieldByName(QStringLiteral("exifdatetime"))->AsDateTime()});
    FThumbTable = OpenTable("Thumbs");
    for (FThumbTable->First(); !FThumbTable->Eof(); FThumbTable->Next()) {
      const auto Int = [this](const char *N) { return FThumbTable->FieldByName(QString::fromLatin1(N))->AsInteger(); };
      FThumbs.push_back({FThumbTable->FieldByName(QStringLiteral("filename"))->AsString(), Int("width"), Int("height"),
                         Int("size"), Int("imagetype")});
    }
    FMusicTable = OpenTable("Musics");
    for (FMusicTable->First(); !FMusicTable->Eof(); FMusicTable->Next())
      FMusics.push_back({FMusicTable->FieldByName(QStringLiteral("filename"))->AsString(),
                         FMusicTable->FieldByName(QStringLiteral("filedatetime"))->AsDateTime()});
  } catch (const ESSExeError &) {
    // ESSExeError is itself an Exception, so it has to be caught first, or the next handler would
    // wrap its message a second time.
    throw;
  } catch (const Exception &E) {
    throw ESSExeError(Damaged(FileName, E.Message()));
  } catch (const std::exception &E) {
    throw ESSExeError(Damaged(FileName, QString::fromLocal8Bit(E.what())));
  }
}

TSSExeReader::~TSSExeReader() {
  // The tables close before the database they belong to. Each has its own try, so one that fails
  // neither stops the others nor lets an exception leave the destructor.
  for (TMiniTable *T : {FImageTable, FThumbTable, FMusicTable})
    try {
      if (T)
        T->Close();
    } catch (...) {
    }
  try {
    if (FDatabase)
      FDatabase->Close();
  } catch (...) {
  }
  FOwner.reset();
}

QByteArray TSSExeReader::BlobAt(TMiniTable *Table, const char *Field, int Index, int Count) {
  if (Index < 0 || Index >= Count)
    throw ESSExeError(QStringLiteral("No record %1").arg(Index));
  try {
    Table->First();
    // Counted from the first record, Index steps must land on record Index: for index 3, a result
    // other than 3 means the table ended early and is reported as a missing record.
    if (Table->MoveBy(Index) != Index)
      throw EDatabaseError(QStringLiteral("record %1 is missing").arg(Index));
    return BlobField(Table, Field)->AsBytes();
  } catch (const ESSExeError &) {
    throw;
  } catch (const Exception &E) {
    throw ESSExeError(Damaged(FFileName, E.Message()));
  } catch (const std::exception &E) {
    throw ESSExeError(Damaged(FFileName, QString::fromLocal8Bit(E.what())));
  }
}

QByteArray TSSExeReader::ImageData(int Index) {
  return BlobAt(FImageTable, "imagedata", Index, static_cast<int>(FImages.size()));
}

QByteArray TSSExeReader::ThumbData(int Index) {
  return BlobAt(FThumbTable, "thumbdata", Index, static_cast<int>(FThumbs.size()));
}

QByteArray TSSExeReader::MusicData(int Index) {
  return BlobAt(FMusicTable, "musicdata", Index, static_cast<int>(FMusics.size()));
}
