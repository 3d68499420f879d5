/*
 * System services on Linux: free memory, large zero-filled blocks, temporary files, folders and
 * guarded stream writes. AllocVirtual and FreeVirtual work as a pair through GMapped, which tells
 * mapped blocks from calloc blocks, so a block from one must go back through the other. The
 * temporary folder is process-wide and guarded by its own lock; the file functions take their
 * folder as a parameter and do not consult it. Most failures come back as 0, -1, null or an empty
 * string rather than as exceptions.
 */
#include "PxSystem.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include "platform/base/Exceptions.h"
#include "platform/base/Stream.h"

namespace {

std::mutex GTempFolderLock;
QString GTempFolder;

QString JoinFolder(const QString &Folder, const QString &Name) {
  if (Folder.isEmpty())
    return Name;
  return Folder.endsWith(QLatin1Char('/')) ? Folder + Name : Folder + QLatin1Char('/') + Name;
}

} // namespace

// Returns 0 when the figure cannot be read, and at most 2000000000: 1000000 kB gives 1024000000
// bytes, 16000000 kB gives the cap.
int64_t AvailablePhysicalMemory() {
  QFile F(QStringLiteral("/proc/meminfo"));
  if (!F.open(QIODevice::ReadOnly))
    return 0;
  // /proc files report size 0: read until the end instead of testing atEnd.
  const QList<QByteArray> Lines = F.readAll().split('\n');
  for (const QByteArray &Line : Lines) {
    if (!Line.startsWith("MemAvailable:"))
      continue;
    const QList<QByteArray> Parts = Line.mid(13).simplified().split(' ');
    bool Ok = false;
    const qint64 KB = Parts.value(0).toLongLong(&Ok);
    if (!Ok || KB < 0)
      return 0;
    return std::min<int64_t>(KB * 1024, 2000000000);
  }
  return 0;
}

// Large blocks are anonymous mappings: the kernel hands their pages out zero-filled, so no pass
// over them is needed here; a decoder writing a big image touches each page once. Huge pages,
// because a fault per 4 KB page of a big image costs more than decoding it.
namespace {
constexpr size_t HugePage = size_t(2) << 20;
std::mutex GMappedLock;
// Start and length of each mapped block: munmap needs the length, and an address not found here is
// taken to come from calloc.
std::unordered_map<void *, size_t> GMapped;
} // namespace

void *AllocVirtual(int64_t Size) {
  if (Size <= 0 || static_cast<uint64_t>(Size) > SIZE_MAX / 2)
    return nullptr;
  // Blocks below 8 MB come from calloc, which zeroes them as well.
  if (static_cast<size_t>(Size) < 4 * HugePage)
    return std::calloc(static_cast<size_t>(Size), 1);
  const size_t Rounded = (static_cast<size_t>(Size) + HugePage - 1) / HugePage * HugePage;
  // One huge page more, so that an aligned span fits; the ends are handed back.
  const size_t Span = Rounded + HugePage;
  void *Raw = mmap(nullptr, Span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (Raw == MAP_FAILED)
    return nullptr;
  const auto Base = reinterpret_cast<uintptr_t>(Raw);
  // For 9 MB, Rounded is 10 MB and Span 12 MB. If the mapping starts 1 MB past a 2 MB boundary, 1
  // MB is cut off in front and 1 MB behind; if it starts on one, 2 MB go behind.
  const uintptr_t Aligned = (Base + HugePage - 1) & ~uintptr_t(HugePage - 1);
  if (Aligned > Base)
    munmap(Raw, Aligned - Base);
  if (Base + Span > Aligned + Rounded)
    munmap(reinterpret_cast<void *>(Aligned + Rounded), Base + Span - (Aligned + Rounded));
  void *P = reinterpret_cast<void *>(Aligned);
  // Only a hint: the block works with ordinary pages too, so the result is not checked.
  madvise(P, Rounded, MADV_HUGEPAGE);
  try {
    std::lock_guard<std::mutex> Lock(GMappedLock);
    GMapped.emplace(P, Rounded);
  } catch (...) {
    // A block without an entry would later be handed to free, so it is given up when the entry
    // cannot be stored.
    munmap(P, Rounded);
    return nullptr;
  }
  return P;
}

void FreeVirtual(void *&Address) {
  if (!Address)
    return;
  size_t Length = 0;
  {
    std::lock_guard<std::mutex> Lock(GMappedLock);
    const auto It = GMapped.find(Address);
    if (It != GMapped.end()) {
      Length = It->second;
      // The entry goes before the memory does. After munmap another thread may be given the same
      // address, and its emplace would not replace an old entry.
      GMapped.erase(It);
    }
  }
  if (Length > 0)
    munmap(Address, Length);
  else
    std::free(Address);
  Address = nullptr;
}

QString PxTempFolder() {
  std::lock_guard<std::mutex> Lock(GTempFolderLock);
  // Setting an empty folder brings back the system's own.
  return GTempFolder.isEmpty() ? QDir::tempPath() : GTempFolder;
}

void SetPxTempFolder(const QString &Folder) {
  std::lock_guard<std::mutex> Lock(GTempFolderLock);
  GTempFolder = Folder;
}

int CreateTempFileExclusive(const QString &Prefix, const QString &Folder, QString &Name) {
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    const quint32 R = QRandomGenerator::global()->bounded(2147483647u);
    const QString File = JoinFolder(
        Folder, Prefix + QLatin1Char('-') + QStringLiteral("%1").arg(R, 8, 16, QLatin1Char('0')).toUpper() +
                    QStringLiteral(".tmp"));
    const QByteArray Path = QFile::encodeName(File);
    // O_EXCL tests and creates in one step, so two processes cannot get the same file. A taken
    // name leads to another try, up to 100; any other error ends the search. The caller owns the
    // descriptor, and Name is set only on success.
    const int Fd = ::open(Path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (Fd >= 0) {
      Name = File;
      return Fd;
    }
    if (errno != EEXIST)
      return -1;
  }
  return -1;
}

// The empty file stays on disk to hold the name, so the caller has to remove or overwrite it.
QString MakeTempFileName(const QString &Prefix, const QString &Folder) {
  QString Name;
  const int Fd = CreateTempFileExclusive(Prefix, Folder, Name);
  if (Fd < 0)
    return QString();
  ::close(Fd);
  return Name;
}

int64_t GetFileSizeByName(const QString &FileName) {
  const QByteArray Path = QFile::encodeName(FileName);
  const int Fd = ::open(Path.constData(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0)
    return -1;
  struct stat St {};
  // Type and size come from the same open descriptor; a folder or device gives -1.
  const bool Ok = ::fstat(Fd, &St) == 0 && S_ISREG(St.st_mode);
  ::close(Fd);
  return Ok ? static_cast<int64_t>(St.st_size) : -1;
}

bool DirectoryExists(const QString &Path) {
  return !Path.isEmpty() && QFileInfo(Path).isDir();
}

void CreateDirectoryPath(const QString &Path) {
  if (Path.isEmpty())
    throw EInvalidArgument(QStringLiteral("Cannot Create Directory"));
  QString P = Path;
  // With a trailing slash, QFileInfo would name the folder itself as its parent.
  while (P.size() > 1 && P.endsWith(QLatin1Char('/')))
    P.chop(1);
  if (P.size() <= 1 || DirectoryExists(P))
    return;
  const QString Parent = QFileInfo(P).path();
  // mkdir makes a single level, so parents come first: for /x/y the call for /x ends at the root,
  // then x and y are made in turn.
  if (Parent != P && !Parent.isEmpty() && Parent != QLatin1String("."))
    CreateDirectoryPath(Parent);
  QDir().mkdir(P);
}

void SafeStreamWrite(TStream *Stream, bool &Aborted, const void *Data, int64_t Count) {
  if (Count <= 0)
    return;
  int64_t Written = 0;
  try {
    Written = Stream->Write(Data, Count);
  } catch (const EStreamError &) {
    Written = 0;
  }
  // Aborted is set but never cleared, so a caller can start it at false, make several writes and
  // test it once at the end. Exceptions other than EStreamError pass through.
  if (Written < Count)
    Aborted = true;
}
