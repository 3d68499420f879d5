/*
 * Works out the permission bits a saved file should have and moves a finished temporary file into
 * place. The mode comes from the existing target or else from the umask. The rename comes last, so
 * the target keeps its old content when an earlier step fails.
 */
#include "platform/base/FileReplace.h"

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

namespace {

// The umask as the kernel reports it; setting it to read it back would race with other threads
// creating files.
bool UmaskFromProc(mode_t &Mask) {
  QFile F(QStringLiteral("/proc/self/status"));
  if (!F.open(QIODevice::ReadOnly))
    return false;
  while (!F.atEnd()) {
    const QByteArray Line = F.readLine();
    if (Line.startsWith("Umask:")) {
      bool Ok = false;
      const uint Value = Line.mid(6).trimmed().toUInt(&Ok, 8);
      if (Ok)
        Mask = mode_t(Value & 0777);
      return Ok;
    }
  }
  return false;
}

} // namespace

mode_t NewFileMode() {
  mode_t Mask = 022;
  if (!UmaskFromProc(Mask)) {
    // umask returns the old mask only while setting a new one, so the second call puts it back.
    Mask = ::umask(022);
    ::umask(Mask);
  }
  return 0666 & ~Mask;
}

mode_t TargetFileMode(const QString &Target, bool Program) {
  struct stat Old {};
  if (::stat(QFile::encodeName(Target).constData(), &Old) == 0 && S_ISREG(Old.st_mode))
    return Old.st_mode & 07777;
  const mode_t Mode = NewFileMode();
  // Shifting the read bits by two gives the execute bits of the same classes: 0640 has 0440, which
  // becomes 0110, so the result is 0750.
  return Program ? Mode | (Mode & 0444) >> 2 : Mode;
}

bool ReplaceFileWithTemp(const QString &Temp, const QString &Target, bool Sync) {
  const QByteArray From = QFile::encodeName(Temp), To = QFile::encodeName(Target);
  if (::chmod(From.constData(), TargetFileMode(Target)) != 0)
    return false;
  if (Sync) {
    const int Fd = ::open(From.constData(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0)
      return false;
    const bool Synced = ::fsync(Fd) == 0;
    ::close(Fd);
    if (!Synced)
      return false;
  }
  // rename does not work across file systems, so Temp has to be on the same one as Target.
  return std::rename(From.constData(), To.constData()) == 0;
}
