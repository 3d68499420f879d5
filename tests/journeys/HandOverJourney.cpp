// A second start hands its file to the running program, which shows it and counts it.

#include "Journey.h"

#include <unistd.h>

#include <QFile>
#include <QProcess>

#include "settings/ProgramSettings.h"

namespace journey {
namespace {

using HandOver = TJourney;

TEST_F(HandOver, SecondStartsFileIsShownAndCounted) {
  // SetUp fills ProgramFile; the running program lives in this test process, so the second starts
  // need the built file.
  ASSERT_FALSE(ProgramFile.isEmpty()) << "the built program is missing";
  const QString Photos = MakePhotos(QStringLiteral("photos"), 3);
  PresetSettings([](TProgramSettings &S) { S.LaunchMode = 0; });
  Run({Photos + PhotoName(1)}, [&] {
    EXPECT_TRUE(Eventually([&] {
      return Caption().contains(QStringLiteral("[ 1 / 3 ]")) && ViewShows(PhotoColor(1));
    })) << Caption().toStdString();
    // The user opens a file from the file manager while the program runs: a second start.
    const auto SecondStart = [&](const QString &File) {
      // The child process inherits the HOME and XDG folders SetUp put in the environment, so it
      // looks for a running program in the same places. The wait blocks only the user's thread;
      // the program's loop goes on and can take the file over.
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
    // The caption says "[ 2 / 3 ]" before this start too, so the check alone would hold at once.
    // The pause gives a wrong change time to show.
    Pause(300);
    EXPECT_TRUE(Eventually([&] { return Caption().contains(QStringLiteral("[ 2 / 3 ]")); }))
        << Caption().toStdString();
    SecondStart(Photos + PhotoName(3));
    EXPECT_TRUE(Eventually([&] {
      return Caption().contains(QStringLiteral("[ 3 / 3 ]")) && ViewShows(PhotoColor(3));
    })) << Caption().toStdString();
  });
}

// A second start on a file the program cannot show says why; the shown picture stays.
TEST_F(HandOver, AFileThatCannotBeShownIsSaidSo) {
  ASSERT_FALSE(ProgramFile.isEmpty()) << "the built program is missing";
  const QString Photos = MakePhotos(QStringLiteral("photos"), 2);
  const auto Write = [](const QString &Name, const QByteArray &Bytes) {
    QFile F(Name);
    return F.open(QIODevice::WriteOnly) && F.write(Bytes) == Bytes.size();
  };
  ASSERT_TRUE(Write(Photos + QStringLiteral("notes.txt"), "milk, bread\n"));
  ASSERT_TRUE(Write(Photos + QStringLiteral("locked.jpg"), "x"));
  // An empty permission set takes reading from the owner as well, so the file exists and has a
  // picture's extension but cannot be opened.
  ASSERT_TRUE(QFile::setPermissions(Photos + QStringLiteral("locked.jpg"), QFileDevice::Permissions()));
  PresetSettings([](TProgramSettings &S) { S.LaunchMode = 0; });
  Run({Photos + PhotoName(1)}, [&] {
    // Four files lie in the folder, yet the count is 3: a1.jpg, a2.png and locked.jpg. The text
    // file is left out, the unreadable picture is not.
    ASSERT_TRUE(Eventually([&] { return Caption().contains(QStringLiteral("[ 1 / 3 ]")) && ViewShows(PhotoColor(1)); }))
        << Caption().toStdString();
    const auto SecondStart = [&](const QString &File) {
      QProcess P;
      P.start(ProgramFile, {File});
      EXPECT_TRUE(P.waitForFinished(30000)) << "the second start did not end";
      EXPECT_EQ(P.exitCode(), 0) << P.readAllStandardError().toStdString();
    };
    // The second start has to end with code 0 before the message is answered, so the message box
    // belongs to the running program and must not hold up the process that handed the file over.
    SecondStart(Photos + QStringLiteral("gone.jpg"));
    EXPECT_EQ(AnswerQuestion(QStringLiteral("OK")),
              QStringLiteral("The file \"%1gone.jpg\" does not exist.").arg(Photos));
    SecondStart(Photos + QStringLiteral("notes.txt"));
    EXPECT_EQ(AnswerQuestion(QStringLiteral("OK")),
              QStringLiteral("The file \"%1notes.txt\" is not a picture this program can show.").arg(Photos));
    if (geteuid() != 0) { // root reads it all the same
      SecondStart(Photos + QStringLiteral("locked.jpg"));
      EXPECT_EQ(AnswerQuestion(QStringLiteral("OK")),
                QStringLiteral("The file \"%1locked.jpg\" cannot be read: permission denied.").arg(Photos));
    }
    // Looked at once, without waiting: the refused files must have left picture and count as they
    // were.
    EXPECT_TRUE(Caption().contains(QStringLiteral("[ 1 / 3 ]"))) << Caption().toStdString();
    EXPECT_TRUE(ViewShows(PhotoColor(1)));
  });
}

} // namespace
} // namespace journey
