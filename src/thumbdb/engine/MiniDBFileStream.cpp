/*
 * Opens a database file with a share mode and a whole-file lock that both follow Exclusive, and
 * tracks in FFlushed whether a write came after the last successful flush.
 */
#include "MiniDBFileStream.h"

#include <sys/stat.h>

#include "platform/base/Exceptions.h"
#include "platform/base/FileLock.h"

TMiniDBFileStream::TMiniDBFileStream(const QString &FileName, bool Writable, bool Exclusive)
    : TFileStream(FileName, (Writable ? fmOpenReadWrite : fmOpenRead) |
                                (Exclusive ? fmShareExclusive : fmShareDenyNone)),
      FWritable(Writable) {
  if (!TryLockWholeFile(Handle(), Exclusive))
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". The file is in use").arg(FileName));
}

int64_t TMiniDBFileStream::Write(const void *Buffer, int64_t Count) {
  // Cleared before the transfer, so a write that raises or moves only part of the data still
  // counts as unflushed.
  FFlushed = false;
  return TFileStream::Write(Buffer, Count);
}

void TMiniDBFileStream::Flush() {
  if (!FlushFileToDisk(Handle()))
    throw EWriteError(QStringLiteral("Stream write error"));
  // Reached only after a successful flush; a failed one raises above and leaves the flag as it
  // was.
  FFlushed = true;
}

int64_t TMiniDBFileStream::Size() {
  struct stat St {};
  // A failed fstat gives -1 instead of raising.
  return ::fstat(Handle(), &St) == 0 ? static_cast<int64_t>(St.st_size) : -1;
}

int64_t TMiniDBFileStream::ReadAt(int64_t Pos, void *Buffer, int64_t Count) {
  return ReadFullyAt(Handle(), Pos, Buffer, Count);
}

int64_t TMiniDBFileStream::WriteAt(int64_t Pos, const void *Buffer, int64_t Count) {
  FFlushed = false;
  return WriteFullyAt(Handle(), Pos, Buffer, Count);
}
