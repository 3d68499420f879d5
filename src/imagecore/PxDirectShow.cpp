/*
 * Forwards frame requests to one source function shared by all capture objects and guarded by a
 * mutex.
 */
#include "imagecore/PxDirectShow.h"

#include <mutex>

namespace {

std::mutex GLock;
TPxDirectShowSource GSource;

} // namespace

void SetPxDirectShowSource(TPxDirectShowSource Source) {
  std::lock_guard<std::mutex> G(GLock);
  GSource = std::move(Source);
}

void TPxDirectShow::SetNotifyWindow(QObject *Window, unsigned NewFrameMessage, unsigned EventMessage) {
  FNotifyWindow = Window;
  FNewFrameMessage = NewFrameMessage;
  FEventMessage = EventMessage;
}

bool TPxDirectShow::GetSample(TPxBitmap *Target) {
  // The source is copied under the lock and called outside it, so it may itself call
  // SetPxDirectShowSource without locking the mutex twice.
  TPxDirectShowSource Source;
  {
    std::lock_guard<std::mutex> G(GLock);
    Source = GSource;
  }
  LastErrorText.clear();
  if (!Source) {
    LastErrorText = QStringLiteral("Video capture is not supported.");
    return false;
  }
  return Source(*this, Target);
}
