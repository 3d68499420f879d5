/*
 * Runs a worker's Execute on a QThread and carries calls from workers to the main thread.
 * Synchronize puts the address of its call in one queue shared by the workers, posts a wake-up to
 * the event loop and sleeps; CheckSynchronize, reached from that event or from WaitFor's loop,
 * runs the call and wakes the sleeper. GSyncLock guards the queue and each call's Done flag.
 */
#include "Thread.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

#include <QCoreApplication>
#include <QThread>

namespace {

struct TSyncCall {
  std::function<void()> Method;
  std::exception_ptr Error;
  bool Done = false;
};

std::mutex GSyncLock;
std::condition_variable GSyncDone;
std::deque<TSyncCall *> GSyncQueue;

bool OnMainThread() {
  QCoreApplication *App = QCoreApplication::instance();
  return !App || QThread::currentThread() == App->thread();
}

} // namespace

class TThread::TRunner : public QThread {
public:
  explicit TRunner(TThread *Owner) : FOwner(Owner) {}

protected:
  void run() override { FOwner->DoRun(); }

private:
  TThread *FOwner;
};

TThread::TThread(bool CreateSuspended) : FRunner(std::make_unique<TRunner>(this)) {
  if (!CreateSuspended)
    Start();
}

TThread::~TThread() {
  if (FStarted && !FRunner->isFinished() && QThread::currentThread() != FRunner.get()) {
    Terminate();
    WaitFor();
  }
}

void TThread::Start() {
  if (FStarted)
    return;
  FStarted = true;
  FRunner->start();
}

int TThread::WaitFor() {
  if (!FStarted || QThread::currentThread() == FRunner.get())
    return ReturnValue;
  if (OnMainThread()) {
    // The worker may itself be blocked in Synchronize, also for OnTerminate, so the wait is cut
    // into 10 ms slices with the queue served between them.
    while (!FRunner->wait(10))
      CheckSynchronize();
    CheckSynchronize();
  } else {
    FRunner->wait();
  }
  return ReturnValue;
}

void TThread::DoRun() {
  try {
    Execute();
  } catch (...) {
    // An exception escaping a worker ends it quietly, as the application handler would.
  }
  if (OnTerminate) {
    try {
      Synchronize([this] { OnTerminate(this); });
    } catch (...) {
    }
  }
  FFinished = true;
  if (FreeOnTerminate) {
    if (QCoreApplication *App = QCoreApplication::instance())
      QMetaObject::invokeMethod(App, [this] { delete this; }, Qt::QueuedConnection);
  }
}

void TThread::Synchronize(const std::function<void()> &Method) {
  if (OnMainThread()) {
    Method();
    return;
  }
  // The call lives on this stack and the queue holds only its address, so this function must not
  // return before Done is set.
  TSyncCall Call{Method, nullptr, false};
  {
    std::lock_guard<std::mutex> G(GSyncLock);
    GSyncQueue.push_back(&Call);
  }
  QMetaObject::invokeMethod(QCoreApplication::instance(), [] { CheckSynchronize(); }, Qt::QueuedConnection);
  std::unique_lock<std::mutex> G(GSyncLock);
  GSyncDone.wait(G, [&] { return Call.Done; });
  if (Call.Error)
    std::rethrow_exception(Call.Error);
}

bool TThread::CheckSynchronize() {
  bool Ran = false;
  for (;;) {
    TSyncCall *Call = nullptr;
    {
      std::lock_guard<std::mutex> G(GSyncLock);
      if (GSyncQueue.empty())
        return Ran;
      Call = GSyncQueue.front();
      GSyncQueue.pop_front();
    }
    try {
      Call->Method();
    } catch (...) {
      Call->Error = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> G(GSyncLock);
      // Setting Done is the last touch of Call: its owner may return and destroy it once the lock
      // is released.
      Call->Done = true;
    }
    GSyncDone.notify_all();
    Ran = true;
  }
}
