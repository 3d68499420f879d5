/*
 * Creates and removes the tests' scratch folders, and reads, writes and lists files for them.
 */
#include "TestUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace twtest {

QString TestRoot() { return qEnvironmentVariable("TW_TEST_ROOT"); }

TempDir::TempDir() {
  QTemporaryDir dir(TestRoot() + "/t-XXXXXX");
  // Without this the local object would delete the folder on leaving the constructor; the
  // destructor removes it instead.
  dir.setAutoRemove(false);
  FPath = dir.path();
}

TempDir::~TempDir() {
  // The path is empty when creation failed, and QDir("") means the working directory, which must
  // not be deleted.
  if (!FPath.isEmpty())
    QDir(FPath).removeRecursively();
}

QString TempDir::file(const QString &name) const { return FPath + "/" + name; }

bool WriteFile(const QString &path, const QByteArray &data) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return false;
  return f.write(data) == data.size();
}

QByteArray ReadFile(const QString &path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return {};
  return f.readAll();
}

QStringList TreeOf(const QString &Folder) {
  QStringList Out;
  QDirIterator It(Folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (It.hasNext())
    Out << QDir(Folder).relativeFilePath(It.next());
  // The iterator promises no order.
  Out.sort();
  return Out;
}

} // namespace twtest
