#pragma once
// Preparation of a memory-card download: the folder scan, dates, order, sequence numbers, new
// names and what is already at the destination. Widget-free; the caller lets events through.

#include <functional>

#include <QString>

#include "tools/download/DownloadItem.h"

class TNextNumbers;

// Every accepted file under Folder (recursive; hidden files only with ShowHidden). A folder takes
// part when the filter is "*.*" or one of its files has a wanted extension.
TMCItems ScanFolder(const QString &Folder, const TExtensionLists &Lists, bool ShowHidden);

// The percent the preparation line shows for item I of N, or -1 when it stays as it was.
int PercentStep(int I, int N, int &LastShown);

// Natural order of the upper-cased source paths.
void SortItemsBySource(TMCItems &Items);
// Earlier FileDate first, equal dates by source name.
void SortItemsByDate(TMCItems &Items);
// A run of items with the same base name takes the first one's date (raw file and its JPEG).
void ShareCompanionDates(TMCItems &Items);

// Sequence numbers by the start mode (Options.SNMode), in the items' order.
void NumberItems(TMCItems &Items, const TDownloadOptions &Options, TNextNumbers &Numbers);

// What is at Dest compared with a source of Size bytes and modification time SourceTime:
// stNew (nothing), stDownloaded (same size, times within 2 s), stDiffTime, stDiffSize.
int DestinationStatus(const QString &Dest, int64_t Size, TDateTime SourceTime);

// DestName, size, date text and status of every item (stops early when Cancelled answers true),
// then, with SkipDownloaded, drops the items downloaded before.
void PlanItems(TMCItems &Items, const TDownloadOptions &Options, bool FolderSource, bool SkipDownloaded,
               const std::function<bool()> &Cancelled);

// The EXIF date of a JPEG file (0 when none), from its header sections only, read through a
// buffer.
TDateTime ExifDateFromHeader(const QString &File);

// The whole preparation of a folder download as the dialog runs it: EXIF dates of JPEG files
// (ExifDate gives 0 when none), companion dates, order, numbers and plan. Progress gets the
// percent to show; Cancelled is asked after every item. False when cancelled. With ExifThreads
// above 1, that many threads call ExifDate (which must then be safe on any thread) ahead of the
// item the progress has reached.
struct TPrepareHooks {
  std::function<TDateTime(const QString &File)> ExifDate;
  int ExifThreads = 1;
  std::function<void(int Percent)> Progress;
  std::function<bool()> Cancelled;
};
bool PrepareDownload(TMCItems &Items, const TDownloadOptions &Options, bool FolderSource, bool SkipDownloaded,
                     TNextNumbers &Numbers, const TPrepareHooks &Hooks);
