#include "UpdateThumbsThread.h"

#include <chrono>
#include <condition_variable>
#include <deque>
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

// Decode workers: jobs in, results by sequence number out.
class TDecodePool {
public:
  TDecodePool(const TThumbThreadSetup &Setup, int Count) : FSetup(Setup) {
    for (int I = 0; I < Count; ++I)
      FWorkers.emplace_back([this] { Run(); });
  }
  ~TDecodePool() {
    {
      std::lock_guard<std::mutex> G(FLock);
      FQuit = true;
    }
    FJobReady.notify_all();
    for (std::thread &T : FWorkers)
      T.join();
  }
  void Post(TJob Job) {
    {
      std::lock_guard<std::mutex> G(FLock);
      FJobs.push_back(std::move(Job));
    }
    FJobReady.notify_one();
  }
  // The result of Seq, waiting at most 10 ms; false when it is not there yet.
  bool Take(uint64_t Seq, TJobResult &Out) {
    std::unique_lock<std::mutex> G(FLock);
    if (!FResultReady.wait_for(G, 10ms, [&] { return FResults.count(Seq) > 0; }))
      return false;
    auto It = FResults.find(Seq);
    Out = std::move(It->second);
    FResults.erase(It);
    return true;
  }

private:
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
        FJobReady.wait(G, [&] { return FQuit || !FJobs.empty(); });
        if (FQuit)
          return;
        Job = std::move(FJobs.front());
        FJobs.pop_front();
      }
      TJobResult R = Make(Maker, Job.Item);
      {
        std::lock_guard<std::mutex> G(FLock);
        FResults.emplace(Job.Seq, std::move(R));
      }
      FResultReady.notify_all();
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
  std::vector<std::thread> FWorkers;
  std::mutex FLock;
  std::condition_variable FJobReady, FResultReady;
  std::deque<TJob> FJobs;
  std::map<uint64_t, TJobResult> FResults;
  bool FQuit = false;
};

} // namespace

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

  int Workers = FSetup.Workers > 0 ? FSetup.Workers : std::clamp(QThread::idealThreadCount(), 1, 8);
  const int Window = Workers * 2;
  std::vector<bool> Issued(Items.size(), false);
  int IssuedCount = 0;
  uint64_t NextSeq = 0, NextTake = 0;
  std::deque<int> InFlight; // rows in sequence order
  int Index = 0, LastTop = 0;
  {
    TDecodePool Pool(FSetup, std::min(Workers, std::max(Missing, 1)));
    while (!Stopped() && Done < Missing) {
      if (InterfaceBusy()) {
        std::this_thread::sleep_for(10ms);
        continue;
      }
      // Issue jobs in the view's order: from the top visible item when it moved, wrapping.
      int Steps = 0;
      while (static_cast<int>(InFlight.size()) < Window && IssuedCount < Missing && Steps <= Total) {
        const int Top = FSetup.TopItemIndex ? FSetup.TopItemIndex() : -1;
        if (Top >= 0 && Top != LastTop && Top < Total)
          Index = Top;
        if (Top >= 0)
          LastTop = Top;
        const size_t I = static_cast<size_t>(Index);
        if (Index >= 0 && Index < Total && !Issued[I] && !Items[I].ThumbReady) {
          Issued[I] = true;
          ++IssuedCount;
          Pool.Post({NextSeq++, Index, Items[I]});
          InFlight.push_back(Index);
          Steps = 0;
        } else {
          ++Steps;
        }
        if (++Index >= Total)
          Index = 0;
      }
      if (InFlight.empty())
        break;
      if (Store)
        ServeFetches();
      TJobResult R;
      if (!Pool.Take(NextTake, R))
        continue;
      ++NextTake;
      const int Row = InFlight.front();
      InFlight.pop_front();
      TThumbItem &Item = Items[static_cast<size_t>(Row)];
      if (R.SizeChanged) {
        Item.FileSize = R.NewSize;
        Item.FileTime = R.NewTime;
      }
      int32_t RecNo = -1;
      if (Store && R.Store && !R.Jpeg.isEmpty()) {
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
        try {
          Cache->AppendCacheRow(C, R.Jpeg);
          RecNo = TThumbCache::CurrentRecNo(Cache->CacheDB);
        } catch (...) {
        }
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
  }
  if (Missing > 0 && Done == Missing && !Stopped())
    std::this_thread::sleep_for(50ms); // the full gauge stays in view a moment
  if (Missing > 0)
    Gauge(0, 0); // the end: the gauge empties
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
    while (!Stopped() && !T->Eof()) {
      if (InterfaceBusy()) {
        std::this_thread::sleep_for(10ms);
        continue;
      }
      const auto It = FItemIndex.constFind(Name->AsString());
      if (It != FItemIndex.cend() && No->AsInteger() != *It) {
        const QString Key = Name->AsString();
        Cache->ChangeTable(T, [&] {
          if (Name->AsString() != Key) // the row went while the table was read again
            return;
          T->Edit();
          No->SetAsInteger(*It);
          T->Post();
        });
        Cache->DataBase->SetTag(1);
      }
      T->Next();
    }
  } catch (...) {
  }
}
