#pragma once
// Natural-order compare of names: runs of digits compare by value (leading zeros ignored),
// punctuation sorts in a fixed order of its own before digits and letters. Case-sensitive:
// callers that sort names upper-case both first, as the list comparators below do.

#include <cstdint>

#include <QString>
#include <QStringView>

#include "DateTime.h"

// -1, 0 or 1. A zero character ends a text.
int NatCompareText(const QString &A, const QString &B);
// Compares the digit runs at the start of A and B: the longer run is the larger number; runs of
// equal length are decided by their first differing digit. -1, 0 or 1.
int NatCompareRight(QStringView A, QStringView B);

// An entry of a file list sorted by the batch windows.
struct TFileSortItem {
  QString Name; // file name or path; only its last component gives the extension
  int64_t Size = 0;
  TDateTime Time = 0; // last modification
};

// Comparators for a list sort: below 0, 0 or above 0. Names compare upper-cased with
// NatCompareText; equal sizes, times or types fall back to the name.
int CompareItemsByName(const TFileSortItem &A, const TFileSortItem &B);
int CompareItemsBySize(const TFileSortItem &A, const TFileSortItem &B);
int CompareItemsByDate(const TFileSortItem &A, const TFileSortItem &B);
int CompareItemsByType(const TFileSortItem &A, const TFileSortItem &B);
int CompareItemsByNameDesc(const TFileSortItem &A, const TFileSortItem &B);
int CompareItemsBySizeDesc(const TFileSortItem &A, const TFileSortItem &B);
int CompareItemsByDateDesc(const TFileSortItem &A, const TFileSortItem &B);
int CompareItemsByTypeDesc(const TFileSortItem &A, const TFileSortItem &B);

// The comparator of a batch window's sort choice: 1 name, 2 size, 3 date, 4 type, 5..8 the
// same descending; nullptr for 0 (unsorted) and other values.
using TFileSortCompare = int (*)(const TFileSortItem &, const TFileSortItem &);
TFileSortCompare FileSortCompareOf(int SortChoice);
