// A slideshow program with a cover, run as the built program on a real X server with the keys
// pressed through the server (xdotool): Play starts the show, Escape in the show and the show's
// end come back to the cover, and the cover's Escape ends the program. Runs under xvfb-run only.

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <gtest/gtest.h>

#include "TestUtils.h"
#include "settings/ProgramSettings.h"
#include "slideshow/SSExeBuilder.h"

using namespace twtest;

namespace {

const QString Title = QStringLiteral("Cover Return");

QString Xdo(const QStringList &Args) {
  QProcess P;
  P.start(QStringLiteral("xdotool"), Args);
  P.waitForFinished(10000);
  return QString::fromLocal8Bit(P.readAllStandardOutput()).trimmed();
}

// The shown windows of the show's title, with their sizes.
QList<std::pair<QString, QSize>> ShownWindows() {
  QList<std::pair<QString, QSize>> Found;
  const QString Ids = Xdo({"search", "--onlyvisible", "--name", "^" + Title + "$"});
  for (const QString &Id : Ids.split(u'\n', Qt::SkipEmptyParts)) {
    QSize Size;
    for (const QString &Line : Xdo({"getwindowgeometry", "--shell", Id}).split(u'\n')) {
      if (Line.startsWith("WIDTH="))
        Size.setWidth(Line.mid(6).toInt());
      else if (Line.startsWith("HEIGHT="))
        Size.setHeight(Line.mid(7).toInt());
    }
    Found.append({Id, Size});
  }
  return Found;
}

enum class TSeen { Nothing, Cover, Show };

// The cover is a window smaller than the screen; the show covers it.
TSeen Seen(QString *Id = nullptr) {
  const QSize Screen = QGuiApplication::primaryScreen()->size();
  const auto Windows = ShownWindows();
  if (Windows.size() != 1)
    return TSeen::Nothing;
  if (Id)
    *Id = Windows[0].first;
  return Windows[0].second == Screen ? TSeen::Show : TSeen::Cover;
}

bool Until(QProcess &Player, TSeen Wanted, int Ms = 30000) {
  QElapsedTimer T;
  T.start();
  while (T.elapsed() < Ms && Player.state() == QProcess::Running) {
    if (Seen() == Wanted)
      return true;
    QThread::msleep(100);
  }
  return false;
}

// Presses Key in the one shown window of the show's title until Wanted is seen, as a user
// presses again a key that a window just shown did not take yet.
bool PressUntil(QProcess &Player, const QString &Key, TSeen Wanted) {
  for (int Try = 0; Try < 5 && Player.state() == QProcess::Running; ++Try) {
    QString Id;
    if (Seen(&Id) != TSeen::Nothing) {
      Xdo({"windowfocus", "--sync", Id});
      Xdo({"key", Key});
    }
    if (Until(Player, Wanted, 10000))
      return true;
  }
  return false;
}

// Ends the player when a check stops the test early.
struct TPlayerGuard {
  QProcess &Player;
  ~TPlayerGuard() {
    if (Player.state() != QProcess::NotRunning) {
      Player.kill();
      Player.waitForFinished();
    }
  }
};

} // namespace

TEST(SSExeCoverOnX, EscapeAndTheShowsEndReturnToTheCoverAndItsEscapeQuits) {
  if (QGuiApplication::platformName() != u"xcb")
    GTEST_SKIP() << "needs an X server";
  TempDir Dir;
  for (const auto &[Name, Colour] : {std::pair{"a.png", Qt::red}, std::pair{"b.png", Qt::blue}}) {
    QImage I(64, 48, QImage::Format_RGB32);
    I.fill(Colour);
    ASSERT_TRUE(I.save(Dir.file(Name)));
  }
  TProgramSettings Settings;
  Settings.SS_AutoPlay = true;
  Settings.SS_DelayTime = 1;
  Settings.SS_UseEffects = false;
  Settings.SS_UseRepeat = false;
  TSSExeBuildJob Job;
  Job.StubFile = QStringLiteral(TW_PLAYER_FILE);
  Job.Target = Dir.file("show");
  Job.Images = {Dir.file("a.png"), Dir.file("b.png")};
  Job.Resize = false;
  Job.StartupPage = true;
  Job.Title = Title;
  Job.Settings = &Settings;
  ASSERT_EQ(TSSExeBuilder().Build(Job).Status, TSSExeBuildStatus::Ok);

  QDir().mkpath(Dir.file("home"));
  QProcess Player;
  QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
  Env.insert("QT_QPA_PLATFORM", "xcb");
  Env.insert("HOME", Dir.file("home"));
  Env.insert("ASAN_OPTIONS", "detect_leaks=0");
  Player.setProcessEnvironment(Env);
  Player.start(Job.Target, {});
  TPlayerGuard Guard{Player};
  ASSERT_TRUE(Player.waitForStarted());

  ASSERT_TRUE(Until(Player, TSeen::Cover)) << "no cover";
  ASSERT_TRUE(PressUntil(Player, "Return", TSeen::Show)) << "Play started no show";
  EXPECT_TRUE(PressUntil(Player, "Escape", TSeen::Cover)) << "Escape did not return to the cover";

  ASSERT_TRUE(PressUntil(Player, "Return", TSeen::Show));
  // Two slides of a second each, no repeat: the show ends by itself.
  EXPECT_TRUE(Until(Player, TSeen::Cover)) << "the show's end did not return to the cover";

  // Escape again until the cover, once it takes keys, ends the program.
  PressUntil(Player, "Escape", TSeen::Nothing);
  EXPECT_TRUE(Player.waitForFinished(20000)) << "the cover's Escape did not end the program";
  EXPECT_EQ(Player.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(Player.exitCode(), 0);
}
