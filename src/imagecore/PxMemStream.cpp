/*
 * Serves reads from a borrowed memory block through one position, which Read advances and Seek
 * moves, both keeping it within 0..FSize.
 */
#include "imagecore/PxMemStream.h"

#include <algorithm>
#include <cstring>

TPxMemStream::TPxMemStream(const void *Memory, int64_t Size)
    : FMemory(static_cast<const uint8_t *>(Memory)), FSize(Memory ? std::max<int64_t>(Size, 0) : 0) {}

int64_t TPxMemStream::Read(void *Buffer, int64_t Count) {
  const int64_t N = std::clamp<int64_t>(FSize - FPosition, 0, std::max<int64_t>(Count, 0));
  if (N > 0) {
    std::memcpy(Buffer, FMemory + FPosition, static_cast<size_t>(N));
    FPosition += N;
  }
  return N;
}

int64_t TPxMemStream::Write(const void *, int64_t) {
  return 0;
}

int64_t TPxMemStream::Seek(int64_t Offset, int Origin) {
  int64_t Base = 0;
  if (Origin == soCurrent)
    Base = FPosition;
  else if (Origin == soEnd)
    Base = FSize;
  // Offset is compared with the distance to each end before adding, so a huge Offset cannot
  // overflow Base + Offset.
  if (Offset > FSize - Base)
    FPosition = FSize;
  else if (Offset < -Base)
    FPosition = 0;
  else
    FPosition = Base + Offset;
  return FPosition;
}

void TPxMemStream::SetSize(int64_t) {}
