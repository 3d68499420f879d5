// Scan and re-sort orders of the file list, and the shuffle.

#include <memory>
#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include <QStringList>

#include "controls/ListSort.h"

namespace {

// Owned keeps the records alive, while Records holds plain pointers in the order of adding, the
// form the sort functions take. The records live on the heap, so the pointers stay valid as both
// vectors grow.
struct TFixture {
  std::vector<std::unique_ptr<TMyMCThumbnail>> Owned;
  std::vector<TMyMCThumbnail *> Records;

  TMyMCThumbnail *Add(const char *Name, bool Folder, int64_t Size = 0, int32_t Time = 0, int W = 0, int H = 0) {
    auto R = std::make_unique<TMyMCThumbnail>();
    R->SetName(QString::fromUtf8(Name));
    R->IsFolder = Folder;
    R->FileSize = Size;
    R->FileTime = Time;
    R->ImageWidth = W;
    R->ImageHeight = H;
    // The pointer is taken before the move, which leaves R empty.
    Records.push_back(R.get());
    Owned.push_back(std::move(R));
    return Records.back();
  }
  QStringList SortedBy(TRecordCompare Compare) const {
    // Sorting a copy leaves Records in the order of adding, so one fixture can serve many orders.
    std::vector<TMyMCThumbnail *> L = Records;
    SortRecordPointers(L, Compare);
    QStringList Names;
    for (const TMyMCThumbnail *R : L)
      Names << R->FileName;
    return Names;
  }
};

} // namespace

// Runs of digits compare as numbers, so img2 comes before img10. Names equal but for case fall
// back to the exact characters, where A precedes a. The descending order is the full reverse, ties
// included.
TEST(ListSort, NaturalOrderIgnoresCaseAndTiesOnExactName) {
  TFixture F;
  F.Add("img2.jpg", false);
  F.Add("img10.jpg", false);
  F.Add("IMG1.jpg", false);
  F.Add("a.jpg", false);
  F.Add("A.jpg", false);
  EXPECT_EQ(F.SortedBy(CompareNames), QStringList({"A.jpg", "a.jpg", "IMG1.jpg", "img2.jpg", "img10.jpg"}));
  EXPECT_EQ(F.SortedBy(CompareNamesDesc), QStringList({"img10.jpg", "img2.jpg", "IMG1.jpg", "a.jpg", "A.jpg"}));
}

TEST(ListSort, ScanKeysFallBackToTheName) {
  TFixture F;
  F.Add("b.png", false, 10, 5);
  F.Add("a.jpg", false, 10, 7);
  F.Add("c.jpg", false, 5, 5);
  // Cut to 32 bits this size would turn negative and sort first, so its last place shows that the
  // comparison uses all 64.
  F.Add("d.gif", false, 3000000000LL, 1); // past 2 GiB sorts as the largest
  const struct {
    TRecordCompare Compare;
    QStringList Order;
  } Cases[] = {
      {CompareSizes, {"c.jpg", "a.jpg", "b.png", "d.gif"}},
      {CompareSizesDesc, {"d.gif", "b.png", "a.jpg", "c.jpg"}}, // equal sizes by name descending
      {CompareDates, {"d.gif", "b.png", "c.jpg", "a.jpg"}},
      {CompareDatesDesc, {"a.jpg", "c.jpg", "b.png", "d.gif"}},
      {CompareTypes, {"d.gif", "a.jpg", "c.jpg", "b.png"}},
      {CompareTypesDesc, {"b.png", "c.jpg", "a.jpg", "d.gif"}},
  };
  for (const auto &C : Cases)
    EXPECT_EQ(F.SortedBy(C.Compare), C.Order);
}

// Folders and files get separate comparisons for one order number. Order 2 alone sorts folders by
// date; 7, its descending counterpart, sorts them by name. Numbers outside 0 to 9 give null, which
// a caller has to handle before sorting.
TEST(ListSort, ScanTable) {
  const struct {
    int Order;
    TRecordCompare Folders, Files;
  } Cases[] = {
      {0, CompareNames, CompareNames},         {1, CompareNames, CompareSizes},
      {2, CompareDates, CompareDates},         {3, CompareNames, CompareNames},
      {4, CompareNames, CompareTypes},         {5, CompareNamesDesc, CompareNamesDesc},
      {6, CompareNamesDesc, CompareSizesDesc}, {7, CompareNamesDesc, CompareDatesDesc},
      {8, CompareNamesDesc, CompareNamesDesc}, {9, CompareNamesDesc, CompareTypesDesc},
      {10, nullptr, nullptr},                  {-1, nullptr, nullptr},
  };
  for (const auto &C : Cases) {
    EXPECT_EQ(ScanCompareOf(C.Order, true, false), C.Folders) << C.Order;
    EXPECT_EQ(ScanCompareOf(C.Order, false, false), C.Files) << C.Order;
    // With the last argument set the order number no longer matters: even 10 and -1 give
    // CompareNames.
    EXPECT_EQ(ScanCompareOf(C.Order, false, true), CompareNames) << C.Order;
  }
}

// The index takes precedence even in CompareNames, which is why b.jpg with 0 precedes a.jpg with
// 2. c.jpg and d.jpg share the largest 32-bit value, so they come last and are ordered by name.
TEST(ListSort, CustomIndexComesBeforeTheName) {
  TFixture F;
  F.Add("a.jpg", false)->CustomIndex = 2;
  F.Add("b.jpg", false)->CustomIndex = 0;
  F.Add("c.jpg", false)->CustomIndex = 2147483647;
  F.Add("d.jpg", false)->CustomIndex = 2147483647;
  EXPECT_EQ(F.SortedBy(CompareNames), QStringList({"b.jpg", "a.jpg", "c.jpg", "d.jpg"}));
  EXPECT_EQ(F.SortedBy(SortCompareCustom), QStringList({"b.jpg", "a.jpg", "c.jpg", "d.jpg"}));
}

// Descending orders reverse the records within the folders and within the files, but not the two
// groups.
TEST(ListSort, ResortPutsFoldersFirstInEveryDirection) {
  TFixture F;
  F.Add("y.jpg", false, 100, 9, 10, 10);
  F.Add("Zdir", true, 0, 1);
  F.Add("x.png", false, 100, 3, 20, 5);
  F.Add("adir", true, 0, 8);
  F.Add("w.gif", false, 50, 3, 5, 20);
  // All three files have 100 pixels (10 x 10, 20 x 5, 5 x 20), so orders 3 and 8 are decided by
  // width: 5, 10, 20 or the reverse. In order 2 w.gif and x.png share time 3 and fall back to the
  // name.
  const struct {
    int Order;
    QStringList Names;
  } Cases[] = {
      {0, {"adir", "Zdir", "w.gif", "x.png", "y.jpg"}},
      {1, {"adir", "Zdir", "w.gif", "x.png", "y.jpg"}},
      {6, {"Zdir", "adir", "y.jpg", "x.png", "w.gif"}}, // equal sizes by name descending
      {2, {"Zdir", "adir", "w.gif", "x.png", "y.jpg"}}, // folders by date too
      {7, {"adir", "Zdir", "y.jpg", "x.png", "w.gif"}},
      {3, {"adir", "Zdir", "w.gif", "y.jpg", "x.png"}}, // 100 px each: narrower first
      {8, {"Zdir", "adir", "x.png", "y.jpg", "w.gif"}},
      {4, {"adir", "Zdir", "w.gif", "y.jpg", "x.png"}},
      {9, {"Zdir", "adir", "x.png", "y.jpg", "w.gif"}},
      {5, {"Zdir", "adir", "y.jpg", "x.png", "w.gif"}},
      {42, {"adir", "Zdir", "w.gif", "x.png", "y.jpg"}}, // unknown: by name
  };
  for (const auto &C : Cases)
    EXPECT_EQ(F.SortedBy(ResortCompareOf(C.Order)), C.Names) << C.Order;

  // Each entry is the old position of the record that now stands in that row: row 0 takes record
  // 3, adir, and the last row takes record 0, y.jpg.
  const std::vector<int> P = SortedPositions(F.Records, ResortCompareOf(0));
  EXPECT_EQ(P, (std::vector<int>{3, 1, 4, 2, 0}));
}

TEST(ListSort, MergedRowsGoWhereTheOrderPutsThemAndTheRestKeepTheirs) {
  TFixture F;
  F.Add("adir", true);
  F.Add("c.jpg", false);
  F.Add("a.jpg", false); // out of order, not moving: stays after c.jpg
  F.Add("e.jpg", false);
  F.Add("bdir", true);
  F.Add("d.jpg", false);
  F.Add("b.jpg", false);
  // Rows 6, 4 and 5 are moved, in whatever order they are given. bdir goes after adir, b.jpg
  // before c.jpg, and d.jpg before e.jpg, past the pair c.jpg, a.jpg that keeps its own order.
  EXPECT_EQ(MergedPositions(F.Records, {6, 4, 5}, ResortCompareOf(0)), (std::vector<int>{0, 4, 6, 1, 2, 5, 3}));
  // By type: the keys are filled for the moving rows too.
  F.Add("z.bmp", false);
  // bmp sorts before jpg, so z.bmp goes in ahead of c.jpg, the first row that belongs after it.
  // bdir isn't moving and stays among the files.
  EXPECT_EQ(MergedPositions(F.Records, {7}, ResortCompareOf(4)), (std::vector<int>{0, 7, 1, 2, 3, 4, 5, 6}));
}

TEST(ListSort, ShuffleKeepsFolderPositions) {
  TFixture F;
  for (const char *N : {"d1", "d2", "d3"})
    F.Add(N, true);
  for (int I = 0; I < 10; ++I)
    F.Add(QStringLiteral("f%1.jpg").arg(I).toUtf8().constData(), false);
  // The fixed seed makes the generator give the same sequence in each test run.
  std::mt19937 Random(7);
  bool Moved = false;
  for (int Run = 0; Run < 5; ++Run) {
    const std::vector<int> P = ShuffledFilePositions(F.Records, Random);
    ASSERT_EQ(P.size(), 13u);
    EXPECT_EQ(P[0], 0);
    EXPECT_EQ(P[1], 1);
    EXPECT_EQ(P[2], 2);
    // The three folders hold positions 0 to 2, so the files must fill the rest with 3 to 12, each
    // once.
    std::vector<int> Sorted(P.begin() + 3, P.end());
    std::sort(Sorted.begin(), Sorted.end());
    for (int I = 0; I < 10; ++I)
      EXPECT_EQ(Sorted[static_cast<size_t>(I)], I + 3); // a permutation of the files
    // A shuffle may by chance return the original order, so it's enough that one of the five runs
    // differs.
    Moved = Moved || !std::is_sorted(P.begin(), P.end());
  }
  EXPECT_TRUE(Moved);
}
