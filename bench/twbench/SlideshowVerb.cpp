// twbench slideshow FOLDER OUT W H [nothumbs]: FOLDER's images (not its sub-folders, natural
// order) built into the slideshow program OUT as the builder window's Create does with its
// defaults (JPEG quality 85, EXIF kept, initial window with its Browse button, so thumbnails),
// fitted into W x H. The player is the vadi.db beside twbench. Wall time and sizes to stdout.

#include <algorithm>
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include "platform/base/strnatcmp.h"
#include "slideshow/SSExeBuilder.h"

int Slideshow(const QStringList &Args) {
  const QString Folder = QFileInfo(Args[1]).absoluteFilePath();
  bool OkW = false, OkH = false;
  const int W = Args[3].toInt(&OkW), H = Args[4].toInt(&OkH);
  if (!QFileInfo(Folder).isDir() || !OkW || !OkH || W < 1 || H < 1) {
    std::fprintf(stderr, "twbench slideshow: no folder %s or a bad size\n", qPrintable(Folder));
    return 1;
  }
  static const QStringList Filter = {"*.jpg", "*.jpeg", "*.jpe", "*.png", "*.tif", "*.tiff", "*.bmp", "*.gif"};
  QStringList Names = QDir(Folder).entryList(Filter, QDir::Files, QDir::NoSort);
  std::sort(Names.begin(), Names.end(), [](const QString &A, const QString &B) {
    return NatCompareText(A.toUpper(), B.toUpper()) < 0;
  });
  TSSExeBuildJob Job;
  Job.StubFile = QCoreApplication::applicationDirPath() + QStringLiteral("/vadi.db");
  Job.Target = QFileInfo(Args[2]).absoluteFilePath();
  for (const QString &Name : Names)
    Job.Images << Folder + QLatin1Char('/') + Name;
  Job.Width = W;
  Job.Height = H;
  Job.Quality = 85;
  Job.KeepExif = true;
  Job.Style = 0;
  Job.ViewButton = !(Args.size() > 5 && Args[5] == QLatin1String("nothumbs"));
  Job.Title = QStringLiteral("Benchmark");
  QElapsedTimer T;
  T.start();
  TSSExeBuilder Builder;
  const TSSExeBuildResult R = Builder.Build(Job);
  if (R.Status != TSSExeBuildStatus::Ok) {
    std::fprintf(stderr, "twbench slideshow: build failed (%d) %s\n", int(R.Status), qPrintable(R.Error));
    return 1;
  }
  std::printf("slideshow: %d files, %d threads, thumbnails %s, in %.1f ms, %lld bytes, %d left out\n",
              int(Names.size()), QThread::idealThreadCount(), Job.ViewButton ? "on" : "off",
              double(T.nsecsElapsed()) / 1e6, static_cast<long long>(R.Size), int(R.LeftOut.size()));
  return R.LeftOut.isEmpty() ? 0 : 1;
}
