#pragma once
// Names, folders and extension filters of the memory-card download. Pure functions on the
// options and one item; no file access except NextNumberInFolder's folder listing.

#include <cstdint>

#include <QHash>
#include <QString>

#include "tools/download/DownloadItem.h"

// Extension lists from the filter check box and text (the built-in 35 and 9 without a filter).
TExtensionLists BuildExtensionLists(bool UseFilter, const QString &Filter);

// The sub-folder of Item's date under Options.Base by the scheme (Base alone for a fixed
// destination, "SPECIFIED folder" and "(None)"); ends in "/".
QString MakeDestinationFolder(const TDownloadOptions &Options, const TMCOject &Item);
// The pattern shown for a scheme ("YYYY \ MM"); empty for 6 and 7.
QString SubFolderPattern(int Scheme);

// The new file name of Item (no folder); N > 0 appends "_N"; Example ignores the naming mode.
QString MakeNewFileName(const TDownloadOptions &Options, const TMCOject &Item, int N, bool Example);

// The last digit run of the file's base name, leading zeros kept; "0" when none and Width > 0.
QString TrailingDigits(const QString &Name, int Width);

// The next free sequence number per destination folder, keyed by the exact path.
class TNextNumbers {
public:
  // The first request for Folder scans it (highest trailing number + 1; runs over 18 digits are
  // ignored); later requests count on.
  int64_t NextNumberInFolder(const QString &Folder);

private:
  QHash<QString, int64_t> FNext;
};

// A camera's item name made safe as a file name: "/", NUL and control characters removed; "."
// and ".." (and nothing) give an empty text.
QString CleanCameraName(const QString &Name);

// The k-th comma-separated value of the download dialog's position text; 0 when missing,
// unreadable, negative or above ScreenWidth.
int ReadDialogPosValue(const QString &Text, int K, int ScreenWidth);
