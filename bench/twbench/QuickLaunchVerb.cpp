// twbench quicklaunch FILE: the quick full-screen launch's first frame against its baseline, on
// the display the verb runs on. Needs the benchmark build's tallowick beside twbench (its timing
// hooks exist only there). Each round, interleaved, after two warm-up rounds:
//   djpeg      djpeg -scale 1/4 -outfile /dev/null FILE (spawn to exit)
//   start      tallowick up to its application object (spawn to the "app" stamp)
//   first      tallowick FILE in full-screen launch mode with fresh settings (spawn to the first
//              paint of the quick view showing the image)
// Medians of 15 rounds go to stdout with the ratio first / (djpeg + start); the target is 1.5.
// The quick view's decoded size is checked against the scale the launch rules pick.

#include <algorithm>
#include <cstdio>
#include <ctime>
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
};

// Spawns Program and waits for it; with a stamp file, the time to the stamp it wrote.
TRun Spawn(const QString &Program, const QStringList &Args, const QProcessEnvironment &Env, const QString &Stamp) {
  TRun R;
  if (!Stamp.isEmpty())
    QFile::remove(Stamp);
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
  const QString Djpeg = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
  if (!QFileInfo(Tallowick).isExecutable() || Djpeg.isEmpty() || !QFileInfo(File).isFile()) {
    std::fputs("twbench quicklaunch: needs tallowick beside twbench, djpeg and an existing FILE\n", stderr);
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

  std::vector<double> DjpegMs, StartMs, FirstMs;
  for (int I = 0; I < WarmUp + Rounds; ++I) {
    const TRun D = Spawn(Djpeg, {QStringLiteral("-scale"), QStringLiteral("1/4"), QStringLiteral("-outfile"),
                                 QStringLiteral("/dev/null"), File},
                         Env, QString());
    const TRun S = Spawn(Tallowick, {}, StartEnv, Stamp);
    const TRun F = Spawn(Tallowick, {File}, FrameEnv, Stamp);
    if (!D.Ok || !S.Ok || !F.Ok) {
      std::fputs(!D.Ok   ? "twbench quicklaunch: djpeg failed\n"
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
    StartMs.push_back(S.Ms);
    FirstMs.push_back(F.Ms);
  }
  const double D = Median(DjpegMs), S = Median(StartMs), F = Median(FirstMs);
  Print(QStringLiteral("medians of %1 rounds: djpeg -scale 1/4 %2 ms, start %3 ms, first frame %4 ms")
            .arg(Rounds)
            .arg(D, 0, 'f', 1)
            .arg(S, 0, 'f', 1)
            .arg(F, 0, 'f', 1));
  Print(QStringLiteral("first frame / (djpeg + start) = %1 (target 1.5)").arg(F / (D + S), 0, 'f', 2));
  return 0;
}
