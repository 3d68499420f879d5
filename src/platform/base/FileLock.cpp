/*
 * Takes and drops advisory file locks and flushes files, turning system call results into a bool
 * or an exception. The range functions go through one fcntl helper, and TFileRangeLock remembers
 * its range so that the destructor releases exactly that one. No call here waits for a lock, and
 * calls interrupted by a signal are repeated.
 */
#include "FileLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QString>

#include "Exceptions.h"

namespace {

int SetLock(int Handle, short Type, int64_t Start, int64_t Length) {
  struct flock Fl {};
  Fl.l_type = Type;
  Fl.l_whence = SEEK_SET;
  Fl.l_start = static_cast<off_t>(Start);
  Fl.l_len = static_cast<off_t>(Length);
  Fl.l_pid = 0; // required for OFD locks
  int R;
  do {
    R = ::fcntl(Handle, F_OFD_SETLK, &Fl);
  } while (R != 0 && errno == EINTR);
  return R;
}

} // namespace

bool TryLockFileRange(int Handle, int64_t Start, int64_t Length, bool Exclusive) {
  if (SetLock(Handle, Exclusive ? F_WRLCK : F_RDLCK, Start, Length) == 0)
    return true;
  // Either code means that another holder conflicts, which is a normal answer and not a failure.
  if (errno == EAGAIN || errno == EACCES)
    return false;
  throw EStreamError(
      QStringLiteral("Cannot lock file: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
}

void UnlockFileRange(int Handle, int64_t Start, int64_t Length) {
  SetLock(Handle, F_UNLCK, Start, Length);
}

TFileRangeLock::TFileRangeLock(int Handle, int64_t Start, int64_t Length, bool Exclusive)
    : FHandle(Handle), FStart(Start), FLength(Length),
      FLocked(TryLockFileRange(Handle, Start, Length, Exclusive)) {}

TFileRangeLock::~TFileRangeLock() {
  Release();
}

void TFileRangeLock::Release() {
  if (FLocked)
    UnlockFileRange(FHandle, FStart, FLength);
  // Clearing the flag makes a second Release, or the destructor after an explicit one, do nothing.
  FLocked = false;
}

bool TryLockWholeFile(int Handle, bool Exclusive) {
  int R;
  do {
    R = ::flock(Handle, (Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
  } while (R != 0 && errno == EINTR);
  return R == 0;
}

bool FlushFileToDisk(int Handle) {
  int R;
  do {
    R = ::fsync(Handle);
  } while (R != 0 && errno == EINTR);
  return R == 0;
}
