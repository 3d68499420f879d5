#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include "platform/MyPsAPI.h"

TEST(ProgramWindowFinder, PicksTheLargestExistingWindow) {
  const struct {
    const char *What;
    std::vector<TFoundWindow> Windows;
    TWindowHandle Picked;
  } Cases[] = {
      {"none", {}, 0},
      {"largest", {{1, true, 100}, {2, true, 300}, {3, true, 200}}, 2},
      {"first of equals", {{4, true, 300}, {5, true, 300}}, 4},
      {"area 0 never", {{6, true, 0}}, 0},
      {"vanished skipped", {{7, false, 900}, {8, true, 10}}, 8},
      {"beyond 32 bits", {{9, true, 70000LL * 70000}, {10, true, 4000000000LL}}, 9},
  };
  for (const auto &C : Cases)
    EXPECT_EQ(PickLargestWindow(C.Windows), C.Picked) << C.What;
}

TEST(ProgramWindowFinder, ModuleNamesOfProcesses) {
  const QString Own = GetProcessModuleName(QCoreApplication::applicationPid());
  EXPECT_EQ(Own, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
  EXPECT_EQ(GetProcessModuleName(0), "");
  EXPECT_EQ(GetProcessModuleName(-5), "");
}

// Off X (the offscreen platform of the other tests) every search answers 0; under an X server
// (a ctest entry runs this under xvfb-run with the xcb platform) the suite finds its own window.
TEST(ProgramWindowFinder, FindsOwnWindow) {
  const QString Exe = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  if (QGuiApplication::platformName() != u"xcb") {
    EXPECT_FALSE(LoadPsapi());
    EXPECT_EQ(FindProgramWindow(Exe), 0u);
    return;
  }
  ASSERT_TRUE(LoadPsapi());
  QWidget Small, Large;
  Small.resize(120, 80);
  Large.resize(400, 300);
  Small.show();
  Large.show();
  for (int I = 0; I < 200 && !(Small.windowHandle()->isExposed() && Large.windowHandle()->isExposed()); ++I)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  // Part of the upper-cased name matches too; the larger of the two visible windows wins.
  EXPECT_EQ(FindProgramWindow(Exe.mid(3).toLower()), TWindowHandle(Large.winId()));
  EXPECT_EQ(FindProgramWindow(QStringLiteral("no-such-program-here")), 0u);
  // A window no longer shown is no candidate.
  Large.hide();
  TWindowHandle Found = 0;
  for (int I = 0; I < 200 && (Found = FindProgramWindow(Exe)) != TWindowHandle(Small.winId()); ++I)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(Found, TWindowHandle(Small.winId()));
}
