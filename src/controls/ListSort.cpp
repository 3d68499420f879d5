/*
 * Sorts thumbnail records by name, type, size, date, dimensions or custom index. Small three-way
 * comparisons, which fall back to NameOrder on a tie, are wrapped in two families: the Compare
 * functions ignore IsFolder, while the SortCompare functions put folders first. ScanCompareOf and
 * ResortCompareOf turn an order number into one of them. The sorting functions take that
 * comparison, fill the type keys first if it needs them, and either reorder the pointers or return
 * row positions and leave the list as it is.
 */
#include "ListSort.h"

#include <algorithm>
#include <numeric>

#include "controls/FolderScan.h"
#include "platform/base/strnatcmp.h"

namespace {

// Compares instead of subtracting, so large file sizes can't overflow or lose their sign in an
// int.
template <class T> int Sign(T A, T B) {
  return A < B ? -1 : (A > B ? 1 : 0);
}

// Natural order puts "img2" before "img10". FileName settles equal keys, so 0 means that both
// texts tie.
int NameOrder(const TMyMCThumbnail &A, const TMyMCThumbnail &B) {
  const int R = NatCompareText(A.NameKey, B.NameKey);
  if (R != 0)
    return R;
  return Sign(A.FileName.compare(B.FileName), 0);
}

// Reads TypeKey, which PrepareTypeKeys must have filled; with empty keys on both sides this is
// just the name order.
int TypeOrder(const TMyMCThumbnail &A, const TMyMCThumbnail &B) {
  const int R = NatCompareText(A.TypeKey, B.TypeKey);
  return R != 0 ? R : NameOrder(A, B);
}

int SizeOrder(const TMyMCThumbnail &A, const TMyMCThumbnail &B) {
  const int R = Sign(A.FileSize, B.FileSize);
  return R != 0 ? R : NameOrder(A, B);
}

int DateOrder(const TMyMCThumbnail &A, const TMyMCThumbnail &B) {
  const int R = Sign(A.FileTime, B.FileTime);
  return R != 0 ? R : NameOrder(A, B);
}

int DimensionOrder(const TMyMCThumbnail &A, const TMyMCThumbnail &B) {
  // Widened before multiplying, since 50000 x 50000 is 2.5 billion and exceeds a 32-bit int. On
  // equal areas the narrower comes first: 100 x 200 before 200 x 100.
  int R = Sign(int64_t{A.ImageWidth} * A.ImageHeight, int64_t{B.ImageWidth} * B.ImageHeight);
  if (R == 0)
    R = Sign(A.ImageWidth, B.ImageWidth);
  return R != 0 ? R : NameOrder(A, B);
}

int CustomOrder(const TMyMCThumbnail &A, const TMyMCThumbnail &B) {
  const int R = Sign(A.CustomIndex, B.CustomIndex);
  return R != 0 ? R : NameOrder(A, B);
}

// Folders first in either direction; then Folders or Files on two of a kind.
int FoldersFirst(const TMyMCThumbnail &A, const TMyMCThumbnail &B, int (*Folders)(const TMyMCThumbnail &, const TMyMCThumbnail &),
                 int (*Files)(const TMyMCThumbnail &, const TMyMCThumbnail &), bool Descending) {
  // Decided before the direction is applied, so a descending order doesn't send the folders to the
  // end.
  if (A.IsFolder != B.IsFolder)
    return A.IsFolder ? -1 : 1;
  const int R = A.IsFolder ? Folders(A, B) : Files(A, B);
  // Negation also reverses the tie-break by name.
  return Descending ? -R : R;
}

} // namespace

// CustomIndex comes first and the name decides between equal indexes, whereas CompareNamesDesc
// looks at the name alone.
int CompareNames(const TMyMCThumbnail &A, const TMyMCThumbnail &B) {
  return CustomOrder(A, B);
}
int CompareNamesDesc(const TMyMCThumbnail &A, const TMyMCThumbnail &B) {
  return -NameOrder(A, B);
}
int CompareSizes(const TMyMCThumbnail &A, const TMyMCThumbnail &B) {
  return SizeOrder(A, B);
}
int CompareSizesDesc(const TMyMCThumbnail &A, const TMyMCThumbnail &B) {
  return -SizeOrder(A, B);
}
int CompareTypes(const TMyMCThumbnail &A, const TMyMCThumbnail &B) {
  return TypeOrder(A, B);
}
int CompareTypesDesc(const TMyMCThumbnail &A, const TMyMCThumbnail &B) {
  return -TypeOrder(A, B);
}
int CompareDates(const TMyMCThumbnail &A, const TMyMCThumbnail &B) {
  return DateOrder(A, B);
}
int CompareDatesDesc(const TMyMCThumbnail &A, const TMyMCThumbnail &B) {
  return -DateOrder(A, B);
}

// A custom order overrides the number. Folders don't sort by size or type but by name: Order 4
// gives CompareTypes for files and CompareNames for folders. An unknown number gives null, which
// the caller must test for, as the sorting functions call the comparison unchecked.
TRecordCompare ScanCompareOf(int Order, bool Folders, bool HasCustomOrder) {
  if (HasCustomOrder)
    return CompareNames;
  switch (Order) {
  case 0:
  case 3: return CompareNames;
  case 1: return Folders ? CompareNames : CompareSizes;
  case 2: return CompareDates;
  case 4: return Folders ? CompareNames : CompareTypes;
  case 5:
  case 8: return CompareNamesDesc;
  case 6: return Folders ? CompareNamesDesc : CompareSizesDesc;
  case 7: return Folders ? CompareNamesDesc : CompareDatesDesc;
  case 9: return Folders ? CompareNamesDesc : CompareTypesDesc;
  default: return nullptr;
  }
}

int SortCompareName(const TMyMCThumbnail &A, const TMyMCThumbnail &B) {
  return FoldersFirst(A, B, NameOrder, NameOrder, false);
}
// Folders go by name here, as they do for dimensions and types.
int SortCompareSize(const TMyMCThumbnail &A, const TMyMCThumbnail &B) {
  return FoldersFirst(A, B, NameOrder, SizeOrder, false);
}
// Folders are compared by date too, unlike in the size, dimension and type orders.
int SortCompareDate(const TMyMCThumbnail &A, const TMyMCThumbnail &B) {
  return FoldersFirst(A, B, DateOrder, DateOrder, false);
}
int SortCompareDimension(const TMyMCThumbnail &A, const TMyMCThumbnail &B) {
  return FoldersFirst(A, B, NameOrder, DimensionOrder, false);
}
int SortCompareType(const TMyMCThumbnail &A, const TMyMCThumbnail &B) {
  return FoldersFirst(A, B, NameOrder, TypeOrder, false);
}
int SortCompareNameDesc(const TMyMCThumbnail &A, const TMyMCThumbnail &B) {
  return FoldersFirst(A, B, NameOrder, NameOrder, true);
}
int SortCompareSizeDesc(const TMyMCThumbnail &A, const TMyMCThumbnail &B) {
  return FoldersFirst(A, B, NameOrder, SizeOrder, true);
}
int SortCompareDateDesc(const TMyMCThumbnail &A, const TMyMCThumbnail &B) {
  return FoldersFirst(A, B, DateOrder, DateOrder, true);
}
int SortCompareDimensionDesc(const TMyMCThumbnail &A, const TMyMCThumbnail &B) {
  return FoldersFirst(A, B, NameOrder, DimensionOrder, true);
}
int SortCompareTypeDesc(const TMyMCThumbnail &A, const TMyMCThumbnail &B) {
  return FoldersFirst(A, B, NameOrder, TypeOrder, true);
}
int SortCompareCustom(const TMyMCThumbnail &A, const TMyMCThumbnail &B) {
  return FoldersFirst(A, B, CustomOrder, CustomOrder, false);
}

// The position in the table is the order number: 0 to 4 ascending, 5 to 9 the same five
// descending, so 6 is size descending. The entries must keep that sequence. Numbers outside 0 to
// 10 give the name order, never null.
TRecordCompare ResortCompareOf(int Order) {
  static const TRecordCompare Table[] = {SortCompareName,     SortCompareSize,     SortCompareDate,
                                         SortCompareDimension, SortCompareType,     SortCompareNameDesc,
                                         SortCompareSizeDesc, SortCompareDateDesc, SortCompareDimensionDesc,
                                         SortCompareTypeDesc};
  if (Order == 10)
    return SortCompareCustom;
  return Order >= 0 && Order <= 9 ? Table[Order] : SortCompareName;
}

int CompareShellItems(const TMyMCThumbnail &A, const TMyMCThumbnail &B) {
  return NameOrder(A, B);
}

// The extension goes in front of the name, which groups equal types and sorts by name within them.
// A filled key is kept, so after a change of NameKey the old key stays in use until TypeKey is
// emptied.
void PrepareTypeKeys(const std::vector<TMyMCThumbnail *> &Records) {
  for (TMyMCThumbnail *R : Records)
    if (R->TypeKey.isEmpty())
      R->TypeKey = UpperExtension(R->NameKey) + R->NameKey;
}

namespace {

// Recognised by function address. A further comparison that uses TypeOrder has to be listed here,
// or its records may be sorted with empty keys.
bool SortsByType(TRecordCompare Compare) {
  return Compare == CompareTypes || Compare == CompareTypesDesc || Compare == SortCompareType ||
         Compare == SortCompareTypeDesc;
}

} // namespace

// std::sort isn't stable, so records that compare as 0 may end up in either order.
void SortRecordPointers(std::vector<TMyMCThumbnail *> &Records, TRecordCompare Compare) {
  if (SortsByType(Compare))
    PrepareTypeKeys(Records);
  std::sort(Records.begin(), Records.end(),
            [Compare](const TMyMCThumbnail *A, const TMyMCThumbnail *B) { return Compare(*A, *B) < 0; });
}

// Result[K] is the old row of the record that belongs in place K. Names c, a, b give 1, 2, 0, and
// Records itself isn't reordered.
std::vector<int> SortedPositions(const std::vector<TMyMCThumbnail *> &Records, TRecordCompare Compare) {
  if (SortsByType(Compare))
    PrepareTypeKeys(Records);
  std::vector<int> Result(Records.size());
  std::iota(Result.begin(), Result.end(), 0);
  std::sort(Result.begin(), Result.end(),
            [&](int A, int B) { return Compare(*Records[static_cast<size_t>(A)], *Records[static_cast<size_t>(B)]) < 0; });
  return Result;
}

// Sorts the given rows into the others without moving those among themselves. The staying rows
// must already be in Compare's order, and Rows must hold valid row numbers without duplicates, as
// a repeated one would come out twice. For names a, d, c with Rows holding 2, the result is 0, 2,
// 1.
std::vector<int> MergedPositions(const std::vector<TMyMCThumbnail *> &Records, std::vector<int> Rows,
                                 TRecordCompare Compare) {
  if (SortsByType(Compare))
    PrepareTypeKeys(Records);
  const auto Rec = [&Records](int Row) -> const TMyMCThumbnail & { return *Records[static_cast<size_t>(Row)]; };
  std::vector<bool> Moving(Records.size(), false);
  for (int Row : Rows)
    Moving[static_cast<size_t>(Row)] = true;
  std::sort(Rows.begin(), Rows.end(), [&](int A, int B) { return Compare(Rec(A), Rec(B)) < 0; });
  // One merge: each moving row goes before the first staying row that sorts after it.
  std::vector<int> Result;
  Result.reserve(Records.size());
  auto Next = Rows.cbegin();
  for (int Row = 0; Row < static_cast<int>(Records.size()); ++Row) {
    if (Moving[static_cast<size_t>(Row)])
      continue;
    // The strict comparison leaves a staying row ahead of a moving row that equals it.
    while (Next != Rows.cend() && Compare(Rec(*Next), Rec(Row)) < 0)
      Result.push_back(*Next++);
    Result.push_back(Row);
  }
  // What is left sorts after no staying row's successor, so it goes to the end; with no staying
  // rows this is the whole result.
  Result.insert(Result.end(), Next, Rows.cend());
  return Result;
}

// Folders keep their places, and the files are shuffled among the places that files held. For a
// folder and two files, Files is 1, 2; shuffled to 2, 1 it gives 0, 2, 1. Random is advanced by
// the call, so the next shuffle continues its sequence.
std::vector<int> ShuffledFilePositions(const std::vector<TMyMCThumbnail *> &Records, std::mt19937 &Random) {
  std::vector<int> Result(Records.size());
  std::iota(Result.begin(), Result.end(), 0);
  std::vector<int> Files;
  for (size_t I = 0; I < Records.size(); ++I)
    if (!Records[I]->IsFolder)
      Files.push_back(static_cast<int>(I));
  // Files must stay unshuffled, because it supplies the target places while the copy supplies the
  // rows put there.
  std::vector<int> Shuffled = Files;
  std::shuffle(Shuffled.begin(), Shuffled.end(), Random);
  for (size_t K = 0; K < Files.size(); ++K)
    Result[static_cast<size_t>(Files[K])] = Shuffled[K];
  return Result;
}
