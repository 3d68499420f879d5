#pragma once
// TThumbCache: the thumbnail database "RERovida.db" and its four components (DataBase,
// FolderListDB, CacheDB, SettingsDB): creating and opening it, the folder slots (500, freed
// least recently used first, 100 at a time), the per-slot cache tables and their rows. None of
// the operations raises: each catches the engine's errors and gives its failure result.
// Used from one thread at a time: the GUI thread, or the thumbnail thread while it runs.
//
// Keys are exact: a folder by its path ("#" + hex SHA-1 when longer than the field), a file by
// its name, both found with Locate, never through a filter text.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "thumbdb/engine/MiniDBTypes.h"

class QObject;
class TMiniDatabase;
class TMiniTable;

// One row of a cache table.
struct TCacheRow {
  int ItemNO = 0;
  QString FileName;
  bool IsFolder = false;
  bool IsTag = false;
  int32_t FileTime = 0;
  int32_t FileSize = 0; // the low 32 bits of the file's size
  int Width = 0, Height = 0, Pages = 0, ImageType = 0;
};

// The size index of a thumbnail width (60 gives 0 ... 200 gives 4, any other 2).
int ThumbnailSizeIndexOfWidth(int Width);
// The stored form of a 64-bit file size.
inline int32_t CacheFileSize(int64_t Size) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(Size)));
}

class TThumbCache {
public:
  static constexpr int DatabaseVersion = 9;
  static constexpr int FolderNameSize = 300;
  static constexpr int FileNameSize = 280;
  static constexpr int EvictBatch = 100;

  // Medium: mtMemory for a database in a registered memory device (its name is the file name).
  explicit TThumbCache(TMiniDBMediumType Medium = mtDisk);
  ~TThumbCache();
  TThumbCache(const TThumbCache &) = delete;
  TThumbCache &operator=(const TThumbCache &) = delete;

  TMiniDatabase *DataBase = nullptr; // Tag: 1 after a cache row changed, until a flush
  TMiniTable *FolderListDB = nullptr;
  TMiniTable *CacheDB = nullptr; // Tag: the slot of the cache table last opened
  TMiniTable *SettingsDB = nullptr;

  bool ThumbDBEnabled = true;
  int FolderSlotCount = 500;
  int CurrentFolderSlot = -1;
  std::array<int, EvictBatch> EvictedSlots{};
  int ThumbnailSizeIndex = 2, ThumbnailWidth = 120, ThumbnailHeight = 90;

  // CreateThumbDB's progress (0-100; 101 when done) and the notice that a damaged database was
  // moved aside (the full message text). Either may be empty.
  std::function<void(int Percent)> OnCreateProgress;
  std::function<void(const QString &Message)> OnDamaged;

  // The database file: FOLDER/RERovida.db for the first DBPath line (less one leading "*")
  // when that is an existing folder, else DefaultFolder + "RERovida.db".
  static QString GetThumbDBFileName(const QString &DefaultFolder, const QStringList &DBPathLines);
  // The stored key of a folder path (the path, or "#" + SHA-1 hex when it does not fit).
  static QString FolderKey(const QString &FolderPath);
  static QString CacheTableName(int Slot) { return QStringLiteral("Cache") + QString::number(Slot); }

  const QString &FileName() const { return FFileName; }
  // Points the four components at FileName (closing what was open).
  void Bind(const QString &FileName);
  // Closes the tables and the database (errors ignored).
  void CloseAll();

  // Builds the database with all tables under a temporary name beside FileName, then renames
  // it over FileName (ReplaceExisting) or only where no file is (else the other file stays and
  // is used). Leaves the database closed and bound to FileName. False on any error; the
  // temporary file is removed then.
  bool CreateThumbDB(const QString &FileName, int SizeIndex, bool ReplaceExisting = true);
  // Opening at start: create a missing database; rebuild one of another version (keeping its
  // size index) or one that cannot be read (moved aside first, OnDamaged told). With the cache
  // off, SettingSizeIndex is the size. Sets the thumbnail size fields.
  void OpenAtStart(const QString &FileName, int SettingSizeIndex);

  bool OpenFolderTable();
  bool CloseFolderTable();
  int AssignFolderSlot(const QString &FolderPath);
  bool OpenCacheTable(int Slot);
  bool OpenFolderCache(const QString &FolderPath);
  void EmptyFolderCache(const QString &FolderPath);
  void EmptyCacheTable(int Slot);
  bool EmptyCacheTables(const std::vector<int> &Slots);
  int64_t GetThumbDBFileSize() const;
  int CountCachedFolders();
  void TrimFolderSlots(int KeepCount);
  // (Version, SizeIndex); (0, -1) when unreadable.
  std::pair<int, int> ReadDBSettings();
  void StoreDBThumbnailSize(int SizeIndex);
  // Flushes when dirty (DataBase Tag 1) and clears the mark; errors ignored.
  void FlushIfDirty();

  // ---- Rows of the open cache table (CacheDB), raising the engine's errors.
  static void ReadCacheRow(TMiniTable *Table, TCacheRow &Row);
  static QByteArray ReadCacheBlob(TMiniTable *Table);
  // The record number of the current row (what ReadCacheBlobOf reads back); -1 when none.
  static int32_t CurrentRecNo(TMiniTable *Table);
  // The picture of row RecNo of the open cache table; empty when it cannot be read. Raises
  // nothing.
  QByteArray ReadCacheBlobOf(int32_t RecNo);
  // One row with its picture; raises the engine's errors.
  void AppendCacheRow(const TCacheRow &Row, const QByteArray &Jpeg);
  // A batch of new rows for the open cache table: the rows added between BeginCacheRows and
  // EndCacheRows reach the file in one transaction of the engine (the writer lock taken once,
  // the table read again only when another process changed it) and show at once, also to
  // ReadCacheBlobOf. None raises: a batch that cannot start writes nothing, and AddCacheRow
  // gives the row's record number, -1 when it was not written.
  bool BeginCacheRows();
  int32_t AddCacheRow(const TCacheRow &Row, const QByteArray &Jpeg);
  void EndCacheRows();

private:
  enum class TSettingsRead { Ok, Unreadable };
  // Every table of a new database made in Build, left closed; false on any error.
  bool BuildTables(const QString &Build, int SizeIndex);
  TSettingsRead ReadSettingsRow(int &Version, int &SizeIndex);
  // Moves a damaged file aside; its new name, empty when it could not be moved.
  QString MoveAside(const QString &FileName);
  void FreeSlots(const std::vector<int> &Slots, int Count);

  TMiniDBMediumType FMedium;
  QString FFileName;
  bool FInBatch = false;
  std::unique_ptr<QObject> FOwner; // owns the components
};
