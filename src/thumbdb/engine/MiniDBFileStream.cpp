#include "MiniDBFileStream.h"

#include "platform/base/Exceptions.h"
#include "platform/base/FileLock.h"

TMiniDBFileStream::TMiniDBFileStream(const QString &FileName, bool Writable, bool Exclusive)
    : TFileStream(FileName, (Writable ? fmOpenReadWrite : fmOpenRead) | (Exclusive ? fmShareExclusive : fmShareDenyNone)),
      FWritable(Writable) {
  if (!TryLockWholeFile(Handle(), Exclusive))
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". The file is in use").arg(FileName));
}

int64_t TMiniDBFileStream::Write(const void *Buffer, int64_t Count) {
  FFlushed = false;
  return TFileStream::Write(Buffer, Count);
}

void TMiniDBFileStream::Flush() {
  if (!FlushFileToDisk(Handle()))
    throw EWriteError(QStringLiteral("Stream write error"));
  FFlushed = true;
}
