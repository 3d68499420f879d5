// The custom order file: its lines, damaged files, whole writes and the merge that keeps the
// lines of files not listed now.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>

#include "TestUtils.h"
#include "browser/CustomOrderFile.h"

using namespace twtest;

// One object is parsed three times, so the later counts and indexes hold only if Parse replaces
// the earlier names instead of adding to them.
TEST(CustomOrderFile, LinesAndLookup) {
  TCustomOrder O;
  // CR LF, a bare LF, an empty line and a last line with no line end are mixed here. The empty
  // line yields no name, so the indexes below count names, not physical lines: "a.jpg" is 2.
  ASSERT_TRUE(O.Parse("b.jpg\r\nA.jpg\n\r\na.jpg\r\nB.JPG\nb.jpg\nlast.png"));
  EXPECT_EQ(O.Names(), QStringList({"b.jpg", "A.jpg", "a.jpg", "B.JPG", "b.jpg", "last.png"}));
  // Exact names first: "a.jpg" and "A.jpg" keep their own lines; a repeated name its first.
  EXPECT_EQ(O.IndexOf("A.jpg"), 1);
  EXPECT_EQ(O.IndexOf("a.jpg"), 2);
  EXPECT_EQ(O.IndexOf("b.jpg"), 0);
  EXPECT_EQ(O.IndexOf("B.JPG"), 3);
  // Otherwise the first line equal ignoring case.
  EXPECT_EQ(O.IndexOf("B.jpg"), 0);
  EXPECT_EQ(O.IndexOf("LAST.PNG"), 5);
  EXPECT_EQ(O.IndexOf("c.jpg"), -1);
  // Names are never trimmed; UTF-8 names read as such.
  ASSERT_TRUE(O.Parse(" x.jpg \r\n\xc3\xa4.jpg"));
  EXPECT_EQ(O.IndexOf(" x.jpg "), 0);
  EXPECT_EQ(O.IndexOf("x.jpg"), -1);
  // The line holds a small a-umlaut and the lookup a capital one, so ignoring case has to work
  // beyond ASCII.
  EXPECT_EQ(O.IndexOf(QString::fromUtf8("\xc3\x84.JPG")), 1);
  ASSERT_TRUE(O.Parse(""));
  EXPECT_EQ(O.Count(), 0);
}

TEST(CustomOrderFile, DamagedContentIsRefused) {
  const struct {
    const char *What;
    // The NUL case passes its length, 7 bytes for the first line plus 8 for the second, because a
    // plain literal would end at the NUL.
    QByteArray Data;
  } Cases[] = {
      {"NUL byte", QByteArray("a.jpg\r\nb\0.jpg\r\n", 15)},
      {"a path", "a.jpg\r\nsub/b.jpg\r\n"},
      {"invalid UTF-8", "a.jpg\r\n\xff\xfe.jpg\r\n"},
      {"cut UTF-8 sequence", "a.jpg\r\n\xc3"},
      {"above 16 MiB", QByteArray(TCustomOrder::MaxFileSize + 1, 'a')},
  };
  // The first four cases start with a good line, so a count of 0 shows that one bad line refuses
  // the whole content, not just itself.
  for (const auto &C : Cases) {
    TCustomOrder O;
    EXPECT_FALSE(O.Parse(C.Data)) << C.What;
    EXPECT_EQ(O.Count(), 0) << C.What;
  }
  TempDir D;
  TCustomOrder O;
  // Has to run before the file is written, as an absent file and a damaged one give different
  // results.
  EXPECT_EQ(ReadCustomOrderFile(D.file("twsort.ini"), O), TCustomOrderRead::Missing);
  WriteFile(D.file("twsort.ini"), "a.jpg\r\n../b.jpg\r\n");
  EXPECT_EQ(ReadCustomOrderFile(D.file("twsort.ini"), O), TCustomOrderRead::Damaged);
}

TEST(CustomOrderFile, WritesWholeWithCrLf) {
  TempDir D;
  const QString F = D.file("twsort.ini");
  ASSERT_TRUE(WriteCustomOrderFile(F, {"b.jpg", QString::fromUtf8("\xc3\xa4.png")}));
  QFile In(F);
  ASSERT_TRUE(In.open(QIODevice::ReadOnly));
  EXPECT_EQ(In.readAll(), QByteArray("b.jpg\r\n\xc3\xa4.png\r\n"));
  In.close();
  TCustomOrder O;
  ASSERT_EQ(ReadCustomOrderFile(F, O), TCustomOrderRead::Read);
  EXPECT_EQ(O.Names(), QStringList({"b.jpg", QString::fromUtf8("\xc3\xa4.png")}));
  // A write that cannot happen leaves nothing behind and reports it.
  EXPECT_FALSE(WriteCustomOrderFile(D.file("gone/twsort.ini"), {"a.jpg"}));
  // Hidden files are listed too, so a leftover temporary file with a leading dot would show up.
  EXPECT_EQ(QDir(D.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"twsort.ini"}));
}

TEST(CustomOrderFile, MergeKeepsLinesOfExistingFilesNotListed) {
  // The set compares exact names, so "a.jpg" and "A.jpg" are two files, while "gone.jpg" and "x/y"
  // count as absent.
  const QSet<QString> Existing = {"a.jpg", "b.jpg", "c.jpg", "m.avi", "n.avi", "A.jpg"};
  const auto Exists = [&](const QString &N) { return Existing.contains(N); };
  const struct {
    const char *What;
    QStringList Listed, Old, Expected;
  } Cases[] = {
      {"no old file", {"b.jpg", "a.jpg"}, {}, {"b.jpg", "a.jpg"}},
      {"hidden video kept after its neighbour", {"b.jpg", "a.jpg"}, {"a.jpg", "m.avi", "b.jpg"},
       {"b.jpg", "a.jpg", "m.avi"}},
      {"hidden lines before the first listed stay first", {"c.jpg", "a.jpg"}, {"n.avi", "m.avi", "a.jpg", "c.jpg"},
       {"n.avi", "m.avi", "c.jpg", "a.jpg"}},
      {"gone files and repeats drop", {"a.jpg"}, {"gone.jpg", "m.avi", "m.avi", "a.jpg", "x/y"}, {"m.avi", "a.jpg"}},
      {"new files come as listed", {"a.jpg", "c.jpg", "b.jpg"}, {"b.jpg", "a.jpg"}, {"a.jpg", "c.jpg", "b.jpg"}},
      {"other letter case is another file", {"a.jpg"}, {"A.jpg", "a.jpg"}, {"A.jpg", "a.jpg"}},
  };
  // In the second case "m.avi" stood after "a.jpg" in the old order, so it follows "a.jpg" to its
  // new place at the end.
  for (const auto &C : Cases)
    EXPECT_EQ(MergeCustomOrder(C.Listed, C.Old, Exists), C.Expected) << C.What;
}
