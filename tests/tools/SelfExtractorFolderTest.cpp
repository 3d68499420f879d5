// The self-extracting archive run as its recipient does: --help, a target folder (made when
// missing), the current folder by default, and no way out of the target folder, also not through
// a link already in it.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>
#include <zip.h>

#include "TestUtils.h"
#include "tools/email/SfxUtils.h"

using namespace twtest;

namespace {

struct TSfxRun {
  int Code = -1;
  QString Out, Err;
};

// Runs Program with Args in the folder Cwd.
TSfxRun RunSfx(const QString &Program, const QString &Cwd, const QStringList &Args) {
  QProcess P;
  P.setWorkingDirectory(Cwd);
  P.start(Program, Args);
  P.waitForFinished(30000);
  return {P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1,
          QString::fromUtf8(P.readAllStandardOutput()), QString::fromUtf8(P.readAllStandardError())};
}

// "photos.run" in Folder holding a.jpg and trip/b.jpg.
QString MakeSfx(const QString &Folder) {
  const QString Archive = Folder + QStringLiteral("/photos.zip");
  int Error = 0;
  zip_t *Z = zip_open(QFile::encodeName(Archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &Error);
  if (!Z)
    return {};
  static const QByteArray A(5000, 'a'), B(7000, 'b');
  zip_file_add(Z, "a.jpg", zip_source_buffer(Z, A.constData(), zip_uint64_t(A.size()), 0), 0);
  zip_file_add(Z, "trip/b.jpg", zip_source_buffer(Z, B.constData(), zip_uint64_t(B.size()), 0), 0);
  if (zip_close(Z) != 0)
    return {};
  const QString Stub =
      QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/EmailZipEXE.bin"));
  return BuildSelfExtractor(Archive, QStringLiteral("2 File(s), 12KB."), Stub)
             ? Folder + QStringLiteral("/photos.run")
             : QString();
}

} // namespace

TEST(SelfExtractorFolder, HelpTargetFolderAndCurrentFolder) {
  TempDir Work, Run;
  const QString Program = MakeSfx(Work.path());
  ASSERT_FALSE(Program.isEmpty());

  for (const char *Help : {"--help", "-h"}) {
    const TSfxRun R = RunSfx(Program, Run.path(), {QString::fromLatin1(Help)});
    EXPECT_EQ(R.Code, 0) << Help;
    EXPECT_TRUE(R.Out.startsWith(QStringLiteral("Usage: photos.run [FOLDER]"))) << R.Out.toStdString();
    EXPECT_TRUE(TreeOf(Run.path()).isEmpty());
  }
  // A folder not yet there is made with its parents.
  const TSfxRun Given = RunSfx(Program, Run.path(), {QStringLiteral("out/deep")});
  EXPECT_EQ(Given.Code, 0) << Given.Err.toStdString();
  EXPECT_EQ(TreeOf(Run.path()),
            QStringList({"out", "out/deep", "out/deep/a.jpg", "out/deep/trip", "out/deep/trip/b.jpg"}));
  EXPECT_EQ(ReadFile(Run.file(QStringLiteral("out/deep/trip/b.jpg"))), QByteArray(7000, 'b'));
  // Without a folder: the current one.
  TempDir Here;
  const TSfxRun Default = RunSfx(Program, Here.path(), {});
  EXPECT_EQ(Default.Code, 0) << Default.Err.toStdString();
  EXPECT_EQ(TreeOf(Here.path()), QStringList({"a.jpg", "trip", "trip/b.jpg"}));
  // An unknown option or a second folder: the usage, nothing written.
  for (const QStringList &Bad : {QStringList{"--bogus"}, QStringList{"x", "y"}}) {
    TempDir Empty;
    const TSfxRun R = RunSfx(Program, Empty.path(), Bad);
    EXPECT_EQ(R.Code, 2) << Bad.join(' ').toStdString();
    EXPECT_TRUE(R.Err.contains(QStringLiteral("Usage:"))) << R.Err.toStdString();
    EXPECT_TRUE(TreeOf(Empty.path()).isEmpty());
  }
}

TEST(SelfExtractorFolder, NothingLeavesTheTargetFolderThroughALinkInIt) {
  TempDir Work, Target, Outside;
  const QString Program = MakeSfx(Work.path());
  ASSERT_FALSE(Program.isEmpty());
  ASSERT_TRUE(QFile::link(Outside.path(), Target.file(QStringLiteral("trip"))));
  const TSfxRun R = RunSfx(Program, Work.path(), {Target.path()});
  EXPECT_NE(R.Code, 0);
  EXPECT_TRUE(R.Err.contains(QStringLiteral("trip"))) << R.Err.toStdString();
  EXPECT_TRUE(TreeOf(Outside.path()).isEmpty());
  EXPECT_EQ(TreeOf(Target.path()), QStringList{"trip"}); // what was written is taken back
}
