/*
 * Wraps file system calls so that a test hook can count them, fail them or step in before a source
 * is used. Most wrappers first ask Injected, which counts the call under its kind, and reach the
 * system only when it says no. A retry inside a wrapper's loop is not counted again. Failures come
 * back as false or -1 with errno set, whether injected or real, so callers handle both the same
 * way.
 */
#include "FileOpFaults.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "ShellFileOps.h"

namespace {

std::atomic<TFileOpFaults *> GFaults{nullptr};
// Worker threads copying files share the hook; its callback may change the faults.
std::recursive_mutex GFaultsLock;

// True when the hook fails this call (errno set).
bool Injected(TFileOpFaults::TKind Kind) {
  TFileOpFaults *Hook = GFaults.load();
  if (!Hook)
    return false;
  // The callback runs under this same lock, so it may call the wrappers again on its own thread
  // only because the mutex is recursive.
  const std::lock_guard<std::recursive_mutex> Lock(GFaultsLock);
  // The count rises whether or not a fault matches. With Seen at zero, Fail(Write, 3, EIO) lets
  // two Write calls through and fails the third.
  const int N = ++Hook->Seen[Kind];
  for (const TFileOpFaults::TFault &F : Hook->Faults[Kind])
    if (F.Nth == N) {
      errno = F.Errno;
      return true;
    }
  return false;
}

void BeforeOpen(const QString &Path) {
  TFileOpFaults *Hook = GFaults.load();
  if (!Hook)
    return;
  const std::lock_guard<std::recursive_mutex> Lock(GFaultsLock);
  if (Hook->BeforeOpen)
    Hook->BeforeOpen(Path);
}

} // namespace

// The pointer is swapped without the lock, and a running call may still hold the old one, so a
// hook must outlive the calls that began under it.
void SetFileOpFaults(TFileOpFaults *Faults) {
  GFaults = Faults;
}

namespace fileop {

bool MakeDir(const QString &Path) {
  return !Injected(TFileOpFaults::Create) && ::mkdir(QFile::encodeName(Path).constData(), 0777) == 0;
}

bool MakeSymlink(const QByteArray &Target, const QString &Path) {
  return !Injected(TFileOpFaults::Create) &&
         ::symlink(Target.constData(), QFile::encodeName(Path).constData()) == 0;
}

int MakeTemp(const QString &Folder, QString &Name) {
  if (Injected(TFileOpFaults::Create))
    return -1;
  QByteArray Template = QFile::encodeName(Folder + QStringLiteral("/.tw-copy-XXXXXX"));
  // mkostemp writes the chosen name over the X's, hence the writable copy; Name is set only on
  // success.
  const int Fd = ::mkostemp(Template.data(), O_CLOEXEC);
  if (Fd >= 0)
    Name = QFile::decodeName(Template);
  return Fd;
}

int OpenRead(const QString &Path) {
  BeforeOpen(Path);
  return ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_CLOEXEC);
}

bool WriteAll(int Fd, const char *Data, qint64 Size) {
  if (Injected(TFileOpFaults::Write))
    return false;
  // write may take only part: of 100 bytes with 60 taken, Data moves on by 60 and 40 stay. A Size
  // of 0 succeeds without a system call.
  while (Size > 0) {
    const ssize_t N = ::write(Fd, Data, static_cast<size_t>(Size));
    if (N < 0 && errno == EINTR)
      continue;
    // A write of 0 bytes sets no errno, so one is supplied for the caller to report.
    if (N <= 0) {
      if (N == 0)
        errno = ENOSPC;
      return false;
    }
    Data += N;
    Size -= N;
  }
  return true;
}

bool Sync(int Fd) {
  return !Injected(TFileOpFaults::Fsync) && ::fsync(Fd) == 0;
}

bool SyncDir(const QString &Folder) {
  if (Injected(TFileOpFaults::Fsync))
    return false;
  const int Fd = ::open(QFile::encodeName(Folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Fd < 0)
    return false;
  const bool Ok = ::fsync(Fd) == 0 || errno == EINVAL; // some file systems cannot sync folders
  // close may overwrite errno, so the value from fsync is kept across it.
  const int Error = errno;
  ::close(Fd);
  errno = Error;
  return Ok;
}

bool Rename(const QString &From, const QString &To, bool NoReplace) {
  // Runs before the fault test, so a fault that the callback adds can still hit this very rename.
  BeforeOpen(From);
  if (Injected(TFileOpFaults::Rename))
    return false;
  return NoReplace ? RenameNoReplace(From, To)
                   : ::rename(QFile::encodeName(From).constData(), QFile::encodeName(To).constData()) == 0;
}

bool Remove(const QString &Path, bool Dir) {
  if (Injected(TFileOpFaults::Remove))
    return false;
  const QByteArray P = QFile::encodeName(Path);
  return (Dir ? ::rmdir(P.constData()) : ::unlink(P.constData())) == 0;
}

qint64 Read(int Fd, char *Data, qint64 Size) {
  if (Injected(TFileOpFaults::Read))
    return -1;
  for (;;) {
    const ssize_t N = ::read(Fd, Data, static_cast<size_t>(Size));
    if (N >= 0 || errno != EINTR)
      return N;
  }
}

// Unlike Read, this leaves the descriptor's own position where it was.
qint64 ReadAt(int Fd, char *Data, qint64 Size, qint64 Pos) {
  if (Injected(TFileOpFaults::Read))
    return -1;
  for (;;) {
    const ssize_t N = ::pread(Fd, Data, static_cast<size_t>(Size), static_cast<off_t>(Pos));
    if (N >= 0 || errno != EINTR)
      return N;
  }
}

qint64 CopyRange(int In, int Out, qint64 Size) {
  if (Injected(TFileOpFaults::Read))
    return -1;
  for (;;) {
    // Null offsets make the call use and advance both descriptors' positions, so repeated calls
    // continue the copy and the fallback below starts at the right place.
    const ssize_t N = ::copy_file_range(In, nullptr, Out, nullptr, static_cast<size_t>(Size), 0);
    if (N >= 0)
      return N;
    if (errno == EINTR)
      continue;
    // These codes mean the call cannot serve this pair of files; any other is a real failure and
    // is passed on.
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
      return -1;
    break;
  }
  // File systems without the call: through a buffer.
  char Buf[1 << 16];
  // One call moves at most 65536 bytes here, so a caller with a larger Size has to repeat it.
  const qint64 N = ::read(In, Buf, static_cast<size_t>(std::min<qint64>(Size, sizeof(Buf))));
  if (N <= 0)
    return N;
  // WriteAll counts as a Write call of the hook, on top of the Read counted above.
  return WriteAll(Out, Buf, N) ? N : -1;
}

} // namespace fileop
