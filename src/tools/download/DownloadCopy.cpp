/*
 * Copies or writes a file into a temporary one, checks it by reading it back, and only then
 * renames it to its destination. StageFileCopy fills a TStagedCopy and leaves the rename to a
 * later Commit, while WriteFileVerified does both in one call. The staged copy owns the descriptor
 * and the temporary name, so a copy that is never committed is removed with its object. Commit
 * fills a record with which later calls can tell whether source or destination has changed since.
 */
#include "DownloadCopy.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include <QFile>
#include <QFileInfo>

#include "platform/FileOpFaults.h"
#include "platform/base/FileReplace.h"

namespace {

// Copied and compared in pieces small enough for both to stay in the processor's cache.
constexpr qint64 Piece = qint64(256) << 10;
// Progress is reported after at least this many further bytes, which is 32 full pieces of 256 KiB;
// a smaller file gives no tick.
constexpr qint64 TickBytes = qint64(8) << 20;

// Whole nanoseconds, so that times compare exactly: 1 s and 500000000 ns give 1500000000.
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
  ~TFd() {
    if (FFd >= 0)
      ::close(FFd);
  }
  TFd(const TFd &) = delete;
  TFd &operator=(const TFd &) = delete;
  int Get() const { return FFd; }

private:
  int FFd;
};

// Two reusable buffers of one piece each, per thread.
struct TPieceBuffers {
  std::unique_ptr<char[]> A{new char[Piece]}, B{new char[Piece]};
};

// The buffers are allocated on a thread's first call and shared by all later ones there, so their
// contents last only until the next read or comparison on that thread.
TPieceBuffers &Buffers() {
  thread_local TPieceBuffers Bufs;
  return Bufs;
}

// Reads exactly Size bytes at Pos unless the file ends first; the count read, -1 on an error.
qint64 ReadFullAt(int Fd, char *Data, qint64 Size, qint64 Pos) {
  qint64 Done = 0;
  while (Done < Size) {
    const qint64 N = fileop::ReadAt(Fd, Data + Done, Size - Done, Pos + Done);
    if (N < 0)
      return -1;
    // End of file: the caller sees a count below Size and must treat it as a short read.
    if (N == 0)
      break;
    Done += N;
  }
  return Done;
}

// Compares Size bytes at Pos of two open files; Error and SourceSide say why not.
bool SameBytesAt(int Source, int Copy, qint64 Pos, qint64 Size, int &Error, bool &SourceSide) {
  // SourceSide is set only when reading the source fails, so the caller must pass it in as false.
  TPieceBuffers &B = Buffers();
  while (Size > 0) {
    const qint64 Want = std::min(Size, Piece);
    const qint64 NA = ReadFullAt(Source, B.A.get(), Want, Pos);
    if (NA < 0)
      return Error = errno, SourceSide = true, false;
    const qint64 NB = ReadFullAt(Copy, B.B.get(), Want, Pos);
    if (NB < 0)
      return Error = errno, false;
    // A file that ends early counts as a difference, and both cases are reported as EIO.
    if (NA != Want || NB != Want || std::memcmp(B.A.get(), B.B.get(), size_t(Want)) != 0)
      return Error = EIO, false;
    Pos += Want;
    Size -= Want;
  }
  return true;
}

// The default argument takes errno at the moment of the call, so call this before anything else
// that may change errno. An Error of 0 becomes EIO, so a failure always carries a code.
TCopyOutcome Failure(bool SourceSide, int Error = errno) {
  TCopyOutcome R;
  R.Error = Error ? Error : EIO;
  R.SourceError = SourceSide;
  return R;
}

} // namespace

struct TStagedCopyAccess {
  // A new empty staged copy in Folder; its outcome says whether the file could be made.
  static TStagedCopy Create(const QString &Folder) {
    TStagedCopy S;
    // The temporary file is made in the given folder; when that is the destination's folder, the
    // rename in Commit stays within one directory.
    S.FFd = fileop::MakeTemp(Folder, S.FName);
    if (S.FFd < 0)
      S.FOutcome = Failure(false);
    return S;
  }
  static int Fd(const TStagedCopy &S) { return S.FFd; }
  // Why is built before this call, so closing and removing the file in Drop cannot change the
  // error it holds.
  static void Fail(TStagedCopy &S, const TCopyOutcome &Why) {
    S.FOutcome = Why;
    S.Drop();
  }
  // Marks the copy as fit for Commit, which refuses any other outcome. The descriptor stays open
  // until then.
  static void Ready(TStagedCopy &S, int64_t SourceSize, int64_t SourceMTimeNs) {
    S.FOutcome = {};
    S.FOutcome.Result = TCopyResult::Done;
    S.FSourceSize = SourceSize;
    S.FSourceMTimeNs = SourceMTimeNs;
  }
};

TStagedCopy::~TStagedCopy() {
  Drop();
}

// The source object gives up its descriptor and name, so its destructor neither closes nor removes
// what now belongs here.
TStagedCopy::TStagedCopy(TStagedCopy &&Other) noexcept
    : FOutcome(Other.FOutcome), FName(std::move(Other.FName)), FFd(std::exchange(Other.FFd, -1)),
      FSourceSize(Other.FSourceSize), FSourceMTimeNs(Other.FSourceMTimeNs) {
  Other.FName.clear();
}

TStagedCopy &TStagedCopy::operator=(TStagedCopy &&Other) noexcept {
  if (this != &Other) {
    // The file held so far is removed before the other one is taken over, or it would be left in
    // the folder.
    Drop();
    FOutcome = Other.FOutcome;
    FName = std::exchange(Other.FName, QString());
    FFd = std::exchange(Other.FFd, -1);
    FSourceSize = Other.FSourceSize;
    FSourceMTimeNs = Other.FSourceMTimeNs;
  }
  return *this;
}

// Both members are reset as they are used, so a second call does nothing.
void TStagedCopy::Drop() {
  if (FFd >= 0)
    ::close(std::exchange(FFd, -1));
  if (!FName.isEmpty())
    fileop::Remove(std::exchange(FName, QString()), false);
}

// Closes the file, sets its mode, renames it and then records the result. Failures on the way
// remove the temporary file, except a name clash, after which Commit may be called again with
// another Dest.
TCopyOutcome TStagedCopy::Commit(const QString &Dest, bool Replace, TCopyRecord &Record) {
  Record = {};
  if (FOutcome.Result != TCopyResult::Done)
    return FOutcome;
  // The name is empty after a successful commit, so a second one fails with EIO.
  if (FName.isEmpty())
    return Failure(false, EIO);
  // Closing can still report a write error, so its result counts. On a retry after a clash the
  // descriptor is already -1 and this step is passed over.
  if (FFd >= 0 && ::close(std::exchange(FFd, -1)) != 0) {
    const TCopyOutcome R = Failure(false);
    Drop();
    return R;
  }
  TCopyOutcome R;
  // The temporary file was made private; the copy takes the mode a new (or the replaced) file
  // has.
  if (::chmod(QFile::encodeName(FName).constData(), TargetFileMode(Dest)) != 0) {
    R = Failure(false);
    Drop();
    return R;
  }
  if (!fileop::Rename(FName, Dest, !Replace)) {
    R.Error = errno;
    if (R.Error == EEXIST) {
      R.Result = TCopyResult::Clash; // still staged: another name may follow
      return R;
    }
    Drop();
    return R;
  }
  // The file now belongs to Dest; with the name cleared, Drop has nothing left to remove.
  FName.clear();
  struct stat St {};
  // If this fails the copy is still Done, but the record stays invalid and both Unchanged checks
  // will answer false.
  if (StatPath(Dest, St)) {
    Record.Valid = true;
    Record.DestDev = St.st_dev;
    Record.DestIno = St.st_ino;
    Record.DestSize = St.st_size;
    Record.DestMTimeNs = MTimeNs(St);
  }
  Record.SourceSize = FSourceSize;
  Record.SourceMTimeNs = FSourceMTimeNs;
  R.Result = TCopyResult::Done;
  return R;
}

TStagedCopy StageFileCopy(const QString &Source, const QString &Folder, const std::atomic<bool> *Stop,
                          const std::function<void()> &Tick) {
  TStagedCopy Staged;
  TFd In(fileop::OpenRead(Source));
  struct stat Src {};
  if (In.Get() < 0 || ::fstat(In.Get(), &Src) != 0) {
    TStagedCopyAccess::Fail(Staged, Failure(true));
    return Staged;
  }
  Staged = TStagedCopyAccess::Create(Folder);
  const int Out = TStagedCopyAccess::Fd(Staged);
  if (Out < 0)
    return Staged;
  // Each piece is copied in the kernel and at once read back against the source.
  qint64 Copied = 0, Ticked = 0;
  for (;;) {
    // Asked once per piece, so a stop takes effect after at most one more piece is copied and
    // compared.
    if (Stop && Stop->load(std::memory_order_relaxed)) {
      TStagedCopyAccess::Fail(Staged, Failure(false, ECANCELED));
      return Staged;
    }
    // CopyRange gets no position, so the loop relies on it going on where the last call ended,
    // while the comparison takes its position from Copied.
    const qint64 N = fileop::CopyRange(In.Get(), Out, Piece);
    if (N < 0) { // a full target says so; anything else is taken as the source's failure
      TStagedCopyAccess::Fail(Staged, Failure(errno != ENOSPC && errno != EDQUOT && errno != EFBIG));
      return Staged;
    }
    if (N == 0)
      break;
    int Error = 0;
    bool SourceSide = false;
    if (!SameBytesAt(In.Get(), Out, Copied, N, Error, SourceSide)) {
      TStagedCopyAccess::Fail(Staged, Failure(SourceSide, Error));
      return Staged;
    }
    Copied += N;
    if (Tick && Copied - Ticked >= TickBytes) {
      Ticked = Copied;
      Tick();
    }
  }
  struct stat Written {};
  // The size was taken at opening, so a source that grew or shrank meanwhile fails here: 1000
  // bytes at first and 1200 copied gives EIO.
  if (Copied != Src.st_size || ::fstat(Out, &Written) != 0 || Written.st_size != Src.st_size) {
    TStagedCopyAccess::Fail(Staged, Failure(false, EIO));
    return Staged;
  }
  // Set after the last write, because writing would change the modification time again.
  const struct timespec Times[2] = {Src.st_atim, Src.st_mtim};
  if (::futimens(Out, Times) != 0) {
    TStagedCopyAccess::Fail(Staged, Failure(false));
    return Staged;
  }
  TStagedCopyAccess::Ready(Staged, Src.st_size, MTimeNs(Src));
  return Staged;
}

// Staged is local, so each early return removes the temporary file through its destructor. A
// Writer that returns false is reported as a failure of the source.
TCopyOutcome WriteFileVerified(const QString &Dest, bool Replace, int64_t ExpectedSize, TDateTime Time,
                               const std::function<bool(int Fd)> &Writer, TCopyRecord &Record) {
  Record = {};
  TStagedCopy Staged = TStagedCopyAccess::Create(QFileInfo(Dest).path());
  const int Fd = TStagedCopyAccess::Fd(Staged);
  if (Fd < 0)
    return Staged.Outcome();
  if (!Writer(Fd))
    return Failure(true, EIO);
  // Read back whole: the size on disk and the bytes that arrive must both be the item's.
  struct stat Out {};
  if (::fstat(Fd, &Out) != 0 || Out.st_size != ExpectedSize)
    return Failure(false, EIO);
  TPieceBuffers &B = Buffers();
  int64_t Total = 0;
  // Reads until the 0 at the end of the file: 600 KiB arrive as 256, 256 and 88 KiB.
  for (qint64 N; (N = ReadFullAt(Fd, B.A.get(), Piece, Total)) != 0;) {
    if (N < 0)
      return Failure(false);
    Total += N;
  }
  if (Total != ExpectedSize)
    return Failure(false, EIO);
  const QDateTime T = DateTimeToQDateTime(Time);
  const int64_t Ms = T.toMSecsSinceEpoch();
  // Milliseconds are split into seconds and nanoseconds: 1500 gives 1 s and 500000000 ns.
  const struct timespec Times[2] = {{Ms / 1000, (Ms % 1000) * 1000000}, {Ms / 1000, (Ms % 1000) * 1000000}};
  ::futimens(Fd, Times);
  // There is no source file here; no real file has size -1, so SourceUnchanged is false for such a
  // record.
  TStagedCopyAccess::Ready(Staged, -1, 0);
  return Staged.Commit(Dest, Replace, Record);
}

// Device and inode reveal a different file put under the same name, even one of equal size and
// time.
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

// Different sizes settle the answer without reading. Two empty files are equal, and a file that
// cannot be opened or read gives false.
bool SameFileContents(const QString &A, const QString &B) {
  TFd FA(fileop::OpenRead(A)), FB(fileop::OpenRead(B));
  if (FA.Get() < 0 || FB.Get() < 0)
    return false;
  struct stat SA {}, SB {};
  if (::fstat(FA.Get(), &SA) != 0 || ::fstat(FB.Get(), &SB) != 0 || SA.st_size != SB.st_size)
    return false;
  int Error = 0;
  bool SourceSide = false;
  return SameBytesAt(FA.Get(), FB.Get(), 0, SA.st_size, Error, SourceSide);
}

// Commit renames without flushing, so this is the step that waits for the data to be written out.
// It covers the whole file system holding Folder, so one call can serve many copies.
bool SyncFileSystemOf(const QString &Folder) {
  TFd Fd(::open(QFile::encodeName(Folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return Fd.Get() >= 0 && ::syncfs(Fd.Get()) == 0;
}
