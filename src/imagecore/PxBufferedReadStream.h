#pragma once
// TPxBufferedReadStream: reads another stream through a buffer, for readers that consume a file
// a few bytes at a time. Read-only: Write and SetSize raise EWriteError. The source's size is
// taken at creation (later growth is not seen); the source is not owned and must outlive this.

#include <cstdint>
#include <vector>

#include "platform/base/Stream.h"

class TPxBufferedReadStream : public TStream {
public:
  // Starts at Source's current position and fills the buffer (callers use 8192 bytes).
  TPxBufferedReadStream(TStream *Source, int BufferSize);

  // A read of more than the buffer's size goes past the buffer, from the source into Buffer.
  int64_t Read(void *Buffer, int64_t Count) override;
  int64_t Write(const void *Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, int Origin) override;
  int64_t Size() override { return FSize; }
  void SetSize(int64_t NewSize) override;

  int BufferSize() const { return static_cast<int>(FBuffer.size()); }

private:
  void Refill();

  TStream *FSource;
  std::vector<uint8_t> FBuffer;
  int64_t FPosition = 0;
  int FBufferIndex = 0;
  int FFilled = 0; // bytes of FBuffer read from the source
  int64_t FSize = 0;
};
