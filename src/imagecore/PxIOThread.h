#pragma once
// TPxIOThread: one queued call of a TImgIO in asynchronous mode. It runs the very operation that
// queued it again on a thread of its own, where the operation takes its synchronous path. The
// thread lists itself with its engine while it runs; the engine reaps finished threads (see
// TImgIO::WaitThreads). An exception from the operation sets the engine's AbortFlag.

#include <cstdint>
#include <functional>

#include "imagecore/ImgIODefs.h"
#include "platform/base/Thread.h"

class TImgIO;

class TPxIOThread : public TThread {
public:
  // Created suspended; Start() lists it with IO and runs Call.
  TPxIOThread(TImgIO *IO, uint8_t Shape, std::function<void()> Call);

  uint8_t Shape() const { return FShape; }
  // The identifier recorded when the thread began running (0 before).
  uintptr_t ThreadId() const { return FThreadId.load(); }

protected:
  void Execute() override;

private:
  TImgIO *FIO;
  uint8_t FShape;
  std::function<void()> FCall;
  std::atomic<uintptr_t> FThreadId{0};
};

// The calling thread's identifier, as TPxIOThread records it.
uintptr_t CurrentIOThreadId();
