/*
 * Runs one queued engine call on a thread of its own, recording the thread's identifier first and
 * reporting its end to the engine whether or not the call threw.
 */
#include "imagecore/PxIOThread.h"

#include <exception>

#include <QThread>
#include <QtGlobal>

#include "imagecore/ImgIO.h"

uintptr_t CurrentIOThreadId() {
  return reinterpret_cast<uintptr_t>(QThread::currentThreadId());
}

TPxIOThread::TPxIOThread(TImgIO *IO, uint8_t Shape, std::function<void()> Call)
    : TThread(true), FIO(IO), FShape(Shape), FCall(std::move(Call)) {}

void TPxIOThread::Execute() {
  FThreadId = CurrentIOThreadId();
  try {
    if (FCall)
      FCall();
  } catch (...) {
    qDebug("Exception in TPxIOThread.Execute");
    FIO->SetAbortFlag(true);
  }
  FIO->ThreadEnded(this);
}
