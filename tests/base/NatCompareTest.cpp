/*
 * Checks the natural text order, in which runs of digits compare by value, and the file list
 * comparators. Single pairs fix the expected results, digit runs are tested on their own, and a
 * mixed list is compared in all combinations to show that the order is consistent enough for
 * sorting. The last test sorts a small file list by each choice.
 */
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/strnatcmp.h"

TEST(NatCompare, Pairs) {
  struct Case {
    const char *A, *B;
    int Result;
  };
  // Results are from A's point of view. In "img007b" and "img7a" the numbers are equal despite the
  // zeros, so b against a decides and gives 1.
  const Case Cases[] = {
      {"img2", "img10", -1},
      {"img10", "img2", 1},
      {"a1b", "a01c", -1}, // equal numbers, then b before c
      {"x01", "x1", 0},
      {"x00", "x0", 0},
      {"a0", "a", 1},     // any ordinal is above the end of text
      {"a_", "a0", -1},   // underscore 2E before digit 35
      {"a b", "a!", -1},  // the blank sorts first
      {"a9b", "a-b", -1}, // hyphen 40 is above the digits
      {"a'b", "a-b", -1},
      {"a=b", "a0b", -1},
      {"a~", "a+", -1},
      {"a.jpg", "a_1.jpg", -1},
      {"a(1)", "a,1", -1},
      {"*", "@", 0}, // the at sign maps to the asterisk's own code
      {"\"", "$", 0},
      {"ABC", "abc", -1}, // case-sensitive as written
      {"Z", "[", 1},      // letters come after the punctuation
      {"img007b", "img7a", 1},
      {"img12", "img13", -1},
      {"img123", "img99", 1},
      {"2x", "10x", -1},
      {"", "", 0},
      {"", "a", -1},
      {"a", "", 1},
      {"same name 12.jpg", "same name 12.jpg", 0},
      {"\xC3\x84rger", "Zebra", 1}, // codes from 127 up keep their code
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(std::string(C.A) + " | " + C.B);
    // Compares the exact value, so the function must return -1, 0 or 1 and not just a number of
    // the right sign.
    EXPECT_EQ(NatCompareText(QString::fromUtf8(C.A), QString::fromUtf8(C.B)), C.Result);
  }
  // A zero character ends a text.
  EXPECT_EQ(NatCompareText(QString::fromLatin1("ab\0x", 4), QString::fromLatin1("ab\0y", 4)), 0);
}

// The longer run of digits is the greater number: 99 is below 100 although its first digit is
// higher. The first differing digit counts when the lengths are equal. Text behind the digits is
// ignored, so "42a" and "42b" give 0.
TEST(NatCompare, RightRuns) {
  EXPECT_EQ(NatCompareRight(u"123", u"124"), -1);
  EXPECT_EQ(NatCompareRight(u"99x", u"100"), -1);
  EXPECT_EQ(NatCompareRight(u"500", u"49"), 1);
  EXPECT_EQ(NatCompareRight(u"42a", u"42b"), 0);
  EXPECT_EQ(NatCompareRight(u"", u""), 0);
}

// The standard sort algorithms need a consistent order, and their behaviour is undefined without
// one. The names therefore mix cases, leading zeros, punctuation and version numbers, where rules
// for digits and characters could contradict each other.
TEST(NatCompare, ConsistentOrderOnMixedList) {
  const std::vector<QString> Names = {
      "img2.jpg",    "img10.jpg",
      "IMG2.JPG",    "img02.jpg",
      "img002a",     "img2a",
      "img",         "img_1",
      "img-1",       "img 1",
      "img.1",       "img'1",
      "0",           "00",
      "000a",        "a0",
      "a00b",        "a0b",
      "a",           "",
      "x9y",         "x10y",
      "x9-y",        "x9_y",
      "10",          "9",
      "1.5",         "1.05",
      "1.50",        "v1.2.10",
      "v1.2.9",      "v1.10.0",
      "~tilde",      "(paren)",
      "[br]",        "!bang",
      "#hash",       "Zeta",
      "zeta",        "\xC3\xA9t\xC3\xA9",
      "a1b2c3",      "a01b02c03",
      "a1b2c4",      "a1b10",
      "photo 1 (2)", "photo 1 (10)",
      "photo 1",
  };
  const size_t N = Names.size();
  // Holds the result for each ordered pair, so the triple loop below only looks results up.
  std::vector<std::vector<int>> R(N, std::vector<int>(N));
  for (size_t I = 0; I < N; ++I)
    for (size_t J = 0; J < N; ++J)
      R[I][J] = NatCompareText(Names[I], Names[J]);
  for (size_t I = 0; I < N; ++I) {
    EXPECT_EQ(R[I][I], 0) << Names[I].toStdString();
    for (size_t J = 0; J < N; ++J) {
      // Swapping the arguments must turn the sign, and a 0 must stay 0.
      ASSERT_EQ(R[I][J], -R[J][I]) << Names[I].toStdString() << " | " << Names[J].toStdString();
      for (size_t K = 0; K < N; ++K) {
        if (R[I][J] <= 0 && R[J][K] <= 0) {
          ASSERT_LE(R[I][K], 0) << Names[I].toStdString() << " <= " << Names[J].toStdString()
                                << " <= " << Names[K].toStdString();
        }
        // Equal does not mean identical, as "x01" and "x1" compare as 0. Such equality must still
        // carry over from one pair to the next, or names would not fall into clear groups.
        if (R[I][J] == 0 && R[J][K] == 0) {
          ASSERT_EQ(R[I][K], 0);
        }
      }
    }
  }
}

TEST(NatCompare, ListComparators) {
  // Two sizes and one date occur twice, so the sorts by size and date also show how ties are
  // broken.
  std::vector<TFileSortItem> Items = {{"/p.a/img10.JPG", 300, 3.0},
                                      {"/p.a/img2.png", 100, 2.0},
                                      {"/p.a/IMG1.jpg", 300, 1.0},
                                      {"/p.a/readme", 100, 2.0}};
  auto Sorted = [&](int Choice) {
    auto Cmp = FileSortCompareOf(Choice);
    std::vector<TFileSortItem> V = Items;
    // A stable sort would keep tied items in the order of Items. The expected lists differ from
    // that order, so the comparator itself must settle ties by name.
    std::stable_sort(V.begin(), V.end(),
                     [&](const TFileSortItem &A, const TFileSortItem &B) { return Cmp(A, B) < 0; });
    QStringList Names;
    for (const auto &I : V)
      Names << I.Name.mid(I.Name.lastIndexOf('/') + 1);
    return Names.join(' ').toStdString();
  };
  // Choices 5 to 8 are the exact reverse of 1 to 4, ties included.
  EXPECT_EQ(Sorted(1), "IMG1.jpg img2.png img10.JPG readme");
  EXPECT_EQ(Sorted(5), "readme img10.JPG img2.png IMG1.jpg");
  EXPECT_EQ(Sorted(2), "img2.png readme IMG1.jpg img10.JPG");
  EXPECT_EQ(Sorted(6), "img10.JPG IMG1.jpg readme img2.png");
  EXPECT_EQ(Sorted(3), "IMG1.jpg img2.png readme img10.JPG");
  EXPECT_EQ(Sorted(7), "img10.JPG readme img2.png IMG1.jpg");
  // The folder's dot is no extension: readme has none and sorts after the "." of the others.
  EXPECT_EQ(Sorted(4), "IMG1.jpg img10.JPG img2.png readme");
  EXPECT_EQ(Sorted(8), "readme img2.png img10.JPG IMG1.jpg");
  // Numbers outside 1 to 8 have no comparator, so a caller has to test for null before using the
  // result.
  EXPECT_EQ(FileSortCompareOf(0), nullptr);
  EXPECT_EQ(FileSortCompareOf(9), nullptr);
}
