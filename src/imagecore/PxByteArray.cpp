/*
 * Keeps a byte buffer whose capacity runs ahead of its size. Every size change goes through
 * SetSize, which may move the data, so pointers from Data must be fetched again afterwards.
 */
#include "PxByteArray.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/base/Exceptions.h"
#include "platform/base/Stream.h"

TPxByteArray::TPxByteArray() {
  Reallocate(FGrowBy, 0);
}

void TPxByteArray::Reallocate(int64_t NewCapacity, int64_t Keep) {
  std::unique_ptr<uint8_t[]> New(new (std::nothrow)
                                     uint8_t[static_cast<size_t>(std::max<int64_t>(NewCapacity, 1))]);
  if (!New)
    OutOfMemoryError();
  // The old block is released only after the copy, so a failed allocation leaves the contents
  // intact.
  if (Keep > 0)
    std::memcpy(New.get(), FData.get(), static_cast<size_t>(Keep));
  FData = std::move(New);
  FCapacity = NewCapacity;
}

void TPxByteArray::SetSize(int64_t N) {
  N = std::max<int64_t>(N, 0);
  const bool Grow = N > FSize;
  // With capacity 8192, size 8193 reallocates to 16385, leaving room for 8192 more single-byte
  // appends. Added bytes are not initialised.
  if ((Grow && N > FCapacity) || (!Grow && N < FCapacity - FGrowBy))
    Reallocate(N + FGrowBy, std::min(FSize, N));
  FSize = N;
}

void TPxByteArray::AppendByte(uint8_t B) {
  SetSize(FSize + 1);
  FData[static_cast<size_t>(FSize - 1)] = B;
}

int64_t TPxByteArray::AppendFromStream(TStream *Stream, int64_t Count) {
  if (!Stream || Count <= 0)
    return 0;
  const int64_t Old = FSize;
  SetSize(Old + Count);
  const int64_t Read = std::max<int64_t>(0, Stream->Read(FData.get() + Old, Count));
  if (Read < Count)
    SetSize(Old + Read);
  return Read;
}
