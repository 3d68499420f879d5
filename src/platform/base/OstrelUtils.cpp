/*
 * Answers questions about files, folders and paths and does small jobs on strings, streams and
 * child processes. Folder comparisons work on text alone: both paths are normalized, given a
 * trailing slash and compared without asking the file system. File times pass through DOS
 * date-times, local for the plain time queries and UTC for the size and time pair. Locks are
 * tested on a freshly opened descriptor, and the waiting routine repeats that test.
 */
#include "OstrelUtils.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QThread>
#include <QtEndian>

#include "Exceptions.h"
#include "Stream.h"

namespace {

TDateTime LocalDateTimeOf(const QDateTime &DT) {
  return QDateTimeToDateTime(DT.toLocalTime());
}

// Folders compare by their normalized text with a trailing "/".
QString FolderKey(const QString &Path) {
  return AddTrailingBackslash(ShellNormalizedPath(Path));
}

bool IsNetworkOrOpticalFileSystem(const QByteArray &Type) {
  static const char *const Types[] = {
      "nfs",       "nfs4",   "cifs",  "smb3",   "smbfs", "ncpfs",      "afs",    "coda",    "9p", "ceph",
      "glusterfs", "lustre", "davfs", "davfs2", "sshfs", "gvfsd-fuse", "rclone", "iso9660", "udf"};
  // Lower case and the cut prefix let "fuse.sshfs" match the entry "sshfs".
  QByteArray T = Type.toLower();
  if (T.startsWith("fuse."))
    T = T.mid(5);
  for (const char *N : Types)
    if (T == N)
      return true;
  return false;
}

} // namespace

// ---- Existence, size and time

bool FileExistsNotDir(const QString &Path) {
  if (Path.isEmpty())
    return false;
  const QFileInfo FI(Path);
  return FI.exists() && !FI.isDir();
}

bool FolderExistsQuiet(const QString &Path) {
  return !Path.isEmpty() && QFileInfo(Path).isDir();
}

int64_t GetFileSize64(const QString &Path) {
  if (Path.isEmpty())
    return -1;
  const QFileInfo FI(Path);
  if (!FI.exists())
    return -1;
  return FI.isDir() ? 0 : FI.size();
}

int32_t GetFileDosTime(const QString &Path) {
  if (!FileExistsNotDir(Path))
    return -1;
  const QDateTime M = QFileInfo(Path).lastModified();
  if (!M.isValid())
    return -1;
  return DateTimeToFileDate(LocalDateTimeOf(M));
}

TDateTime GetFileDateTime(const QString &Path) {
  const int32_t Dos = GetFileDosTime(Path);
  if (Dos == -1)
    return Now();
  try {
    return FileDateToDateTime(Dos);
  } catch (const Exception &) {
    // A DOS time that does not convert is answered like a missing file.
    return Now();
  }
}

void SetFileDateTime(const QString &Path, TDateTime DateTime) {
  if (Path.isEmpty())
    return;
  const qint64 MSecs = DateTimeToQDateTime(DateTime, Qt::LocalTime).toMSecsSinceEpoch();
  timespec Times[2];
  Times[0].tv_sec = 0;
  // Leaves the access time as it is; only the second entry, the write time, is set.
  Times[0].tv_nsec = UTIME_OMIT;
  // Integer division rounds toward zero, but tv_nsec must not be negative, so times before 1970
  // are rounded down. For -1500 ms the seconds are -2499 / 1000 = -2, and the remaining 500 ms
  // become 500000000 ns.
  Times[1].tv_sec = static_cast<time_t>(MSecs >= 0 ? MSecs / 1000 : (MSecs - 999) / 1000);
  Times[1].tv_nsec = static_cast<long>((MSecs - static_cast<qint64>(Times[1].tv_sec) * 1000) * 1000000);
  ::utimensat(AT_FDCWD, QFile::encodeName(Path).constData(), Times, 0);
}

TFileSizeAndTime GetFileSizeAndTime(const QString &Path) {
  TFileSizeAndTime R;
  if (Path.isEmpty())
    return R;
  const QFileInfo FI(Path);
  const QDateTime M = FI.lastModified();
  // R still holds -1 in both fields here, which marks a missing entry.
  if (!FI.exists() || !M.isValid())
    return R;
  R.Size = FI.isDir() ? 0 : FI.size();
  // UTC keeps the value the same when the local time zone or daylight saving changes, so stored
  // pairs still match.
  R.DosTime = DateTimeToFileDate(QDateTimeToDateTime(M.toUTC()));
  return R;
}

TDateTime DosTimeToLocalDateTime(int32_t UtcDosTime) {
  try {
    const QDateTime Utc = DateTimeToQDateTime(FileDateToDateTime(UtcDosTime), Qt::UTC);
    if (Utc.isValid())
      return LocalDateTimeOf(Utc);
  } catch (const Exception &) {
  }
  // Reached when the conversion raised or gave an invalid time; DOS date-times start in 1980.
  return EncodeDate(1980, 1, 1);
}

// ---- Deletion and locking

void ForceDeleteFile(const QString &Path) {
  if (!FileExistsNotDir(Path))
    return;
  QFile F(Path);
  if (!(F.permissions() & QFileDevice::WriteOwner))
    F.setPermissions(F.permissions() | QFileDevice::WriteOwner);
  F.remove();
}

void DeleteFilesInFolder(const QString &Folder) {
  if (!FolderExistsQuiet(Folder))
    return;
  // Without QDir::Hidden and QDir::System: dot files and broken links are not matched.
  QDirIterator It(Folder, QDir::Files | QDir::NoDotAndDotDot);
  // The names are gathered first, so that the folder does not change while the iterator reads it.
  QStringList Files;
  while (It.hasNext()) {
    It.next();
    if (It.fileInfo().permissions() & QFileDevice::WriteOwner)
      Files << It.filePath();
  }
  for (const QString &F : Files)
    QFile::remove(F);
}

bool IsFileLocked(const QString &Path) {
  if (!FileExistsNotDir(Path))
    return false;
  // O_NONBLOCK keeps the open from hanging on a named pipe that has no writer.
  const int Fd = ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (Fd < 0)
    return false; // unreadable (rights, a socket): no lock to wait for, the reader fails it
  bool Locked = false;
  // A shared lock fails while another open file holds an exclusive one.
  if (::flock(Fd, LOCK_SH | LOCK_NB) != 0)
    Locked = errno == EWOULDBLOCK;
  else
    ::flock(Fd, LOCK_UN);
  // flock and fcntl locks do not see each other on a local Linux file system, so getting the flock
  // says nothing about record locks.
  if (!Locked) {
    // Record locks: open-file-description locks see other descriptions of this process too.
    struct flock L = {};
    // Asking about a read lock finds only write locks, as read locks do not conflict with each
    // other. Start and length stay 0, which covers the whole file.
    L.l_type = F_RDLCK;
    L.l_whence = SEEK_SET;
    if (::fcntl(Fd, F_OFD_GETLK, &L) == 0 && L.l_type != F_UNLCK)
      Locked = true;
    // Filled in again because the query before may have written its answer into L.
    L = {};
    L.l_type = F_RDLCK;
    L.l_whence = SEEK_SET;
    if (!Locked && ::fcntl(Fd, F_GETLK, &L) == 0 && L.l_type != F_UNLCK)
      Locked = true;
  }
  ::close(Fd);
  return Locked;
}

void WaitForFileUnlocked(const QString &Path, bool MustExist) {
  if (Path.contains(u'?') || (MustExist && !FileExistsNotDir(Path)))
    return;
  // The wait ends after about 8 seconds at most, and the caller is not told whether the file
  // became free.
  for (int I = 0; I < 8; ++I) {
    if (!IsFileLocked(Path))
      return;
    QThread::msleep(1000);
  }
}

bool IsLocalDrivePath(const QString &Path) {
  if (Path.isEmpty() || !QDir::isAbsolutePath(Path))
    return false;
  // A path that does not exist yet is judged by its nearest existing folder.
  QString P = QDir::cleanPath(Path);
  // With only "/mnt/a" present, "/mnt/a/new/x.jpg" is judged by "/mnt/a". The test for "/" makes
  // sure that the walk ends.
  while (!QFileInfo::exists(P) && P != u"/")
    P = QFileInfo(P).path();
  const QStorageInfo S(P);
  return S.isValid() && !IsNetworkOrOpticalFileSystem(S.fileSystemType());
}

// ---- Special folders and path pieces

QString GetSpecialFolderPath(int Csidl) {
  QStandardPaths::StandardLocation L;
  switch (Csidl) {
  case CSIDL_DESKTOP:
  case CSIDL_DESKTOPDIRECTORY: L = QStandardPaths::DesktopLocation; break;
  case CSIDL_PERSONAL: L = QStandardPaths::DocumentsLocation; break;
  case CSIDL_MYMUSIC: L = QStandardPaths::MusicLocation; break;
  case CSIDL_MYVIDEO: L = QStandardPaths::MoviesLocation; break;
  case CSIDL_MYPICTURES: L = QStandardPaths::PicturesLocation; break;
  case CSIDL_FONTS: L = QStandardPaths::FontsLocation; break;
  case CSIDL_APPDATA: L = QStandardPaths::GenericConfigLocation; break;
  case CSIDL_LOCAL_APPDATA: L = QStandardPaths::GenericDataLocation; break;
  case CSIDL_INTERNET_CACHE: L = QStandardPaths::GenericCacheLocation; break;
  case CSIDL_PROFILE: L = QStandardPaths::HomeLocation; break;
  // CSIDL_DRIVES also ends here.
  default: return {};
  }
  return RemoveTrailingBackslash(QStandardPaths::writableLocation(L));
}

QString GetAppDataFolder() {
  return AddTrailingBackslash(GetSpecialFolderPath(CSIDL_APPDATA));
}

QString GetDesktopFolderPath() {
  return GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY);
}

QString GetTempFolder() {
  return AddTrailingBackslash(QDir::tempPath());
}

QString GetProgramFilesFolder() {
  return QStringLiteral("/usr/bin");
}

QString ShellNormalizedPath(const QString &Path) {
  if (Path.isEmpty() || !QDir::isAbsolutePath(Path))
    return Path;
  QString R = QDir::cleanPath(Path);
  // cleanPath drops a trailing slash, so it is put back.
  if (Path.endsWith(u'/'))
    R = AddTrailingBackslash(R);
  return R;
}

bool IsSameFolder(const QString &A, const QString &B) {
  if (A.isEmpty() || B.isEmpty())
    return false;
  return FolderKey(A) == FolderKey(B);
}

bool IsInFolder(const QString &Path, const QString &Folder) {
  if (Path.isEmpty() || Folder.isEmpty())
    return false;
  // The trailing slash on both sides makes the prefix end at a whole component: "/a/bc/" does not
  // start with "/a/b/", while "/a/b" becomes "/a/b/" and matches itself.
  return FolderKey(Path).startsWith(FolderKey(Folder));
}

QString AddTrailingBackslash(const QString &Path) {
  if (Path.isEmpty() || Path.endsWith(u'/'))
    return Path;
  return Path + u'/';
}

QString RemoveTrailingBackslash(const QString &Path) {
  if (Path.size() > 1 && Path.endsWith(u'/'))
    return Path.left(Path.size() - 1);
  return Path;
}

QString ExpandPathFromFolder(const QString &Folder, const QString &Path) {
  if (Path.isEmpty() || QDir::isAbsolutePath(Path))
    return Path;
  const QDir Base = !Folder.isEmpty() && FolderExistsQuiet(Folder) ? QDir(Folder) : QDir::current();
  QString R = QDir::cleanPath(Base.absoluteFilePath(Path));
  if (Path.endsWith(u'/'))
    R = AddTrailingBackslash(R);
  return R;
}

QString ExpandHomePath(const QString &Path) {
  if (Path == u"~")
    return QDir::homePath();
  if (Path.startsWith(u"~/"))
    return AddTrailingBackslash(QDir::homePath()) + Path.mid(2);
  // A form such as "~name/x" also comes back as it is; only the caller's own home is expanded.
  return Path;
}

QString ParentFolderName(const QString &Path) {
  const int Slash = static_cast<int>(Path.lastIndexOf(u'/'));
  // 0 means a file in "/" and -1 means no folder at all. For "/a/b/c.jpg" the last slash is at 4,
  // Folder is "/a/b", and the text after its own last slash is "b".
  if (Slash <= 0)
    return {};
  const QString Folder = Path.left(Slash);
  return Folder.mid(Folder.lastIndexOf(u'/') + 1);
}

QString FolderNameOfPath(const QString &Path) {
  if (Path == u"/")
    return Path;
  const QString P = RemoveTrailingBackslash(Path);
  // Without a slash lastIndexOf gives -1, so the text is taken from 0, which is all of it.
  return P.mid(P.lastIndexOf(u'/') + 1);
}

QString FileNameWithoutExt(const QString &Path) {
  const QString Name = Path.mid(Path.lastIndexOf(u'/') + 1);
  const qsizetype Dot = Name.lastIndexOf(u'.');
  // "a.tar.gz" gives "a.tar"; ".profile" has its only dot at 0 and stays whole.
  return Dot > 0 ? Name.left(Dot) : Name;
}

int LastCharPos(const QString &Text, QChar C) {
  // Adding 1 turns the index into a 1-based position and the -1 for an absent character into 0.
  return static_cast<int>(Text.lastIndexOf(C)) + 1;
}

// ---- Strings and streams

QString CleanNulChars(const QString &Text) {
  // The trailing zeros have to go before the replacement, or they would become blanks: A, 0, B, 0,
  // 0 gives "A B".
  qsizetype N = Text.size();
  while (N > 0 && Text[N - 1].isNull())
    --N;
  QString R = Text.left(N);
  R.replace(QChar(0), u' ');
  return R;
}

QByteArray CleanNulChars(const QByteArray &Text) {
  qsizetype N = Text.size();
  while (N > 0 && Text[N - 1] == '\0')
    --N;
  QByteArray R = Text.left(N);
  R.replace('\0', ' ');
  return R;
}

QString IntToStrZeroPad(int64_t Number, int MinLength) {
  const bool Negative = Number < 0;
  // The magnitude as unsigned, so that the smallest value has one too.
  const uint64_t Magnitude = Negative ? 0 - static_cast<uint64_t>(Number) : static_cast<uint64_t>(Number);
  QString Digits = QString::number(Magnitude);
  // The sign counts toward MinLength: for -5 and 4 the digits get a width of 3, "005", and the
  // result is "-005".
  const int Width = MinLength - (Negative ? 1 : 0);
  if (Digits.size() < Width)
    Digits.prepend(QString(Width - Digits.size(), u'0'));
  return Negative ? u'-' + Digits : Digits;
}

void WriteInt32ToStream(int32_t Value, TStream *Stream) {
  if (!Stream)
    return;
  // Fixes the byte order, so that the stream's content does not depend on the host.
  const int32_t LE = qToLittleEndian(Value);
  try {
    Stream->Write(&LE, sizeof(LE));
  } catch (const std::exception &) {
  }
}

// ---- Processes and the system

int RunAndWait(const QString &Program, const QStringList &Arguments) {
  return RunAndWait(Program, Arguments, -1, nullptr);
}

int RunAndWait(const QString &Program, const QStringList &Arguments, int TimeoutMs, QByteArray *Output) {
  if (Program.isEmpty())
    return -1;
  QProcess P;
  P.setProgram(Program);
  P.setArguments(Arguments);
  // A child that reads its input gets end of file at once instead of waiting for it.
  P.setStandardInputFile(QProcess::nullDevice());
  P.setStandardErrorFile(QProcess::nullDevice());
  // The pipe is kept only when the caller wants the text. QProcess empties it into a buffer while
  // waiting, so a long output does not block the child.
  if (!Output)
    P.setStandardOutputFile(QProcess::nullDevice());
  P.start();
  if (!P.waitForStarted(-1))
    return -1;
  // waitForFinished is also false for a process that has already ended, so the state tells a
  // timeout from that case.
  if (!P.waitForFinished(TimeoutMs) && P.state() != QProcess::NotRunning) {
    P.kill();
    // Gives the killed child up to a second to end before P is destroyed.
    P.waitForFinished(1000);
    return -1;
  }
  if (Output)
    *Output = P.readAllStandardOutput();
  // The exit code has a meaning only after a normal exit, so a crash becomes -1.
  return P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
}

int GetOSClass() {
  // With this value the three tests below are true by default.
  return 7;
}

bool IsWin2000OrLater(int OSClass) {
  // A negative class passes this test but fails the two that follow.
  return OSClass < 0 || OSClass > 4;
}
bool IsXPOrLater(int OSClass) {
  return OSClass > 5;
}
bool IsVistaOrLater(int OSClass) {
  return OSClass > 6;
}

int CharsetFromLangID(int LangID) {
  // In this switch the low bits decide alone, whatever the sub-language: 0x0419 leaves 25 and
  // gives 204.
  switch (LangID & 0x1FF) {
  case 1: return 178;
  case 2:
  case 25:
  case 34:
  case 35: return 204;
  case 5:
  case 14:
  case 21:
  case 24:
  case 26:
  case 27:
  case 36: return 238;
  case 13: return 177;
  case 17: return 128;
  case 30: return 222;
  default: break;
  }
  // Primary languages 4 and 18 need the sub-language too, as each maps to two character sets.
  // MakeLangID(4, 2) is 2 * 1024 + 4 = 2052 and gives 134, while sub-languages 1, 3 and 4 give
  // 136.
  if (LangID == MakeLangID(4, 2))
    return 134;
  if (LangID == MakeLangID(4, 1) || LangID == MakeLangID(4, 3) || LangID == MakeLangID(4, 4))
    return 136;
  if (LangID == MakeLangID(18, 1))
    return 129;
  if (LangID == MakeLangID(18, 2))
    return 130;
  return 1;
}
