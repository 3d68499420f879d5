// A second start hands its file to the running program, which shows it and counts it.

#include "Journey.h"

#include <QProcess>

#include "settings/ProgramSettings.h"

namespace journey {
namespace {

using HandOver = TJourney;

TEST_F(HandOver, SecondStartsFileIsShownAndCounted) {
  ASSERT_FALSE(ProgramFile.isEmpty()) << "the built program is missing";
  const QString Photos = MakePhotos(QStringLiteral("photos"), 3);
  PresetSettings([](TProgramSettings &S) { S.LaunchMode = 0; });
  Run({Photos + PhotoName(1)}, [&] {
    EXPECT_TRUE(Eventually([&] {
      return Caption().contains(QStringLiteral("[ 1 / 3 ]")) && ViewShows(PhotoColor(1));
    })) << Caption().toStdString();
    // The user opens a file from the file manager while the program runs: a second start.
    const auto SecondStart = [&](const QString &File) {
      QProcess P;
      P.start(ProgramFile, {File});
      EXPECT_TRUE(P.waitForFinished(30000)) << "the second start did not end";
      EXPECT_EQ(P.exitCode(), 0) << P.readAllStandardError().toStdString();
    };
    SecondStart(Photos + PhotoName(2));
    EXPECT_TRUE(Eventually([&] {
      return Caption().contains(QStringLiteral("[ 2 / 3 ]")) && ViewShows(PhotoColor(2));
    })) << Caption().toStdString();
    EXPECT_EQ(CurrentItem(QStringLiteral("ListView")), PhotoName(2));
    // The file shown already, handed over again.
    SecondStart(Photos + PhotoName(2));
    Pause(300);
    EXPECT_TRUE(Eventually([&] { return Caption().contains(QStringLiteral("[ 2 / 3 ]")); }))
        << Caption().toStdString();
    SecondStart(Photos + PhotoName(3));
    EXPECT_TRUE(Eventually([&] {
      return Caption().contains(QStringLiteral("[ 3 / 3 ]")) && ViewShows(PhotoColor(3));
    })) << Caption().toStdString();
  });
}

} // namespace
} // namespace journey
