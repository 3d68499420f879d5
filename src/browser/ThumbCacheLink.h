#pragma once
// TThumbCacheLink: the frame's side of the thumbnail cache. Owns the database (TThumbCache), the
// "DBPath.db" lines and the database switch, the update thread with its queue of changes, and the
// decoded pictures near the screen (the list model's TThumbPictures: budget, prefetch, reading
// stored pictures back). Calls the list (records, item texts, the end of a fill) and the tags
// (pending marks, the tagged count); tells the list's model what was made or read. GUI thread
// only; the thread reaches the GUI thread through the queue.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class TFrameRooms;
class TThumbCache;
class TUpdateThumbsThread;
struct TMyMCThumbnail;
struct TThumbUpdate;
class TThumbUpdateQueue;

class TThumbCacheLink : public QObject {
  Q_OBJECT

public:
  explicit TThumbCacheLink(TFrameRooms &R);
  ~TThumbCacheLink() override;

  // ---- The database
  // Reads "DBPath.db" of the settings folder: a "*" in front switches the database off.
  void ReadDBPathFile(const QString &ConfigFolder);
  // The thumbnail database file: the folder of the first "DBPath.db" line (a leading "*"
  // dropped) when it exists, else the settings folder; then "RERovida.db".
  QString GetThumbDBFileName() const;
  const QStringList &DBPathLines() const { return FDBPathLines; }
  bool ThumbDBEnabled() const { return FThumbDBEnabled; }
  // The settings window's choices (stored as the program ends).
  void SetThumbDBEnabled(bool Enabled) { FThumbDBEnabled = Enabled; }
  void SetDBPathLines(const QStringList &Lines) { FDBPathLines = Lines; }
  // The open database; null before Initialize.
  TThumbCache *ThumbCache() const { return FThumbCache.get(); }
  // The database step of Initialize: open, create or rebuild the database, set the size.
  void InitThumbDatabase();
  // Writes what waits and lets go of the files (the program's end).
  void FlushAndClose();
  // Lets go of the database (the frame's end).
  void FreeThumbCache();
  bool CreateThumbDB(const QString &FileName, int SizeIndex);
  bool OpenFolderTable();
  bool CloseFolderTable();
  static QString CacheTableName(int Slot);
  int AssignFolderSlot(const QString &FolderPath);
  bool OpenCacheTable(int Slot);
  bool OpenFolderCache(const QString &FolderPath);
  void EmptyFolderCache(const QString &FolderPath);
  void EmptyCacheTable(int Slot);
  bool EmptyCacheTables(const std::vector<int> &Slots);
  int64_t GetThumbDBFileSize() const;
  int CountCachedFolders();
  void TrimFolderSlots(int KeepCount);
  std::pair<int, int> ReadDBSettings();
  void StoreDBThumbnailSize(int SizeIndex);
  // The exact names tagged in Folder's cache table.
  QSet<QString> GetTaggedNames(const QString &Folder);
  // Deletes the database file; replaceable so that tests can make it fail.
  std::function<bool(const QString &FileName)> DeleteDBFile;

  // ---- The lookup and the update thread
  void LoadCachedThumbnails();
  void StartThumbThread(bool SkipReconcile = false);
  void ThumbThreadTerminated();
  // Stops the thread and waits for its end, its last changes applied.
  void WaitForThumbThread();
  // Applies the thread's changes waiting in the queue (GUI thread).
  void DrainThumbUpdates();
  // The thread's run is over (no run, or its last change applied).
  bool ThumbThreadDone() const { return FThumbThreadDone; }
  // The thread still reconciles the list with the cache: tags and counts are not final.
  bool ThumbThreadBusy() const { return FThumbThreadBusy; }
  // A run is about to start (a fill or a rescan), or no run is pending.
  void SetThumbThreadDone(bool Done) { FThumbThreadDone = Done; }
  void SetThumbThreadBusy(bool Busy) { FThumbThreadBusy = Busy; }
  // The running thread; null when none runs.
  const TUpdateThumbsThread *ThumbThread() const { return FThumbThread; }

  // ---- The thumbnail size and the database manager
  void ChangeThumbnailSize(int SizeIndex);
  void ApplyThumbnailSize(int Width, int Height);
  void BntOptimizeDBClick();

  // ---- Decoded thumbnails near the screen
  void SetupThumbPictures();
  int CellsOnScreen() const;
  void UpdateThumbBudget();
  // Row lies on the screen in view, the one above or the one below.
  bool RowNearScreen(int Row) const;
  // Decodes the pictures of the screen in view and the next one in the scroll's direction.
  void PrefetchThumbs(int ScrollValue);
  // Gives Rec the picture of cache row RecNo (its bytes Jpeg) and keeps it decoded; false when
  // Jpeg cannot be decoded.
  bool KeepCachedPicture(TMyMCThumbnail &Rec, int32_t RecNo, const QByteArray &Jpeg);
  // The bytes of row RecNo of the current folder's cache table (GUI thread, thread stopped).
  QByteArray ReadStoredThumb(int32_t RecNo);
  bool FetchStoredThumb(int32_t RecNo, QByteArray &Jpeg);
  void ServeThumbFetches(const std::vector<int32_t> &RecNos);
  void RelinkStoredThumbs();
  // Keeps the thread's making order at the first item on screen: the browser list's, or the
  // full-screen strip's while full screen runs. Called when the list on screen changes.
  void FollowTopItem();

private:
  void ApplyThumbUpdate(TThumbUpdate &U);
  void TrackTopItemIndex();

  TFrameRooms &R;
  QStringList FDBPathLines; // the lines of "DBPath.db", read at creation
  bool FThumbDBEnabled = true;
  std::unique_ptr<TThumbCache> FThumbCache;    // DataBase, FolderListDB, CacheDB, SettingsDB
  TUpdateThumbsThread *FThumbThread = nullptr; // owned while it runs
  std::atomic<bool> ThumbThreadStop{false};
  std::atomic<int> FTopItemIndex{-1}; // the top visible row, for the thread
  bool FThumbThreadDone = true;
  bool FThumbThreadBusy = false;
  bool FOrderChanged = false;
  uint64_t FFillGeneration = 0;                     // results of another fill are dropped
  std::shared_ptr<TThumbUpdateQueue> FThumbUpdates; // the thread's changes on their way
  int FThumbScrollValue = 0;
  bool FThumbFetchHeld = false; // stored pictures are not read (the database manager is open)
};
