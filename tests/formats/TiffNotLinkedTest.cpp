// libtiff is the tests' oracle only: the program does not load it, nor do its own libraries.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

TEST(TiffOracle, ProgramDoesNotLinkLibtiff) {
  const QString Program = QCoreApplication::applicationDirPath() + "/../bin/tallowick";
  if (!QFileInfo::exists(Program))
    GTEST_SKIP() << "the program is not built in this tree";
  QProcess P;
  P.start("ldd", {Program});
  ASSERT_TRUE(P.waitForFinished(20000));
  ASSERT_EQ(P.exitCode(), 0);
  const QString Dynamic = QString::fromUtf8(P.readAllStandardOutput());
  EXPECT_TRUE(Dynamic.contains("=>"));
  EXPECT_FALSE(Dynamic.contains("libtiff")) << Dynamic.toStdString();
}
