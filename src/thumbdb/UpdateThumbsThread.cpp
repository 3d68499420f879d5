#include "UpdateThumbsThread.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include <QThread>

#include "controls/FolderScan.h"
#include "controls/Placeholders.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/data/Field.h"
#include "thumbdb/ThumbCache.h"
#include "thumbdb/engine/MiniDB.h"

namespace {

using namespace std::chrono_literals;

// Rows made this near the top visible row go out decoded (a few screens of the largest window).
constexpr int NearTopRows = 300;
// Decode workers: one per core, at most this many.
constexpr int MaxDecodeWorkers = 64;
constexpr int RenumberBatch = 256;

} // namespace

namespace thumbthread {

struct TJob {
  uint64_t Seq = 0;
  int Row = -1;
  TThumbItem Item;
};

struct TJobResult {
  TMadeThumb Made;
  std::unique_ptr<TPxBitmap> Picture;
  QByteArray Jpeg;
  bool Placeholder = false;
  bool Store = false;
  bool SizeChanged = false;
  int64_t NewSize = 0;
  int32_t NewTime = 0;
};

// Decode workers on every core. Each takes the next item itself, in the view's order (from the
// top visible row when it moved, wrapping), so no worker waits for the thread to hand out jobs;
// results come back by sequence number, in that same order. Workers run at most Window items
// ahead of the results taken, so that a slow item holds a bounded number behind it.
struct TDone {
  int Row = -1;
  TJobResult Result;
};

class TDecodePool {
public:
  TDecodePool(const TThumbThreadSetup &Setup, const std::vector<TThumbItem> &Items, int Missing, int Count,
              int Window)
      : FSetup(Setup), FItems(Items), FIssued(Items.size(), false), FMissing(Missing), FWindow(Window) {
    for (int I = 0; I < Count; ++I)
      FWorkers.emplace_back([this] { Run(); });
  }
  ~TDecodePool() {
    {
      std::lock_guard<std::mutex> G(FLock);
      FQuit = true;
    }
    FWake.notify_all();
    for (std::thread &T : FWorkers)
      T.join();
  }
  // While paused no worker starts an item.
  void SetPaused(bool Paused) {
    {
      std::lock_guard<std::mutex> G(FLock);
      if (FPaused == Paused)
        return;
      FPaused = Paused;
    }
    if (!Paused)
      FWake.notify_all();
  }
  // Moves the results that follow the ones taken, in order, to Out; waits at most Wait for the
  // next one. False once every item was handed out and every result taken.
  bool Take(std::vector<TDone> &Out, std::chrono::milliseconds Wait) {
    std::unique_lock<std::mutex> G(FLock);
    FReady.wait_for(G, Wait, [&] { return FResults.count(FNextTake) > 0 || AllTaken(); });
    bool Took = false;
    for (auto It = FResults.find(FNextTake); It != FResults.end(); It = FResults.find(FNextTake)) {
      Out.push_back(std::move(It->second));
      FResults.erase(It);
      ++FNextTake;
      Took = true;
    }
    const bool More = !AllTaken();
    G.unlock();
    if (Took)
      FWake.notify_all(); // room in the window
    return More;
  }

private:
  bool AllTaken() const { return (FNoMore || FIssuedCount >= FMissing) && FNextTake == FNextSeq; }

  // The next item to make in the view's order; false when none is left. Under FLock.
  bool Pick(TJob &Job) {
    const int Total = static_cast<int>(FItems.size());
    if (FNoMore || FIssuedCount >= FMissing || Total == 0)
      return false;
    for (int Steps = 0; Steps <= Total; ++Steps) {
      const int Top = FSetup.TopItemIndex ? FSetup.TopItemIndex() : -1;
      if (Top >= 0 && Top != FLastTop && Top < Total)
        FIndex = Top; // the user scrolled: work goes on at the first visible item
      if (Top >= 0)
        FLastTop = Top;
      const int Row = FIndex;
      if (++FIndex >= Total)
        FIndex = 0;
      const size_t I = static_cast<size_t>(Row);
      if (Row >= 0 && Row < Total && !FIssued[I] && !FItems[I].ThumbReady) {
        FIssued[I] = true;
        ++FIssuedCount;
        Job.Seq = FNextSeq++;
        Job.Row = Row;
        Job.Item = FItems[I];
        return true;
      }
    }
    FNoMore = true;
    FReady.notify_all();
    return false;
  }

  void Run() {
    TThumbMaker Maker;
    Maker.ThumbnailWidth = FSetup.ThumbnailWidth;
    Maker.ThumbnailHeight = FSetup.ThumbnailHeight;
    Maker.AutoOrientation = FSetup.AutoOrientation;
    Maker.ShowHiddenFiles = FSetup.ShowHiddenFiles;
    Maker.Extensions = FSetup.ExtensionFilter;
    Maker.LoadPSD = FSetup.LoadPSD;
    Maker.RawOptions = FSetup.RawOptions;
    Maker.VideoThumbnail = FSetup.VideoThumbnail;
    if (FSetup.WaitUnlocked)
      Maker.WaitUnlocked = FSetup.WaitUnlocked;
    for (;;) {
      TJob Job;
      {
        std::unique_lock<std::mutex> G(FLock);
        FWake.wait(G, [&] {
          return FQuit || (!FPaused && FNextSeq - FNextTake < static_cast<uint64_t>(FWindow) && Pick(Job));
        });
        if (FQuit)
          return;
      }
      TDone D;
      D.Row = Job.Row;
      D.Result = Make(Maker, Job.Item);
      {
        std::lock_guard<std::mutex> G(FLock);
        FResults.emplace(Job.Seq, std::move(D));
      }
      FReady.notify_all();
    }
  }

  TJobResult Make(TThumbMaker &Maker, const TThumbItem &Item) {
    TJobResult R;
    try {
      const QString Path = Item.FolderPath + Item.FileName;
      if (!Item.IsFolder) {
        if (Item.NameUndecodable) {
          Maker.ThumbWorkBitmap->Assign(MakeBadImagePicture().get());
        } else {
          R.Made = Maker.MakeThumbnail(Path);
          if (FSetup.RescanInProgress) {
            const TFileSizeAndTime ST = GetFileSizeAndTime(Path);
            if (ST.Size >= 1 && ST.Size != Item.FileSize) {
              R.SizeChanged = true;
              R.NewSize = ST.Size;
              R.NewTime = ST.DosTime;
            }
          }
        }
        R.Store = R.Made.ImageType != 0;
      } else if (FSetup.ShowFolders != 0) {
        R.Placeholder = true;
        return R;
      } else {
        Maker.MakeFolderThumbnail(Path);
        R.Store = true;
      }
      R.Picture = std::make_unique<TPxBitmap>();
      R.Picture->Assign(Maker.ThumbWorkBitmap.get());
      R.Jpeg = Maker.SaveJpeg();
    } catch (...) {
    }
    return R;
  }

  const TThumbThreadSetup &FSetup;
  const std::vector<TThumbItem> &FItems; // read under FLock; the thread changes only rows handed out
  std::vector<bool> FIssued;
  int FMissing;
  int FWindow;
  int FIssuedCount = 0;
  int FIndex = 0, FLastTop = 0;
  bool FNoMore = false;
  uint64_t FNextSeq = 0, FNextTake = 0;
  std::vector<std::thread> FWorkers;
  std::mutex FLock;
  std::condition_variable FWake, FReady;
  std::map<uint64_t, TDone> FResults;
  bool FPaused = false;
  bool FQuit = false;
};

} // namespace thumbthread

TUpdateThumbsThread::TUpdateThumbsThread(TThumbThreadSetup Setup, std::atomic<bool> &Stop)
    : TThread(true), FSetup(std::move(Setup)), FStop(Stop) {
  for (int I = 0; I < static_cast<int>(FSetup.Items.size()); ++I)
    FItemIndex.insert(FSetup.Items[static_cast<size_t>(I)].FileName, I);
  FOrderChanged = FSetup.OrderChanged;
  if (!FSetup.Cache)
    FSetup.CacheOn = false;
}

TUpdateThumbsThread::~TUpdateThumbsThread() {
  Terminate();
  WaitFor();
}

void TUpdateThumbsThread::Send(TThumbUpdate &&U) {
  if (FSetup.Deliver)
    FSetup.Deliver(std::move(U));
}

bool TUpdateThumbsThread::RowWanted(const QString &Name) const {
  // A row without an item: kept while only tagged files show or when its type is not shown now.
  if (FSetup.TaggedOnly)
    return true;
  return !(FSetup.BrowserContent == 2 || FSetup.ExtensionFilter.contains(UpperExtension(Name)));
}

void TUpdateThumbsThread::Execute() {
  try {
    if (!FSetup.SkipReconcile) {
      ReconcileCache();
      if (!Stopped()) {
        TThumbUpdate U;
        U.Kind = TThumbUpdate::ukReconciled;
        Send(std::move(U));
      }
    }
    MakeMissingThumbnails();
    if (FOrderChanged && !FSetup.SkipReconcile && FSetup.CacheOn)
      RenumberCacheRows();
  } catch (...) {
  }
  if (FSetup.CacheOn)
    FSetup.Cache->FlushIfDirty();
  TThumbUpdate U;
  U.Kind = TThumbUpdate::ukFinished;
  Send(std::move(U));
}

void TUpdateThumbsThread::ReconcileCache() {
  if (!FSetup.CacheOn)
    return;
  TMiniTable *T = FSetup.Cache->CacheDB;
  int Loaded = 0;
  auto Repaint = [this] {
    TThumbUpdate U;
    U.Kind = TThumbUpdate::ukRepaint;
    Send(std::move(U));
  };
  try {
    if (!T->Active())
      return;
    TCacheRow Row;
    while (!Stopped() && !T->Eof()) {
      if (InterfaceBusy()) {
        std::this_thread::sleep_for(10ms);
        continue;
      }
      TThumbCache::ReadCacheRow(T, Row);
      if (Row.IsFolder) {
        T->Next();
        continue;
      }
      const auto It = FItemIndex.constFind(Row.FileName);
      bool Keep = false;
      if (It == FItemIndex.cend()) {
        Keep = RowWanted(Row.FileName);
      } else {
        TThumbItem &Item = FSetup.Items[static_cast<size_t>(*It)];
        Item.IsTagged = Row.IsTag;
        if (!Item.ThumbReady && Row.FileTime == Item.FileTime && Row.FileSize == CacheFileSize(Item.FileSize)) {
          TThumbUpdate U;
          U.Kind = TThumbUpdate::ukLoaded;
          U.Row = *It;
          U.IsTagged = Row.IsTag;
          U.Width = Row.Width;
          U.Height = Row.Height;
          U.ImageType = Row.ImageType;
          U.Pages = Row.Pages;
          if (Row.ItemNO != *It)
            FOrderChanged = true;
          U.RecNo = TThumbCache::CurrentRecNo(T);
          Item.ThumbReady = true;
          Send(std::move(U));
          ++Loaded;
          Keep = true;
        } else {
          TThumbUpdate U;
          U.Kind = TThumbUpdate::ukTag;
          U.Row = *It;
          U.IsTagged = Row.IsTag;
          Send(std::move(U));
        }
      }
      if (Keep) {
        T->Next();
      } else {
        T->Delete(); // the cursor moves on to the next row
        FSetup.Cache->DataBase->SetTag(1);
      }
      if (Loaded % 50 == 0)
        Repaint();
      ServeFetches();
    }
  } catch (...) {
    // A row that could not be read (a lock held too long by another process, a damaged block):
    // the table and its tags stay for the next visit, and this run stores no rows that would
    // stand beside the ones not reconciled.
    FReconcileFailed = true;
  }
  Repaint();
  FSetup.Cache->FlushIfDirty();
  try {
    T->SetIndexName(QString());
    T->Close();
  } catch (...) {
  }
}

void TUpdateThumbsThread::MakeMissingThumbnails() {
  if (Stopped())
    return;
  TThumbCache *Cache = FSetup.Cache;
  const bool Store = FSetup.CacheOn && !FReconcileFailed && Cache->OpenCacheTable(Cache->CacheDB->Tag());
  if (Store) {
    try {
      Cache->CacheDB->SetFiltered(false);
      Cache->CacheDB->SetIndexName(QString());
    } catch (...) {
    }
  }
  std::vector<TThumbItem> &Items = FSetup.Items;
  Total = static_cast<int>(Items.size());
  Done = 0;
  Missing = 0;
  for (const TThumbItem &I : Items) {
    if (Stopped())
      break;
    if (!I.ThumbReady)
      ++Missing;
  }
  auto Gauge = [this](int Value, int Max) {
    TThumbUpdate U;
    U.Kind = TThumbUpdate::ukGauge;
    U.GaugeMax = Max;
    U.GaugeValue = Value;
    Send(std::move(U));
  };
  if (Missing > 0)
    Gauge(Total + Done - Missing, Total);

  const int Workers =
      FSetup.Workers > 0 ? FSetup.Workers : std::clamp(QThread::idealThreadCount(), 1, MaxDecodeWorkers);
  // Items handed out but not yet handed on: enough to keep every worker busy past an item that
  // takes longer than the others, few enough that a scroll is followed at once.
  const int Window = 2 * Workers;
  std::vector<thumbthread::TDone> Made; // in order
  {
    thumbthread::TDecodePool Pool(FSetup, Items, Missing, std::min(Workers, std::max(Missing, 1)), Window);
    bool More = Missing > 0;
    while (!Stopped() && More) {
      const bool Busy = InterfaceBusy();
      Pool.SetPaused(Busy);
      if (Busy) {
        std::this_thread::sleep_for(10ms);
        continue;
      }
      if (Store)
        ServeFetches();
      // What came in since the last look goes to the file as one batch.
      More = Pool.Take(Made, 10ms);
      StoreAndHandOn(Made, Store);
    }
  }
  if (Missing > 0 && Done == Missing && !Stopped() && FSetup.Deliver)
    std::this_thread::sleep_for(50ms); // the full gauge stays in view a moment
  if (Missing > 0)
    Gauge(0, 0); // the end: the gauge empties
}

void TUpdateThumbsThread::StoreAndHandOn(std::vector<thumbthread::TDone> &Made, bool Store) {
  if (Made.empty())
    return;
  std::vector<TThumbItem> &Items = FSetup.Items;
  // One transaction for the batch; each row is stored, then handed on, so that a stop or a
  // failing write leaves every row handed on stored and at most one more.
  const bool Batch = Store && FSetup.Cache->BeginCacheRows();
  for (thumbthread::TDone &D : Made) {
    if (Stopped())
      break; // what is left is made again on the next visit
    const int Row = D.Row;
    thumbthread::TJobResult &R = D.Result;
    TThumbItem &Item = Items[static_cast<size_t>(Row)];
    if (R.SizeChanged) {
      Item.FileSize = R.NewSize;
      Item.FileTime = R.NewTime;
    }
    int32_t RecNo = -1;
    if (Batch && R.Store && !R.Jpeg.isEmpty()) {
      TCacheRow C;
      C.ItemNO = Row;
      C.FileName = Item.FileName;
      C.IsFolder = Item.IsFolder;
      C.IsTag = Item.IsFolder ? false : Item.IsTagged;
      C.FileTime = Item.FileTime;
      C.FileSize = Item.IsFolder ? 0 : CacheFileSize(Item.FileSize);
      C.Width = R.Made.Width;
      C.Height = R.Made.Height;
      C.Pages = R.Made.Pages;
      C.ImageType = R.Made.ImageType;
      RecNo = FSetup.Cache->AddCacheRow(C, R.Jpeg);
    }
    Item.ThumbReady = !R.Placeholder;
    ++Done;
    MadeOrder.push_back(Row);
    TThumbUpdate U;
    U.Kind = TThumbUpdate::ukMade;
    U.Row = Row;
    // The owner keeps decoded pictures near the screen only; the others it reads back.
    const int Top = FSetup.TopItemIndex ? FSetup.TopItemIndex() : -1;
    if (Row >= Top - NearTopRows && Row < Top + 2 * NearTopRows)
      U.Picture = std::move(R.Picture);
    U.RecNo = RecNo;
    if (RecNo < 0)
      U.Jpeg = std::move(R.Jpeg);
    U.Placeholder = R.Placeholder;
    U.Width = R.Made.Width;
    U.Height = R.Made.Height;
    U.ImageType = R.Made.ImageType;
    U.Pages = R.Made.Pages;
    U.SizeChanged = R.SizeChanged;
    U.NewSize = R.NewSize;
    U.NewTime = R.NewTime;
    U.GaugeMax = Total;
    U.GaugeValue = Total + Done - Missing;
    Send(std::move(U));
  }
  if (Batch)
    FSetup.Cache->EndCacheRows();
  Made.clear();
}

void TUpdateThumbsThread::ServeFetches() {
  if (!FSetup.TakeFetches || !FSetup.CacheOn)
    return;
  for (int32_t RecNo : FSetup.TakeFetches()) {
    TThumbUpdate U;
    U.Kind = TThumbUpdate::ukFetched;
    U.RecNo = RecNo;
    U.Jpeg = FSetup.Cache->ReadCacheBlobOf(RecNo);
    Send(std::move(U));
  }
}

void TUpdateThumbsThread::RenumberCacheRows() {
  if (Stopped())
    return;
  TThumbCache *Cache = FSetup.Cache;
  if (!Cache->OpenCacheTable(Cache->CacheDB->Tag()))
    return;
  TMiniTable *T = Cache->CacheDB;
  try {
    T->SetFiltered(false);
    T->SetIndexName(QString());
    T->Refresh();
    T->First();
    TField *Name = T->FieldByName(QStringLiteral("fileName"));
    TField *No = T->FieldByName(QStringLiteral("ItemNO"));
    // Rows are renumbered in transactions of up to RenumberBatch rows, each starting from the
    // table as the file holds it: another process may have renumbered rows too.
    int InBatch = -1; // -1: no transaction open
    auto EndBatch = [&] {
      if (InBatch >= 0)
        T->Commit();
      InBatch = -1;
    };
    try {
      while (!Stopped() && !T->Eof()) {
        if (InterfaceBusy()) {
          EndBatch();
          std::this_thread::sleep_for(10ms);
          continue;
        }
        const auto It = FItemIndex.constFind(Name->AsString());
        if (It != FItemIndex.cend() && No->AsInteger() != *It) {
          if (InBatch < 0) {
            const QString Key = Name->AsString();
            Cache->DataBase->Open();
            T->StartTransaction();
            InBatch = 0;
            T->TableIO()->ReloadTable();
            T->Refresh();
            if (Name->AsString() != Key) // the row went while the table was read again
              continue;
          }
          T->Edit();
          No->SetAsInteger(*It);
          T->Post();
          Cache->DataBase->SetTag(1);
          if (++InBatch >= RenumberBatch)
            EndBatch();
        }
        T->Next();
      }
    } catch (...) {
      EndBatch();
      throw;
    }
    EndBatch();
  } catch (...) {
  }
}
