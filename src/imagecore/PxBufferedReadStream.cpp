/*
 * Serves small reads from a memory buffer that is refilled from the source stream as it runs out.
 * FPosition is the position the caller sees, and while unread bytes remain, FBuffer[FBufferIndex]
 * is the byte at that position. Read and Seek must move both together or drop the buffer.
 */
#include "PxBufferedReadStream.h"

#include <algorithm>
#include <cstring>

#include "platform/base/Exceptions.h"

namespace {

[[noreturn]] void CannotWrite() {
  throw EWriteError(QStringLiteral("TPxBufferedReadStream cannot write!"));
}

} // namespace

TPxBufferedReadStream::TPxBufferedReadStream(TStream *Source, int BufferSize)
    : FSource(Source), FBuffer(static_cast<size_t>(std::max(BufferSize, 1))) {
  // The buffer holds at least one byte, so a refill can make progress even when BufferSize is zero
  // or negative.
  if (!FSource)
    throw EInvalidArgument(QStringLiteral("TPxBufferedReadStream needs a source stream"));
  FSize = FSource->Size();
  FPosition = FSource->Position();
  Refill();
}

void TPxBufferedReadStream::Refill() {
  FBufferIndex = 0;
  FFilled = 0;
  if (FPosition < 0 || FPosition >= FSize)
    return;
  // The source is repositioned before each fill, so it does not matter where its own position was
  // left.
  FSource->SetPosition(FPosition);
  const int64_t N = FSource->Read(FBuffer.data(), static_cast<int64_t>(FBuffer.size()));
  FFilled = static_cast<int>(std::max<int64_t>(N, 0));
}

int64_t TPxBufferedReadStream::Read(void *Buffer, int64_t Count) {
  if (Count <= 0 || FPosition < 0 || FPosition >= FSize)
    return 0;
  auto *Out = static_cast<uint8_t *>(Buffer);
  int64_t Done = 0;
  // Cut to the bytes left before the size test below, so a huge request near the end can still be
  // served from the buffer.
  Count = std::min(Count, FSize - FPosition);
  if (Count > static_cast<int64_t>(FBuffer.size())) {
    // A read larger than the buffer hands out what the buffer holds, then reads the rest from
    // the source straight into the caller's memory; the emptied buffer refills on the next read.
    const int64_t Held = std::min<int64_t>(Count, FFilled - FBufferIndex);
    if (Held > 0) {
      std::memcpy(Out, FBuffer.data() + FBufferIndex, static_cast<size_t>(Held));
      FPosition += Held;
      Done = Held;
    }
    FBufferIndex = 0;
    FFilled = 0;
    FSource->SetPosition(FPosition);
    const int64_t N = std::max<int64_t>(FSource->Read(Out + Done, Count - Done), 0);
    FPosition += N;
    return Done + N;
  }
  while (Done < Count) {
    if (FBufferIndex >= FFilled) {
      // An empty refill means the source gave nothing more; the caller then gets the shorter count
      // in Done.
      Refill();
      if (FFilled == 0)
        break;
    }
    const int64_t N = std::min<int64_t>(Count - Done, FFilled - FBufferIndex);
    std::memcpy(Out + Done, FBuffer.data() + FBufferIndex, static_cast<size_t>(N));
    FBufferIndex += static_cast<int>(N);
    FPosition += N;
    Done += N;
  }
  return Done;
}

int64_t TPxBufferedReadStream::Write(const void *, int64_t) {
  CannotWrite();
}

void TPxBufferedReadStream::SetSize(int64_t) {
  CannotWrite();
}

int64_t TPxBufferedReadStream::Seek(int64_t Offset, int Origin) {
  int64_t NewPosition = FPosition;
  switch (Origin) {
  case soBeginning: NewPosition = Offset; break;
  case soCurrent: NewPosition = FPosition + Offset; break;
  case soEnd: NewPosition = FSize + Offset; break;
  default: break;
  }
  // Seeking to the current position keeps the buffer. Positions outside the stream are accepted,
  // and reads there return 0.
  if (NewPosition != FPosition) {
    FPosition = NewPosition;
    Refill();
  }
  return FPosition;
}
