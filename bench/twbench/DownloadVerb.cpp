// twbench download SRC DST: SRC's photos downloaded into DST by the memory-card download's own
// core, as its dialog runs it: template "$Y-$M-$D_####", sub-folders "Year \ Date", EXIF dates
// from the files' headers, verified copies, no questions (a clash takes the next number). The
// wall time and the counts go to stdout; the exit code is 0 when every file arrived.

#include <cstdio>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>

#include "tools/download/DownloadNaming.h"
#include "tools/download/DownloadPlan.h"
#include "tools/download/DownloadRun.h"

int Download(const QStringList &Args) {
  if (Args.size() != 3) {
    std::fprintf(stderr, "usage: twbench download SRC DST\n");
    return 2;
  }
  const QString Source = QFileInfo(Args[1]).absoluteFilePath(), Dest = QFileInfo(Args[2]).absoluteFilePath();
  if (!QFileInfo(Source).isDir()) {
    std::fprintf(stderr, "twbench download: no folder %s\n", qPrintable(Source));
    return 1;
  }
  QElapsedTimer Clock;
  Clock.start();
  TDownloadOptions O;
  O.Rename = true;
  O.Template = QStringLiteral("$Y-$M-$D_####");
  O.SubFolderScheme = 3; // Year \ Date
  O.Base = Dest.endsWith(u'/') ? Dest : Dest + u'/';
  TMCItems Items = ScanFolder(Source, BuildExtensionLists(false, QString()), false);
  TNextNumbers Numbers;
  TPrepareHooks Hooks;
  Hooks.ExifDate = ExifDateFromHeader;
  Hooks.ExifThreads = TDownloadRun::DefaultCopyWorkers();
  Hooks.Cancelled = [] { return false; };
  PrepareDownload(Items, O, true, true, Numbers, Hooks);
  const qint64 Prepared = Clock.elapsed();
  TDownloadRun Run(O, Items, true, Source);
  Run.AskDuplicate = [](const TMCOject &, const QString &) { return 1; };
  const TDownloadRun::TEnd End = Run.CopyItems();
  std::printf("download %lld ms (prepare %lld ms): %d transferred, %d replaced, %d skipped, %d failed\n",
              static_cast<long long>(Clock.elapsed()), static_cast<long long>(Prepared), Run.Transferred, Run.Replaced,
              Run.Skipped, Run.Failed);
  return End == TDownloadRun::Finished && Run.Failed == 0 ? 0 : 1;
}
