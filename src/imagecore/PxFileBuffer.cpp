/*
 * Keeps one temporary file open and lends out heap blocks that stand for ranges of it. Map fills a
 * block and records it in FMapped; Unmap finds it by address, writes it back if it was mapped for
 * writing, and parks it as the spare for the next Map of the same size. Edits reach the file only
 * at Unmap, so overlapping ranges do not see each other's changes and the one unmapped last wins.
 * Close and CopyTo first run UnmapAll, so that the file holds every pending edit.
 */
#include "PxFileBuffer.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <QFile>

#include "imagecore/PxSystem.h"
#include "platform/base/Exceptions.h"

namespace {
constexpr int64_t CopyBufferSize = 1048576;
}

TPxFileBuffer::~TPxFileBuffer() {
  try {
    // An exception leaving a destructor ends the program, so a failed write-back must stop here.
    Close();
  } catch (...) {
    // The file is deleted anyway; nothing is left to save.
  }
  for (TMappedRange &R : FMapped)
    std::free(R.Address);
  // Close keeps the spare block for a later AllocateFile, so it is released here.
  std::free(FSpare);
}

// FHandle and FFileName are set only once the file has its size, so a failure leaves the buffer
// unallocated. Close may raise EWriteError for the previous file; that file is already deleted by
// then.
bool TPxFileBuffer::AllocateFile(const QString &Prefix, int64_t Size) {
  Close();
  QString Name;
  const int Fd = CreateTempFileExclusive(Prefix, PxTempFolder(), Name);
  if (Fd < 0)
    return false;
  if (Size < 0 || ::ftruncate(Fd, static_cast<off_t>(Size)) != 0) {
    ::close(Fd);
    QFile::remove(Name);
    return false;
  }
  FHandle = Fd;
  FFileName = Name;
  return true;
}

int64_t TPxFileBuffer::FileSize() const {
  struct stat St {};
  if (FHandle < 0 || ::fstat(FHandle, &St) != 0)
    return 0;
  return static_cast<int64_t>(St.st_size);
}

// Reuses the spare only on an exact size match and does not clear it. A range mapped without
// pxaRead therefore starts with arbitrary bytes, and the caller must fill all of it before a
// write-back.
uint8_t *TPxFileBuffer::TakeBlock(int64_t Size) {
  if (FSpare && FSpareSize == Size) {
    uint8_t *B = FSpare;
    FSpare = nullptr;
    FSpareSize = 0;
    return B;
  }
  // malloc(0) may return null, which would pass for exhausted memory, so at least one byte is
  // requested.
  auto *B = static_cast<uint8_t *>(std::malloc(static_cast<size_t>(std::max<int64_t>(Size, 1))));
  if (!B)
    OutOfMemoryError();
  return B;
}

void TPxFileBuffer::GiveBlock(uint8_t *Block, int64_t Size) {
  std::free(FSpare);
  FSpare = Block;
  FSpareSize = Size;
}

// pread may deliver fewer bytes than asked or be interrupted by a signal, so the loop resumes at
// Done until the range is full or the file ends.
void TPxFileBuffer::ReadRange(uint8_t *Dest, int64_t Size, int64_t Position) {
  int64_t Done = 0;
  while (Done < Size) {
    const ssize_t N =
        ::pread(FHandle, Dest + Done, static_cast<size_t>(Size - Done), static_cast<off_t>(Position + Done));
    if (N < 0 && errno == EINTR)
      continue;
    if (N < 0)
      throw EReadError(QStringLiteral("Cannot read the temporary file \"%1\"").arg(FFileName));
    if (N == 0)
      break;
    Done += N;
  }
  if (Done < Size) // past the end of the file: zeros, as a sized file reads
    std::memset(Dest + Done, 0, static_cast<size_t>(Size - Done));
}

void TPxFileBuffer::WriteRange(const uint8_t *Source, int64_t Size, int64_t Position) {
  int64_t Done = 0;
  while (Done < Size) {
    const ssize_t N = ::pwrite(FHandle, Source + Done, static_cast<size_t>(Size - Done),
                               static_cast<off_t>(Position + Done));
    if (N < 0 && errno == EINTR)
      continue;
    // A result of 0 counts as an error too; retrying it could loop forever.
    if (N <= 0)
      throw EWriteError(QStringLiteral("Cannot write the temporary file \"%1\"").arg(FFileName));
    Done += N;
  }
}

uint8_t *TPxFileBuffer::Map(TPxScanlineAccess Access, int64_t Size, int64_t Position) {
  if (FHandle < 0)
    throw EInvalidOperation(QStringLiteral("Temporary file not allocated"));
  if (Size < 0 || Position < 0)
    throw EInvalidArgument(QStringLiteral("Invalid range of the temporary file"));
  uint8_t *Block = TakeBlock(Size);
  try {
    if (Access & pxaRead)
      ReadRange(Block, Size, Position);
    FMapped.push_back(TMappedRange{Position, Size, Block, Access});
  } catch (...) {
    // Whether the read or push_back threw, the block is not in FMapped, so nothing else would free
    // it.
    std::free(Block);
    throw;
  }
  return Block;
}

void TPxFileBuffer::Unmap(uint8_t *Address) {
  const auto It = std::find_if(FMapped.begin(), FMapped.end(),
                               [Address](const TMappedRange &R) { return R.Address == Address; });
  if (It == FMapped.end())
    throw EListError(QStringLiteral("List index out of bounds"));
  const TMappedRange R = *It;
  // The entry goes before the write that may throw. UnmapAll depends on this: its loop ends
  // because each Unmap shortens the list, even a failing one.
  FMapped.erase(It);
  try {
    if ((R.Access & pxaWrite) && FHandle >= 0)
      WriteRange(R.Address, R.Size, R.Position);
  } catch (...) {
    std::free(R.Address);
    throw;
  }
  GiveBlock(R.Address, R.Size);
}

void TPxFileBuffer::UnmapAll() {
  if (FHandle < 0)
    return;
  // Every range is released even when one cannot be written back; the first error is raised.
  bool Failed = false;
  QString Message;
  while (!FMapped.empty()) {
    try {
      Unmap(FMapped.back().Address);
    } catch (const Exception &E) {
      if (!Failed)
        Message = E.Message();
      Failed = true;
    }
  }
  if (Failed)
    throw EWriteError(Message);
}

void TPxFileBuffer::Close() {
  if (FHandle < 0)
    return;
  QString Error;
  try {
    UnmapAll();
  } catch (const Exception &E) {
    // The error is held back until the file is closed and deleted, so a Close that throws still
    // leaves an unallocated buffer.
    Error = E.Message();
  }
  ::close(FHandle);
  FHandle = -1;
  QFile::remove(FFileName);
  FFileName.clear();
  if (!Error.isEmpty())
    throw EWriteError(Error);
}

void TPxFileBuffer::CopyTo(TPxFileBuffer *Dest, int64_t Size, int64_t Position) {
  if (!Dest || Dest == this || FHandle < 0 || Dest->FHandle < 0 || Size <= 0 || Position < 0)
    return;
  UnmapAll();
  Dest->UnmapAll();
  // Only a whole-file copy sets Dest's size, cutting off a longer tail. A partial copy leaves
  // Dest's other bytes alone and can only lengthen the file.
  const bool Whole = Position == 0 && Size == FileSize();
  if (Whole && ::ftruncate(Dest->FHandle, static_cast<off_t>(Size)) != 0)
    throw EWriteError(QStringLiteral("Cannot write the temporary file \"%1\"").arg(Dest->FFileName));
  // The kernel's copy first (it can share blocks), then a plain 1 MB buffer.
  int64_t Done = 0;
  off_t In = static_cast<off_t>(Position), Out = static_cast<off_t>(Position);
  while (Done < Size) {
    // The call advances In and Out itself. On an error or a zero result the loop stops, and the
    // buffered copy below continues from Done instead of starting over.
    const ssize_t N =
        ::copy_file_range(FHandle, &In, Dest->FHandle, &Out, static_cast<size_t>(Size - Done), 0);
    if (N < 0 && errno == EINTR)
      continue;
    if (N <= 0)
      break;
    Done += N;
  }
  if (Done < Size) {
    std::vector<uint8_t> Buf(static_cast<size_t>(std::min(CopyBufferSize, Size - Done)));
    while (Done < Size) {
      const int64_t N = std::min<int64_t>(static_cast<int64_t>(Buf.size()), Size - Done);
      ReadRange(Buf.data(), N, Position + Done);
      Dest->WriteRange(Buf.data(), N, Position + Done);
      Done += N;
    }
  }
}

// Mapped ranges are left as they are; one that lies past a reduced end makes the file grow again
// when it is written back.
void TPxFileBuffer::SetFileSize(int64_t Size) {
  if (FHandle < 0)
    return;
  if (Size < 0 || ::ftruncate(FHandle, static_cast<off_t>(Size)) != 0)
    throw EWriteError(QStringLiteral("Cannot size the temporary file \"%1\"").arg(FFileName));
}

void TPxFileBuffer::ReserveFileSize(int64_t Size) {
  if (FHandle < 0)
    return;
  const int64_t Old = FileSize();
  if (Size <= Old)
    return;
  // posix_fallocate returns the error number instead of setting errno, hence strerror(Error).
  const int Error = ::posix_fallocate(FHandle, static_cast<off_t>(Old), static_cast<off_t>(Size - Old));
  if (Error != 0)
    throw EWriteError(QStringLiteral("Cannot grow the temporary file \"%1\": %2")
                          .arg(FFileName, QString::fromLocal8Bit(std::strerror(Error))));
}

void TPxFileBuffer::UnlinkName() {
  // The open handle keeps the data usable after unlink. With the prefix, the later remove in Close
  // no longer names the old path, where another file may exist by then.
  if (FHandle >= 0 && !FFileName.isEmpty() && ::unlink(QFile::encodeName(FFileName).constData()) == 0)
    FFileName = QStringLiteral("(deleted) ") + FFileName;
}
