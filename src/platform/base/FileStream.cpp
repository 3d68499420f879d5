/*
 * Moves bytes between memory and file descriptors, through free functions and a stream class that
 * owns its descriptor. The four transfer functions differ only in the system call they hand to one
 * shared loop. TFileStream opens the descriptor in its constructor and closes it in its
 * destructor. The stream's position is the kernel's file position; no copy of it is kept here.
 */
#include "FileStream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "Exceptions.h"

namespace {

// Calls Step(Done) until Count bytes are moved; Step returns what one system call returned.
template <typename TStep> int64_t TransferFully(int64_t Count, TStep Step) {
  int64_t Done = 0;
  while (Done < Count) {
    // Each step goes on where the last one ended: after 300 of 1000 bytes it asks for 700 more at
    // offset 300.
    const ssize_t N = Step(Done);
    if (N < 0 && errno == EINTR)
      continue;
    // Zero is end of file for a read and a negative value is an error; both show to the caller
    // only as a result below Count.
    if (N <= 0)
      break;
    Done += N;
  }
  return Done;
}

} // namespace

int64_t ReadFully(int Handle, void *Buffer, int64_t Count) {
  auto *P = static_cast<char *>(Buffer);
  return TransferFully(Count, [&](int64_t Done) {
    return ::read(Handle, P + Done, static_cast<size_t>(Count - Done));
  });
}

int64_t WriteFully(int Handle, const void *Buffer, int64_t Count) {
  const auto *P = static_cast<const char *>(Buffer);
  return TransferFully(Count, [&](int64_t Done) {
    return ::write(Handle, P + Done, static_cast<size_t>(Count - Done));
  });
}

int64_t ReadFullyAt(int Handle, int64_t Pos, void *Buffer, int64_t Count) {
  auto *P = static_cast<char *>(Buffer);
  return TransferFully(Count, [&](int64_t Done) {
    return ::pread(Handle, P + Done, static_cast<size_t>(Count - Done),
                   static_cast<off_t>(Pos + Done));
  });
}

int64_t WriteFullyAt(int Handle, int64_t Pos, const void *Buffer, int64_t Count) {
  const auto *P = static_cast<const char *>(Buffer);
  return TransferFully(Count, [&](int64_t Done) {
    return ::pwrite(Handle, P + Done, static_cast<size_t>(Count - Done),
                    static_cast<off_t>(Pos + Done));
  });
}

TFileStream::TFileStream(const QString &FileName, uint32_t Mode) : FFileName(FileName) {
  const QByteArray Path = QFile::encodeName(FileName);
  // The mask ignores the low byte, so fmCreate with fmShareExclusive (0xFF10) still creates.
  if (Mode == fmCreate || (Mode & 0xFF00) == fmCreate) {
    FHandle = ::open(Path.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (FHandle < 0)
      throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2")
                              .arg(FileName, QString::fromLocal8Bit(std::strerror(errno))));
    return;
  }
  int Flags = O_RDONLY;
  // Only the low two bits choose the access; share bits start at 0x10, so 0x0042 opens for reading
  // and writing.
  if ((Mode & 3) == fmOpenWrite)
    Flags = O_WRONLY;
  else if ((Mode & 3) == fmOpenReadWrite)
    Flags = O_RDWR;
  FHandle = ::open(Path.constData(), Flags | O_CLOEXEC);
  struct stat St {};
  // open accepts a folder for reading, so folders are turned into a failure here.
  if (FHandle >= 0 && ::fstat(FHandle, &St) == 0 && S_ISDIR(St.st_mode)) {
    ::close(FHandle);
    FHandle = -1;
    // Set after close, which may change errno, because the message below is built from it.
    errno = EISDIR;
  }
  if (FHandle < 0)
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2")
                          .arg(FileName, QString::fromLocal8Bit(std::strerror(errno))));
}

TFileStream::~TFileStream() {
  if (FHandle >= 0)
    ::close(FHandle);
}

int64_t TFileStream::Read(void *Buffer, int64_t Count) { return ReadFully(FHandle, Buffer, Count); }

int64_t TFileStream::Write(const void *Buffer, int64_t Count) {
  return WriteFully(FHandle, Buffer, Count);
}

int64_t TFileStream::Seek(int64_t Offset, int Origin) {
  // Any origin other than soCurrent and soEnd counts from the beginning.
  const int Whence = Origin == soCurrent ? SEEK_CUR : Origin == soEnd ? SEEK_END : SEEK_SET;
  const off_t R = ::lseek(FHandle, static_cast<off_t>(Offset), Whence);
  return R < 0 ? -1 : static_cast<int64_t>(R);
}

void TFileStream::SetSize(int64_t NewSize) {
  const int64_t Pos = Position();
  if (::ftruncate(FHandle, static_cast<off_t>(NewSize)) != 0)
    throw EStreamError(QStringLiteral("Stream write error"));
  // ftruncate leaves the file position alone. After a cut to 40 bytes a position of 70 moves back
  // to 40, or the next write would leave a gap of zeros.
  if (Pos > NewSize)
    Seek(NewSize, soBeginning);
}
