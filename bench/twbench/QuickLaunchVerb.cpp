// twbench quicklaunch FILE: the quick full-screen launch's first frame against its baseline, on
// the display the verb runs on. Needs the benchmark build's tallowick beside twbench (its timing
// hooks exist only there). Each round, interleaved, after two warm-up rounds:
//   djpeg      djpeg -scale 1/2 -outfile /dev/null FILE (spawn to exit)
//   bare       a bare Qt window, twbench-barewindow (spawn to the end of its first paint)
//   start      tallowick up to its application object (spawn to the "app" stamp)
//   first      tallowick FILE in full-screen launch mode with fresh settings (spawn to the end of
//              the first paint of the quick view showing the image)
// Medians of 15 rounds go to stdout with the ratio first / (djpeg + bare); the target is 1.5.
// The first runs' start-up trace (the program's trace points, TW_BENCH_TRACE) follows: for each
// point the median time since the spawn and since the point before.
// The quick view's decoded size is checked against the scale the launch rules pick.

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include "app/MainWin.h"
#include "imagecore/ImgIO.h"
#include "imagecore/IOParamsVals.h"

namespace {

constexpr int Rounds = 15, WarmUp = 2;

int64_t Now() {
  timespec T{};
  clock_gettime(CLOCK_MONOTONIC, &T);
  return int64_t(T.tv_sec) * 1000000000 + T.tv_nsec;
}

double Median(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  return V.empty() ? 0 : (V.size() % 2 ? V[V.size() / 2] : (V[V.size() / 2 - 1] + V[V.size() / 2]) / 2);
}

struct TRun {
  bool Ok = false;
  double Ms = 0;
  QString Detail; // what the stamp file says after the time
  std::vector<std::pair<std::string, double>> Trace; // trace points, ms after the spawn
};

// The trace file's points, ms after Start, in the order written.
std::vector<std::pair<std::string, double>> ReadTrace(const QString &Path, int64_t Start) {
  std::vector<std::pair<std::string, double>> T;
  QFile F(Path);
  if (!F.open(QIODevice::ReadOnly))
    return T;
  for (const QByteArray &Line : F.readAll().split('\n')) {
    const QList<QByteArray> Parts = Line.trimmed().split(' ');
    bool Ok = false;
    const int64_t At = Parts.value(1).toLongLong(&Ok);
    if (Ok && Parts.size() == 2)
      T.emplace_back(Parts[0].toStdString(), (At - Start) / 1e6);
  }
  return T;
}

// Spawns Program and waits for it; with a stamp file, the time to the stamp it wrote.
TRun Spawn(const QString &Program, const QStringList &Args, const QProcessEnvironment &Env, const QString &Stamp) {
  TRun R;
  const QString Trace = Env.value(QStringLiteral("TW_BENCH_TRACE"));
  if (!Stamp.isEmpty())
    QFile::remove(Stamp);
  if (!Trace.isEmpty())
    QFile::remove(Trace);
  QProcess P;
  P.setProcessEnvironment(Env);
  P.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  P.setStandardOutputFile(QProcess::nullDevice());
  const int64_t Start = Now();
  P.start(Program, Args);
  if (!P.waitForStarted(10000) || !P.waitForFinished(60000) || P.exitStatus() != QProcess::NormalExit ||
      P.exitCode() != 0)
    return R;
  const int64_t End = Now();
  if (Stamp.isEmpty()) {
    R.Ms = (End - Start) / 1e6;
    R.Ok = true;
    return R;
  }
  QFile F(Stamp);
  if (!F.open(QIODevice::ReadOnly))
    return R;
  const QList<QByteArray> Parts = F.readAll().trimmed().split(' ');
  bool Ok = false;
  const int64_t At = Parts.value(0).toLongLong(&Ok);
  if (!Ok || At < Start)
    return R;
  R.Ms = (At - Start) / 1e6;
  R.Detail = QString::fromLatin1(Parts.value(1));
  if (!Trace.isEmpty())
    R.Trace = ReadTrace(Trace, Start);
  R.Ok = true;
  return R;
}

void Print(const QString &Text) {
  std::fputs((Text + u'\n').toUtf8().constData(), stdout);
  std::fflush(stdout);
}

} // namespace

int QuickLaunch(int argc, char **argv) {
  QGuiApplication App(argc, argv);
  const QString File = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
  const QString Tallowick = QCoreApplication::applicationDirPath() + QStringLiteral("/tallowick");
  const QString Bare = QCoreApplication::applicationDirPath() + QStringLiteral("/twbench-barewindow");
  const QString Djpeg = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
  if (!QFileInfo(Tallowick).isExecutable() || !QFileInfo(Bare).isExecutable() || Djpeg.isEmpty() ||
      !QFileInfo(File).isFile()) {
    std::fputs("twbench quicklaunch: needs tallowick and twbench-barewindow beside twbench, djpeg and an existing "
               "FILE\n",
               stderr);
    return 1;
  }
  // The scale the launch rules pick on this screen with the default settings (fit, smoothing).
  TImgIO Probe;
  Probe.IOParams()->JPEG_SKIPMETADATA = true;
  Probe.ParamsFromFile(File);
  const int W0 = Probe.IOParams()->JPEG_FILEWIDTH, H0 = Probe.IOParams()->JPEG_FILEHEIGHT;
  const QRect Screen = QGuiApplication::primaryScreen()->geometry();
  const int Scale = TMainWin::QuickLaunchJpegScale(W0, H0, Screen.width(), Screen.height(), 1, true);
  const int Divisor = Scale == 3 ? 4 : Scale == 2 ? 2 : 1;
  const QString Expected = QStringLiteral("%1x%2").arg((W0 + Divisor - 1) / Divisor).arg((H0 + Divisor - 1) / Divisor);
  Print(QStringLiteral("%1 x %2 JPEG on a %3 x %4 screen: %5 scale, %6")
            .arg(W0)
            .arg(H0)
            .arg(Screen.width())
            .arg(Screen.height())
            .arg(Scale == 3 ? QStringLiteral("quarter") : Scale == 2 ? QStringLiteral("half") : QStringLiteral("full"))
            .arg(Expected));

  // A fresh profile and a private runtime folder, so no running Tallowick takes the file.
  QTemporaryDir Profile;
  QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
  for (const char *Name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
    const QString Folder = Profile.path() + u'/' + QLatin1String(Name);
    QDir().mkpath(Folder);
    QFile::setPermissions(Folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    Env.insert(QString::fromLatin1(Name), Folder);
  }
  const QString Stamp = Profile.path() + QStringLiteral("/stamp");
  Env.insert(QStringLiteral("TW_BENCH_STAMP"), Stamp);
  QProcessEnvironment StartEnv = Env, FrameEnv = Env;
  StartEnv.insert(QStringLiteral("TW_BENCH_EXIT_AT"), QStringLiteral("app"));
  FrameEnv.insert(QStringLiteral("TW_BENCH_EXIT_AT"), QStringLiteral("quickframe"));
  FrameEnv.insert(QStringLiteral("TW_BENCH_TRACE"), Profile.path() + QStringLiteral("/trace"));

  std::vector<double> DjpegMs, BareMs, StartMs, FirstMs;
  std::vector<std::string> Points; // trace points in the order of the first round
  std::map<std::string, std::vector<double>> PointMs;
  for (int I = 0; I < WarmUp + Rounds; ++I) {
    const TRun D = Spawn(Djpeg, {QStringLiteral("-scale"), QStringLiteral("1/2"), QStringLiteral("-outfile"),
                                 QStringLiteral("/dev/null"), File},
                         Env, QString());
    const TRun B = Spawn(Bare, {Stamp}, Env, Stamp);
    const TRun S = Spawn(Tallowick, {}, StartEnv, Stamp);
    const TRun F = Spawn(Tallowick, {File}, FrameEnv, Stamp);
    if (!D.Ok || !B.Ok || !S.Ok || !F.Ok) {
      std::fputs(!D.Ok   ? "twbench quicklaunch: djpeg failed\n"
                 : !B.Ok ? "twbench quicklaunch: the bare window gave no stamp\n"
                 : !S.Ok ? "twbench quicklaunch: tallowick gave no start stamp (is it the benchmark build?)\n"
                         : "twbench quicklaunch: tallowick gave no first-frame stamp\n",
                 stderr);
      return 1;
    }
    if (F.Detail != Expected) {
      std::fprintf(stderr, "twbench quicklaunch: the quick view decoded %s, expected %s\n", qPrintable(F.Detail),
                   qPrintable(Expected));
      return 1;
    }
    if (I < WarmUp)
      continue;
    DjpegMs.push_back(D.Ms);
    BareMs.push_back(B.Ms);
    StartMs.push_back(S.Ms);
    FirstMs.push_back(F.Ms);
    for (const auto &[Point, Ms] : F.Trace) {
      if (!PointMs.count(Point))
        Points.push_back(Point);
      PointMs[Point].push_back(Ms);
    }
  }
  const double D = Median(DjpegMs), B = Median(BareMs), S = Median(StartMs), F = Median(FirstMs);
  Print(QStringLiteral("medians of %1 rounds: djpeg -scale 1/2 %2 ms, bare Qt window %3 ms, tallowick to its "
                       "application object %4 ms, first frame %5 ms")
            .arg(Rounds)
            .arg(D, 0, 'f', 1)
            .arg(B, 0, 'f', 1)
            .arg(S, 0, 'f', 1)
            .arg(F, 0, 'f', 1));
  Print(QStringLiteral("first frame / (djpeg + bare window) = %1 (target 1.5)").arg(F / (D + B), 0, 'f', 2));
  Print(QStringLiteral("start-up trace of the first frame (medians, ms): point, since spawn, since the point before"));
  double Before = 0;
  for (const std::string &Point : Points) {
    const double At = Median(PointMs[Point]);
    Print(QStringLiteral("  %1 %2 %3")
              .arg(QString::fromStdString(Point), -10)
              .arg(At, 7, 'f', 1)
              .arg(At - Before, 7, 'f', 1));
    Before = At;
  }
  Print(QStringLiteral("  %1 %2 %3").arg(QStringLiteral("frame"), -10).arg(F, 7, 'f', 1).arg(F - Before, 7, 'f', 1));
  return 0;
}
