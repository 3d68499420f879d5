#include "DownloadPlan.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/ImageFileRoutines.h"
#include "formats/exif/ImageInfo.h"
#include "formats/exif/ImgData.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/FileStream.h"
#include "platform/base/strnatcmp.h"
#include "tools/download/DownloadNaming.h"

namespace {

QString UpperExt(const QString &Name) {
  const qsizetype Dot = Name.lastIndexOf(u'.');
  return Dot < 0 ? QString() : Name.mid(Dot).toUpper();
}

void ScanInto(const QString &Folder, const TExtensionLists &Lists, bool ShowHidden, TMCItems &Items, int Depth) {
  if (Depth > 64)
    return;
  QDir::Filters Filter = QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot;
  if (ShowHidden)
    Filter |= QDir::Hidden | QDir::System;
  const QFileInfoList Entries = QDir(Folder).entryInfoList(Filter, QDir::Name);
  bool TakesPart = Lists.All;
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
  for (size_t I = 1; I < Items.size(); ++I)
    if (Items[I]->SourceBase.toUpper() == Items[I - 1]->SourceBase.toUpper())
      Items[I]->FileDate = Items[I - 1]->FileDate;
}

void NumberItems(TMCItems &Items, const TDownloadOptions &Options, TNextNumbers &Numbers) {
  if (Items.empty())
    return;
  const int M = Options.SNMode;
  int64_t Number = M == 3 || M == 4 ? Options.SNStart : 1;
  if (M == 2)
    Number = Numbers.NextNumberInFolder(MakeDestinationFolder(Options, *Items[0]));
  auto Seq = [M, &Number](const TMCOject &Item) {
    return M == 4 ? TrailingDigits(Item.SourceBase, 0) : QString::number(Number);
  };
  Items[0]->SeqNumber = Seq(*Items[0]);
  for (size_t I = 1; I < Items.size(); ++I) {
    TMCOject &Prev = *Items[I - 1], &Cur = *Items[I];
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
  if (D.size() != Size)
    return stDiffSize;
  const double Seconds = std::abs(QDateTimeToDateTime(D.lastModified()) - SourceTime) * SecsPerDay;
  return Seconds <= 2.0 + 1e-3 ? stDownloaded : stDiffTime;
}

void PlanItems(TMCItems &Items, const TDownloadOptions &Options, bool FolderSource, bool SkipDownloaded,
               const std::function<bool()> &Cancelled) {
  for (auto &P : Items) {
    if (Cancelled && Cancelled())
      return;
    TMCOject &Item = *P;
    Item.DestName = MakeDestinationFolder(Options, Item) + MakeNewFileName(Options, Item, 0, false);
    if (FolderSource) {
      const QFileInfo S(Item.SourceName);
      Item.FileSize = S.exists() ? S.size() : -1;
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
  // A camera's EXIF section (at most 64 KiB) follows at most a JFIF section.
  constexpr int64_t Head = int64_t(96) << 10;
  const int Fd = ::open(QFile::encodeName(File).constData(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0)
    return 0;
  TMemoryStream Mem;
  Mem.SetSize(Head);
  const int64_t N = ReadFullyAt(Fd, 0, Mem.Memory(), Head);
  ::close(Fd);
  if (N <= 0)
    return 0;
  Mem.SetSize(N);
  try {
    TimgData Data;
    // A section cut off at the piece's end is not taken: the file is then read as usual.
    if (Data.ReadJpegSections(&Mem) && Data.HasExif()) {
      const TDateTime D = Data.ExifObj()->GetDateTimeOriginal();
      return D > 0 ? D : 0;
    }
  } catch (...) {
  }
  return N < Head ? 0 : ExifDateTimeOfFile(File);
}

bool PrepareDownload(TMCItems &Items, const TDownloadOptions &Options, bool FolderSource, bool SkipDownloaded,
                     TNextNumbers &Numbers, const TPrepareHooks &Hooks) {
  auto Cancelled = [&Hooks] { return Hooks.Cancelled && Hooks.Cancelled(); };
  if (FolderSource) {
    int Last = -1;
    const int N = int(Items.size());
    for (int I = 0; I < N; ++I) {
      if (const int P = PercentStep(I, N, Last); P >= 0 && Hooks.Progress)
        Hooks.Progress(P);
      if (Cancelled())
        return false;
      TMCOject &Item = *Items[size_t(I)];
      const QString Ext = UpperExt(Item.SourceName);
      if ((Ext == u".JPG" || Ext == u".JPEG") && Hooks.ExifDate)
        if (const TDateTime D = Hooks.ExifDate(Item.SourceName); D > 0)
          Item.FileDate = D;
    }
  }
  ShareCompanionDates(Items);
  SortItemsByDate(Items);
  NumberItems(Items, Options, Numbers);
  PlanItems(Items, Options, FolderSource, SkipDownloaded, Hooks.Cancelled);
  return !Cancelled();
}
