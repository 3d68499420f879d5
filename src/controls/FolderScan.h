#pragma once
// The folder scan of the browser: one directory read into folder and file records, the
// extension filters of the content choice, and the texts of the list's report columns. Qt Core
// only, so that the browser and twbench share one code. Any thread; no shared state.

#include <cstdint>
#include <memory>
#include <vector>

#include <QSet>
#include <QString>
#include <QStringList>

#include "controls/MyMCThumbnail.h"

using TRecordList = std::vector<std::unique_ptr<TMyMCThumbnail>>;

// The upper-case extensions with dot that the browser lists for a BrowserContent value: 0 the
// image file types (ImageFileTypes), 1 the 5 video types, 2 both (images first), anything else
// none.
QStringList ExtensionFilterFor(int BrowserContent);
// The upper-cased extension of a name with its dot (from the last "."), empty when none.
QString UpperExtension(const QString &Name);

struct TScanOptions {
  bool ShowHidden = false;  // dot-names too
  int ShowFolders = 0;      // 2: no folders
  QSet<QString> Extensions; // upper-case, with dot
  bool TaggedOnly = false;  // no folders, and only files whose exact name is in TaggedNames
  QSet<QString> TaggedNames;
};

struct TScanResult {
  TRecordList Folders;
  TRecordList Files;
  int Error = 0; // errno when the folder could not be read (the lists are then empty)
};

// Reads Folder (opendir/readdir, then fstatat on the raw names, following links). An entry
// whose stat fails (dangling link, link loop) is skipped. Each kept entry becomes a record:
// FolderPath = Folder with "/", the name, IsFolder, FileSize (files), FileTime (UTC DOS time of
// the last write), CustomIndex -1. Names that do not decode are kept and marked. Unsorted.
TScanResult EnumerateFolder(const QString &Folder, const TScanOptions &Options);

// The 37 image-type names by ImageType code ("N/A", "TIFF", ... "MOV").
const QStringList &ImageTypeNames();

// "yyyy-mm-dd hh:nn:ss" in local time of a UTC DOS date-time (1980-01-01 00:00:00 for an
// invalid one).
QString ItemDateText(int32_t UtcDosTime);
// "yyyy-mm-dd hh:nn:ss" in local time of seconds since 1970-01-01 UTC: the second that ls shows.
QString ItemDateTextOfSeconds(int64_t Seconds);
// Size in KB rounded up, thousands separated, "KB" without a blank.
QString ItemSizeText(int64_t Size);

// The four report texts after Filename: Type, Dimension, Size, Date.
struct TItemTexts {
  QString Type, Dimension, Size, Date;
  friend bool operator==(const TItemTexts &, const TItemTexts &) = default;
};
// As the scan sets them: folders "", "", "", date; files "", "", size, date.
TItemTexts ScanItemTexts(const TMyMCThumbnail &R);
// From the record: Type and Dimension only once ThumbReady ("VIDEO" for types from 50, " "
// for other unknown codes; "W x H" when both are set).
TItemTexts RecordItemTexts(const TMyMCThumbnail &R);
// The thumbnail view's tip: "@" + name, then (CR-separated) the date, "W x H (MP MP)  type" and
// FormatFileSize with a blank for files; a folder's date only when its time is above 0.
QString InfoTipText(const TMyMCThumbnail &R);
