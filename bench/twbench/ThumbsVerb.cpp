// twbench thumbs FOLDER DBFILE [SIZEINDEX]: every thumbnail of FOLDER made into a fresh
// database (made before the timing) as the update thread makes them (decode workers, one writer,
// one flush), then read back as the lookup reads them (rows and pictures). Both times, and the
// cores used while making ((user + system) / wall), go to stdout.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <unordered_map>

#include <sys/resource.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSize>
#include <QStringList>

#include "PhotoImage.h"
#include "controls/FolderScan.h"
#include "imagecore/ImgIO.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/OstrelUtils.h"
#include "thumbdb/ThumbCache.h"
#include "thumbdb/ThumbMaker.h"
#include "thumbdb/UpdateThumbsThread.h"
#include "thumbdb/engine/MiniDB.h"

namespace {

void Line(const QString &Text) {
  std::fputs((Text + u'\n').toUtf8().constData(), stdout);
}

// The JPEG at Path with an EXIF block of one Orientation after its SOI.
bool AddOrientation(const QString &Path, int Orientation) {
  QFile F(Path);
  if (!F.open(QIODevice::ReadOnly))
    return false;
  QByteArray J = F.readAll();
  F.close();
  QByteArray Tiff("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\0\0\0\0\0\0\0\0", 26);
  Tiff[18] = char(Orientation);
  const QByteArray Body = QByteArray("Exif\0\0", 6) + Tiff;
  QByteArray Seg("\xFF\xE1", 2);
  Seg.append(char((Body.size() + 2) >> 8)).append(char((Body.size() + 2) & 0xFF)).append(Body);
  J.insert(2, Seg);
  return F.open(QIODevice::WriteOnly | QIODevice::Truncate) && F.write(J) == J.size();
}

// User plus system time of the process so far, in ms.
double CpuMs() {
  rusage U{};
  getrusage(RUSAGE_SELF, &U);
  return (U.ru_utime.tv_sec + U.ru_stime.tv_sec) * 1e3 + (U.ru_utime.tv_usec + U.ru_stime.tv_usec) / 1e3;
}

} // namespace

// twbench photos FOLDER COUNT: photo-like JPEGs of 8 to 14 megapixels (quality 90, 4:2:0), every
// fourth turned by an EXIF orientation.
int Photos(const QStringList &Args) {
  bool Ok = false;
  const int Count = Args[2].toInt(&Ok);
  if (!Ok || Count < 1)
    return 2;
  static const QSize Sizes[] = {{3456, 2304}, {4000, 3000}, {4288, 2848}, {3264, 2448}, {4608, 3072}, {3000, 4000}};
  if (!QDir().mkpath(Args[1])) {
    std::fputs("twbench: cannot make the folder\n", stderr);
    return 1;
  }
  for (int I = 0; I < Count; ++I) {
    const QSize S = Sizes[I % 6];
    TImgIO IO;
    MakePhotoImage(*IO.WorkBitmap(), S.width(), S.height(), false);
    IO.IOParams()->JPEG_QUALITY = 90;
    IO.IOParams()->JPEG_CROMASUBSAMPLING = 2;
    const QString Path = QStringLiteral("%1/photo%2.jpg").arg(Args[1]).arg(I, 3, 10, QLatin1Char('0'));
    try {
      IO.SaveToFileJpeg(Path);
    } catch (...) {
      std::fprintf(stderr, "twbench: cannot write %s\n", qPrintable(Path));
      return 1;
    }
    if (IO.AbortFlag() || (I % 4 == 3 && !AddOrientation(Path, I % 8 == 3 ? 6 : 8)))
      return 1;
  }
  return 0;
}

int Thumbs(const QStringList &Args) {
  const QString Folder = AddTrailingBackslash(QFileInfo(Args[1]).absoluteFilePath());
  const QString DbFile = QFileInfo(Args[2]).absoluteFilePath();
  bool Ok = true;
  const int SizeIndex = Args.size() > 3 ? Args[3].toInt(&Ok) : 4;
  if (!Ok || SizeIndex < 0 || SizeIndex > 4) {
    std::fputs("twbench: SIZEINDEX is 0 to 4\n", stderr);
    return 2;
  }
  TScanOptions O;
  const QStringList Ext = ExtensionFilterFor(0);
  O.Extensions = QSet<QString>(Ext.begin(), Ext.end());
  TScanResult Scan = EnumerateFolder(Folder, O);
  std::sort(Scan.Files.begin(), Scan.Files.end(),
            [](const auto &A, const auto &B) { return A->FileName < B->FileName; });
  std::vector<TThumbItem> Items;
  for (const auto &R : Scan.Files)
    Items.push_back({R->FolderPath, R->FileName, false, false, false, R->NameUndecodable, R->FileSize, R->FileTime});

  QFile::remove(DbFile);
  TThumbCache Cache;
  if (!Cache.CreateThumbDB(DbFile, SizeIndex) || !Cache.OpenFolderCache(Folder)) {
    std::fputs("twbench: cannot create the database\n", stderr);
    return 1;
  }
  const int Widths[] = {60, 80, 120, 160, 200}, Heights[] = {45, 60, 90, 120, 150};

  QElapsedTimer T;
  T.start();
  const double CpuBefore = CpuMs();
  TThumbThreadSetup S;
  S.Items = Items;
  S.Cache = &Cache;
  S.CacheOn = true;
  S.SkipReconcile = true;
  S.ExtensionFilter = O.Extensions;
  S.ThumbnailWidth = Widths[SizeIndex];
  S.ThumbnailHeight = Heights[SizeIndex];
  S.WaitUnlocked = [](const QString &) {}; // nobody writes the files
  std::atomic<bool> Stop{false};
  int Made = 0;
  {
    TUpdateThumbsThread Thread(std::move(S), Stop);
    Thread.Start();
    Thread.WaitFor();
    Made = Thread.Done;
  }
  const double MakeMs = T.nsecsElapsed() / 1e6;
  const double MakeCpuMs = CpuMs() - CpuBefore;
  Cache.CloseAll();

  // Read back as the lookup does: rows in list order, each matched by name, its picture decoded.
  T.start();
  std::unordered_map<QString, size_t> Index;
  for (size_t I = 0; I < Items.size(); ++I)
    Index.emplace(Items[I].FileName, I);
  int Read = 0;
  TThumbCache &Reader = Cache; // the database name is taken once per process
  Reader.Bind(DbFile);
  if (Reader.OpenFolderCache(Folder)) {
    TMiniTable *Table = Reader.CacheDB;
    Table->SetIndexName(QStringLiteral("IDX_ItemNO"));
    TCacheRow Row;
    for (Table->First(); !Table->Eof(); Table->Next()) {
      TThumbCache::ReadCacheRow(Table, Row);
      const auto It = Index.find(Row.FileName);
      if (It == Index.end() || Items[It->second].FileTime != Row.FileTime)
        continue;
      TPxBitmap Picture;
      if (TThumbMaker::LoadJpegBlob(TThumbCache::ReadCacheBlob(Table), Picture))
        ++Read;
    }
  }
  const double ReadMs = T.nsecsElapsed() / 1e6;
  Reader.CloseAll();
  Line(QStringLiteral("made %1 of %2 thumbnails (%3 x %4): %5 ms, cores used %6")
           .arg(Made)
           .arg(Items.size())
           .arg(Widths[SizeIndex])
           .arg(Heights[SizeIndex])
           .arg(MakeMs, 0, 'f', 1)
           .arg(MakeMs > 0 ? MakeCpuMs / MakeMs : 0, 0, 'f', 2));
  Line(QStringLiteral("read %1 thumbnails back: %2 ms").arg(Read).arg(ReadMs, 0, 'f', 1));
  return Made == static_cast<int>(Items.size()) && Read == Made ? 0 : 1;
}
