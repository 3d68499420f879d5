/*
 * Hands camera acquisition to one process-wide transfer function, and fails with a text when none
 * is set.
 */
#include "imagecore/PxWia.h"

#include <mutex>

namespace {

std::mutex GLock;
TPxWiaTransfer GTransfer;

} // namespace

void SetPxWiaTransfer(TPxWiaTransfer Transfer) {
  std::lock_guard<std::mutex> G(GLock);
  GTransfer = std::move(Transfer);
}

bool TPxWia::Acquire(TPxBitmap *Target, TIOParamsVals &Params) {
  TPxWiaTransfer Transfer;
  {
    // Only the copy is made under the lock, so a long transfer does not block SetPxWiaTransfer.
    std::lock_guard<std::mutex> G(GLock);
    Transfer = GTransfer;
  }
  LastErrorText.clear();
  if (!Transfer) {
    LastErrorText = QStringLiteral("Cameras are not supported.");
    return false;
  }
  return Transfer(*this, Target, Params);
}
