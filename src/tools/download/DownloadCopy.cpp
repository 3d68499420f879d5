#include "DownloadCopy.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <QFile>
#include <QFileInfo>

#include "platform/FileOpFaults.h"

namespace {

constexpr qint64 Chunk = qint64(8) << 20;

int64_t MTimeNs(const struct stat &St) {
  return int64_t(St.st_mtim.tv_sec) * 1000000000 + St.st_mtim.tv_nsec;
}

bool StatPath(const QString &Path, struct stat &St) {
  return ::stat(QFile::encodeName(Path).constData(), &St) == 0;
}

// Closes a descriptor at scope end.
class TFd {
public:
  explicit TFd(int Fd = -1) : FFd(Fd) {}
  ~TFd() { Close(); }
  TFd(const TFd &) = delete;
  TFd &operator=(const TFd &) = delete;
  int Get() const { return FFd; }
  bool Close() {
    const int Fd = std::exchange(FFd, -1);
    return Fd < 0 || ::close(Fd) == 0;
  }

private:
  int FFd;
};

// Reads exactly Size bytes unless the file ends first; the count read, -1 on an error.
qint64 ReadFull(int Fd, char *Data, qint64 Size) {
  qint64 Done = 0;
  while (Done < Size) {
    const qint64 N = fileop::Read(Fd, Data + Done, Size - Done);
    if (N < 0)
      return -1;
    if (N == 0)
      break;
    Done += N;
  }
  return Done;
}

// The temporary file beside Dest and what is done with it: renamed in place, or removed.
class TTempTarget {
public:
  explicit TTempTarget(const QString &Dest) : FDest(Dest) {
    FFd = fileop::MakeTemp(QFileInfo(Dest).path(), FName);
  }
  ~TTempTarget() {
    if (FFd >= 0)
      ::close(FFd);
    if (!FName.isEmpty() && !FKept)
      fileop::Remove(FName, false);
  }
  TTempTarget(const TTempTarget &) = delete;
  TTempTarget &operator=(const TTempTarget &) = delete;

  int Fd() const { return FFd; }

  // Closes and renames the file onto Dest; the record of the result.
  TCopyOutcome Commit(bool Replace, TCopyRecord &Record) {
    TCopyOutcome R;
    const int Fd = std::exchange(FFd, -1);
    if (::close(Fd) != 0)
      return R.Error = errno, R;
    if (!fileop::Rename(FName, FDest, !Replace)) {
      R.Error = errno;
      if (R.Error == EEXIST)
        R.Result = TCopyResult::Clash;
      return R;
    }
    FKept = true;
    struct stat St {};
    if (StatPath(FDest, St)) {
      Record.Valid = true;
      Record.DestDev = St.st_dev;
      Record.DestIno = St.st_ino;
      Record.DestSize = St.st_size;
      Record.DestMTimeNs = MTimeNs(St);
    }
    R.Result = TCopyResult::Done;
    return R;
  }

private:
  QString FDest, FName;
  int FFd = -1;
  bool FKept = false;
};

TCopyOutcome Failure(bool SourceSide, int Error = errno) {
  TCopyOutcome R;
  R.Error = Error ? Error : EIO;
  R.SourceError = SourceSide;
  return R;
}

// Compares the bytes of two open files from their starts.
bool SameBytes(int A, int B, int &Error, bool &SourceSide) {
  if (::lseek(A, 0, SEEK_SET) < 0 || ::lseek(B, 0, SEEK_SET) < 0)
    return Error = errno, false;
  std::vector<char> BufA(1 << 20), BufB(1 << 20);
  for (;;) {
    const qint64 NA = ReadFull(A, BufA.data(), qint64(BufA.size()));
    if (NA < 0)
      return Error = errno, SourceSide = true, false;
    const qint64 NB = ReadFull(B, BufB.data(), qint64(BufB.size()));
    if (NB < 0)
      return Error = errno, false;
    if (NA != NB || std::memcmp(BufA.data(), BufB.data(), size_t(NA)) != 0)
      return Error = EIO, false;
    if (NA == 0)
      return true;
  }
}

} // namespace

TCopyOutcome CopyFileVerified(const QString &Source, const QString &Dest, bool Replace, TCopyRecord &Record,
                              const std::function<void()> &Tick) {
  Record = {};
  TFd In(fileop::OpenRead(Source));
  if (In.Get() < 0)
    return Failure(true);
  struct stat Src {};
  if (::fstat(In.Get(), &Src) != 0)
    return Failure(true);
  TTempTarget Temp(Dest);
  if (Temp.Fd() < 0)
    return Failure(false);
  int64_t Copied = 0;
  for (;;) {
    const qint64 N = fileop::CopyRange(In.Get(), Temp.Fd(), Chunk);
    if (N < 0) // a full target says so; anything else is taken as the source's failure
      return Failure(errno != ENOSPC && errno != EDQUOT && errno != EFBIG);
    if (N == 0)
      break;
    Copied += N;
    if (Tick)
      Tick();
  }
  struct stat Out {};
  if (Copied != Src.st_size || ::fstat(Temp.Fd(), &Out) != 0 || Out.st_size != Src.st_size)
    return Failure(false, EIO);
  int Error = 0;
  bool SourceSide = false;
  if (!SameBytes(In.Get(), Temp.Fd(), Error, SourceSide))
    return Failure(SourceSide, Error);
  const struct timespec Times[2] = {Src.st_atim, Src.st_mtim};
  if (::futimens(Temp.Fd(), Times) != 0)
    return Failure(false);
  TCopyOutcome R = Temp.Commit(Replace, Record);
  Record.SourceSize = Src.st_size;
  Record.SourceMTimeNs = MTimeNs(Src);
  return R;
}

TCopyOutcome WriteFileVerified(const QString &Dest, bool Replace, int64_t ExpectedSize, TDateTime Time,
                               const std::function<bool(int Fd)> &Writer, TCopyRecord &Record) {
  Record = {};
  TTempTarget Temp(Dest);
  if (Temp.Fd() < 0)
    return Failure(false);
  if (!Writer(Temp.Fd()))
    return Failure(true, EIO);
  // Read back whole: the size on disk and the bytes that arrive must both be the item's.
  struct stat Out {};
  if (::fstat(Temp.Fd(), &Out) != 0 || Out.st_size != ExpectedSize)
    return Failure(false, EIO);
  if (::lseek(Temp.Fd(), 0, SEEK_SET) < 0)
    return Failure(false);
  std::vector<char> Buf(1 << 20);
  int64_t Total = 0;
  for (qint64 N; (N = ReadFull(Temp.Fd(), Buf.data(), qint64(Buf.size()))) != 0;) {
    if (N < 0)
      return Failure(false);
    Total += N;
  }
  if (Total != ExpectedSize)
    return Failure(false, EIO);
  const QDateTime T = DateTimeToQDateTime(Time);
  const int64_t Ms = T.toMSecsSinceEpoch();
  const struct timespec Times[2] = {{Ms / 1000, (Ms % 1000) * 1000000}, {Ms / 1000, (Ms % 1000) * 1000000}};
  ::futimens(Temp.Fd(), Times);
  return Temp.Commit(Replace, Record);
}

bool DestinationUnchanged(const QString &Dest, const TCopyRecord &Record) {
  struct stat St {};
  return Record.Valid && StatPath(Dest, St) && St.st_dev == Record.DestDev && St.st_ino == Record.DestIno &&
         St.st_size == Record.DestSize && MTimeNs(St) == Record.DestMTimeNs;
}

bool SourceUnchanged(const QString &Source, const TCopyRecord &Record) {
  struct stat St {};
  return Record.Valid && StatPath(Source, St) && St.st_size == Record.SourceSize &&
         MTimeNs(St) == Record.SourceMTimeNs;
}

bool SameFileContents(const QString &A, const QString &B) {
  TFd FA(fileop::OpenRead(A)), FB(fileop::OpenRead(B));
  if (FA.Get() < 0 || FB.Get() < 0)
    return false;
  int Error = 0;
  bool SourceSide = false;
  return SameBytes(FA.Get(), FB.Get(), Error, SourceSide);
}

bool SyncFileSystemOf(const QString &Folder) {
  TFd Fd(::open(QFile::encodeName(Folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return Fd.Get() >= 0 && ::syncfs(Fd.Get()) == 0;
}
