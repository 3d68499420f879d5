/*
 * Copies the planned items to their destinations and later deletes the originals whose copies hold
 * up. CopyItems sets up optional worker threads and runs CopyLoop, which takes the items in order:
 * folder, name, duplicate question, then the final rename or camera transfer. For folder sources
 * the workers only stage temporary copies ahead of time; names, clashes, counters and hooks stay
 * on the calling thread. The status and Record left on each item are what Deletable and
 * DeleteOriginals judge afterwards, so deletion belongs after the copy run.
 */
#include "DownloadRun.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include "platform/CameraSource.h"
#include "platform/FileOpFaults.h"
#include "tools/download/DownloadCopy.h"
#include "tools/download/DownloadNaming.h"

namespace {

bool EntryExists(const QString &Path) {
  const QFileInfo FI(Path);
  // A link whose target is missing fails exists() but still occupies the name, so it counts as an
  // entry.
  return FI.exists() || FI.isSymLink();
}

} // namespace

TDownloadRun::TDownloadRun(const TDownloadOptions &Options, TMCItems &Items, bool FolderSource,
                           const QString &SourcePath, TCameraSource *Camera)
    : FOptions(Options), FItems(Items), FFolderSource(FolderSource), FSourcePath(SourcePath), FCamera(Camera) {}

int TDownloadRun::Ask(const TMCOject &Item, const QString &Existing) {
  // The first reply serves for the rest of the run. Without a handler the answer is 0, which
  // cancels.
  if (Answer == -1)
    Answer = AskDuplicate ? AskDuplicate(Item, Existing) : 0;
  return Answer;
}

bool TDownloadRun::AskDuplicatesFirst() {
  for (const auto &P : FItems) {
    if (P->Status == stNew)
      continue;
    // If either file has gone since planning there is nothing to compare, so the copy starts
    // unasked; CopyLoop still asks when it meets a real clash.
    if ((FFolderSource && !QFileInfo::exists(P->SourceName)) || !QFileInfo::exists(P->DestName))
      return true;
    if (Ask(*P, P->DestName) == 0) {
      // Forgetting the refusal lets a later attempt ask again instead of cancelling at once.
      Answer = -1;
      return false;
    }
    return true;
  }
  return true;
}

bool TDownloadRun::SourceStillThere() const {
  if (!FFolderSource)
    return FCamera && FCamera->Present();
  // An empty source path cannot be checked and counts as present.
  return FSourcePath.isEmpty() || QFileInfo(FSourcePath).isDir();
}

void TDownloadRun::FailRest(size_t From) {
  for (size_t I = From; I < FItems.size(); ++I) {
    TMCOject &Item = *FItems[I];
    // The record is cleared with the flag so that nothing from an earlier state can make the item
    // look copied. OnItemDone still runs for each item, which keeps a caller's progress complete.
    Item.Copied = false;
    Item.Record = {};
    Item.Status = stFailed;
    Item.Why = whSourceGone;
    ++Failed;
    if (OnItemDone)
      OnItemDone(int(I));
  }
}

int TDownloadRun::DefaultCopyWorkers() {
  // Half the hardware threads, kept within 1 to 4: 6 gives 3 and 16 gives 4. An unknown count is
  // reported as 0 and gives 1.
  return int(std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u));
}

// Copies of the coming items staged on worker threads, handed out in the items' order.
class TDownloadRun::TCopyAhead {
public:
  explicit TCopyAhead(int Workers) {
    for (int I = 0; I < Workers; ++I)
      FThreads.emplace_back([this] { Work(); });
  }
  // Stops the workers; copies not taken go with their temporary files.
  ~TCopyAhead() {
    {
      // FStop is set under the lock so that a worker about to sleep cannot miss the wake-up.
      // FStopCopies is atomic because running copies are handed it without the lock.
      const std::lock_guard<std::mutex> Lock(FLock);
      FStop = true;
      FStopCopies = true;
    }
    FWork.notify_all();
    for (std::thread &T : FThreads)
      T.join();
  }
  TCopyAhead(const TCopyAhead &) = delete;
  TCopyAhead &operator=(const TCopyAhead &) = delete;

  // Queues the next item's copy of Source into Folder.
  void Add(const QString &Source, const QString &Folder) {
    {
      // Jobs are found by item index later, so they must be added in item order without gaps.
      const std::lock_guard<std::mutex> Lock(FLock);
      FJobs.push_back({Source, Folder, {}, false});
    }
    FWork.notify_one();
  }
  // Waits for the copy of queued item Index, calling Tick every 20 ms meanwhile.
  TStagedCopy Take(size_t Index, const std::function<void()> &Tick) {
    // Index must have been queued already, and each result can be taken once, since it is moved
    // out.
    std::unique_lock<std::mutex> Lock(FLock);
    while (!FJobs[Index].Done) {
      if (!Tick) {
        FReady.wait(Lock);
        continue;
      }
      if (!FReady.wait_for(Lock, std::chrono::milliseconds(20), [&] { return FJobs[Index].Done; })) {
        // Tick may run for long, so it is called unlocked; otherwise workers could neither deliver
        // results nor fetch jobs.
        Lock.unlock();
        Tick();
        Lock.lock();
      }
    }
    return std::move(FJobs[Index].Result);
  }

private:
  struct TJob {
    QString Source, Folder;
    TStagedCopy Result;
    bool Done;
  };

  void Work() {
    std::unique_lock<std::mutex> Lock(FLock);
    for (;;) {
      FWork.wait(Lock, [this] { return FStop || FNext < FJobs.size(); });
      if (FStop)
        return;
      const size_t Index = FNext++;
      // Copied out under the lock, because looking up an element while Add grows the deque would
      // be a race.
      const QString Source = FJobs[Index].Source, Folder = FJobs[Index].Folder;
      Lock.unlock();
      TStagedCopy Staged = StageFileCopy(Source, Folder, &FStopCopies);
      Lock.lock();
      FJobs[Index].Result = std::move(Staged);
      FJobs[Index].Done = true;
      FReady.notify_all();
    }
  }

  std::mutex FLock;
  std::condition_variable FWork, FReady;
  std::deque<TJob> FJobs; // references stay valid as jobs are added
  size_t FNext = 0;
  bool FStop = false;
  std::atomic<bool> FStopCopies{false};
  std::vector<std::thread> FThreads;
};

TDownloadRun::TEnd TDownloadRun::CopyItems() {
  FFolders.assign(FItems.size(), {});
  size_t Reached = 0;
  TEnd End;
  {
    // This inner scope ends the workers and removes untaken temporary copies before the cleanup
    // below. A leftover file would make rmdir fail and the folder stay.
    std::unique_ptr<TCopyAhead> Ahead;
    if (FFolderSource && Workers > 0 && FItems.size() > 1)
      Ahead = std::make_unique<TCopyAhead>(int(std::min(size_t(Workers), FItems.size())));
    End = CopyLoop(Ahead.get(), Reached);
  }
  // Folders made ahead for items the run did not reach go again while empty.
  for (size_t I = FFolders.size(); I-- > Reached;)
    for (qsizetype J = FFolders[I].Created.size(); J-- > 0;)
      QDir().rmdir(FFolders[I].Created[J]);
  FFolders.clear();
  return End;
}

bool TDownloadRun::MakeFolderOf(size_t Index) {
  TFolder &F = FFolders[Index];
  F.Path = MakeDestinationFolder(FOptions, *FItems[Index]);
  if (QFileInfo(F.Path).isDir())
    return F.Made = true;
  QStringList Missing;
  // Walks up to the first existing parent. For /p/2024/05 with only /p present, Missing becomes
  // /p/2024, /p/2024/05. Only folders that did not exist are noted, so the cleanup never removes
  // one that was there before.
  for (QString P = QDir::cleanPath(F.Path); !P.isEmpty() && !QFileInfo::exists(P); P = QFileInfo(P).path())
    Missing.prepend(P);
  QDir().mkpath(F.Path);
  // Checked one by one, so that a path made only halfway is still recorded and can be undone.
  for (const QString &P : Missing)
    if (QFileInfo(P).isDir())
      F.Created << P;
  return F.Made = QFileInfo(F.Path).isDir();
}

TDownloadRun::TEnd TDownloadRun::CopyLoop(TCopyAhead *Ahead, size_t &Reached) {
  // Folders are made and copies queued this many items ahead.
  const size_t Window = Ahead ? size_t(Workers) * 2 : 1;
  size_t Queued = 0;
  bool FolderFailedAhead = false;
  for (size_t I = 0; I < FItems.size(); ++I) {
    Reached = I;
    if (Tick)
      Tick();
    if (Cancel)
      return Cancelled;
    // Copied ahead, an item whose bytes arrived is kept even if the card went meanwhile.
    if (!Ahead && !SourceStillThere()) {
      FailRest(I);
      return SourceGone;
    }
    for (; Queued < std::min(FItems.size(), I + Window) && !FolderFailedAhead; ++Queued) {
      // A failure stops the queueing but not the run: earlier items are still finished, and the
      // error is reported when the loop reaches the item concerned.
      FolderFailedAhead = !MakeFolderOf(Queued);
      if (Ahead && !FolderFailedAhead)
        Ahead->Add(FItems[Queued]->SourceName, FFolders[Queued].Path);
    }
    TMCOject &Item = *FItems[I];
    const QString Folder = FFolders[I].Path;
    if (!FFolders[I].Made) {
      Cancel = true;
      FailedFolder = Folder;
      return FolderFailed;
    }
    LastDestFolder = Folder;
    QString Dest = Folder + MakeNewFileName(FOptions, Item, 0, false);
    if (OnItemStart)
      OnItemStart(int(I), Dest);
    TStagedCopy Staged;
    // Staged once, before any question, so a retry after a clash only repeats the commit. Camera
    // items have no staged copy and are transferred again on each attempt.
    if (FFolderSource)
      Staged = Ahead ? Ahead->Take(I, Tick) : StageFileCopy(Item.SourceName, Folder, nullptr, Tick);
    bool Skip = false, Replace = false;
    TCopyOutcome C;
    // A clash found by the rename (a file that appeared meanwhile) is asked about like any other.
    for (int Attempt = 0; Attempt < 8; ++Attempt) {
      // Reset on each attempt: the entry that called for replacing may be gone by now.
      Replace = false;
      if (EntryExists(Dest)) {
        const int A = Ask(Item, Dest);
        if (A == 0) {
          Cancel = true;
          return Cancelled;
        }
        if (A == 3) {
          Skip = true;
          // Tells a clash between two files of this run from one with an older file.
          Item.Why = FWritten.contains(Dest) ? whSameName : whExists;
          break;
        }
        if (A == 2 && !FWritten.contains(Dest)) {
          Replace = true;
        } else {
          // A file this run wrote is never replaced: it takes the next free number instead.
          for (int N = 2;; ++N) {
            const QString Next = Folder + MakeNewFileName(FOptions, Item, N, false);
            if (!EntryExists(Next)) {
              Dest = Next;
              break;
            }
          }
        }
      }
      if (FFolderSource)
        C = Staged.Commit(Dest, Replace, Item.Record);
      else
        C = WriteFileVerified(
            Dest, Replace, Item.FileSize, Item.FileDate,
            [this, &Item](int Fd) { return FCamera && FCamera->Transfer(Item.WiaItem, Fd); }, Item.Record);
      // Only a clash is tried again. After eight of them the item falls through and is counted as
      // failed.
      if (C.Result != TCopyResult::Clash)
        break;
    }
    if (Skip) {
      ++Skipped;
      Item.Status = stSkipped;
    } else {
      // Records the name really used, possibly a numbered one, since the deletion checks look
      // there.
      Item.DestName = Dest;
      if (C.Result == TCopyResult::Done) {
        Item.Copied = true;
        FWritten.insert(Dest);
        ++Transferred;
        if (Replace)
          ++Replaced;
        Item.Status = Replace ? stReplaced : stCopied;
      } else {
        Item.Copied = false;
        Item.Record = {};
        const int E = C.Error;
        // A camera's failed transfer is the camera's going only when it went.
        const bool MediumError = FFolderSource && (E == EIO || E == ENODEV || E == ENXIO || E == ENOMEDIUM);
        // FailRest includes this item and reports it, so the failure counting below must not run
        // as well.
        if (C.Result == TCopyResult::Failed && C.SourceError && (MediumError || !SourceStillThere())) {
          FailRest(I);
          return SourceGone;
        }
        ++Failed;
        Item.Status = stFailed;
        Item.Why = C.SourceError ? whRead : whWrite;
        Item.WhyError = E;
      }
    }
    if (OnItemDone)
      OnItemDone(int(I));
  }
  // Puts Reached past the last item, so that the cleanup in CopyItems removes no folder.
  Reached = FItems.size();
  return Finished;
}

bool TDownloadRun::Deletable(const TMCOject &Item) const {
  // Copies of this run are checked against their Record, so a change at either end since copying
  // blocks the deletion.
  if (Item.Status == stCopied || Item.Status == stReplaced)
    return Item.Copied && DestinationUnchanged(Item.DestName, Item.Record) &&
           (!FFolderSource || SourceUnchanged(Item.SourceName, Item.Record));
  if (Item.Status == stDownloaded) {
    const QFileInfo D(Item.DestName);
    // A camera item has no file to look at here, so the size noted on the item stands in for it.
    if (!FFolderSource)
      return FCamera && D.isFile() && D.size() == Item.FileSize;
    const QFileInfo S(Item.SourceName);
    return S.isFile() && D.isFile() && S.size() == D.size();
  }
  return false;
}

bool TDownloadRun::CameraItemMatches(const TMCOject &Item) const {
  // The temporary file removes itself when it goes out of scope, on either result.
  QTemporaryFile Copy;
  if (!FCamera || !Copy.open() || !FCamera->Transfer(Item.WiaItem, int(Copy.handle())))
    return false;
  Copy.flush();
  return SameFileContents(Copy.fileName(), Item.DestName);
}

int TDownloadRun::DeletableCount() const {
  int N = 0;
  for (const auto &P : FItems)
    N += Deletable(*P);
  return N;
}

int TDownloadRun::DeleteOriginals(const std::function<void(int Index)> &Removed) {
  Deleted = 0;
  // The copies must be on disk before their originals go.
  QSet<QString> Folders;
  for (const auto &P : FItems)
    if (Deletable(*P))
      Folders.insert(QFileInfo(P->DestName).path());
  // If one folder cannot be flushed, nothing at all is deleted.
  for (const QString &F : Folders)
    if (!SyncFileSystemOf(F))
      return 0;
  // Runs backwards so that erasing an item does not shift those still to be visited, and the index
  // given to Removed fits a list kept in step.
  for (int I = int(FItems.size()) - 1; I >= 0; --I) {
    TMCOject &Item = *FItems[size_t(I)];
    // Checked again right before each removal, because files may have changed since the folders
    // were collected.
    if (!Deletable(Item))
      continue;
    bool Gone = false;
    if (FFolderSource) {
      // Deletable compared just the sizes of files downloaded earlier; the full contents are
      // compared here before the original goes.
      if (Item.Status == stDownloaded && !SameFileContents(Item.SourceName, Item.DestName))
        continue;
      fileop::Remove(Item.SourceName, false);
      // Success is judged by the entry having disappeared. An item whose original remains stays in
      // the list and is not counted.
      Gone = !EntryExists(Item.SourceName);
    } else {
      if (Item.Status == stDownloaded && !CameraItemMatches(Item))
        continue;
      Gone = FCamera && FCamera->Delete(Item.WiaItem);
    }
    if (!Gone)
      continue;
    ++Deleted;
    FItems.erase(FItems.begin() + I);
    if (Removed)
      Removed(I);
  }
  return Deleted;
}
