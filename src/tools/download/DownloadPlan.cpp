/*
 * Builds the list of files for a download and works out for each one its date, number, new name
 * and whether it is already at the destination. ScanFolder makes the items; PrepareDownload then
 * takes them through EXIF dates, companion dates, date order, numbering and planning. Each step
 * edits the shared item list in place and leans on the one before: numbering compares neighbours,
 * so it needs the sorted order, and planning names the numbered items. EXIF headers may be read on
 * several threads, but the items themselves are changed on the calling thread alone.
 */
#include "DownloadPlan.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <QDir>
#include <QFileInfo>

#include "formats/exif/ImageInfo.h"
#include "formats/exif/ImgData.h"
#include "imagecore/PxBufferedReadStream.h"
#include "platform/base/FileStream.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/strnatcmp.h"
#include "tools/download/DownloadNaming.h"

namespace {

// The extension keeps its dot and starts at the last one: "a.tar.gz" gives ".GZ", and a name
// without a dot gives an empty string.
QString UpperExt(const QString &Name) {
  const qsizetype Dot = Name.lastIndexOf(u'.');
  return Dot < 0 ? QString() : Name.mid(Dot).toUpper();
}

void ScanInto(const QString &Folder, const TExtensionLists &Lists, bool ShowHidden, TMCItems &Items, int Depth) {
  // Folders more than 64 levels below the start are left out without an error.
  if (Depth > 64)
    return;
  QDir::Filters Filter = QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot;
  if (ShowHidden)
    Filter |= QDir::Hidden | QDir::System;
  const QFileInfoList Entries = QDir(Folder).entryInfoList(Filter, QDir::Name);
  bool TakesPart = Lists.All;
  // This needs a pass of its own: one wanted file lets the whole folder take part, including files
  // listed before it. Subfolders are entered either way and decide for themselves.
  for (const QFileInfo &E : Entries)
    if (!TakesPart && E.isFile() && Lists.Wanted.contains(UpperExt(E.fileName())))
      TakesPart = true;
  for (const QFileInfo &E : Entries) {
    if (E.isDir()) {
      if (!E.isSymLink()) // a linked folder could lead back up the tree
        ScanInto(E.filePath(), Lists, ShowHidden, Items, Depth + 1);
      continue;
    }
    if (!TakesPart || !Lists.Accepts(UpperExt(E.fileName())))
      continue;
    auto Item = std::make_unique<TMCOject>();
    Item->SourceName = E.filePath();
    // Path and name without the extension, so "/card/IMG_1.CR2" and "/card/IMG_1.JPG" share the
    // base "/card/IMG_1". Date sharing and numbering recognise companion files by it.
    Item->SourceBase = E.path() + u'/' + E.fileName().left(E.fileName().size() - UpperExt(E.fileName()).size());
    Item->FileDate = QDateTimeToDateTime(E.lastModified());
    Items.push_back(std::move(Item));
  }
}

QString DayText(TDateTime D) {
  return FormatDateTime(QStringLiteral("yyyy-mm-dd"), D);
}

} // namespace

TMCItems ScanFolder(const QString &Folder, const TExtensionLists &Lists, bool ShowHidden) {
  TMCItems Items;
  ScanInto(RemoveTrailingBackslash(Folder), Lists, ShowHidden, Items, 0);
  return Items;
}

int PercentStep(int I, int N, int &LastShown) {
  if (N <= 0)
    return -1;
  // Only multiples of 5 that differ from the last one shown get through. With N = 40, item 1 gives
  // 5; with N = 3 the values are 33, 67 and 100, so just the 100 shows. With N = 1000, item 994
  // rounds 99.5 up to 100 but is held back, as 100 belongs to the last item.
  const int Percent = int(std::lround((I + 1) * 100.0 / N));
  if (Percent == LastShown || Percent % 5 != 0 || (Percent >= 100 && I != N - 1))
    return -1;
  LastShown = Percent;
  return Percent;
}

void SortItemsBySource(TMCItems &Items) {
  std::stable_sort(Items.begin(), Items.end(), [](const auto &A, const auto &B) {
    return NatCompareText(A->SourceName.toUpper(), B->SourceName.toUpper()) < 0;
  });
}

void SortItemsByDate(TMCItems &Items) {
  std::stable_sort(Items.begin(), Items.end(), [](const auto &A, const auto &B) {
    if (A->FileDate != B->FileDate)
      return A->FileDate < B->FileDate;
    return NatCompareText(A->SourceName.toUpper(), B->SourceName.toUpper()) < 0;
  });
}

void ShareCompanionDates(TMCItems &Items) {
  // Looks at direct neighbours, so files of one base must already stand together. Since the
  // previous item may just have received its date, the first date travels down the whole run.
  for (size_t I = 1; I < Items.size(); ++I)
    if (Items[I]->SourceBase.toUpper() == Items[I - 1]->SourceBase.toUpper())
      Items[I]->FileDate = Items[I - 1]->FileDate;
}

void NumberItems(TMCItems &Items, const TDownloadOptions &Options, TNextNumbers &Numbers) {
  if (Items.empty())
    return;
  const int M = Options.SNMode;
  // Modes 3 and 4 start from SNStart, though mode 4 shows the digits of the source name instead of
  // the counter. Mode 1 restarts at 1 on a new day, mode 2 asks Numbers for each destination
  // folder, and the rest count on from 1.
  int64_t Number = M == 3 || M == 4 ? Options.SNStart : 1;
  if (M == 2)
    Number = Numbers.NextNumberInFolder(MakeDestinationFolder(Options, *Items[0]));
  auto Seq = [M, &Number](const TMCOject &Item) {
    return M == 4 ? TrailingDigits(Item.SourceBase, 0) : QString::number(Number);
  };
  Items[0]->SeqNumber = Seq(*Items[0]);
  for (size_t I = 1; I < Items.size(); ++I) {
    TMCOject &Prev = *Items[I - 1], &Cur = *Items[I];
    // Companions share a number and use up none: in mode 3 with SNStart 100, IMG_1.CR2, IMG_1.JPG
    // and IMG_2.JPG of one folder get 100, 100 and 101. Their dates must match too, which is why
    // dates are shared before numbering.
    if (Cur.FileDate == Prev.FileDate && Cur.SourceBase.toUpper() == Prev.SourceBase.toUpper()) {
      Cur.SeqNumber = Prev.SeqNumber;
      continue;
    }
    if (M == 1 && DayText(Cur.FileDate) != DayText(Prev.FileDate))
      Number = 1;
    else if (M == 2)
      Number = Numbers.NextNumberInFolder(MakeDestinationFolder(Options, Cur));
    else
      ++Number;
    Cur.SeqNumber = Seq(Cur);
  }
}

int DestinationStatus(const QString &Dest, int64_t Size, TDateTime SourceTime) {
  const QFileInfo D(Dest);
  if (!D.exists())
    return stNew;
  // Size is judged before time, so a file that differs in both reports stDiffSize.
  if (D.size() != Size)
    return stDiffSize;
  // Date values count in days, hence the factor. The extra 1e-3 absorbs rounding in the day
  // fraction, so a gap of exactly 2 s still passes.
  const double Seconds = std::abs(QDateTimeToDateTime(D.lastModified()) - SourceTime) * SecsPerDay;
  return Seconds <= 2.0 + 1e-3 ? stDownloaded : stDiffTime;
}

void PlanItems(TMCItems &Items, const TDownloadOptions &Options, bool FolderSource, bool SkipDownloaded,
               const std::function<bool()> &Cancelled) {
  for (auto &P : Items) {
    // Stopping here leaves the remaining items unplanned and also bypasses the removal of
    // downloaded items below.
    if (Cancelled && Cancelled())
      return;
    TMCOject &Item = *P;
    Item.DestName = MakeDestinationFolder(Options, Item) + MakeNewFileName(Options, Item, 0, false);
    if (FolderSource) {
      const QFileInfo S(Item.SourceName);
      Item.FileSize = S.exists() ? S.size() : -1;
      // The file's own modification time is compared, not FileDate, which may hold the EXIF date
      // by now.
      const TDateTime Modified = QDateTimeToDateTime(S.lastModified());
      Item.DateText = S.exists() ? FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), Modified) : QString();
      Item.Status = S.exists() ? DestinationStatus(Item.DestName, Item.FileSize, Modified) : stNew;
    } else {
      Item.Status = DestinationStatus(Item.DestName, Item.FileSize, Item.FileDate);
    }
  }
  if (SkipDownloaded)
    std::erase_if(Items, [](const auto &P) { return P->Status == stDownloaded; });
}

TDateTime ExifDateFromHeader(const QString &File) {
  try {
    // Buffered: the section walk reads a few bytes at a time and stops at the image data.
    TFileStream F(File, fmOpenRead | fmShareDenyNone);
    TPxBufferedReadStream S(&F, 16384);
    TimgData Data;
    if (!Data.ReadJpegSections(&S) || !Data.HasExif())
      return 0;
    const TDateTime D = Data.ExifObj()->GetDateTimeOriginal();
    return D > 0 ? D : 0;
  } catch (...) {
    // Any failure to open or parse counts as "no date". That also keeps exceptions off the
    // read-ahead threads, where an escaping one would end the process.
    return 0;
  }
}

namespace {

bool IsJpeg(const QString &Name) {
  const QString Ext = UpperExt(Name);
  return Ext == u".JPG" || Ext == u".JPEG";
}

// The EXIF dates of the JPEG items, read on a few threads ahead of the one asked for.
class TExifReadAhead {
public:
  // The names are copied before the first thread starts, so the workers never touch the items and
  // the caller may change dates meanwhile. Read is kept by reference and must outlive this object.
  TExifReadAhead(const TMCItems &Items, const std::function<TDateTime(const QString &)> &Read, int Threads)
      : FRead(Read), FNames(Items.size()), FDates(Items.size(), 0), FReady(Items.size(), 0) {
    for (size_t I = 0; I < Items.size(); ++I)
      if (IsJpeg(Items[I]->SourceName))
        FNames[I] = Items[I]->SourceName;
    for (int T = 0; T < Threads; ++T)
      FThreads.emplace_back([this] { Work(); });
  }
  ~TExifReadAhead() {
    // Workers finish the read they are in and take no further item, so the wait is at most one
    // read per thread.
    FStop = true;
    for (std::thread &T : FThreads)
      T.join();
  }
  TExifReadAhead(const TExifReadAhead &) = delete;
  TExifReadAhead &operator=(const TExifReadAhead &) = delete;

  // Item I's date (0 when none), waiting for it.
  TDateTime Date(size_t I) {
    std::unique_lock<std::mutex> Lock(FLock);
    FDone.wait(Lock, [&] { return FReady[I] != 0; });
    return FDates[I];
  }

private:
  void Work() {
    // The atomic counter gives each index to one thread, in rising order, so the items asked for
    // first are also read first.
    for (size_t I; !FStop && (I = FNext++) < FNames.size();) {
      // The read runs outside the lock, so that files are read in parallel. Items that are no JPEG
      // are marked ready with 0, or Date would wait for them forever.
      const TDateTime D = FNames[I].isEmpty() ? 0 : FRead(FNames[I]);
      const std::lock_guard<std::mutex> Lock(FLock);
      FDates[I] = D;
      FReady[I] = 1;
      FDone.notify_all();
    }
  }

  const std::function<TDateTime(const QString &)> &FRead;
  std::vector<QString> FNames; // empty for items that are no JPEG
  std::vector<TDateTime> FDates;
  std::vector<char> FReady;
  std::mutex FLock;
  std::condition_variable FDone;
  std::atomic<size_t> FNext{0};
  std::atomic<bool> FStop{false};
  std::vector<std::thread> FThreads;
};

} // namespace

bool PrepareDownload(TMCItems &Items, const TDownloadOptions &Options, bool FolderSource, bool SkipDownloaded,
                     TNextNumbers &Numbers, const TPrepareHooks &Hooks) {
  auto Cancelled = [&Hooks] { return Hooks.Cancelled && Hooks.Cancelled(); };
  if (FolderSource) {
    // Declared inside this block so that the threads are joined before the list is sorted, and
    // also on the cancelled return.
    std::unique_ptr<TExifReadAhead> Ahead;
    if (Hooks.ExifDate && Hooks.ExifThreads > 1 && Items.size() > 1)
      Ahead = std::make_unique<TExifReadAhead>(Items, Hooks.ExifDate,
                                               int(std::min(size_t(Hooks.ExifThreads), Items.size())));
    int Last = -1;
    const int N = int(Items.size());
    for (int I = 0; I < N; ++I) {
      if (const int P = PercentStep(I, N, Last); P >= 0 && Hooks.Progress)
        Hooks.Progress(P);
      if (Cancelled())
        return false;
      TMCOject &Item = *Items[size_t(I)];
      if (!IsJpeg(Item.SourceName) || !Hooks.ExifDate)
        continue;
      // An item without a usable EXIF date keeps the date it came with.
      if (const TDateTime D = Ahead ? Ahead->Date(size_t(I)) : Hooks.ExifDate(Item.SourceName); D > 0)
        Item.FileDate = D;
    }
  }
  ShareCompanionDates(Items);
  SortItemsByDate(Items);
  NumberItems(Items, Options, Numbers);
  PlanItems(Items, Options, FolderSource, SkipDownloaded, Hooks.Cancelled);
  // Asked once more because PlanItems returns early without telling; a cancelled plan must not
  // pass as complete.
  return !Cancelled();
}
