#pragma once
// Orders of the file list. Scan comparisons sort the folder and the file records apart before
// any item exists; re-sort comparisons order a filled list and put folders first. Names
// compare upper-cased with NatCompareText; names equal once upper-cased fall back to the exact
// name, so every run gives one order. Every other key falls back to the name; a descending
// order is the ascending result negated. Qt Core only; no shared state.

#include <random>
#include <vector>

#include "controls/MyMCThumbnail.h"

// Below 0, 0 or above 0.
using TRecordCompare = int (*)(const TMyMCThumbnail &, const TMyMCThumbnail &);

// Scan comparisons.
int CompareNames(const TMyMCThumbnail &A, const TMyMCThumbnail &B); // CustomIndex, then name
int CompareNamesDesc(const TMyMCThumbnail &A, const TMyMCThumbnail &B);
int CompareSizes(const TMyMCThumbnail &A, const TMyMCThumbnail &B);
int CompareSizesDesc(const TMyMCThumbnail &A, const TMyMCThumbnail &B);
int CompareTypes(const TMyMCThumbnail &A, const TMyMCThumbnail &B);
int CompareTypesDesc(const TMyMCThumbnail &A, const TMyMCThumbnail &B);
int CompareDates(const TMyMCThumbnail &A, const TMyMCThumbnail &B);
int CompareDatesDesc(const TMyMCThumbnail &A, const TMyMCThumbnail &B);

// The scan's comparison for folders or files by LastSortOrder (a custom order: CompareNames);
// nullptr for an order outside 0..9 (not sorted).
TRecordCompare ScanCompareOf(int Order, bool Folders, bool HasCustomOrder);

// Re-sort comparisons: a folder before a file; two folders by name (by date, then name, for
// the date orders); two files by the order's key.
int SortCompareName(const TMyMCThumbnail &A, const TMyMCThumbnail &B);
int SortCompareSize(const TMyMCThumbnail &A, const TMyMCThumbnail &B);
int SortCompareDate(const TMyMCThumbnail &A, const TMyMCThumbnail &B);
int SortCompareDimension(const TMyMCThumbnail &A, const TMyMCThumbnail &B);
int SortCompareType(const TMyMCThumbnail &A, const TMyMCThumbnail &B);
int SortCompareNameDesc(const TMyMCThumbnail &A, const TMyMCThumbnail &B);
int SortCompareSizeDesc(const TMyMCThumbnail &A, const TMyMCThumbnail &B);
int SortCompareDateDesc(const TMyMCThumbnail &A, const TMyMCThumbnail &B);
int SortCompareDimensionDesc(const TMyMCThumbnail &A, const TMyMCThumbnail &B);
int SortCompareTypeDesc(const TMyMCThumbnail &A, const TMyMCThumbnail &B);
int SortCompareCustom(const TMyMCThumbnail &A, const TMyMCThumbnail &B);
// By LastSortOrder 0..9 (anything else: by name); 10 the custom order.
TRecordCompare ResortCompareOf(int Order);

// The order of the Computer folder's volumes: the natural order of their display names.
int CompareShellItems(const TMyMCThumbnail &A, const TMyMCThumbnail &B);

// Fills TypeKey where it is empty (sorts by type need it).
void PrepareTypeKeys(const std::vector<TMyMCThumbnail *> &Records);

// Sorts Records by Compare (not stable; the comparisons leave no ties between distinct names).
void SortRecordPointers(std::vector<TMyMCThumbnail *> &Records, TRecordCompare Compare);

// The positions of Records in the order Compare gives: result[i] = the old position now at i.
std::vector<int> SortedPositions(const std::vector<TMyMCThumbnail *> &Records, TRecordCompare Compare);

// The positions with Rows (distinct, in range) taken out and merged back where Compare puts
// them, the other rows keeping their order: result[i] = the old position now at i.
std::vector<int> MergedPositions(const std::vector<TMyMCThumbnail *> &Records, std::vector<int> Rows,
                                 TRecordCompare Compare);

// A uniformly random permutation of the file positions with the folder positions fixed:
// result[i] = the old position now at i.
std::vector<int> ShuffledFilePositions(const std::vector<TMyMCThumbnail *> &Records, std::mt19937 &Random);
