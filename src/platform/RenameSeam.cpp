/*
 * Implements the rename calls on the real disk and the case-only rename built on them.
 * RenameCaseChange touches files solely through the TRenameSeam it is given, so a test double sees
 * each step.
 */
#include "RenameSeam.h"

#include <cerrno>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include "ShellFileOps.h"

namespace {

class TDiskRenameSeam final : public TRenameSeam {
public:
  TEntry Exists(const QString &Path) override {
    // One call for the usual answers; only a link is followed to what it names.
    struct stat S;
    const QByteArray P = QFile::encodeName(Path);
    if (::lstat(P.constData(), &S) != 0)
      return enNone;
    // stat overwrites S with the target's data. A link that cannot be followed is enOther, so its
    // name still counts as taken.
    if (S_ISLNK(S.st_mode) && ::stat(P.constData(), &S) != 0)
      return enOther;
    return S_ISREG(S.st_mode) ? enFile : enOther;
  }
  bool SameFile(const QString &A, const QString &B) override { return ::SameFile(A, B); }
  bool Rename(const QString &From, const QString &To) override { return RenameNoReplace(From, To); }
  QStringList List(const QString &Folder) override {
    // QDir::System brings in dangling links and special files, which occupy names too.
    return QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::NoSort);
  }
};

// Gives "." for "a", "/" for "/a" and "/x" for "/x/a".
QString FolderOf(const QString &Path) {
  const qsizetype Slash = Path.lastIndexOf(u'/');
  return Slash < 0 ? QStringLiteral(".") : Slash == 0 ? QStringLiteral("/") : Path.left(Slash);
}

QString NameOf(const QString &Path) {
  return Path.mid(Path.lastIndexOf(u'/') + 1);
}

} // namespace

TRenameSeam &DiskRenameSeam() {
  static TDiskRenameSeam Seam;
  return Seam;
}

bool SameFile(const QString &A, const QString &B) {
  struct stat SA, SB;
  return ::stat(QFile::encodeName(A).constData(), &SA) == 0 && ::stat(QFile::encodeName(B).constData(), &SB) == 0 &&
         SA.st_dev == SB.st_dev && SA.st_ino == SB.st_ino;
}

bool SameFileSystem(const QString &A, const QString &B) {
  struct stat SA, SB;
  return ::stat(QFile::encodeName(A).constData(), &SA) == 0 &&
         ::stat(QFile::encodeName(B).constData(), &SB) == 0 && SA.st_dev == SB.st_dev;
}

bool RenameCaseChange(TRenameSeam &Fs, const QString &From, const QString &To) {
  const QString Folder = FolderOf(From);
  QString Temp;
  bool Moved = false;
  for (int Try = 0; Try < 16 && !Moved; ++Try) {
    Temp = Folder + QStringLiteral("/.tw-rename-%1").arg(QRandomGenerator::global()->generate64(), 16, 16,
                                                          QLatin1Char('0'));
    Moved = Fs.Rename(From, Temp);
    // Only a taken temporary name is worth another random number; other errors end here with errno
    // as Rename left it.
    if (!Moved && errno != EEXIST)
      return false;
  }
  if (!Moved)
    return false;
  if (!Fs.Rename(Temp, To)) {
    // The rename back may overwrite errno, and the caller needs the reason of the step that
    // failed.
    const int Error = errno;
    Fs.Rename(Temp, From);
    errno = Error;
    return false;
  }
  // This comparison is exact in case, unlike a lookup of the path in a folder that folds case.
  if (!Fs.List(Folder).contains(NameOf(To))) {
    errno = EIO;
    return false;
  }
  return true;
}
