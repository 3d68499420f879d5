/*
 * Gives the stream base class its size, whole-transfer and copy helpers, built on the virtual
 * Read, Write and Seek, and implements the stream kept in a heap block. In memory, the size is
 * what readers see and the capacity is what is allocated; Write grows the block with spare room,
 * while SetSize fits it exactly. Loading and saving go through the buffer helpers, so a short
 * transfer raises instead of passing unnoticed.
 */
#include "Stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <QSaveFile>

#include "Exceptions.h"
#include "FileStream.h"

int64_t TStream::Size() {
  // The size is found by seeking to the end, so the position is noted first and put back
  // afterwards.
  const int64_t Pos = Seek(0, soCurrent);
  const int64_t Result = Seek(0, soEnd);
  Seek(Pos, soBeginning);
  return Result;
}

void TStream::SetSize(int64_t) {
  throw EStreamError(QStringLiteral("Stream cannot change its size"));
}

void TStream::ReadBuffer(void *Buffer, int64_t Count) {
  if (Count != 0 && Read(Buffer, Count) != Count)
    throw EReadError(QStringLiteral("Stream read error"));
}

void TStream::WriteBuffer(const void *Buffer, int64_t Count) {
  if (Count != 0 && Write(Buffer, Count) != Count)
    throw EWriteError(QStringLiteral("Stream write error"));
}

int64_t TStream::CopyFrom(TStream *Source, int64_t Count) {
  if (Count == 0) {
    Source->SetPosition(0);
    Count = Source->Size();
  }
  // Count is used up by the loop, so the amount to report is kept here.
  const int64_t Result = Count;
  std::vector<uint8_t> Buf(static_cast<size_t>(std::min<int64_t>(Count, 1 << 20)) + 1);
  while (Count > 0) {
    const int64_t N = std::min<int64_t>(Count, static_cast<int64_t>(Buf.size()));
    Source->ReadBuffer(Buf.data(), N);
    WriteBuffer(Buf.data(), N);
    Count -= N;
  }
  return Result;
}

TMemoryStream::~TMemoryStream() {
  std::free(FMemory);
}

int64_t TMemoryStream::Read(void *Buffer, int64_t Count) {
  if (Count <= 0 || FPosition < 0 || FPosition >= FSize)
    return 0;
  const int64_t N = std::min(Count, FSize - FPosition);
  std::memcpy(Buffer, FMemory + FPosition, static_cast<size_t>(N));
  FPosition += N;
  return N;
}

int64_t TMemoryStream::Write(const void *Buffer, int64_t Count) {
  // Count is compared with the room left below INT64_MAX, because adding first could overflow.
  if (Count <= 0 || FPosition < 0 || Count > INT64_MAX - FPosition)
    return 0;
  const int64_t End = FPosition + Count;
  if (End > FSize) {
    // Growing by a quarter plus 256 keeps small appends from reallocating each time: the first
    // byte allocates 256, the 257th raises that to 576.
    if (End > FCapacity)
      SetCapacity(std::max(End, FCapacity + FCapacity / 4 + 256));
    // A seek may have left the position past the end; the bytes between hold whatever realloc
    // gave, so they are cleared before they become part of the stream.
    if (FPosition > FSize)
      std::memset(FMemory + FSize, 0, static_cast<size_t>(FPosition - FSize));
    FSize = End;
  }
  std::memcpy(FMemory + FPosition, Buffer, static_cast<size_t>(Count));
  FPosition = End;
  return Count;
}

int64_t TMemoryStream::Seek(int64_t Offset, int Origin) {
  if (Origin != soBeginning && Origin != soCurrent && Origin != soEnd)
    return FPosition;
  const int64_t Base = Origin == soCurrent ? FPosition : Origin == soEnd ? FSize : 0;
  int64_t Pos = 0;
  if (__builtin_add_overflow(Base, Offset, &Pos))
    return -1; // no such position: it stays where it was
  // Positions past the end or below zero are accepted; Read and Write return 0 at a negative one.
  FPosition = Pos;
  return FPosition;
}

void TMemoryStream::SetSize(int64_t NewSize) {
  if (NewSize < 0)
    NewSize = 0;
  const int64_t Old = FSize;
  // The block may move here, so a pointer taken earlier from Memory must be fetched again.
  SetCapacity(NewSize);
  if (NewSize > Old)
    std::memset(FMemory + Old, 0, static_cast<size_t>(NewSize - Old));
  FSize = NewSize;
  if (FPosition > NewSize)
    FPosition = NewSize;
}

void TMemoryStream::SetCapacity(int64_t NewCapacity) {
  if (NewCapacity == FCapacity)
    return;
  if (NewCapacity == 0) {
    std::free(FMemory);
    FMemory = nullptr;
  } else {
    // The result goes to a local first: when realloc fails the old block is still allocated and
    // FMemory must keep pointing to it.
    auto *P = static_cast<uint8_t *>(std::realloc(FMemory, static_cast<size_t>(NewCapacity)));
    if (!P)
      OutOfMemoryError();
    FMemory = P;
  }
  FCapacity = NewCapacity;
}

void TMemoryStream::Clear() {
  SetCapacity(0);
  FSize = 0;
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream *Stream) {
  Stream->SetPosition(0);
  const int64_t Count = Stream->Size();
  SetSize(Count);
  if (Count != 0)
    Stream->ReadBuffer(FMemory, Count);
  FPosition = 0;
}

void TMemoryStream::SaveToStream(TStream *Stream) {
  if (FSize != 0)
    Stream->WriteBuffer(FMemory, FSize);
}

void TMemoryStream::LoadFromFile(const QString &FileName) {
  TFileStream F(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&F);
}

void TMemoryStream::SaveToFile(const QString &FileName) {
  // Without a successful commit QSaveFile drops its temporary file, and the existing target keeps
  // its content.
  QSaveFile F(FileName);
  // Unbuffered: a short write (a full disk, a size limit) shows here, before the commit.
  if (!F.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
      F.write(reinterpret_cast<const char *>(FMemory), FSize) != FSize ||
      !F.commit())
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, F.errorString()));
}
