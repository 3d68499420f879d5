#pragma once
// One file of a memory-card download (TMCOject) and the options that name and place it. Plain
// data, no widgets; shared by the download windows and twbench.

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/base/DateTime.h"

// What a verified copy of this run left behind, so that deleting the original can check that
// nothing changed since.
struct TCopyRecord {
  bool Valid = false;
  uint64_t DestDev = 0, DestIno = 0;
  int64_t DestSize = -1;
  int64_t DestMTimeNs = 0;
  int64_t SourceSize = -1;      // folder source
  int64_t SourceMTimeNs = 0;
};

struct TMCOject {
  QString SourceName; // folder: full path; camera: the item's file name
  QString SourceBase; // SourceName without its extension
  int64_t FileSize = 0;
  QString DateText;   // "yyyy-mm-dd hh:nn:ss"
  QString DestName;
  int Status = 0;     // see TItemStatus
  TDateTime FileDate = 0;
  QString SeqNumber;
  bool Copied = false;
  int WiaItem = -1;   // camera item index; -1 for folder sources
  TCopyRecord Record;
  int Why = 0;        // TWhy of a failed or skipped item
  int WhyError = 0;   // errno behind whRead and whWrite
};

using TMCItems = std::vector<std::unique_ptr<TMCOject>>;

enum TItemStatus {
  stNew = 0,
  stDownloaded = 1, // before this run: same name, size and time
  stDiffSize = 2,
  stDiffTime = 3,
  stCopied = 10,
  stReplaced = 11,
  stSkipped = 12,
  stFailed = 13,
};

// Why an item failed or was skipped in a run.
enum TWhy {
  whNone = 0,
  whSourceGone = 1, // the card or camera went away
  whExists = 2,     // a file of the new name was there before (skipped)
  whSameName = 3,   // another file of this run took the new name (skipped)
  whRead = 4,       // reading the original failed
  whWrite = 5,      // writing the copy failed
};

// The choices of the download window that decide names and folders.
struct TDownloadOptions {
  bool Rename = false;      // "Rename file names"
  QString Template;         // trimmed
  int ExtCase = 0;          // 0 no change, 1 lower, 2 upper
  int SNMode = 0;           // SNStartsFrom index 0-4
  int SNStart = 1;          // SNEdit
  int SubFolderScheme = 3;  // 0-7
  QString FixedDest;        // given by the opener; empty when none
  QString Base;             // destination base folder, ending in "/"
};

// The wanted and excluded extensions (upper case, with the dot).
struct TExtensionLists {
  QStringList Wanted, Excluded;
  bool All = false;         // filter "*.*"
  bool FilterUsed = false;
  bool Accepts(const QString &UpperExt) const;
};
