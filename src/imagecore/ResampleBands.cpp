// The band runner of the resamplers and renderers, on a pool of its own so that callers already
// running on the program's pools never wait for a thread they hold.
#include "imagecore/ResampleBands_p.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include <QThread>

#include "imagecore/PxBitmap.h"

namespace {

int Cores() {
  static const int N = std::max(1, QThread::idealThreadCount());
  return N;
}

// At most one worker fewer than the cores (the caller of a job is the other); workers start on
// demand and wait for tasks for the rest of the process.
class TBandPool {
public:
  static TBandPool &Instance() {
    static TBandPool *Pool = new TBandPool; // never destroyed: no thread is joined at exit
    return *Pool;
  }

  void Start(std::function<void()> Task) {
    {
      std::lock_guard<std::mutex> G(FLock);
      FTasks.push_back(std::move(Task));
      if (static_cast<int>(FTasks.size()) > FIdle && FWorkers < Cores() - 1) {
        ++FWorkers;
        std::thread([this] { Work(); }).detach();
      }
    }
    FWake.notify_one();
  }

private:
  void Work() {
    for (;;) {
      std::function<void()> Task;
      {
        std::unique_lock<std::mutex> G(FLock);
        ++FIdle;
        FWake.wait(G, [this] { return !FTasks.empty(); });
        --FIdle;
        Task = std::move(FTasks.front());
        FTasks.pop_front();
      }
      Task();
    }
  }

  std::mutex FLock;
  std::condition_variable FWake;
  std::deque<std::function<void()>> FTasks;
  int FIdle = 0;
  int FWorkers = 0;
};

// Shared by the caller and its helpers; a helper that starts after the last band was taken
// finds nothing to do and touches nothing else (Band may be gone by then).
struct TBandJob {
  const TBandFunction *Band = nullptr;
  int Rows = 0;
  int BandRows = 1;
  int Count = 0;
  std::atomic<int> Next{0};
  std::atomic<int> Finished{0};
  std::atomic<bool> Failed{false};
  std::mutex Lock;
  std::condition_variable AllDone;
  std::exception_ptr Error;

  // Runs one band; false when none was left.
  bool RunOne() {
    const int B = Next.fetch_add(1, std::memory_order_relaxed);
    if (B >= Count)
      return false;
    if (!Failed.load(std::memory_order_relaxed)) {
      try {
        const int First = B * BandRows;
        (*Band)(First, std::min(Rows, First + BandRows), nullptr);
      } catch (...) {
        std::lock_guard<std::mutex> G(Lock);
        if (!Error)
          Error = std::current_exception();
        Failed = true;
      }
    }
    if (Finished.fetch_add(1, std::memory_order_acq_rel) + 1 == Count) {
      std::lock_guard<std::mutex> G(Lock);
      AllDone.notify_all();
    }
    return true;
  }
};

} // namespace

TBandSettings &BandSettings() {
  static TBandSettings S;
  return S;
}

int BandThreadCount(int64_t Work) {
  const TBandSettings &S = BandSettings();
  if (Work < S.MinWork)
    return 1;
  return S.MaxThreads > 0 ? std::min(S.MaxThreads, Cores()) : Cores();
}

int BandThreadCount(const TBandRows &Source, const TBandRows &Dest, int64_t Work) {
  return Source.Shared() && Dest.Shared() ? BandThreadCount(Work) : 1;
}

TProgressSteps::TProgressSteps(QObject *Sender, const TPxProgressEvent &OnProgress, int Count,
                               std::function<int(int)> Value)
    : FSender(Sender), FOnProgress(OnProgress), FCount(std::max(Count, 0)), FValue(std::move(Value)) {}

void TProgressSteps::Reach(int Index) {
  if (!FOnProgress)
    return;
  for (Index = std::min(Index, FCount); FNext < Index; ++FNext)
    FOnProgress(FSender, FValue(FNext));
}

void RunBands(int Rows, int Threads, const TBandFunction &Band, TProgressSteps *Steps) {
  if (Rows <= 0)
    return;
  const int BandsWanted = Threads <= 1 ? 1 : Threads * std::max(1, BandSettings().BandsPerThread);
  const int BandRows = (Rows + BandsWanted - 1) / BandsWanted;
  const int Count = (Rows + BandRows - 1) / BandRows;
  if (Count <= 1) {
    Band(0, Rows, Steps);
    return;
  }
  auto Job = std::make_shared<TBandJob>();
  Job->Band = &Band;
  Job->Rows = Rows;
  Job->BandRows = BandRows;
  Job->Count = Count;
  const int Helpers = std::min(Threads, Count) - 1;
  for (int I = 0; I < Helpers; ++I)
    TBandPool::Instance().Start([Job] {
      while (Job->RunOne()) {
      }
    });
  while (Job->RunOne())
    if (Steps)
      Steps->ReachFraction(double(Job->Finished.load(std::memory_order_acquire)) / Count);
  {
    std::unique_lock<std::mutex> G(Job->Lock);
    Job->AllDone.wait(G, [&] { return Job->Finished.load(std::memory_order_acquire) == Count; });
  }
  if (Job->Error)
    std::rethrow_exception(Job->Error);
}

TBandRows::TBandRows(TPxBitmap *Bitmap, int X, int Y)
    : FBitmap(Bitmap), FShared(Bitmap->Location() != pxTempFile), FY(Y) {
  if (Bitmap->GetPixelFormat() == px1Bit)
    FFirstBit = X;
  else
    FOffset = int64_t(X) * (Bitmap->GetBitCount() / 8);
  if (!FShared)
    return;
  const int H = Bitmap->GetHeight() - Y;
  FRows.resize(static_cast<size_t>(std::max(H, 0)));
  for (int R = 0; R < H; ++R)
    FRows[R] = Bitmap->GetScanline(Y + R);
}
