#pragma once
// TThread: a worker running Execute on a thread of its own. Workers never touch widgets; they hand
// work to the main thread with Synchronize, which blocks until the main thread has run it (an
// exception raised there is raised again in the worker). WaitFor on the main thread keeps serving
// Synchronize calls, so a worker never deadlocks against a waiting main thread. A subclass whose
// Execute uses its own members calls Terminate and WaitFor in its destructor.

#include <atomic>
#include <functional>
#include <memory>

class TThread {
public:
  explicit TThread(bool CreateSuspended);
  // Terminates and waits for a running thread.
  virtual ~TThread();
  TThread(const TThread &) = delete;
  TThread &operator=(const TThread &) = delete;

  void Start();
  void Resume() { Start(); }
  void Terminate() { FTerminated = true; }
  bool Terminated() const { return FTerminated; }
  bool Finished() const { return FFinished; }
  // Waits for the end of Execute; returns ReturnValue.
  int WaitFor();

  // Freed on the main thread once Execute and OnTerminate have run.
  bool FreeOnTerminate = false;
  // Runs on the main thread after Execute.
  std::function<void(TThread *Sender)> OnTerminate;
  int ReturnValue = 0;

  // Runs Method on the main thread; from the main thread (or without an application) at once.
  static void Synchronize(const std::function<void()> &Method);
  // Runs the queued Synchronize calls; call on the main thread. True when one ran.
  static bool CheckSynchronize();

protected:
  virtual void Execute() = 0;

private:
  class TRunner;
  void DoRun();

  std::unique_ptr<TRunner> FRunner;
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FFinished{false};
  bool FStarted = false;
};
