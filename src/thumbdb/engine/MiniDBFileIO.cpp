/*
 * Opens a database file or memory device, checks it, and moves bytes between it and the copies of
 * the extended header and table directory held in memory. Open goes from the file header to the
 * extended header, then the directory, then the table names, and each step relies on the one
 * before. Nearly all transfers pass through ReadAt and WriteAt, which work from a cached length
 * that the outermost Lock forgets. Code that changes the directory therefore takes the lock,
 * rereads the directory, edits the copy and writes it back. The table names, their lookup index
 * and the noted directory bytes form one set and have to be updated together.
 */
#include "MiniDBFileIO.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>
#include <QThread>

#include "DataProcess.h"
#include "Hash.h"
#include "MemoryMedium.h"
#include "MiniDBConsts_p.h"
#include "MiniDBFileStream.h"
#include "MiniDBRoutines.h"
#include "MiniDatabase.h"
#include "MiniSession.h"
#include "platform/base/FileLock.h"
#include "platform/base/data/DBError.h"
#include "platform/base/data/Field.h"

using namespace minidb;

// Looks at Size-1 bytes at most, so a damaged field without a NUL still ends inside its bounds:
// "abcde" in a 5-byte field reads as "abcd".
QString GetNameField(const uint8_t *Field, int Size) {
  const auto *P = reinterpret_cast<const char *>(Field);
  return QString::fromUtf8(P, static_cast<qsizetype>(qstrnlen(P, static_cast<uint>(Size - 1))));
}

void PutNameField(uint8_t *Field, int Size, const QString &Text) {
  // Clearing the whole field first removes the tail of a longer old text and supplies the closing
  // NUL, because the copy below fills at most Size-1 bytes.
  std::memset(Field, 0, static_cast<size_t>(Size));
  const QByteArray B = CutUtf8(Text.toUtf8(), Size - 1);
  std::memcpy(Field, B.constData(), static_cast<size_t>(B.size()));
}

QString MakeTempDatabaseFile(const QString &Target) {
  // The file goes into Target's own directory because rename cannot move a file from one file
  // system to another.
  const QString Dir = QFileInfo(Target).absolutePath();
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    const QString Name =
        Dir + QStringLiteral("/TDB") +
        QString::number(QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFull, 36).toUpper() +
        QStringLiteral(".tmp");
    // O_EXCL makes the test for a free name and the creation one step, so two processes cannot get
    // the same file. The empty file stays on disk after the close, and the caller has to rename or
    // remove it.
    const int Fd = ::open(QFile::encodeName(Name).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (Fd >= 0) {
      ::close(Fd);
      return Name;
    }
    // Only a name already taken is worth another try; a missing directory or a lack of rights
    // would fail the same way again. The caller then gets an empty string.
    if (errno != EEXIST)
      break;
  }
  return {};
}

// Opens nothing. Medium already matters before Open, since CreateNewDatabase chooses between file
// and memory device by FMedium.
TMiniDBFileIO::TMiniDBFileIO(TMiniDatabase *Owner, TMiniDBMediumType Medium, bool Exclusive)
    : FOwner(Owner), FMedium(Medium), FExclusive(Exclusive), FCompressMgr(std::make_unique<TCompressMgr>()),
      FEncryptMgr(std::make_unique<TEncryptMgr>()) {
  if (FOwner) {
    // The callbacks reach the events through FOwner, so the owner has to outlive any processing
    // done here.
    FCompressMgr->OnEncodeProgress = [this](int P) { FOwner->DoProgress(FOwner->OnCompressProgress, P); };
    FCompressMgr->OnDecodeProgress = [this](int P) { FOwner->DoProgress(FOwner->OnUncompressProgress, P); };
    FEncryptMgr->OnEncodeProgress = [this](int P) { FOwner->DoProgress(FOwner->OnEncryptProgress, P); };
    FEncryptMgr->OnDecodeProgress = [this](int P) { FOwner->DoProgress(FOwner->OnDecryptProgress, P); };
  }
}

TMiniDBFileIO::~TMiniDBFileIO() {
  Close();
}

// --- opening

namespace {

// Checks the first 12 bytes of a database: magic, then the version text.
void CheckFileHeader(const QByteArray &Header, const QString &FileName) {
  // A file shorter than the header gives a short read, which is refused here before any field is
  // cut out.
  if (Header.size() < FileHeaderSize)
    DatabaseErrorFmt(SInvalidDatabase, {FileName});
  // Texts up to their first NUL: the magic in 7 bytes, the version in 5.
  auto TextAt = [&Header](int Offset, int Max) {
    const QByteArray Field = Header.mid(Offset, Max);
    const qsizetype Nul = Field.indexOf('\0');
    return Nul < 0 ? Field : Field.left(Nul);
  };
  if (TextAt(0, 7) != QByteArray(minidb::Magic))
    DatabaseErrorFmt(SInvalidDatabase, {FileName});
  const QByteArray Version = TextAt(VersionOffset, VersionFieldSize);
  if (Version == "1.00")
    DatabaseError(SVersion100);
  // The texts are compared byte by byte, so "2.00" ranks above "1.50". This order follows the
  // numbers only while versions keep the same count of digits before the point.
  if (Version > QByteArray(VersionText))
    DatabaseError(SVersionTooHigh);
}

bool IsReadOnlyFile(const QString &FileName) {
  struct stat St {};
  const QByteArray Path = QFile::encodeName(FileName);
  // A file that cannot be examined counts as read-only.
  if (::stat(Path.constData(), &St) != 0)
    return true;
  // Both tests are needed: access grants root write access even to a file of mode 0444, while the
  // mode test catches it (0444 & 0222 is 0). Mode 0644 leaves 0200, and then access decides for
  // the current user.
  return (St.st_mode & 0222) == 0 || ::access(Path.constData(), W_OK) != 0;
}

} // namespace

void TMiniDBFileIO::Open(const QString &FileName, TMiniDBMediumType Medium, int32_t StartOffset,
                         bool ReadOnly, bool Exclusive) {
  if (IsOpen())
    return;
  FMedium = Medium;
  FExclusive = Exclusive;
  FReadOnly = ReadOnly;
  // A negative offset counts as 0. All later positions are relative to this value.
  FStartOffset = StartOffset < 0 ? 0 : StartOffset;
  FFileName = FileName;
  FLockDepth = 0;
  try {
    if (Medium == mtDisk) {
      const QFileInfo Info(FileName);
      if (!Info.exists() || Info.isDir())
        DatabaseErrorFmt(SCannotOpenFile, {FileName});
      {
        // The header is checked through a short-lived handle of its own, so a file that is no
        // database is refused before the real stream is opened.
        QFile Check(FileName);
        if (!Check.open(QIODevice::ReadOnly))
          DatabaseErrorFmt(SCannotOpenFile, {FileName});
        if (!Check.seek(FStartOffset))
          DatabaseErrorFmt(SInvalidDatabase, {FileName});
        CheckFileHeader(Check.read(FileHeaderSize), FileName);
      }
      FFileIsReadOnly = IsReadOnlyFile(FileName);
      // Has to agree with Writable(), which callers ask later.
      const bool Writable = !FFileIsReadOnly && !FReadOnly && FStartOffset == 0;
      try {
        auto S = std::make_unique<TMiniDBFileStream>(FileName, Writable, Exclusive);
        // FOwnedStream keeps only the base type, so this pointer is kept beside it. Its being
        // non-null is what selects locking, flushing and positioned transfers in the other
        // methods.
        FDiskStream = S.get();
        FOwnedStream = std::move(S);
      } catch (const EStreamError &) {
        DatabaseErrorFmt(SCannotOpenFile, {FileName});
      }
    } else {
      QIODevice *Device = FindMemoryMedium(FileName);
      if (!Device || !Device->isOpen())
        DatabaseErrorFmt(SInvalidDatabaseName, {FileName});
      // The start offset has no meaning for a memory device, whose database begins at byte 0.
      FStartOffset = 0;
      FFileIsReadOnly = !Device->isWritable();
      FOwnedStream = std::make_unique<TIODeviceStream>(Device);
      QByteArray Header(FileHeaderSize, '\0');
      if (!Device->seek(0) || Device->read(Header.data(), FileHeaderSize) != FileHeaderSize)
        DatabaseErrorFmt(SInvalidDatabase, {FileName});
      CheckFileHeader(Header, FileName);
    }
    // From here on IsOpen() is true and ReadAt works, which the steps below need. A database
    // without tables is exactly DataStart bytes long, so anything shorter lacks part of the fixed
    // areas.
    FStream = FOwnedStream.get();
    if (FileLength() < DataStart)
      InvalidFile();
    ReadExtHeader();
    ApplyExtHeader();
    ReadTableDirectory();
  } catch (...) {
    // Drops whatever was set up so far, so that IsOpen() is false again when the caller sees the
    // error.
    Close();
    throw;
  }
}

// Hands the stored settings to the two managers, so it has to follow ReadExtHeader. The password
// is not among them; CheckPassword supplies it.
void TMiniDBFileIO::ApplyExtHeader() {
  if (CompressBlobs()) {
    FCompressMgr->SetLevel(CompressLevel());
    FCompressMgr->SetAlgoName(CompressAlgoName());
  }
  if (Encrypted()) {
    FEncryptMgr->SetAlgoName(EncryptAlgoName());
    FEncryptMgr->SetMode(FExtHeader[ExtEncryptMode]);
  }
}

void TMiniDBFileIO::Close() {
  // Cached names are keyed by offsets in this one file and would be wrong for the next. An empty
  // FNamesDirectory matches no directory, which forces the next Open to read the names.
  FNameCache.clear();
  FNamesDirectory.clear();
  FCachedLength = -1;
  FStream = nullptr;
  FDiskStream = nullptr;
  FOwnedStream.reset();
  FLockDepth = 0;
}

bool TMiniDBFileIO::IsFlushed() const {
  return !FDiskStream || FDiskStream->Flushed();
}

void TMiniDBFileIO::Flush() {
  if (FDiskStream)
    FDiskStream->Flush();
}

QString TMiniDBFileIO::CompressAlgoName() const {
  return GetNameField(FExtHeader + ExtCompressName, NameFieldSize);
}

QString TMiniDBFileIO::EncryptAlgoName() const {
  return GetNameField(FExtHeader + ExtEncryptName, NameFieldSize);
}

// --- locking

void TMiniDBFileIO::Lock() {
  // Another process may have grown the file while this one did not hold the lock, so the length is
  // asked anew at the outermost level.
  if (FLockDepth == 0)
    FCachedLength = -1;
  // The depth is raised before the byte is actually locked, which is why the handler below has to
  // reset it. Without a disk stream nothing is counted.
  if (!FDiskStream || FLockDepth++ > 0)
    return;
  int RetryCount = 20;
  int WaitTime = 100;
  if (FOwner && FOwner->Session()) {
    RetryCount = FOwner->Session()->LockRetryCount();
    WaitTime = FOwner->Session()->LockWaitTime();
  }
  int Attempts = 0;
  try {
    for (;;) {
      if (TryLockFileRange(FDiskStream->Handle(), 1, 1, FDiskStream->Writable()))
        return;
      ++Attempts;
      // With the defaults the 21st failed try raises the error, after 20 waits of 100 ms, or about
      // 2 seconds. A retry count of 0 means waiting without limit.
      if (RetryCount != 0 && Attempts > RetryCount)
        DatabaseError(SLockTimeOut);
      QThread::msleep(static_cast<unsigned long>(WaitTime));
    }
  } catch (...) {
    // Without the reset the next Lock would count as nested and go on without holding the byte. No
    // Unlock follows, as the destructor of a TMiniDBLock whose constructor threw does not run.
    FLockDepth = 0;
    throw;
  }
}

void TMiniDBFileIO::Unlock() {
  // Ignores a surplus call, and also the one that comes when the file was closed inside a lock's
  // scope.
  if (!FDiskStream || FLockDepth == 0)
    return;
  if (--FLockDepth == 0)
    UnlockFileRange(FDiskStream->Handle(), 1, 1);
}

// --- transfers

int64_t TMiniDBFileIO::FileLength() {
  if (!FStream)
    return 0;
  // Other processes only grow the file under the lock, whose taking forgets the cached length.
  if (FCachedLength < 0) {
    const int64_t Size = FStream->Size();
    // With a start offset of 1000, a host file of 5000 bytes gives 4000; one shorter than the
    // offset gives 0. A cached value of -1 means unknown.
    FCachedLength = Size < FStartOffset ? 0 : Size - FStartOffset;
  }
  return FCachedLength;
}

void TMiniDBFileIO::InvalidFile() const {
  DatabaseErrorFmt(SInvalidDatabase, {FFileName});
}

void TMiniDBFileIO::ReadAt(int64_t Pos, void *Buffer, int64_t Count) {
  if (!FStream)
    DatabaseError(SDatabaseClosed);
  // Offsets taken from a damaged file end up here, so negative values are tested too. A read
  // ending exactly at the file's end is allowed.
  if (Pos < 0 || Count < 0 || Pos + Count > FileLength())
    InvalidFile();
  if (FDiskStream) {
    if (FDiskStream->ReadAt(FStartOffset + Pos, Buffer, Count) != Count)
      InvalidFile();
    return;
  }
  if (FStream->Seek(FStartOffset + Pos, soBeginning) != FStartOffset + Pos ||
      FStream->Read(Buffer, Count) != Count)
    InvalidFile();
}

void TMiniDBFileIO::WriteAt(int64_t Pos, const void *Buffer, int64_t Count) {
  if (!FStream)
    DatabaseError(SDatabaseClosed);
  // Table offsets are stored as signed 32-bit numbers, so the file must stay short enough for each
  // of them to fit.
  if (Pos < 0 || Pos + Count > MaxFileLength)
    DatabaseErrorFmt(SDatabaseTooLarge, {FFileName});
  const int64_t Known = FCachedLength;
  FCachedLength = -1; // a failed write may have grown the file in part
  if (FDiskStream) {
    if (FDiskStream->WriteAt(FStartOffset + Pos, Buffer, Count) != Count)
      throw EWriteError(QStringLiteral("Stream write error"));
  } else {
    if (FStream->Seek(FStartOffset + Pos, soBeginning) != FStartOffset + Pos)
      throw EWriteError(QStringLiteral("Stream write error"));
    FStream->WriteBuffer(Buffer, Count);
  }
  // With 4000 known, writing 100 bytes at 3950 gives 4050, while a write at 0 leaves 4000. An
  // unknown length stays unknown and is asked for when next needed.
  FCachedLength = Known >= 0 ? std::max(Known, Pos + Count) : -1;
}

void TMiniDBFileIO::CheckGrowth(int64_t Bytes) {
  if (FileLength() + Bytes > MaxFileLength)
    DatabaseErrorFmt(SDatabaseTooLarge, {FFileName});
}

void TMiniDBFileIO::ReadExtHeader() {
  ReadAt(ExtHeaderOffset, FExtHeader, ExtHeaderSize);
}

void TMiniDBFileIO::ReadTableDirectory() {
  ReadAt(DirectoryOffset, FDirectory, DirectorySize);
  // The offsets have to pass the check before names are read from them.
  CheckDirectory();
  ReadTableNames();
}

void TMiniDBFileIO::CheckDirectory() {
  const int Count = TableCount();
  // The count limits the loop below and all later indexing into FDirectory, so it is checked
  // before any entry is used.
  if (Count < 0 || Count > MaxTables)
    InvalidFile();
  const int64_t Length = FileLength();
  for (int I = 0; I < Count; ++I) {
    const int64_t Off = TableOffset(I);
    // The whole header has to lie inside the file, not just its first byte. The sum is made in 64
    // bits and cannot overflow.
    if (Off < DataStart || Off + TableHeaderSize > Length)
      InvalidFile();
  }
}

void TMiniDBFileIO::WriteTableDirectory() {
  WriteAt(DirectoryOffset, FDirectory, DirectorySize);
}

void TMiniDBFileIO::ReadTableHeader(int TableIdx, uint8_t *Header) {
  // TableOffset does not check its index, so that is done here.
  if (TableIdx < 0 || TableIdx >= TableCount())
    InvalidFile();
  ReadAt(TableOffset(TableIdx), Header, TableHeaderSize);
}

void TMiniDBFileIO::WriteTableHeader(int TableIdx, const uint8_t *Header) {
  if (TableIdx < 0 || TableIdx >= TableCount())
    InvalidFile();
  WriteAt(TableOffset(TableIdx), Header, TableHeaderSize);
}

bool SameNameAscii(const QString &A, const QString &B) {
  if (A.size() != B.size())
    return false;
  // Only a-z are folded, 'a' (97) to 'A' (65); "é" and "É" stay different names.
  for (qsizetype I = 0; I < A.size(); ++I) {
    char16_t X = A[I].unicode(), Y = B[I].unicode();
    if (X >= u'a' && X <= u'z')
      X = static_cast<char16_t>(X - 32);
    if (Y >= u'a' && Y <= u'z')
      Y = static_cast<char16_t>(Y - 32);
    if (X != Y)
      return false;
  }
  return true;
}

namespace {

// The key under which SameNameAscii finds a name: ASCII letters upper-cased.
QString AsciiNameKey(const QString &Name) {
  QString Key = Name;
  // Has to fold exactly as SameNameAscii does. QString::toUpper would also change letters outside
  // ASCII, and names that count as different would share a key.
  for (QChar &C : Key)
    if (C.unicode() >= u'a' && C.unicode() <= u'z')
      C = QChar(static_cast<char16_t>(C.unicode() - 32));
  return Key;
}

} // namespace

int TMiniDBFileIO::TableIndexOf(const QString &Name) const {
  // Answers from the names last read; to see tables made by other processes, call
  // ReadTableDirectory first.
  return FTableIndex.value(AsciiNameKey(Name), -1);
}

void TMiniDBFileIO::IndexTableName(int Idx) {
  FTableIndex.insert(AsciiNameKey(FTableNames[Idx]), Idx); // the first of equal names wins
}

void TMiniDBFileIO::IndexTableNames() {
  FTableIndex.clear();
  // Runs backwards because a later insert replaces an earlier one: with "A", "B", "a", key "A"
  // gets 2 first and then 0.
  for (int I = FTableNames.size() - 1; I >= 0; --I)
    IndexTableName(I);
}

QStringList TMiniDBFileIO::GetTableNames() const {
  return FTableNames;
}

void TMiniDBFileIO::ReadTableNames() {
  // Table headers never move and names never change, so a name read once stays valid, and the
  // list stays as it is while the directory does.
  if (NamesMatchDirectory())
    return;
  FTableNames.clear();
  uint8_t Name[NameFieldSize];
  for (int I = 0; I < TableCount(); ++I) {
    const int32_t Off = TableOffset(I);
    auto It = FNameCache.find(Off);
    if (It == FNameCache.end()) {
      // Reads just the start of the table header, so this relies on the name being the header's
      // first field.
      ReadAt(Off, Name, NameFieldSize);
      It = FNameCache.insert(Off, GetNameField(Name, NameFieldSize));
    }
    FTableNames << It.value();
  }
  IndexTableNames();
  NoteNamesDirectory();
}

bool TMiniDBFileIO::NamesMatchDirectory() const {
  // The count takes 4 bytes and each entry 4 more, so three tables compare 16 bytes.
  const qsizetype Used = 4 + 4 * static_cast<qsizetype>(TableCount());
  return FNamesDirectory.size() == Used && std::memcmp(FNamesDirectory.constData(), FDirectory, Used) == 0;
}

void TMiniDBFileIO::NoteNamesDirectory() {
  // Call this only when FTableNames and its index agree with FDirectory; otherwise ReadTableNames
  // would keep a stale list.
  FNamesDirectory = QByteArray(reinterpret_cast<const char *>(FDirectory), 4 + 4 * static_cast<qsizetype>(TableCount()));
}
