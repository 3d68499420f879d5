// twbench: a developer and benchmark driver over the program's own I/O and processing engines,
// so that other tools can check what they read and make, and how fast. The launcher twbench starts
// twbench-image (ImageVerbs.cpp) for the verbs on images alone and this program, twbench-app,
// for the rest.
//
//   twbench info FILE          detected type, then every parameter by name (KEY=value)
// FILE and IN may also be an "http://" or "https://" address (info, load, convert, decode):
// the image is downloaded into memory and loaded by its content; a failure names the reason.
//   twbench load IN            load only (timing on stderr, nothing written)
//   twbench convert [-set KEY=VALUE]... IN... OUT
//                              load by content (suffix as fallback; ".psd" through the PSD
//                              reader), set parameters by name, save by OUT's suffix; several
//                              inputs make a PDF of one page each
//   twbench decode IN OUT.pam [SCALE]
//                              load, write the pixels as PAM (P7, RGB or RGB_ALPHA, MAXVAL 255);
//                              SCALE 1, 2, 4 or 8 asks a JPEG for a decode reduced that much
//   twbench resample IN W H FILTER OUT.pam
//                              resample to W x H (-1 keeps the ratio) and write as decode does
//   twbench fit IN W H FILTER OUT.pam
//                              the size that fits IN into W x H (-1: no limit that way), a JPEG
//                              decoded at the largest reduction that stays at or above it, then
//                              resampled to it, as the viewer and batch do
//   twbench render IN W H ZOOM FILTER OUT.pam
//                              draw IN centred into a black W x H buffer at ZOOM percent (or
//                              "fit"), blending its alpha, and write the buffer as decode does
//   twbench blur IN OUT.pam SIGMA
//                              Gaussian blur of the whole image, SIGMA in pixels
//   twbench rotate IN OUT.pam ANGLE QUALITY
//                              rotate by ANGLE degrees (counter-clockwise) with antialiasing:
//                              QUALITY 0 the shear rotator, 1 bilinear, 2 bicubic; black corners
//   twbench hsl IN OUT.pam HUE SATURATION LIGHTNESS
//                              hue in degrees, saturation and lightness in percent
//   twbench batch FOLDER OUTFOLDER [SIZE] [--text TEXT] [--watermark FILE]   (BatchVerb.cpp)
//   twbench saveopts IN QUALITY [OUT.ppm], twbench adjuststep IN              (SaveOptsVerb.cpp)
//   twbench sharpen IN OUT.pam VALUE
//                              the Sharpen / Blur dialog's value (-20..20) on the whole image
//   twbench thumbs FOLDER DBFILE [SIZEINDEX]
//                              FOLDER's thumbnails made into a fresh database (SIZEINDEX 0-4,
//                              default 4: 200 x 150) as the update thread makes them, then read
//                              back as the lookup reads them; both times on stdout
//   twbench photos FOLDER COUNT
//                              COUNT photo-like JPEGs of 8-14 MP, some turned by EXIF
//   twbench scan FOLDER [ORDER]
//                              the browser's scan of FOLDER (images, folders, no dot-names),
//                              sorted as the browser sorts by ORDER (0..9, default 0): one line
//                              per item, folders first: name, type, dimension, size and date,
//                              separated by tabs
//   twbench camera OUT.jpg     writes the viewer benchmark's input: a 4000 x 3000 photo-like
//                              JPEG (quality 90, 4:2:0) made from the generated image
//   twbench show FILE          the viewer as the program builds it (offscreen, a temporary
//                              profile, windowed viewer, monitor 1920 x 1080, smoothing on):
//                              ms to the first painted frame of FILE as a list selection shows
//                              it, ms from FlushDelayedImageUpdates to the final full-quality
//                              frame, ms to the painted frame of a copy of FILE after its
//                              preload; best and median of 5 rounds
//   twbench browse FOLDER      the browser as the program builds it (offscreen, a temporary
//                              profile, window 1920 x 1080) opens FOLDER: ms to the first full
//                              screen of thumbnails, ms to the last thumbnail, peak and final
//                              resident memory (BrowseVerb.cpp)
//   twbench quicklaunch FILE   the quick full-screen launch of the benchmark build's tallowick on
//                              this display: spawn to the first painted frame of FILE against
//                              djpeg -scale 1/2 plus a bare Qt window's start-up; medians of 15
//                              interleaved rounds, their ratio and the start-up's trace
// The image operations work on 24-bit colour (8-bit grey too for blur, 1-bit for rotate); other
// images are converted to 24 bits first.
// IN may be "generated" or "generated-alpha": a 6000 x 4000 photo-like image made in memory.
// FILTER: none, triangle, hermite, bell, bspline, lanczos3, mitchell, nearest, linear,
// fastlinear, bilinear, bicubic, projectbw, projectwb (none: nearest pixels).
//
// Exit status: 0 done, 1 the engine failed (reason on stderr), 2 bad usage. Timings go to
// stderr. In values, a backslash, CR and LF are written as \\, \r and \n.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>

#include "app/Application.h"
#include "viewer/Viewer.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "browser/MainFrame.h"
#include "controls/FolderScan.h"
#include "controls/ListSort.h"
#include "imagecore/ImgIO.h"
#include "imagecore/IOParamsVals.h"
#include "platform/Platform.h"
#include "platform/base/Timer.h"

#include "BenchCommon.h"

using namespace twb;

int RunWithOwnProfile(int argc, char **argv, const std::function<int(const QString &Home)> &Verb);
TMainFrame *StartMainWindow(TMainWin &Win, const std::function<void(TProgramSettings &S)> &Setup);

namespace {

// The browser's scan: records, name keys, sort, texts; timing on stderr.
int Scan(const QStringList &Args) {
  int Order = 0;
  if (Args.size() == 3 && (!ParseInt(Args[2], Order) || Order < 0 || Order > 9))
    return Usage();
  QElapsedTimer T;
  T.start();
  TScanOptions O;
  const QStringList Ext = ExtensionFilterFor(0);
  O.Extensions = QSet<QString>(Ext.begin(), Ext.end());
  TScanResult R = EnumerateFolder(Args[1], O);
  if (R.Error != 0)
    return Fail(
        QStringLiteral("cannot read %1: %2").arg(Args[1], QString::fromLocal8Bit(std::strerror(R.Error))));
  QString Text;
  for (bool Folders : {true, false}) {
    std::vector<TMyMCThumbnail *> L;
    for (auto &P : Folders ? R.Folders : R.Files)
      L.push_back(P.get());
    if (TRecordCompare Compare = ScanCompareOf(Order, Folders, false))
      SortRecordPointers(L, Compare);
    for (const TMyMCThumbnail *P : L) {
      const TItemTexts X = ScanItemTexts(*P);
      Text += P->FileName + u'\t' + X.Type + u'\t' + X.Dimension + u'\t' + X.Size + u'\t' + X.Date + u'\n';
    }
  }
  std::fputs(Text.toUtf8().constData(), stdout);
  Timing("scan", T);
  return 0;
}

double Ms(const QElapsedTimer &T) {
  return T.nsecsElapsed() / 1e6;
}

// Best and median of a round's figures.
QString BestAndMedian(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  return QStringLiteral("best %1 ms, median %2 ms")
      .arg(QString::number(V.front(), 'f', 1), QString::number(V[V.size() / 2], 'f', 1));
}

// The viewer's three moments for FILE, measured in a main window built as the program does.
int ShowRounds(const QString &File, const QString &Work) {
  TMainWin Win;
  TMainFrame *Fr = StartMainWindow(Win, [](TProgramSettings &S) {
    S.SmoothView2 = true;
    S.SmoothBeforeShown = true;
    S.BestFitWhenOpen = 1;
    S.UseCacheForNextImage = true;
    S.PreviewMinimized = false;
  });
  if (!Fr)
    return Fail(QStringLiteral("the main frame was not built"));
  Fr->Rooms().View().MonitorSizeProvider = [] { return QSize(1920, 1080); };
  Fr->BntTreeClick(Fr->BntTree); // the windowed viewer
  QCoreApplication::processEvents();

  // What the list knows of the files: size, time, type and dimensions.
  const QString Second = Work + QStringLiteral("/second.jpg");
  QFile::remove(Second);
  if (!QFile::copy(File, Second))
    return Fail(QStringLiteral("cannot copy %1").arg(File));
  TImgIO Probe;
  Probe.ParamsFromFile(File);
  const TIOParamsVals &P = *Probe.IOParams();
  if (Probe.AbortFlag() || P.WIDTH <= 0)
    return Fail(QStringLiteral("cannot read %1").arg(File));
  const int Type = P.FILETYPE, W = P.WIDTH, H = P.HEIGHT;
  const int64_t Size = QFileInfo(File).size();
  const auto Paint = [Fr] { Fr->Img.viewport()->repaint(); };

  std::vector<double> First, Final, Next, Paints[3];
  for (int Round = 0; Round < 5; ++Round) {
    Fr->ClearNextImageCache();
    Fr->Rooms().View().SetForceReload(true);
    QElapsedTimer T;
    T.start();
    Fr->ShowImageFile(File, Size, W, H, 0, Type, false, Second, W, H, true, true, false, false);
    QElapsedTimer TP;
    TP.start();
    Paint();
    Paints[0].push_back(Ms(TP));
    First.push_back(Ms(T));
    const bool Reduced = Fr->GetReducedFromWidth() > 0;
    T.start();
    Fr->FlushDelayedImageUpdates(true);
    TP.start();
    Paint();
    Paints[1].push_back(Ms(TP));
    Final.push_back(Reduced ? Ms(T) : 0.0);
    // The preload starts (its 100 ms wait left out) and is read before the next step.
    Fr->Rooms().View().CacheTimerTimer(Fr->Rooms().View().GetCacheTimer());
    while (Fr->Rooms().View().PreloadThreads() > 0)
      QThread::msleep(1);
    T.start();
    Fr->ShowImageFile(Second, Size, W, H, 0, Type, false, QString(), 0, 0, true, true, false, false);
    TP.start();
    Paint();
    Paints[2].push_back(Ms(TP));
    Next.push_back(Ms(T));
    if (Round == 0)
      Out(QStringLiteral("shown %1 x %2, first stage %3 x %4%5")
              .arg(W)
              .arg(H)
              .arg(Fr->Rooms().View().GetFullWidth())
              .arg(Fr->Rooms().View().GetFullHeight())
              .arg(Reduced ? QStringLiteral(" (reduced)") : QString()));
  }
  Out(QStringLiteral("first frame: ") + BestAndMedian(First) + QStringLiteral("; its paint: ") +
      BestAndMedian(Paints[0]));
  Out(QStringLiteral("final frame after FlushDelayedImageUpdates: ") + BestAndMedian(Final) +
      QStringLiteral("; its paint: ") + BestAndMedian(Paints[1]));
  Out(QStringLiteral("next image after its preload: ") + BestAndMedian(Next) + QStringLiteral("; its paint: ") +
      BestAndMedian(Paints[2]));
  return 0;
}

int Show(int argc, char **argv) {
  return RunWithOwnProfile(argc, argv, [&](const QString &Home) {
    return ShowRounds(QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath(), Home);
  });
}

} // namespace

// The main window as the program builds it at 1920 x 1080, started on no folder with the
// settings Setup changes stored first; its frame, null when it was not built.
TMainFrame *StartMainWindow(TMainWin &Win, const std::function<void(TProgramSettings &S)> &Setup) {
  {
    TMainWin Loader;
    Loader.ChooseSettingsFolder();
    Loader.LoadSettings();
    TProgramSettings &S = *Loader.ProgramSettings();
    S.LaunchMode = 0;
    S.StartUpFolder = QStringLiteral("0");
    if (Setup)
      Setup(S);
    Loader.SaveSettings();
  }
  Win.FormCreate({});
  Win.resize(1920, 1080);
  Win.show();
  Win.LoadingTimerTimer(Win.LoadingTimer);
  return Win.MainFrame();
}

// A profile of its own in temporary XDG folders, an offscreen application, the image core.
int RunWithOwnProfile(int argc, char **argv, const std::function<int(const QString &Home)> &Verb) {
  QTemporaryDir Home;
  if (!Home.isValid())
    return Fail(QStringLiteral("no temporary folder"));
  for (const char *Name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
    const QString Folder = Home.path() + u'/' + QLatin1String(Name);
    QDir().mkpath(Folder);
    qputenv(Name, QFile::encodeName(Folder));
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  TApplication App(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tallowick"));
  InitPlatform();
  return RunInImageCore([&] { return Verb(Home.path()); });
}

// ThumbsVerb.cpp
int Thumbs(const QStringList &Args);
int Photos(const QStringList &Args);
// BatchVerb.cpp
int Batch(int argc, char **argv);
// SaveOptsVerb.cpp
int SaveOpts(int argc, char **argv);
int AdjustStep(int argc, char **argv);
// SlideshowVerb.cpp
int Slideshow(const QStringList &Args);
// QuickLaunchVerb.cpp
int QuickLaunch(int argc, char **argv);
// RenameVerb.cpp
int Rename(int argc, char **argv);
// ContactSheetVerb.cpp
int ContactSheet(int argc, char **argv);
// DownloadVerb.cpp
int Download(const QStringList &Args);
// MasksVerb.cpp
int Masks(int argc, char **argv);
// BrowseVerb.cpp
int Browse(int argc, char **argv);

int main(int argc, char **argv) {
  if (argc >= 2 && std::strcmp(argv[1], "show") == 0)
    return argc == 3 ? Show(argc, argv) : Usage();
  if (argc >= 2 && std::strcmp(argv[1], "browse") == 0)
    return argc == 3 ? Browse(argc, argv) : Usage();
  if (argc >= 2 && std::strcmp(argv[1], "rename") == 0)
    return Rename(argc, argv);
  if (argc >= 2 && (std::strcmp(argv[1], "batch") == 0 || std::strcmp(argv[1], "saveopts") == 0 ||
                    std::strcmp(argv[1], "adjuststep") == 0)) {
    const int R = RunInImageCore([&] {
      return std::strcmp(argv[1], "batch") == 0      ? Batch(argc, argv)
             : std::strcmp(argv[1], "saveopts") == 0 ? SaveOpts(argc, argv)
                                                     : AdjustStep(argc, argv);
    });
    return R == 2 ? Usage() : R;
  }
  if (argc >= 2 && std::strcmp(argv[1], "contactsheet") == 0) {
    const int R = ContactSheet(argc, argv);
    return R == 2 ? Usage() : R;
  }
  if (argc >= 2 && std::strcmp(argv[1], "masks") == 0) {
    const int R = Masks(argc, argv);
    return R == 2 ? Usage() : R;
  }
  if (argc >= 2 && std::strcmp(argv[1], "quicklaunch") == 0) {
    if (argc != 3)
      return Usage();
    return RunInImageCore([&] { return QuickLaunch(argc, argv); });
  }
  QCoreApplication App(argc, argv);
  const QStringList Args = App.arguments().mid(1);
  const QString Command = Args.value(0);
  if (!((Command == QLatin1String("scan") && (Args.size() == 2 || Args.size() == 3)) ||
        (Command == QLatin1String("download") && Args.size() == 3) ||
        (Command == QLatin1String("thumbs") && (Args.size() == 3 || Args.size() == 4)) ||
        (Command == QLatin1String("photos") && Args.size() == 3) ||
        (Command == QLatin1String("slideshow") && (Args.size() == 5 || Args.size() == 6))))
    return Usage();
  if (Command == QLatin1String("scan"))
    return Scan(Args);
  return RunInImageCore([&] {
    return Command == QLatin1String("download")    ? Download(Args)
           : Command == QLatin1String("thumbs")    ? Thumbs(Args)
           : Command == QLatin1String("slideshow") ? Slideshow(Args)
                                                   : Photos(Args);
  });
}
