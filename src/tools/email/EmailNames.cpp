/*
 * Turns arbitrary file names into names fit for the work folder and looks after that folder
 * itself. Each name is cleaned character by character, then numbered until neither an earlier
 * answer nor a file on disk has it. The folder functions look at the path itself before touching
 * it, so a symbolic link is refused, not followed.
 */
#include "tools/email/EmailNames.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include "platform/base/OstrelUtils.h"

QString SafeAttachmentName(const QString &Name) {
  QString Out;
  Out.reserve(Name.size());
  for (const QChar C : Name)
    Out += C.isLetterOrNumber() || QStringView(u" .-_()").contains(C) ? C : u'_';
  // One pass is enough, because the "_" put in front ends the loop: "..a.jpg" becomes "_.a.jpg".
  while (!Out.isEmpty() && (Out.front() == u'.' || Out.front() == u'-'))
    Out.front() = u'_';
  return Out.isEmpty() ? QStringLiteral("_") : Out;
}

QString TAttachmentNamer::Take(const QString &Name) {
  const QString Safe = SafeAttachmentName(Name);
  const int Dot = int(Safe.lastIndexOf(u'.'));
  const QString Stem = Dot > 0 ? Safe.left(Dot) : Safe, Ext = Dot > 0 ? Safe.mid(Dot) : QString();
  QString Candidate = Safe;
  // FTaken covers names handed out whose files are not written yet. With "a.jpg" and "a_2.jpg" in
  // use, the answer is "a_3.jpg".
  for (int N = 2; FTaken.contains(Candidate) || QFileInfo::exists(FFolder + Candidate); ++N)
    Candidate = Stem + u'_' + QString::number(N) + Ext;
  FTaken.insert(Candidate);
  return FFolder + Candidate;
}

bool PrepareEmailFolder(const QString &Folder, QString *Why) {
  // cleanPath drops the trailing slash; with it, lstat would follow a link.
  const QByteArray Path = QFile::encodeName(QDir::cleanPath(Folder));
  auto Fail = [Why](const QString &Reason) {
    if (Why)
      *Why = Reason;
    return false;
  };
  auto SystemFail = [&Fail] { return Fail(QString::fromLocal8Bit(std::strerror(errno))); };
  struct stat St {};
  if (::lstat(Path.constData(), &St) != 0) {
    if (errno != ENOENT || ::mkdir(Path.constData(), 0700) != 0)
      return SystemFail();
    // Read again so that the checks below see the new folder's real type and mode.
    if (::lstat(Path.constData(), &St) != 0)
      return SystemFail();
  }
  if (S_ISLNK(St.st_mode))
    return Fail(QStringLiteral("\"%1\" is a symbolic link").arg(QDir::cleanPath(Folder)));
  if (!S_ISDIR(St.st_mode))
    return Fail(QStringLiteral("\"%1\" is a file, not a folder").arg(QDir::cleanPath(Folder)));
  if ((St.st_mode & 0777) != 0700 && ::chmod(Path.constData(), 0700) != 0)
    return SystemFail();
  return true;
}

void EmptyEmailFolder(const QString &Folder) {
  struct stat St {};
  if (::lstat(QFile::encodeName(QDir::cleanPath(Folder)).constData(), &St) == 0 && S_ISDIR(St.st_mode))
    DeleteFilesInFolder(Folder);
}
