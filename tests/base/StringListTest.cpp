/*
 * Drives one list class as a sorted set, a name=value table, delimited text and a text file. Most
 * checks go in through one form and out through another, so parsing and writing are held to the
 * same rules. Settings such as sorting, duplicates and case sensitivity act on the calls after
 * them, so their order matters.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "TestUtils.h"
#include "platform/base/Exceptions.h"
#include "platform/base/StringList.h"

TEST(StringList, SortedAddHonoursDuplicates) {
  TStringList L;
  L.SetSorted(true);
  L.Add("b");
  L.Add("A");
  L.Add("c");
  EXPECT_EQ(L.Add("B"), 1); // case-insensitive: ignored duplicate
  EXPECT_EQ(L.Count(), 3);
  EXPECT_EQ(L.CommaText(), "A,b,c");
  L.SetDuplicates(dupError);
  EXPECT_THROW(L.Add("C"), EListError);
  // A sorted list refuses a caller's index, because it would break the order.
  EXPECT_THROW(L.Insert(0, "x"), EListError);
  L.SetDuplicates(dupAccept);
  L.Add("b");
  EXPECT_EQ(L.Count(), 4);
  EXPECT_EQ(L.IndexOf("B"), 1);
  L.SetCaseSensitive(true);
  EXPECT_EQ(L.IndexOf("B"), -1);
}

TEST(StringList, NamesAndValues) {
  TStringList L;
  // CR LF, a lone LF and a lone CR each end a line, and the last line needs no ending, which gives
  // four items.
  L.SetText("a=1\r\nb=2=3\nnovalue\rc=");
  ASSERT_EQ(L.Count(), 4);
  EXPECT_EQ(L.Names(1), "b");
  EXPECT_EQ(L.ValueFromIndex(1), "2=3");
  EXPECT_EQ(L.Names(2), "");
  EXPECT_EQ(L.Values("A"), "1");
  L.SetValues("b", "9");
  EXPECT_EQ(L.Strings(1), "b=9");
  // An empty value removes the line instead of leaving "a=".
  L.SetValues("a", "");
  EXPECT_EQ(L.IndexOfName("a"), -1);
  L.SetValues("new", "v");
  EXPECT_EQ(L.Strings(L.Count() - 1), "new=v");
  EXPECT_THROW(L.Strings(99), EListError);
}

TEST(StringList, DelimitedTextTable) {
  // In is parsed to Items and written back as Out. Unquoted blanks separate items too, and a
  // doubled quote inside quotes stands for one. A single empty item is written as a quoted pair,
  // since plain empty text means a list with no items.
  struct Case {
    const char *In;
    QStringList Items;
    const char *Out;
  } Cases[] = {
      {"a,b,c", {"a", "b", "c"}, "a,b,c"},
      {"  a b ,c", {"a", "b", "c"}, "a,b,c"},
      {"\"x y\",\"q\"\"t\"", {"x y", "q\"t"}, "\"x y\",\"q\"\"t\""},
      {"a,", {"a", ""}, "a,"},
      {"\"\"", {""}, "\"\""},
      {"", {}, ""},
  };
  for (const Case &C : Cases) {
    TStringList L;
    L.SetCommaText(C.In);
    QStringList Got;
    for (int I = 0; I < L.Count(); ++I)
      Got << L[I];
    EXPECT_EQ(Got, C.Items) << C.In;
    EXPECT_EQ(L.CommaText(), C.Out) << C.In;
  }
  TStringList S;
  S.SetDelimiter(u';');
  S.SetStrictDelimiter(true);
  S.SetDelimitedText("a b;c");
  EXPECT_EQ(S.Count(), 2);
  EXPECT_EQ(S[0], "a b");
}

TEST(StringList, FileRoundTripKeepsUtf8AndReadsLatin1) {
  twtest::TempDir Dir;
  TStringList L;
  L.Add(QString::fromUtf8("Ærø"));
  L.Add("x");
  L.SaveToFile(Dir.file("l.txt"));
  EXPECT_EQ(twtest::ReadFile(Dir.file("l.txt")), QByteArray("\xC3\x86r\xC3\xB8\r\nx\r\n"));
  TStringList R;
  R.LoadFromFile(Dir.file("l.txt"));
  EXPECT_EQ(R.Text(), L.Text());
  // The byte E9 followed by a line feed is not valid UTF-8, so the loader has to read the file as
  // Latin-1.
  twtest::WriteFile(Dir.file("latin1.txt"), QByteArray("caf\xE9\n"));
  R.LoadFromFile(Dir.file("latin1.txt"));
  EXPECT_EQ(R[0], QString::fromUtf8("café"));
}

TEST(StringList, CustomSortSeesListIndexes) {
  TStringList L;
  L.SetCommaText("3,1,2");
  // The comparison gets positions in the list, not strings; comparing B with A turns the order
  // round.
  L.CustomSort([](TStringList *List, int A, int B) { return List->Strings(B).compare(List->Strings(A)); });
  EXPECT_EQ(L.CommaText(), "3,2,1");
}
