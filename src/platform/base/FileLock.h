#pragma once
// Byte-range locks on open file descriptions (fcntl F_OFD_SETLK). They belong to one open of a
// file: two opens conflict even inside one process, and closing another descriptor of the same
// file keeps them. Plus whole-file share locks (flock) and flushing to disk.

#include <cstdint>

// Tries to lock Length bytes at Start without waiting; Exclusive asks for a write lock (needs a
// descriptor open for writing), else a read lock. False when another open holds a conflicting
// lock; raises EStreamError on any other failure.
bool TryLockFileRange(int Handle, int64_t Start, int64_t Length, bool Exclusive);
// Releases a lock taken through the same descriptor; failures are ignored.
void UnlockFileRange(int Handle, int64_t Start, int64_t Length);

// Holds a range lock for its lifetime when Locked() says so.
class TFileRangeLock {
public:
  TFileRangeLock(int Handle, int64_t Start, int64_t Length, bool Exclusive);
  ~TFileRangeLock();
  TFileRangeLock(const TFileRangeLock &) = delete;
  TFileRangeLock &operator=(const TFileRangeLock &) = delete;
  bool Locked() const { return FLocked; }
  void Release();

private:
  int FHandle;
  int64_t FStart;
  int64_t FLength;
  bool FLocked;
};

// flock without waiting: Exclusive (LOCK_EX) or shared (LOCK_SH); false when another open holds a
// conflicting lock or the call fails. The lock ends with the open file description.
bool TryLockWholeFile(int Handle, bool Exclusive);

// fsync: false when the system reports a failure.
bool FlushFileToDisk(int Handle);
