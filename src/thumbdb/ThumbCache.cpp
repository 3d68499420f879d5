/*
 * Keeps thumbnails in one database file: a Folders table whose rows are reusable slots, a cache
 * table for each slot, and a DBSettings row with the version and thumbnail size. OpenAtStart
 * checks the file and rebuilds it if needed. OpenFolderCache then turns a folder path into a slot
 * and opens that slot's table, to which rows are added singly or in a batch. The methods share the
 * three table objects, so a call that closes CacheDB or points it at another slot ends work on the
 * folder opened before. Tag 1 on DataBase marks added rows that FlushIfDirty still has to write.
 */
#include "ThumbCache.h"

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <unistd.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QTemporaryFile>

#include "controls/ThumbnailDelegate.h"
#include "platform/base/DateTime.h"
#include "platform/base/FileLock.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/Stream.h"
#include "platform/base/data/Field.h"
#include "thumbdb/engine/MemoryMedium.h"
#include "thumbdb/engine/MiniDB.h"
#include "thumbdb/engine/MiniDBFileIO.h"

namespace {

// A row is free while lastAccessTime is 0. ID is the slot number, from which the name of the
// folder's cache table is made.
TMiniFieldItems FolderFields() {
  return {MakeFieldItem("ID", ftAutoInc, 0, 0), MakeFieldItem("folderName", ftString, TThumbCache::FolderNameSize, 0),
          MakeFieldItem("lastAccessTime", ftDateTime, 0, 0)};
}

// The names are looked up as strings in ReadCacheRow and PostCacheRow, so the three must change
// together. OpenAtStart recognises an old layout by DatabaseVersion alone, so a changed layout
// needs a new version number as well.
TMiniFieldItems CacheFields() {
  return {MakeFieldItem("ItemNO", ftInteger, 0, 0),    MakeFieldItem("fileName", ftString, TThumbCache::FileNameSize, 0),
          MakeFieldItem("isFolder", ftBoolean, 0, 0),  MakeFieldItem("isTag", ftBoolean, 0, 0),
          MakeFieldItem("fileTime", ftInteger, 0, 0),  MakeFieldItem("fileSize", ftInteger, 0, 0),
          MakeFieldItem("width", ftInteger, 0, 0),     MakeFieldItem("height", ftInteger, 0, 0),
          MakeFieldItem("pages", ftInteger, 0, 0),     MakeFieldItem("imageType", ftInteger, 0, 0),
          MakeFieldItem("RawData", ftBlob, 0, 0)};
}

// Turns the -1 that ReadSettingsRow leaves for a missing size, and any other value outside 0 to 4,
// into index 2.
int SizeIndexOrDefault(int SizeIndex) {
  return SizeIndex >= 0 && SizeIndex <= 4 ? SizeIndex : 2;
}

// Renames From to To; without Replace only where no file is (false, From kept, when one is).
bool RenameFile(const QString &From, const QString &To, bool Replace) {
  const QByteArray F = QFile::encodeName(From), T = QFile::encodeName(To);
  if (Replace)
    return std::rename(F.constData(), T.constData()) == 0;
  // link fails with EEXIST when the target name is taken, so the test and the claim of the name
  // are one step. Two processes cannot both succeed, which a separate check before a rename could
  // not promise.
  if (::link(F.constData(), T.constData()) == 0) {
    ::unlink(F.constData());
    return true;
  }
  if (errno == EEXIST)
    return false;
  return !QFileInfo::exists(To) && QFile::rename(From, To); // a file system without hard links
}

} // namespace

// A width not listed gives 2, the same index SizeIndexOrDefault falls back on.
int ThumbnailSizeIndexOfWidth(int Width) {
  switch (Width) {
  case 60:
    return 0;
  case 80:
    return 1;
  case 160:
    return 3;
  case 200:
    return 4;
  default:
    return 2;
  }
}

// DataBase and the tables are children of FOwner, which frees them; the plain pointers own
// nothing. The tables get the same medium as the database, so a cache on mtMemory works without a
// disk file.
TThumbCache::TThumbCache(TMiniDBMediumType Medium) : FMedium(Medium), FOwner(std::make_unique<QObject>()) {
  InitMiniDB();
  DataBase = new TMiniDatabase(FOwner.get());
  DataBase->SetKeepConnection(true);
  DataBase->SetSessionName(QStringLiteral("Default"));
  DataBase->SetAutoFlushInterval(5 * 60 * 1000);
  DataBase->SetMediumType(Medium);
  for (TMiniTable **T : {&FolderListDB, &CacheDB, &SettingsDB}) {
    *T = new TMiniTable(FOwner.get());
    (*T)->SetOstrelStartOffSet(0);
    (*T)->SetMediumType(Medium);
  }
}

TThumbCache::~TThumbCache() {
  CloseAll();
  FOwner.reset(); // tables before the database
}

// Only the first line counts. A leading '*' is dropped, so "*X" means folder X, and X must exist.
// Otherwise DefaultFolder is used, which has to end with a separator already because the name is
// appended directly.
QString TThumbCache::GetThumbDBFileName(const QString &DefaultFolder, const QStringList &DBPathLines) {
  if (!DBPathLines.isEmpty()) {
    QString Folder = DBPathLines.first();
    if (Folder.startsWith(u'*'))
      Folder.remove(0, 1);
    if (!Folder.isEmpty() && FolderExistsQuiet(Folder))
      return AddTrailingBackslash(Folder) + QStringLiteral("RERovida.db");
  }
  return DefaultFolder + QStringLiteral("RERovida.db");
}

// Gives the text stored in folderName. A path whose UTF-8 form is shorter than FolderNameSize is
// stored as it is. A longer one becomes '#' and the 40 hex digits of its SHA-1, 41 characters in
// all. A path that itself starts with '#' is hashed too, so a leading '#' always means a hash,
// which TrimFolderSlots relies on.
QString TThumbCache::FolderKey(const QString &FolderPath) {
  const QByteArray Utf8 = FolderPath.toUtf8();
  if (Utf8.size() < FolderNameSize && !FolderPath.startsWith(u'#'))
    return FolderPath;
  return QStringLiteral("#") +
         QString::fromLatin1(QCryptographicHash::hash(Utf8, QCryptographicHash::Sha1).toHex());
}

// Points the database and the three tables at FileName without opening them. Errors are swallowed
// here, so callers learn of a bad file only when they open it.
void TThumbCache::Bind(const QString &FileName) {
  CloseAll();
  FFileName = FileName;
  try {
    for (TMiniTable *T : {FolderListDB, CacheDB, SettingsDB})
      T->SetDatabaseName(QString()); // let go of the old name first
    DataBase->SetDatabaseName(FileName);
    for (TMiniTable *T : {FolderListDB, CacheDB, SettingsDB})
      T->SetDatabaseName(FileName);
  } catch (...) {
  }
}

// Each Close has its own try, so one that throws does not keep the others open. The tables go
// before the database they belong to.
void TThumbCache::CloseAll() {
  FInBatch = false; // closing the table ends its transaction
  for (TMiniTable *T : {CacheDB, FolderListDB, SettingsDB})
    try {
      if (T)
        T->Close();
    } catch (...) {
    }
  try {
    if (DataBase)
      DataBase->Close();
  } catch (...) {
  }
}

// Reports 0 at the start and 101 once the object is bound to FileName; the values between come
// from BuildTables. Without ReplaceExisting, a file already there is kept.
bool TThumbCache::CreateThumbDB(const QString &FileName, int SizeIndex, bool ReplaceExisting) {
  auto Progress = [this](int P) {
    if (OnCreateProgress)
      OnCreateProgress(P);
  };
  Progress(0);
  bool Ok = false;
  if (FMedium != mtDisk) {
    Ok = BuildTables(FileName, SizeIndex);
  } else {
    // The default place is a cache folder that a fresh profile does not have yet.
    QDir().mkpath(QFileInfo(FileName).path());
    // Built in memory (hundreds of tables, no file lock per table), written under a unique name
    // beside the target in one go: the file appears under its own name only when whole.
    QTemporaryFile Temp(FileName + QStringLiteral(".new-XXXXXX"));
    Temp.setAutoRemove(false);
    if (!Temp.open())
      return false;
    const QString Build = Temp.fileName();
    QByteArray Bytes;
    Bytes.reserve(FolderSlotCount * 8 * 1024); // about what the tables take, grown once or never
    QBuffer Image(&Bytes);
    Image.open(QIODevice::ReadWrite);
    const QString Memory = RegisterMemoryMedium(&Image);
    {
      TThumbCache Builder(mtMemory);
      Builder.FolderSlotCount = FolderSlotCount;
      Builder.OnCreateProgress = OnCreateProgress;
      Ok = Builder.BuildTables(Memory, SizeIndex);
    }
    UnregisterMemoryMedium(Memory);
    // The bytes must be on the disk before the rename. Otherwise a crash could leave the final
    // name on a file whose contents were never written.
    Ok = Ok && Temp.write(Image.data()) == Image.size() && Temp.flush() && FlushFileToDisk(Temp.handle());
    Temp.close();
    // A refused rename is a failure only if no database stands at FileName afterwards. When
    // another process has put its own there first and replacing is not wanted, that one is used
    // and the result stays true.
    if (Ok && !RenameFile(Build, FileName, ReplaceExisting) && (ReplaceExisting || !QFileInfo::exists(FileName)))
      Ok = false;
    QFile::remove(Build); // left over when another process's database was there first, or on failure
  }
  Bind(FileName);
  Progress(101);
  return Ok;
}

// Creates the whole schema at Build. A step that reports false throws, so every failure ends in
// the one catch, and the tables are closed on both paths.
bool TThumbCache::BuildTables(const QString &Build, int SizeIndex) {
  bool Ok = false;
  try {
    Bind(Build);
    if (!DataBase->CreateDatabase(Build))
      throw std::runtime_error("create");
    DataBase->Open();
    if (!DataBase->CreateTable(QStringLiteral("Folders"), FolderFields()) ||
        !DataBase->CreateIndex(QStringLiteral("Folders"), QStringLiteral("PK_folderName"), {QStringLiteral("folderName")},
                               tiCaseInsensitive) ||
        !DataBase->CreateIndex(QStringLiteral("Folders"), QStringLiteral("PK_lastAccessTime"),
                               {QStringLiteral("lastAccessTime")}, {}))
      throw std::runtime_error("folders");
    FolderListDB->SetTableName(QStringLiteral("Folders"));
    FolderListDB->Open();
    // All folder rows are made in advance, with an empty name and time 0. AssignFolderSlot only
    // edits rows and never appends, so this loop sets how many folders the cache can hold.
    for (int I = 0; I < FolderSlotCount; ++I) {
      FolderListDB->Append();
      FolderListDB->FieldByName(QStringLiteral("folderName"))->SetAsString(QString());
      FolderListDB->FieldByName(QStringLiteral("lastAccessTime"))->SetAsDateTime(0);
      FolderListDB->Post();
    }
    FolderListDB->Close();
    // Runs from 0 to FolderSlotCount inclusive, one table more than there are folder rows, so a
    // slot number equal to FolderSlotCount has its table too.
    for (int I = 0; I <= FolderSlotCount; ++I) {
      if (OnCreateProgress)
        OnCreateProgress((I + 1) * 100 / FolderSlotCount);
      const QString Name = CacheTableName(I);
      if (!DataBase->CreateTable(Name, CacheFields()) ||
          !DataBase->CreateIndex(Name, QStringLiteral("IDX_isFolder"), {QStringLiteral("isFolder")}, {}) ||
          !DataBase->CreateIndex(Name, QStringLiteral("IDX_ItemNO"), {QStringLiteral("ItemNO")}, {}))
        throw std::runtime_error("cache");
    }
    if (!DataBase->CreateTable(QStringLiteral("DBSettings"), {MakeFieldItem("Version", ftInteger, 0, 0),
                                                              MakeFieldItem("ThumbnailSize", ftInteger, 0, 0)}))
      throw std::runtime_error("settings");
    SettingsDB->SetTableName(QStringLiteral("DBSettings"));
    SettingsDB->Open();
    SettingsDB->Append();
    SettingsDB->FieldByName(QStringLiteral("Version"))->SetAsInteger(DatabaseVersion);
    SettingsDB->FieldByName(QStringLiteral("ThumbnailSize"))->SetAsInteger(SizeIndex);
    SettingsDB->Post();
    SettingsDB->Close();
    // Flushed before Ok is set, so true also means that the flush did not throw.
    DataBase->FlushFile();
    Ok = true;
  } catch (...) {
  }
  CloseAll();
  return Ok;
}

// Version and SizeIndex are set to 0 and -1 first and are filled only as a pair, when the version
// is positive and the size lies in 0 to 4. A missing table, an empty one, values out of range and
// an exception all give Unreadable.
TThumbCache::TSettingsRead TThumbCache::ReadSettingsRow(int &Version, int &SizeIndex) {
  Version = 0;
  SizeIndex = -1;
  try {
    DataBase->Open();
    if (!DataBase->TableExists(QStringLiteral("DBSettings")))
      return TSettingsRead::Unreadable;
    SettingsDB->SetTableName(QStringLiteral("DBSettings"));
    SettingsDB->Open();
    if (!SettingsDB->IsEmpty()) {
      SettingsDB->First();
      const int V = SettingsDB->FieldByName(QStringLiteral("Version"))->AsInteger();
      const int S = SettingsDB->FieldByName(QStringLiteral("ThumbnailSize"))->AsInteger();
      if (V > 0 && S >= 0 && S <= 4) {
        Version = V;
        SizeIndex = S;
      }
    }
    SettingsDB->Close();
    return SizeIndex >= 0 ? TSettingsRead::Ok : TSettingsRead::Unreadable;
  } catch (...) {
    try {
      SettingsDB->Close();
    } catch (...) {
    }
    return TSettingsRead::Unreadable;
  }
}

std::pair<int, int> TThumbCache::ReadDBSettings() {
  int Version = 0, SizeIndex = -1;
  ReadSettingsRow(Version, SizeIndex);
  return {Version, SizeIndex};
}

// Returns the new name, or an empty string when the file could not be moved. The plain
// time-stamped name is tried first, then the same name with "-1" to "-99". Renaming without
// Replace keeps files set aside earlier in the same second.
QString TThumbCache::MoveAside(const QString &FileName) {
  const QString Base = FileName + QStringLiteral(".damaged-") +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  for (int N = 0; N < 100; ++N) {
    const QString Target = N == 0 ? Base : Base + QLatin1Char('-') + QString::number(N);
    if (RenameFile(FileName, Target, false))
      return Target;
    // The file is gone, so there is nothing left to move and further names are pointless.
    if (!QFileInfo::exists(FileName))
      return QString();
  }
  return QString();
}

// Ends with the thumbnail size set and the tables closed. SettingSizeIndex counts only while the
// database is disabled; otherwise ReadSettingsRow overwrites it with the stored size, or with -1.
void TThumbCache::OpenAtStart(const QString &FileName, int SettingSizeIndex) {
  int SizeIndex = SettingSizeIndex;
  if (ThumbDBEnabled) {
    const bool IsDisk = FMedium == mtDisk;
    // Replacing is off: a file that another process creates between the check and the rename is
    // kept.
    if (IsDisk && !QFileInfo::exists(FileName))
      CreateThumbDB(FileName, 2, false);
    Bind(FileName);
    int Version = 0;
    const bool Readable = ReadSettingsRow(Version, SizeIndex) == TSettingsRead::Ok;
    CloseAll();
    // A readable file of another version is rebuilt without being set aside. Its size index
    // survives: with 4 stored, the new file is created with 2 and StoreDBThumbnailSize then writes
    // 4. An unreadable file gives -1 and so ends at 2.
    if (!Readable || Version != DatabaseVersion) {
      // A file that cannot be read at all, or has no usable settings row, goes aside whole.
      QString Aside;
      if (!Readable && IsDisk && GetFileSize64(FileName) > 0)
        Aside = MoveAside(FileName);
      if (!Readable && IsDisk && !Aside.isEmpty() && OnDamaged)
        OnDamaged(Aside);
      CreateThumbDB(FileName, 2, true);
      StoreDBThumbnailSize(SizeIndexOrDefault(SizeIndex));
      CloseAll();
      Bind(FileName);
      // Read back from the new file, so the size used below is the one actually stored. If the
      // rebuild failed, this gives -1 and index 2 is used.
      ReadSettingsRow(Version, SizeIndex);
      CloseAll();
    }
  }
  ThumbnailSizeIndex = SizeIndexOrDefault(SizeIndex);
  const QSize Size = ThumbnailSizeOfIndex(ThumbnailSizeIndex);
  ThumbnailWidth = Size.width();
  ThumbnailHeight = Size.height();
}

void TThumbCache::StoreDBThumbnailSize(int SizeIndex) {
  // Set before the check, so the chosen size holds for this run even when the database is
  // disabled.
  ThumbnailSizeIndex = SizeIndex;
  if (!ThumbDBEnabled)
    return;
  try {
    // ReadDBSettings closes SettingsDB again, so returning here leaves no table open.
    if (SizeIndex == ReadDBSettings().second)
      return;
    DataBase->Open();
    SettingsDB->SetTableName(QStringLiteral("DBSettings"));
    SettingsDB->Open();
    if (!SettingsDB->IsEmpty()) {
      SettingsDB->First();
      SettingsDB->Edit();
      SettingsDB->FieldByName(QStringLiteral("ThumbnailSize"))->SetAsInteger(SizeIndex);
      SettingsDB->Post();
    }
    DataBase->FlushFile();
  } catch (...) {
  }
  try {
    SettingsDB->Close();
  } catch (...) {
  }
}

// Closing first makes Open read the table afresh, including changes by other processes. Fields
// should be looked up again after this call, as TrimFolderSlots does.
bool TThumbCache::OpenFolderTable() {
  try {
    DataBase->Open();
    FolderListDB->Close();
    FolderListDB->SetTableName(QStringLiteral("Folders"));
    FolderListDB->Open();
    return true;
  } catch (...) {
    return false;
  }
}

bool TThumbCache::CloseFolderTable() {
  try {
    FolderListDB->Close();
    return true;
  } catch (...) {
    return false;
  }
}

// Returns the slot for FolderPath, or -1. It tries three ways in turn: the folder's own row, a
// free row, and the rows unused for longest. CacheDB is closed on the way, so the caller has to
// open the slot's table afterwards.
int TThumbCache::AssignFolderSlot(const QString &FolderPath) {
  int Result = -1;
  const QString Key = FolderKey(FolderPath);
  try {
    CacheDB->Close();
    DataBase->Open();
    // The whole lookup and assignment under the writer lock, the table read afresh: another
    // process must neither take the same free slot nor have its changes overwritten.
    TMiniDBLock Lock(DataBase->FileIO());
    if (!OpenFolderTable())
      return -1;
    FolderListDB->SetFiltered(false);
    FolderListDB->SetIndexName(QString());
    TField *Name = FolderListDB->FieldByName(QStringLiteral("folderName"));
    TField *Time = FolderListDB->FieldByName(QStringLiteral("lastAccessTime"));
    TField *ID = FolderListDB->FieldByName(QStringLiteral("ID"));
    // The comparison after Locate accepts only a row whose stored key equals Key exactly, case
    // included.
    if (!Key.isEmpty() && FolderListDB->Locate(QStringLiteral("folderName"), Key, {}) && Name->AsString() == Key) {
      Result = ID->AsInteger();
      FolderListDB->Edit();
      Time->SetAsDateTime(Now());
      FolderListDB->Post();
      CloseFolderTable();
      return Result;
    }
    // Free rows have time 0 and sort before used ones, so the first row in this order is free if
    // any row is. Its cache table is not emptied here: this counts on tables being emptied when
    // their slots are freed.
    FolderListDB->SetIndexName(QStringLiteral("PK_lastAccessTime"));
    FolderListDB->First();
    if (Time->AsDateTime() <= 0) {
      Result = ID->AsInteger();
      FolderListDB->Edit();
      Name->SetAsString(Key);
      Time->SetAsDateTime(Now());
      FolderListDB->Post();
      FolderListDB->SetIndexName(QString());
      CloseFolderTable();
      return Result;
    }
    // No row is free, so the EvictBatch rows with the oldest access times are taken at once, which
    // leaves free slots for the next new folders. The ids are collected before any edit, because
    // new times would reorder the rows during the walk.
    std::vector<int> Slots;
    for (int I = 0; I < EvictBatch && !FolderListDB->Eof(); ++I) {
      Slots.push_back(ID->AsInteger());
      FolderListDB->Next();
    }
    // Entries beyond the evicted ids are 0. EvictedSlots must hold at least EvictBatch entries for
    // the copy to fit.
    std::fill(EvictedSlots.begin(), EvictedSlots.end(), 0);
    std::copy(Slots.begin(), Slots.end(), EvictedSlots.begin());
    Result = Slots.front();
    FolderListDB->SetIndexName(QString());
    for (size_t I = 0; I < Slots.size(); ++I) {
      if (!FolderListDB->Locate(QStringLiteral("ID"), Slots[I], {}))
        continue;
      FolderListDB->Edit();
      // The oldest slot goes to the new folder and the others become free: with ids 7, 4 and 9,
      // slot 7 gets Key and the current time, while 4 and 9 get an empty name and time 0.
      Name->SetAsString(I == 0 ? Key : QString());
      Time->SetAsDateTime(I == 0 ? Now() : 0);
      FolderListDB->Post();
    }
    CloseFolderTable();
    // Includes the slot just assigned; otherwise the new folder would start with the thumbnails of
    // the old one.
    EmptyCacheTables(Slots);
  } catch (...) {
    try {
      FolderListDB->SetIndexName(QString());
    } catch (...) {
    }
  }
  return Result;
}

// Leaves CacheDB open on the table of Slot, with the slot number in its Tag. Closing the database
// as well makes the next Open start from the file's present state.
bool TThumbCache::OpenCacheTable(int Slot) {
  if (!ThumbDBEnabled)
    return false;
  try {
    CacheDB->Close();
    DataBase->Close();
    CacheDB->SetTableName(CacheTableName(Slot));
    CacheDB->SetTag(Slot);
    DataBase->Open();
  } catch (...) {
    return false;
  }
  try {
    CacheDB->Open();
    return true;
  } catch (...) {
  }
  // Rows that cannot be read would stop every visit at the same place: the table starts anew.
  EmptyCacheTable(Slot);
  CacheDB->SetTag(Slot);
  return CacheDB->Active();
}

// CurrentFolderSlot becomes -1 when no slot could be assigned, and no table is opened then.
bool TThumbCache::OpenFolderCache(const QString &FolderPath) {
  if (!ThumbDBEnabled)
    return false;
  CurrentFolderSlot = AssignFolderSlot(FolderPath);
  return CurrentFolderSlot >= 0 && OpenCacheTable(CurrentFolderSlot);
}

// Finds the slot through AssignFolderSlot, so the call also renews the folder's access time, and a
// folder not yet listed is given a slot.
void TThumbCache::EmptyFolderCache(const QString &FolderPath) {
  if (!ThumbDBEnabled)
    return;
  const int Slot = AssignFolderSlot(FolderPath);
  if (Slot >= 0)
    EmptyCacheTable(Slot);
}

// Leaves the table open when it succeeds. OpenCacheTable relies on that and tests Active
// afterwards.
void TThumbCache::EmptyCacheTable(int Slot) {
  try {
    CacheDB->Close();
    DataBase->Open();
    CacheDB->SetTableName(CacheTableName(Slot));
    CacheDB->EmptyTable(); // closed: also a table whose rows cannot be read
    CacheDB->Open();
  } catch (...) {
  }
}

// Empties many tables with a single flush at the end and, unlike EmptyCacheTable, does not reopen
// CacheDB. False means that at least one step failed.
bool TThumbCache::EmptyCacheTables(const std::vector<int> &Slots) {
  bool Ok = true;
  try {
    DataBase->Open();
    CacheDB->Close();
  } catch (...) {
    return false;
  }
  for (int Slot : Slots)
    try {
      CacheDB->SetTableName(CacheTableName(Slot));
      CacheDB->EmptyTable();
    } catch (...) {
      Ok = false; // the others are emptied all the same
    }
  try {
    DataBase->FlushFile();
  } catch (...) {
    Ok = false;
  }
  return Ok;
}

// A cache on another medium than the disk has no file to measure and gives -1.
int64_t TThumbCache::GetThumbDBFileSize() const {
  return FMedium == mtDisk ? GetFileSize64(FFileName) : -1;
}

int TThumbCache::CountCachedFolders() {
  int Count = 0;
  try {
    if (!OpenFolderTable())
      return 0;
    FolderListDB->SetFiltered(false);
    FolderListDB->SetIndexName(QString());
    TField *Time = FolderListDB->FieldByName(QStringLiteral("lastAccessTime"));
    // Free slots have time 0, so only rows in use are counted.
    for (FolderListDB->First(); !FolderListDB->Eof(); FolderListDB->Next())
      if (Time->AsDateTime() > 0)
        ++Count;
  } catch (...) {
    return 0;
  }
  return Count;
}

// Frees the first Count ids of Slots. FolderListDB must be open on entry and is closed on return.
// The folder rows are cleared first and the matching cache tables emptied after that.
void TThumbCache::FreeSlots(const std::vector<int> &Slots, int Count) {
  TField *Name = FolderListDB->FieldByName(QStringLiteral("folderName"));
  TField *Time = FolderListDB->FieldByName(QStringLiteral("lastAccessTime"));
  for (int I = 0; I < Count && I < static_cast<int>(Slots.size()); ++I) {
    if (!FolderListDB->Locate(QStringLiteral("ID"), Slots[static_cast<size_t>(I)], {}))
      continue;
    FolderListDB->Edit();
    Name->SetAsString(QString());
    Time->SetAsDateTime(0);
    FolderListDB->Post();
  }
  CloseFolderTable();
  EmptyCacheTables(std::vector<int>(Slots.begin(), Slots.begin() + std::min<size_t>(Slots.size(), size_t(Count))));
}

// Works in two passes: first the oldest folders beyond KeepCount are freed, then those whose path
// no longer exists.
void TThumbCache::TrimFolderSlots(int KeepCount) {
  try {
    CacheDB->Close();
    if (!OpenFolderTable())
      return;
    FolderListDB->SetFiltered(false);
    FolderListDB->Refresh();
    FolderListDB->SetIndexName(QStringLiteral("PK_lastAccessTime"));
    TField *ID = FolderListDB->FieldByName(QStringLiteral("ID"));
    TField *Time = FolderListDB->FieldByName(QStringLiteral("lastAccessTime"));
    TField *Name = FolderListDB->FieldByName(QStringLiteral("folderName"));
    std::vector<int> Used;
    for (FolderListDB->First(); !FolderListDB->Eof(); FolderListDB->Next())
      if (Time->AsDateTime() > 0)
        Used.push_back(ID->AsInteger());
    FolderListDB->SetIndexName(QString());
    const int N = static_cast<int>(Used.size());
    // Used is sorted from oldest to newest, so cutting from the front drops the folders unused for
    // longest. With 10 used and KeepCount 8, the first 2 go. A negative KeepCount frees them all,
    // as 0 does.
    if (KeepCount < N)
      FreeSlots(Used, N - std::max(KeepCount, 0));
    // FreeSlots has closed the table if it ran, so it is opened again and the fields are fetched
    // anew.
    if (!OpenFolderTable())
      return;
    FolderListDB->SetIndexName(QString());
    ID = FolderListDB->FieldByName(QStringLiteral("ID"));
    Time = FolderListDB->FieldByName(QStringLiteral("lastAccessTime"));
    Name = FolderListDB->FieldByName(QStringLiteral("folderName"));
    // The ids are collected first and freed after the walk, because FreeSlots moves the cursor and
    // closes the table.
    std::vector<int> Gone;
    for (FolderListDB->First(); !FolderListDB->Eof(); FolderListDB->Next()) {
      const QString Folder = Name->AsString();
      // A hashed key names no folder that could be tested: it stays.
      if (Time->AsDateTime() > 0 && !Folder.isEmpty() && !Folder.startsWith(u'#') && !FolderExistsQuiet(Folder))
        Gone.push_back(ID->AsInteger());
    }
    if (!Gone.empty())
      FreeSlots(Gone, static_cast<int>(Gone.size()));
    else
      CloseFolderTable();
    DataBase->Open();
    DataBase->FlushFile();
  } catch (...) {
  }
}

// Only added rows set the Tag, so the call costs nothing when none came in. The Tag is cleared
// after a failed flush too; the next added row sets it again.
void TThumbCache::FlushIfDirty() {
  if (DataBase->Tag() != 1 || !ThumbDBEnabled)
    return;
  try {
    DataBase->FlushFile();
  } catch (...) {
  }
  DataBase->SetTag(0);
}

// T must stand on a row. The picture itself is not read here; ReadCacheBlob fetches it when it is
// needed.
void TThumbCache::ReadCacheRow(TMiniTable *T, TCacheRow &Row) {
  Row.ItemNO = T->FieldByName(QStringLiteral("ItemNO"))->AsInteger();
  Row.FileName = T->FieldByName(QStringLiteral("fileName"))->AsString();
  Row.IsFolder = T->FieldByName(QStringLiteral("isFolder"))->AsBoolean();
  Row.IsTag = T->FieldByName(QStringLiteral("isTag"))->AsBoolean();
  Row.FileTime = T->FieldByName(QStringLiteral("fileTime"))->AsInteger();
  Row.FileSize = T->FieldByName(QStringLiteral("fileSize"))->AsInteger();
  Row.Width = T->FieldByName(QStringLiteral("width"))->AsInteger();
  Row.Height = T->FieldByName(QStringLiteral("height"))->AsInteger();
  Row.Pages = T->FieldByName(QStringLiteral("pages"))->AsInteger();
  Row.ImageType = T->FieldByName(QStringLiteral("imageType"))->AsInteger();
}

QByteArray TThumbCache::ReadCacheBlob(TMiniTable *T) {
  return static_cast<TBlobField *>(T->FieldByName(QStringLiteral("RawData")))->AsBytes();
}

// The bookmark is taken as a record number only when it is exactly 4 bytes long; otherwise the
// result is -1, which ReadCacheBlobOf answers with no data. memcpy avoids reading an int through a
// possibly unaligned pointer.
int32_t TThumbCache::CurrentRecNo(TMiniTable *T) {
  const TBookmark B = T->Bookmark();
  int32_t RecNo = -1;
  if (B.size() == 4)
    std::memcpy(&RecNo, B.constData(), 4);
  return RecNo;
}

// Takes a number from CurrentRecNo or AddCacheRow and asks the table's I/O layer for that record
// directly, without positioning CacheDB first. The number belongs to the table that was open when
// it was obtained. An error gives an empty array.
QByteArray TThumbCache::ReadCacheBlobOf(int32_t RecNo) {
  try {
    if (RecNo < 0 || !CacheDB->Active())
      return {};
    TMemoryStream S;
    CacheDB->TableIO()->ReadFieldValue(S, RecNo, CacheDB->FieldByName(QStringLiteral("RawData"))->FieldNo() - 1);
    return QByteArray(static_cast<const char *>(S.Memory()), static_cast<qsizetype>(S.Size()));
  } catch (...) {
    return {};
  }
}

namespace {

// Posts one new row to T (in a transaction or not).
void PostCacheRow(TMiniTable *T, const TCacheRow &Row, const QByteArray &Jpeg) {
  T->Append();
  // A failure halfway through must not leave T in the middle of an insert. The half-filled row is
  // cancelled, and the first exception goes on to the caller even if Cancel throws too.
  try {
    T->FieldByName(QStringLiteral("ItemNO"))->SetAsInteger(Row.ItemNO);
    T->FieldByName(QStringLiteral("fileName"))->SetAsString(Row.FileName);
    T->FieldByName(QStringLiteral("isFolder"))->SetAsBoolean(Row.IsFolder);
    T->FieldByName(QStringLiteral("isTag"))->SetAsBoolean(Row.IsTag);
    T->FieldByName(QStringLiteral("fileTime"))->SetAsInteger(Row.FileTime);
    T->FieldByName(QStringLiteral("fileSize"))->SetAsInteger(Row.FileSize);
    T->FieldByName(QStringLiteral("width"))->SetAsInteger(Row.Width);
    T->FieldByName(QStringLiteral("height"))->SetAsInteger(Row.Height);
    T->FieldByName(QStringLiteral("pages"))->SetAsInteger(Row.Pages);
    T->FieldByName(QStringLiteral("imageType"))->SetAsInteger(Row.ImageType);
    static_cast<TBlobField *>(T->FieldByName(QStringLiteral("RawData")))->SetAsBytes(Jpeg);
    T->Post();
  } catch (...) {
    try {
      T->Cancel();
    } catch (...) {
    }
    throw;
  }
}

} // namespace

// Adds one row in a transaction of its own and lets exceptions through, unlike AddCacheRow, which
// returns -1.
void TThumbCache::AppendCacheRow(const TCacheRow &Row, const QByteArray &Jpeg) {
  TMiniTable *T = CacheDB;
  DataBase->Open();
  T->StartTransaction();
  try {
    PostCacheRow(T, Row, Jpeg);
  } catch (...) {
    // PostCacheRow has already cancelled the row, so this commit only ends the transaction, which
    // would otherwise stay open.
    T->Commit();
    throw;
  }
  T->Commit();
  DataBase->SetTag(1);
}

// Commits a batch that is still open before starting a new one. CacheDB must already be open on
// the folder's table. FInBatch is set only after StartTransaction succeeds, so false means no
// batch is running.
bool TThumbCache::BeginCacheRows() {
  EndCacheRows();
  try {
    DataBase->Open();
    CacheDB->StartTransaction();
    FInBatch = true;
  } catch (...) {
  }
  return FInBatch;
}

// Returns the new row's record number, with which ReadCacheBlobOf can fetch the picture later, or
// -1 without a batch or on failure. A failed row leaves the batch open, so the caller can go on
// with the next.
int32_t TThumbCache::AddCacheRow(const TCacheRow &Row, const QByteArray &Jpeg) {
  if (!FInBatch)
    return -1;
  try {
    PostCacheRow(CacheDB, Row, Jpeg);
    DataBase->SetTag(1);
    return CurrentRecNo(CacheDB);
  } catch (...) {
    return -1;
  }
}

void TThumbCache::EndCacheRows() {
  if (!FInBatch)
    return;
  // Cleared before Commit, so a commit that throws does not leave the object believing a batch is
  // open. A second call does nothing.
  FInBatch = false;
  try {
    CacheDB->Commit();
  } catch (...) {
  }
}
