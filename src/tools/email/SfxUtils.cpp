/*
 * Builds a self-extracting program by writing a text block beside the archive, joining stub, block
 * and archive into one file and setting that file's mode.
 */
#include "tools/email/SfxUtils.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "platform/base/Exceptions.h"
#include "platform/base/FileReplace.h"

// A dot counts only when it lies after the first character of the last path part: "/a/b.zip" with
// ".run" gives "/a/b.run", while "/a/.zip" gives "/a/.zip.run" and "/a.b/c" gives "/a.b/c.run".
QString ChangeFileExtension(const QString &Path, const QString &Extension) {
  const int Slash = int(Path.lastIndexOf(u'/'));
  const int Dot = int(Path.lastIndexOf(u'.'));
  return (Dot > Slash + 1 ? Path.left(Dot) : Path) + Extension;
}

bool JoinFiles(const QStringList &Paths, const QString &Target) {
  if (Paths.size() < 2 || Target.isEmpty())
    return false;
  QTemporaryFile Temp(QFileInfo(Target).absolutePath() + QStringLiteral("/.join-XXXXXX"));
  if (!Temp.open())
    return false;
  QByteArray Buffer(1 << 16, Qt::Uninitialized);
  for (const QString &Path : Paths) {
    QFile Source(Path);
    if (!Source.open(QIODevice::ReadOnly))
      throw EFOpenError(QStringLiteral("Cannot open file \"%1\".").arg(Path));
    const qint64 Size = Source.size();
    qint64 Copied = 0;
    for (;;) {
      const qint64 N = Source.read(Buffer.data(), Buffer.size());
      if (N <= 0)
        break;
      if (Temp.write(Buffer.constData(), N) != N)
        return false;
      Copied += N;
    }
    // The loop above ends alike at the end of the file and on a read error, so only this count
    // tells a whole copy from a broken one.
    if (Copied != Size)
      return false;
  }
  if (!Temp.flush())
    return false;
  Temp.close();
  // The rename replaces Target in one step; the temporary file stays only on failure, and its
  // destructor removes it then.
  if (!ReplaceFileWithTemp(Temp.fileName(), Target))
    return false;
  Temp.setAutoRemove(false);
  return true;
}

bool BuildSelfExtractor(const QString &Archive, const QString &Summary, const QString &StubPath) {
  try {
    if (!QFileInfo(Archive).isFile() || !QFileInfo(StubPath).isFile())
      return false;
    const QString TextFile = ChangeFileExtension(Archive, QStringLiteral(".txt"));
    {
      // NewOnly refuses an existing file, so the text block of an earlier run has to go first.
      QFile::remove(TextFile);
      QFile F(TextFile);
      if (!F.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
      const QByteArray Block = QStringLiteral("!!\r\nN\r\nTallowick\r\n%1\r\n\r\n!!\r\n").arg(Summary).toUtf8();
      if (F.write(Block) != Block.size() || !F.flush())
        return false;
    }
    const QString Program = ChangeFileExtension(Archive, SelfExtractorExtension);
    // Taken before the join, because afterwards the new file already stands in the old program's
    // place.
    const mode_t Mode = TargetFileMode(Program, true);
    if (!JoinFiles({StubPath, TextFile, Archive}, Program))
      return false;
    return ::chmod(QFile::encodeName(Program).constData(), Mode) == 0;
  } catch (...) {
    // JoinFiles throws when a source cannot be opened; callers of this function see only false.
    return false;
  }
}
