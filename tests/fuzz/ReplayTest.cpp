// Replays the fuzz corpus and the minimized crashers through every reader, then a fixed sweep of
// truncations and byte changes of each corpus file: no crash, no hang, no sanitizer report.

#include <cstdint>
#include <random>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>

#include "FuzzTarget.h"
#include "TestUtils.h"

namespace {

QStringList FilesIn(const QString &Folder) {
  const QString Dir = QDir::cleanPath(qEnvironmentVariable("TW_TEST_DATA_DIR") + "/../fuzz/" + Folder);
  QStringList R;
  for (const QString &Name : QDir(Dir).entryList(QDir::Files, QDir::Name))
    R << Dir + "/" + Name;
  return R;
}

void Feed(const QByteArray &Bytes) {
  TwFuzzOneInput(reinterpret_cast<const uint8_t *>(Bytes.constData()), static_cast<size_t>(Bytes.size()));
}

} // namespace

TEST(FuzzReplay, CorpusAndCrashersLoadCleanly) {
  const QStringList Files = FilesIn("corpus") + FilesIn("crashers");
  ASSERT_FALSE(FilesIn("corpus").isEmpty());
  for (const QString &F : Files) {
    SCOPED_TRACE(F.toStdString());
    Feed(twtest::ReadFile(F));
  }
}

TEST(FuzzReplay, TruncatedAndChangedCorpusLoadsCleanly) {
  std::mt19937 Rng(20261214);
  for (const QString &F : FilesIn("corpus")) {
    SCOPED_TRACE(F.toStdString());
    const QByteArray Good = twtest::ReadFile(F);
    for (int Len : {0, 1, 2, 4, 8, 16, 32, static_cast<int>(Good.size()) / 2, static_cast<int>(Good.size()) - 1})
      if (Len >= 0 && Len < Good.size())
        Feed(Good.left(Len));
    for (int I = 0; I < 40 && !Good.isEmpty(); ++I) {
      QByteArray Bad = Good;
      const int Changes = 1 + static_cast<int>(Rng() % 4);
      for (int C = 0; C < Changes; ++C)
        Bad[static_cast<int>(Rng() % static_cast<uint32_t>(Bad.size()))] = static_cast<char>(Rng());
      Feed(Bad);
    }
  }
}
