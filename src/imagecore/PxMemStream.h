#pragma once
// TPxMemStream: a read-only stream over a memory block that someone else owns and keeps alive.
// Reading and seeking stay within the block; Write writes nothing and SetSize does nothing.

#include <cstdint>

#include "platform/base/Stream.h"

class TPxMemStream : public TStream {
public:
  TPxMemStream(const void *Memory, int64_t Size);
  TPxMemStream(const TPxMemStream &) = delete;
  TPxMemStream &operator=(const TPxMemStream &) = delete;

  int64_t Read(void *Buffer, int64_t Count) override;
  int64_t Write(const void *Buffer, int64_t Count) override;
  // The position is kept within 0..Size.
  int64_t Seek(int64_t Offset, int Origin) override;
  int64_t Size() override { return FSize; }
  void SetSize(int64_t NewSize) override;

  const void *Memory() const { return FMemory; }

private:
  const uint8_t *FMemory;
  int64_t FSize;
  int64_t FPosition = 0;
};
