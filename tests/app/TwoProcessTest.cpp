// The built program as a second start against a main window served in this process, and against
// a killed first instance.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QtEndian>

#include "MainWinTestUtils.h"
#include "ViewerProbe.h"
#include "TestUtils.h"
#include "app/HandOver.h"
#include "settings/ProgramSettings.h"
#include "browser/MainFrame.h"
#include "platform/SingleInstance.h"

using namespace twtest;

namespace {

// The program of this build: <build>/bin/tallowick beside <build>/tests/.
QString ProgramPath() {
  const QString Build = qEnvironmentVariable("TW_BINARY_DIR", QCoreApplication::applicationDirPath() + "/..");
  return QDir::cleanPath(Build + "/bin/tallowick");
}

template <class F> bool SpinUntil(F Done, int Ms) {
  QElapsedTimer T;
  T.start();
  while (!Done() && T.elapsed() < Ms)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return Done();
}

struct TRun {
  int ExitCode = -1;
  QString Stderr;
};

// Starts the program and serves this process's events until it ends.
TRun RunProgram(const QStringList &Args, const QString &Cwd, const QProcessEnvironment &Env) {
  QProcess P;
  P.setWorkingDirectory(Cwd);
  P.setProcessEnvironment(Env);
  P.start(ProgramPath(), Args);
  if (!P.waitForStarted(5000))
    return {};
  SpinUntil([&] { return P.state() == QProcess::NotRunning; }, 20000);
  if (P.state() != QProcess::NotRunning) {
    P.kill();
    P.waitForFinished();
    return {};
  }
  return {P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1,
          QString::fromLocal8Bit(P.readAllStandardError())};
}

QProcessEnvironment ChildEnv() {
  QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
  Env.remove("DESKTOP_STARTUP_ID");
  Env.remove("XDG_ACTIVATION_TOKEN");
  return Env;
}

class TwoProcesses : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(QFileInfo(ProgramPath()).isExecutable()) << qPrintable(ProgramPath());
    ASSERT_EQ(Instance.TryLock(), TSingleInstance::lrFirst);
    Win = StartMainWin({}, [](TProgramSettings &S) {
      S.LaunchMode = 3; // no layout change on a hand-over
      S.StartUpFolder = "0";
    });
    ServeHandOver(Instance, Win.get());
    ASSERT_TRUE(Instance.Listen()) << qPrintable(Instance.ErrorString());
    ASSERT_TRUE(WriteFile(Cwd.file("a.jpg"), "x"));
  }

  TSingleInstance Instance;
  std::unique_ptr<TMainWin> Win;
  TempDir Cwd;
};

} // namespace

TEST_F(TwoProcesses, SecondStartHandsOverAndEnds) {
  const QString File = Cwd.file("a.jpg");
  struct {
    const char *What;
    QStringList Args;
    QString Token;
    QString ExpectedFile;
    QRect ExpectedRect;
  } const Cases[] = {
      {"relative file", {"a.jpg"}, "", File, {}},
      {"screen switch and file", {"-tw=0,0,640,480", "a.jpg"}, "", File, {0, 0, 640, 480}},
      {"no argument: activation only", {}, "startup-7", "", {}},
      {"three arguments: the second, no switch", {"-tw=0,0,640,480", "a.jpg", "b"}, "", File, {}},
      {"a missing file: activation only", {"missing.jpg"}, "", "", {}},
  };
  for (const auto &C : Cases) {
    TViewerProbe::CurrentFile(Win->MainFrame()->Rooms().View()).clear();
    Win->FScreenRect = QRect();
    Win->FActivationToken = "none";
    QProcessEnvironment Env = ChildEnv();
    if (!C.Token.isEmpty())
      Env.insert("DESKTOP_STARTUP_ID", C.Token);
    const TRun R = RunProgram(C.Args, Cwd.path(), Env);
    EXPECT_EQ(R.ExitCode, 0) << C.What << ": " << R.Stderr.toStdString();
    EXPECT_EQ(Win->MainFrame()->GetCurrentFile(), C.ExpectedFile) << C.What;
    EXPECT_EQ(Win->FScreenRect, C.ExpectedRect) << C.What;
    EXPECT_EQ(Win->FActivationToken, C.Token) << C.What;
  }
}

TEST_F(TwoProcesses, OversizedFrameIsDroppedAndTheInstanceLivesOn) {
  QLocalSocket Raw;
  Raw.connectToServer(Instance.SocketPath());
  ASSERT_TRUE(Raw.waitForConnected(2000));
  QByteArray Frame(4, '\0');
  qToBigEndian<quint32>(1u << 20, Frame.data());
  Frame += '\x02' + QByteArray(1 << 20, 'x');
  Raw.write(Frame);
  EXPECT_TRUE(SpinUntil([&] { return Raw.state() == QLocalSocket::UnconnectedState; }, 3000));

  const TRun R = RunProgram({"a.jpg"}, Cwd.path(), ChildEnv());
  EXPECT_EQ(R.ExitCode, 0) << R.Stderr.toStdString();
  EXPECT_EQ(Win->MainFrame()->GetCurrentFile(), Cwd.file("a.jpg"));
}

TEST(TwoProcessesKilled, StartAfterAKilledInstanceBecomesTheFirst) {
  ASSERT_TRUE(QFileInfo(ProgramPath()).isExecutable()) << qPrintable(ProgramPath());
  // A runtime folder of their own, short enough for a socket path.
  TempDir Run;
  QFile::setPermissions(Run.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QProcessEnvironment Env = ChildEnv();
  Env.insert("XDG_RUNTIME_DIR", Run.path());
  const QString Folder = Run.path() + "/tallowick/";

  // Starts a first instance and waits until it listens, so that no later start races it.
  auto StartFirst = [&](QProcess &P) {
    P.setProcessEnvironment(Env);
    P.setWorkingDirectory(Run.path());
    P.start(ProgramPath(), {});
    return P.waitForStarted(5000) &&
           SpinUntil(
               [&] {
                 QLocalSocket Probe;
                 Probe.connectToServer(Folder + "Tallowick_Viewer.sock");
                 return Probe.waitForConnected(100) || P.state() == QProcess::NotRunning;
               },
               30000) && // a loaded machine can take long to bring a window up
           P.state() == QProcess::Running;
  };
  // Serving: a second start with no argument is answered. An instance that listens may still be
  // bringing its window up on a loaded machine and miss the answer time, so try three starts.
  auto Serves = [&] {
    for (int Try = 0; Try < 3; ++Try)
      if (RunProgram({}, Run.path(), Env).ExitCode == 0)
        return true;
    return false;
  };

  QProcess First;
  ASSERT_TRUE(StartFirst(First));
  ASSERT_TRUE(Serves());
  First.kill();
  First.waitForFinished();
  EXPECT_TRUE(QFileInfo::exists(Folder + "Tallowick_Viewer.lock"));
  EXPECT_TRUE(QFileInfo::exists(Folder + "Tallowick_Viewer.sock"));

  QProcess Next;
  ASSERT_TRUE(StartFirst(Next));
  EXPECT_TRUE(Serves()); // the next start took over the lock and the socket
  EXPECT_EQ(Next.state(), QProcess::Running);
  Next.kill();
  Next.waitForFinished();
}
