// twbench browse FOLDER: the browser as the program builds it (offscreen, a temporary profile,
// an empty thumbnail database, window 1920 x 1080) opens FOLDER and waits for every thumbnail.
// Prints the ms to the first full screen (every cell in view has its final thumbnail), the ms to
// the last thumbnail (the thumbnail thread has ended), the peak resident memory and the resident
// memory at the end.

#include <cstdio>

#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QTemporaryDir>
#include <QThread>

#include "app/Application.h"
#include "app/MainWin.h"
#include "browser/MainFrame.h"
#include "browser/FolderNav.h"
#include "browser/ThumbCacheLink.h"
#include "controls/FileListModel.h"
#include "controls/FileListView.h"
#include "controls/MyMCThumbnail.h"
#include "platform/Platform.h"
#include "platform/base/Timer.h"
#include "settings/ProgramSettings.h"

#include "BenchCommon.h"

using namespace twb;

// AppVerbs.cpp
TMainFrame *StartMainWindow(TMainWin &Win, const std::function<void(TProgramSettings &S)> &Setup);

namespace {

long PeakRssKb() {
  rusage U{};
  getrusage(RUSAGE_SELF, &U);
  return U.ru_maxrss;
}

long CurrentRssKb() {
  QFile F(QStringLiteral("/proc/self/statm"));
  if (!F.open(QIODevice::ReadOnly))
    return 0;
  const QList<QByteArray> Parts = F.readAll().split(' ');
  return Parts.size() > 1 ? Parts[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// Every row whose cell lies in the list's viewport has its final thumbnail (and there is one).
bool ScreenFull(TFileListView *List) {
  QListView *V = List->IconView();
  const QRect Area = V->viewport()->rect();
  TFileListModel *M = List->Model();
  int Seen = 0;
  for (int Row = std::max(0, List->TopItemIndex()); Row < M->Count(); ++Row) {
    const QRect Cell = V->visualRect(M->index(Row, 0));
    if (Cell.top() >= Area.bottom())
      break;
    if (!Cell.intersects(Area))
      continue;
    ++Seen;
    if (!M->Record(Row)->ThumbReady)
      return false;
  }
  return Seen > 0;
}

int BrowseFolder(const QString &Folder) {
  TMainWin Win;
  TMainFrame *Fr = StartMainWindow(Win, {});
  if (!Fr)
    return Fail(QStringLiteral("the main frame was not built"));
  QCoreApplication::processEvents();
  const long RssBefore = CurrentRssKb();

  QElapsedTimer T;
  T.start();
  Fr->Rooms().Nav().GoToFolder(Folder);
  double FirstScreen = -1;
  while (true) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (FirstScreen < 0 && ScreenFull(Fr->ListView)) {
      FirstScreen = T.nsecsElapsed() / 1e6;
      // At once: a large folder takes long to finish.
      Out(QStringLiteral("first full screen %1 ms").arg(FirstScreen, 0, 'f', 0));
    }
    if (Fr->Rooms().ThumbLink().ThumbThreadDone() && !Fr->Rooms().ThumbLink().ThumbThread() && FirstScreen >= 0)
      break;
    if (Fr->Rooms().ThumbLink().ThumbThreadDone() && !Fr->Rooms().ThumbLink().ThumbThread() && T.elapsed() > 10000)
      return Fail(QStringLiteral("the thumbnails were not all made"));
    QThread::msleep(1);
  }
  const double Last = T.nsecsElapsed() / 1e6;
  const int Count = Fr->ListView->Model()->Count();
  int Ready = 0;
  for (const TMyMCThumbnail *R : Fr->ListView->Model()->Records())
    Ready += R->ThumbReady ? 1 : 0;
  Out(QStringLiteral("%1 files (%2 with thumbnails): first full screen %3 ms, last thumbnail %4 ms, peak RSS %5 MB, "
                     "RSS at the end %6 MB (before the folder %7 MB)")
          .arg(Count)
          .arg(Ready)
          .arg(FirstScreen, 0, 'f', 0)
          .arg(Last, 0, 'f', 0)
          .arg(PeakRssKb() / 1024)
          .arg(CurrentRssKb() / 1024)
          .arg(RssBefore / 1024));
  return 0;
}

} // namespace

// AppVerbs.cpp
int RunWithOwnProfile(int argc, char **argv, const std::function<int(const QString &Home)> &Verb);

int Browse(int argc, char **argv) {
  return RunWithOwnProfile(argc, argv, [&](const QString &) {
    const QString Folder = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    if (!QFileInfo(Folder).isDir())
      return Fail(QStringLiteral("no folder %1").arg(Folder));
    return BrowseFolder(Folder);
  });
}
