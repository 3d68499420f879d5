// giflib is only the tests' reference: the program reads and writes GIF with its own code.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

TEST(GifOracle, ProgramDoesNotLinkGiflib) {
  const QString Program = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/tallowick");
  if (!QFile::exists(Program))
    GTEST_SKIP() << "tallowick is not built";
  QProcess P;
  P.start(QStringLiteral("ldd"), {Program});
  ASSERT_TRUE(P.waitForFinished(60000));
  ASSERT_EQ(P.exitCode(), 0);
  const QByteArray Dynamic = P.readAllStandardOutput();
  ASSERT_TRUE(Dynamic.contains("=>"));
  EXPECT_FALSE(Dynamic.contains("libgif")) << Dynamic.constData();
}
