#pragma once
// TUpdateThumbsThread: the background thread of the thumbnail cache. It works from a snapshot
// of the list taken at its start: it reads the cache rows the lookup left, makes every missing
// thumbnail starting where the user looks (wrapping around), renumbers the rows to the list
// order and flushes the database once. Decoding runs on a worker per core, each with its own
// TThumbMaker, each taking the next item in the order above itself; this thread takes their
// results back in that same order, writes them to the database in batches (one transaction
// each) and hands them on. This thread alone uses the TThumbCache while it runs. Changes for the
// list reach the owner through Deliver (called on this thread; the owner moves them to the GUI
// thread).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QHash>
#include <QSet>
#include <QString>

#include "platform/base/Thread.h"
#include "thumbdb/ThumbMaker.h"

class TPxBitmap;
class TThumbCache;
namespace thumbthread {
struct TDone;
}

// One list item as the thread sees it.
struct TThumbItem {
  QString FolderPath; // with "/"
  QString FileName;
  bool IsFolder = false;
  bool IsTagged = false;
  bool ThumbReady = false;
  bool NameUndecodable = false;
  int64_t FileSize = 0;
  int32_t FileTime = 0;
};

// A change for one list row (or the list), in the order the thread makes them.
struct TThumbUpdate {
  enum TKind {
    ukLoaded,     // a cached picture: its row RecNo
    ukMade,       // a made picture (RecNo its row, else Jpeg); ThumbReady unless Placeholder
    ukFetched,    // Jpeg: the bytes of row RecNo asked for through TakeFetches
    ukTag,        // only IsTagged
    ukGauge,      // GaugeMax / GaugeValue; GaugeMax 0 at the end of the making
    ukRepaint,    // repaint the visible list
    ukReconciled, // the reconcile is over: recount tags, thumbnail work no longer busy
    ukFinished    // the last update of a run
  };
  TKind Kind = ukGauge;
  int Row = -1;
  std::unique_ptr<TPxBitmap> Picture; // made near the top visible row, decoded already
  int32_t RecNo = -1;                 // the picture's row in the cache table
  QByteArray Jpeg;                    // the picture when no row holds it
  bool Placeholder = false; // a folder shown with the folder picture only
  bool IsTagged = false;
  int Width = 0, Height = 0, ImageType = 0, Pages = 0;
  bool SizeChanged = false; // re-read during a rescan
  int64_t NewSize = 0;
  int32_t NewTime = 0;
  int GaugeMax = 0, GaugeValue = 0;
};

struct TThumbThreadSetup {
  std::vector<TThumbItem> Items;
  TThumbCache *Cache = nullptr; // null or off: nothing is read or written
  bool CacheOn = false;
  bool SkipReconcile = false;
  bool OrderChanged = false; // the lookup found rows out of list order
  bool TaggedOnly = false;
  int BrowserContent = 2;
  QSet<QString> ExtensionFilter; // upper case, with dot
  int ShowFolders = 0;
  bool RescanInProgress = false;
  int Workers = 0; // 0: QThread::idealThreadCount(), capped
  // The making's settings (copied to each worker's maker).
  int ThumbnailWidth = 120, ThumbnailHeight = 90;
  bool AutoOrientation = true;
  bool ShowHiddenFiles = false;
  TPSDLoader LoadPSD;
  TRawOptions RawOptions;
  bool VideoThumbnail = true;
  std::function<void(const QString &Path)> WaitUnlocked; // none: the maker's default
  // Called on the thread: the top visible row (-1 none), whether the interface is busy, and
  // the hand-over of each change.
  std::function<int()> TopItemIndex;
  std::function<bool()> Busy;
  std::function<void(TThumbUpdate &&Update)> Deliver;
  // The cache rows whose pictures the owner waits for (answered with ukFetched).
  std::function<std::vector<int32_t>()> TakeFetches;
};

class TUpdateThumbsThread : public TThread {
public:
  // Created suspended; Start runs it. Stop is the owner's stop request, read between items.
  TUpdateThumbsThread(TThumbThreadSetup Setup, std::atomic<bool> &Stop);
  ~TUpdateThumbsThread() override;

  int Total = 0, Missing = 0, Done = 0;
  // The rows whose thumbnails were made, in order (for tests and the benchmark).
  std::vector<int> MadeOrder;

protected:
  void Execute() override;

private:
  void ReconcileCache();
  void MakeMissingThumbnails();
  // Writes the made rows in one transaction, then hands each on in order; empties Made.
  void StoreAndHandOn(std::vector<thumbthread::TDone> &Made, bool Store);
  void RenumberCacheRows();
  void ServeFetches();
  bool Stopped() const { return FStop.load(); }
  bool InterfaceBusy() const { return FSetup.Busy && FSetup.Busy(); }
  void Send(TThumbUpdate &&U);
  bool RowWanted(const QString &Name) const;

  TThumbThreadSetup FSetup;
  std::atomic<bool> &FStop;
  QHash<QString, int> FItemIndex; // exact name -> row
  bool FOrderChanged = false;
  bool FReconcileFailed = false; // rows were left unread: nothing is stored this run
};
