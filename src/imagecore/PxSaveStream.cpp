/*
 * Saves through a QSaveFile: Write fills a temporary file and Commit renames it over the target. A
 * failed creation, write or commit leaves its reason in LastFailure, a string per thread that
 * LastError can still read once the stream is gone or its constructor has thrown. A fault armed
 * with SetTestFault takes the same way out, with errno turned into the reason. SetMode needs the
 * file open, so it has to come before Commit.
 */
#include "imagecore/PxSaveStream.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <sys/stat.h>

#include <QSaveFile>

#include "platform/base/Exceptions.h"

namespace {

std::mutex FaultLock;
TPxSaveFault Fault;
int WritesSinceFault = 0;
thread_local QString LastFailure;

QString SystemReason(int Error) {
  return QString::fromLocal8Bit(std::strerror(Error));
}

// True (errno set) when the armed fault hits step Kind now.
bool FaultHits(TPxSaveFault::TKind Kind) {
  std::lock_guard<std::mutex> Lock(FaultLock);
  if (Fault.Kind != Kind)
    return false;
  // The kind is tested first, so writes are counted only while a write fault is armed. With
  // WriteNo 3, two writes pass, the third fails and later ones pass this test again.
  if (Kind == TPxSaveFault::sfWrite && ++WritesSinceFault != Fault.WriteNo)
    return false;
  errno = Fault.Errno;
  return true;
}

} // namespace

void TPxSaveStream::SetTestFault(const TPxSaveFault &NewFault) {
  std::lock_guard<std::mutex> Lock(FaultLock);
  Fault = NewFault;
  WritesSinceFault = 0;
}

TPxSaveStream::TPxSaveStream(const QString &FileName) : FFile(std::make_unique<QSaveFile>(FileName)) {
  LastFailure.clear();
  if (FaultHits(TPxSaveFault::sfCreate)) {
    LastFailure = SystemReason(errno);
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, LastFailure));
  }
  if (!FFile->open(QIODevice::WriteOnly)) {
    LastFailure = FFile->errorString();
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, LastFailure));
  }
}

QString TPxSaveStream::LastError() {
  return LastFailure;
}

TPxSaveStream::~TPxSaveStream() {
  if (FFile->isOpen())
    FFile->cancelWriting();
}

int64_t TPxSaveStream::Read(void *, int64_t) {
  return 0;
}

int64_t TPxSaveStream::Write(const void *Buffer, int64_t Count) {
  if (Count <= 0)
    return 0;
  if (FaultHits(TPxSaveFault::sfWrite)) {
    LastFailure = SystemReason(errno);
    // Cancelling leaves an error on the file, so a later Commit discards it instead of replacing
    // the target.
    FFile->cancelWriting();
    return 0;
  }
  const qint64 N = FFile->write(static_cast<const char *>(Buffer), Count);
  // The first reason is kept, as later failures are often just its consequence.
  if (N < Count && LastFailure.isEmpty())
    LastFailure = FFile->errorString();
  return N < 0 ? 0 : N;
}

int64_t TPxSaveStream::Seek(int64_t Offset, int Origin) {
  int64_t Base = 0;
  if (Origin == soCurrent)
    Base = FFile->pos();
  else if (Origin == soEnd)
    Base = FFile->size();
  const int64_t Target = Base + Offset;
  // A target before the start is ignored, and the old position is returned.
  if (Target >= 0)
    FFile->seek(Target);
  return FFile->pos();
}

int64_t TPxSaveStream::Size() {
  return FFile->size();
}

void TPxSaveStream::SetSize(int64_t NewSize) {
  FFile->resize(NewSize);
}

bool TPxSaveStream::Commit() {
  if (FaultHits(TPxSaveFault::sfCommit)) {
    LastFailure = SystemReason(errno);
    FFile->cancelWriting();
    return false;
  }
  if (FFile->isOpen() && FFile->commit())
    return true;
  if (LastFailure.isEmpty())
    LastFailure = FFile->errorString();
  return false;
}

bool TPxSaveStream::SetMode(unsigned Mode) {
  return FFile->isOpen() && FFile->flush() && ::fchmod(FFile->handle(), static_cast<mode_t>(Mode)) == 0;
}
