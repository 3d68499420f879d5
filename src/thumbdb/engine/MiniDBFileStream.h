#pragma once
// The file stream of an open database on disk: a plain file stream that remembers whether it
// was written since the last flush and holds the whole-file share lock (flock) of the open.

#include "platform/base/FileStream.h"

class TMiniDBFileStream : public TFileStream {
public:
  // Raises EFOpenError when the file cannot be opened; Exclusive takes LOCK_EX, else LOCK_SH, and
  // a conflicting open raises EFOpenError too.
  TMiniDBFileStream(const QString &FileName, bool Writable, bool Exclusive);

  int64_t Write(const void *Buffer, int64_t Count) override;
  int64_t Size() override;
  // Positioned transfers that leave the stream position alone; they return the count moved.
  int64_t ReadAt(int64_t Pos, void *Buffer, int64_t Count);
  int64_t WriteAt(int64_t Pos, const void *Buffer, int64_t Count);
  bool Writable() const { return FWritable; }
  bool Flushed() const { return FFlushed; }
  // fsync; raises EWriteError when the system reports a failure.
  void Flush();

private:
  bool FWritable;
  bool FFlushed = true;
};
