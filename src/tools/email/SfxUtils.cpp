#include "tools/email/SfxUtils.h"

#include <cstdio>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "platform/base/Exceptions.h"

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
    if (Copied != Size)
      return false;
  }
  if (!Temp.flush())
    return false;
  Temp.close();
  // rename() replaces Target in one step; the temporary file stays only on failure, and its
  // destructor removes it then.
  if (std::rename(QFile::encodeName(Temp.fileName()).constData(), QFile::encodeName(Target).constData()) != 0)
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
      QFile::remove(TextFile);
      QFile F(TextFile);
      if (!F.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
      const QByteArray Block = QStringLiteral("!!\r\nN\r\nTallowick\r\n%1\r\n\r\n!!\r\n").arg(Summary).toUtf8();
      if (F.write(Block) != Block.size() || !F.flush())
        return false;
    }
    const QString Program = ChangeFileExtension(Archive, QStringLiteral(".exe"));
    if (!JoinFiles({StubPath, TextFile, Archive}, Program))
      return false;
    QFile::setPermissions(Program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                       QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                       QFileDevice::ExeOther);
    return true;
  } catch (...) {
    return false;
  }
}
