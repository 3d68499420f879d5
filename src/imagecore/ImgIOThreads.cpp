// TImgIO's asynchronous mode: queueing a call on an I/O thread, the thread list and waiting.

#include <algorithm>
#include <exception>

#include "imagecore/ImgIO.h"
#include "imagecore/PxIOThread.h"

bool TImgIO::QueueCall(uint8_t Shape, std::function<void()> Call, bool FileLoader) {
  if (OwnsBitmap() || !FAsynchronous || IsInIOThread())
    return false;
  if (FileLoader && !CanCreateThread())
    return true;
  ReapThreads();
  auto *T = new TPxIOThread(this, Shape, std::move(Call));
  {
    std::lock_guard<std::mutex> G(FThreadsLock);
    FThreads.push_back(T);
  }
  T->Start();
  return true;
}

void TImgIO::ThreadEnded(TPxIOThread *Thread) {
  {
    std::lock_guard<std::mutex> G(FThreadsLock);
    FThreads.erase(std::remove(FThreads.begin(), FThreads.end(), Thread), FThreads.end());
    FFinishedThreads.push_back(Thread);
    // Under the lock: a waiter that sees the list empty may destroy the engine, and with it this
    // condition variable, as soon as it can take the lock again.
    FThreadsDone.notify_all();
  }
}

void TImgIO::ReapThreads() {
  std::vector<TPxIOThread *> Done;
  {
    std::lock_guard<std::mutex> G(FThreadsLock);
    Done.swap(FFinishedThreads);
  }
  for (TPxIOThread *T : Done)
    delete T; // waits the few instructions the runner has left after ThreadEnded
}

bool TImgIO::IsInIOThread() const {
  const uintptr_t Id = CurrentIOThreadId();
  std::lock_guard<std::mutex> G(FThreadsLock);
  return std::any_of(FThreads.begin(), FThreads.end(), [Id](TPxIOThread *T) { return T->ThreadId() == Id; });
}

bool TImgIO::CanCreateThread() {
  try {
    TPxIOThread Probe(this, ioshFile, nullptr);
    return true;
  } catch (const std::exception &) {
    return false;
  }
}

int TImgIO::ThreadsCount() const {
  std::lock_guard<std::mutex> G(FThreadsLock);
  return static_cast<int>(FThreads.size());
}

void TImgIO::WaitThreads(bool Abort) {
  if (IsInIOThread())
    return; // a queued call waiting for itself would never return
  {
    std::unique_lock<std::mutex> G(FThreadsLock);
    if (Abort && !FThreads.empty())
      FAbortFlag = true;
    FThreadsDone.wait(G, [this] { return FThreads.empty(); });
  }
  ReapThreads();
}
