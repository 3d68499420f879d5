// The filter language: syntax and type errors, and evaluation on a small table.

#include <gtest/gtest.h>

#include "MiniDBTestUtils.h"
#include "thumbdb/engine/MiniDBRoutines.h"

using namespace dbtest;

namespace {

// Gives each test its own file with five rows, IDs 1 to 5, and leaves T open on it. Tests set
// filters through Ids and compare the IDs that remain, or call SetFilter directly when they expect
// an error. Since a new fixture is built for every test, added rows and leftover filters do not
// reach the next one.
class FilterTest : public ::testing::Test {
protected:
  void SetUp() override {
    Path = Dir.file("f.db");
    MakeDatabase(Path, "F",
                 {MakeFieldItem("ID", ftAutoInc, 0, 0), MakeFieldItem("folderName", ftString, 300, 0),
                  MakeFieldItem("isFolder", ftBoolean, 0, 0), MakeFieldItem("n", ftInteger, 0, 0),
                  MakeFieldItem("s", ftSmallint, 0, 0), MakeFieldItem("f", ftFloat, 0, 0),
                  MakeFieldItem("d", ftDate, 0, 0), MakeFieldItem("t", ftTime, 0, 0),
                  MakeFieldItem("dt", ftDateTime, 0, 0), MakeFieldItem("memo", ftMemo, 0, 0),
                  MakeFieldItem("big", ftLargeint, 0, 0)});
    T.SetDatabaseName(Path);
    T.SetTableName("F");
    T.Open();
    struct Row {
      const char *Name;
      bool Folder;
      int N;
      double F;
      TDateTime D;
      const char *Memo;
    };
    // The rows get IDs 1 to 5 in this order, and the expected lists depend on it. Rows 1 and 2
    // differ only in case, 3 and 4 share the start "IMG" with a real asterisk in row 4, and row 5
    // has outer blanks and the date that TDateTime counts as day 0.
    const Row Rows[] = {
        {"C:\\DATA\\", true, 1, 1.5, EncodeDate(2008, 12, 31) + EncodeTime(6, 30, 15, 0), "hello world"},
        {"c:\\data\\", false, 2, -2.25, EncodeDate(2009, 1, 1) + EncodeTime(12, 0, 0, 0), "memo two"},
        {"IMG_001.JPG", false, 3, 100, EncodeDate(2009, 6, 15), ""},
        {"IMG*", true, -4, 0, EncodeDate(2010, 2, 28) + EncodeTime(23, 59, 59, 0), "x"},
        {" pad ", false, 5, 3.0, EncodeDate(1899, 12, 30), "a'quote"},
    };
    for (const Row &R : Rows) {
      T.Append();
      T.FieldByName("folderName")->SetAsString(R.Name);
      T.FieldByName("isFolder")->SetAsBoolean(R.Folder);
      T.FieldByName("n")->SetAsInteger(R.N);
      T.FieldByName("s")->SetAsInteger(R.N * 10);
      T.FieldByName("f")->SetAsFloat(R.F);
      // One value goes into all three fields, and each keeps its own part. Row 1 carries 6:30:15,
      // yet d > '12/31/2008' leaves it out, because d holds the date alone.
      T.FieldByName("d")->SetAsDateTime(R.D);
      T.FieldByName("t")->SetAsDateTime(R.D);
      T.FieldByName("dt")->SetAsDateTime(R.D);
      T.FieldByName("memo")->SetAsString(R.Memo);
      // Shifted past 32 bits, so a comparison that cut the value to an int would fail: for n = 3
      // it is 3 * 8589934592 = 25769803776.
      T.FieldByName("big")->SetAsLargeInt(int64_t(R.N) << 33);
      T.Post();
    }
  }

  // IDs of the rows that pass Filter with Options, in order.
  QList<int> Ids(const QString &Filter, TFilterOptions Options = {}) {
    // Filtering is off while options and text change, so both take effect together when it is
    // switched on. It stays on after the return, which the test of added rows relies on.
    T.SetFiltered(false);
    T.SetFilterOptions(Options);
    T.SetFilter(Filter);
    T.SetFiltered(true);
    QList<int> R;
    for (T.First(); !T.Eof(); T.Next())
      R << T.FieldByName("ID")->AsInteger();
    return R;
  }

  twtest::TempDir Dir;
  QString Path;
  TMiniTable T;
};

} // namespace

TEST_F(FilterTest, SyntaxAndTypeErrors) {
  // Covers errors of characters, of grammar and of types. Type errors include constants that
  // cannot be converted, such as 'not a date' against a date field, and parts a field does not
  // have, such as the hour of d.
  const struct {
    const char *Filter, *Message;
  } Cases[] = {
      {"n = 1 n", "Filter expression incorrectly terminated"},
      {"[folderName = 'x'", "Unterminated field name"},
      {"folderName = 'x", "Unterminated string constant"},
      {"n = 1 ; n", "Invalid filter expression character: ';'"},
      {"n = /* comment * / 1", "Invalid filter expression character: ' '"},
      {"n IN 1", "'(' expected but '1' found"},
      {"n IN (1, 2", "')' expected but nothing found"},
      {"(n = 1", "')' expected but nothing found"},
      {"n IN (1 2)", "')' or ',' expected but '2' found"},
      {"UPPER(folderName 'x') = 'X'", "')' or ',' expected but 'x' found"},
      {"n = ", "Expression expected but nothing found"},
      {"n = )", "Expression expected but ')' found"},
      {"n IN ()", "IN predicate list may not be empty"},
      {"isFolder > 1", "Type mismatch in expression"},
      {"isFolder > True", "Type mismatch in expression"},
      {"n = 'x'", "Type mismatch in expression"},
      {"YEAR('2009') = 2009", "Type mismatch in expression"},
      {"folderName LIKE 5", "Type mismatch in expression"},
      {"n + folderName = 1", "Type mismatch in expression"},
      {"d = 'not a date'", "Type mismatch in expression"},
      {"n", "Type mismatch in expression"},
      {"NOT n", "Type mismatch in expression"},
      {"SUBSTRING(folderName, n, 1) = 'x'", "Type mismatch in expression"},
      {"HOUR(d) = 1", "Type mismatch in expression"},
      {"nosuch = 1", "Field 'nosuch' not found"},
  };
  for (const auto &C : Cases) {
    T.SetFiltered(false);
    // Puts a known valid text in place first, so the check after the failure can tell that the bad
    // text did not replace it.
    T.SetFilter("n = 1");
    // The error must come from SetFilter itself, with filtering still off, and not later when rows
    // are tested.
    EXPECT_EQ(ErrorOf([&] { T.SetFilter(C.Filter); }), QString::fromUtf8(C.Message)) << C.Filter;
    EXPECT_EQ(T.Filter(), "n = 1") << C.Filter; // the old text stays
  }
}

TEST_F(FilterTest, Evaluation) {
  SetCurrentYearForTesting(2009);
  // In an equality test an asterisk in the constant matches any ending, so 'IMG*' finds rows 3 and
  // 4; foNoPartialCompare makes it an ordinary character, leaving row 4. Division keeps fractions
  // (3 / 2 = 1.5), a trailing comma in an IN list is allowed, and SUBSTRING counts from 1, so
  // position 5 of "IMG_001.JPG" starts "001". A start past the end gives an empty text, which is
  // why position 50 passes every row.
  const struct {
    const char *Filter;
    TFilterOptions Options;
    QList<int> Ids;
  } Cases[] = {
      {"folderName = 'C:\\DATA\\'", {}, {1}},
      {"folderName = 'C:\\DATA\\'", foCaseInsensitive, {1, 2}},
      {"folderName = 'IMG*'", {}, {3, 4}},
      {"folderName = 'IMG*'", foNoPartialCompare, {4}},
      {"folderName = 'it''s'", {}, {}},
      {"isFolder = True", {}, {1, 4}},
      {"isFolder <> true AND n > 2", {}, {3, 5}},
      {"NOT isFolder = False", {}, {1, 4}},
      {"n = 1 OR n = 5", {}, {1, 5}},
      {"n IN (1, 2, 3,)", {}, {1, 2, 3}},
      {"n - -1 = 3", {}, {2}},
      {"n-1 = 0", {}, {1}},
      {"n * 2 + 1 = 7", {}, {3}},
      {"n / 2 = 1.5", {}, {3}},
      {"s + n = 33", {}, {3}},
      {"f >= 3.0", {}, {3, 5}},
      {"f < n", {}, {2, 5}},
      {"big = 25769803776", {}, {3}},
      {"d > '12/31/2008'", {}, {2, 3, 4}},
      {"'12/31/2008' < d", {}, {2, 3, 4}},
      {"YEAR(d) = 2009", {}, {2, 3}},
      {"MONTH(dt) = 6 AND DAY(dt) = 15", {}, {3}},
      {"HOUR(t) = 23 AND MINUTE(dt) = 59 AND SECOND(dt) = 59", {}, {4}},
      {"dt = '12/31/2008 6:30:15'", {}, {1}},
      {"t = '12:00 PM'", {}, {2}},
      {"d - '12/31/2008' = 1", {}, {2}},
      {"d + 1 = '1/1/2009'", {}, {1}},
      {"dt - dt = 0 AND n = 1", {}, {1}},
      {"dt < GETDATE()", {}, {1, 2, 3, 4, 5}},
      {"UPPER(folderName) = 'C:\\DATA\\'", {}, {1, 2}},
      {"LOWER(folderName) LIKE 'img%'", {}, {3, 4}},
      {"TRIM(folderName) = 'pad'", {}, {5}},
      {"TRIMLEFT(folderName) = 'pad '", {}, {5}},
      {"TRIMRIGHT(folderName) = ' pad'", {}, {5}},
      {"SUBSTRING(folderName, 5, 3) = '001'", {}, {3}},
      {"SUBSTRING(folderName, 50, 3) = ''", {}, {1, 2, 3, 4, 5}},
      {"folderName + 'x' = 'IMG*x'", {}, {3, 4}},
      {"folderName + 'x' = 'IMG*x'", foNoPartialCompare, {4}},
      {"folderName LIKE 'img_001%'", {}, {}},
      {"folderName LIKE 'img_001%'", foCaseInsensitive, {3}},
      {"memo = 'hello world'", {}, {1}},
      {"memo LIKE '%quote'", {}, {5}},
      {"/* all */ [n] > 0", {}, {1, 2, 3, 5}},
      {"", {}, {1, 2, 3, 4, 5}},
  };
  for (const auto &C : Cases)
    EXPECT_EQ(Ids(C.Filter, C.Options), C.Ids) << C.Filter;
  // The year is set outside the fixture and would carry over into other tests. The loop uses
  // EXPECT, which does not leave the test, so this line is reached even after a failed case.
  SetCurrentYearForTesting(0);
}

TEST_F(FilterTest, LongConstantsAndRowsAddedWhileFiltered) {
  // Only the first 256 characters of a text constant count.
  T.Append();
  // Exactly 256 letters, which fit the 300-character field. The constant of 300 letters is cut to
  // the same 256 and so equals the new row, ID 6.
  T.FieldByName("folderName")->SetAsString(QString(256, 'q'));
  T.Post();
  EXPECT_EQ(Ids("folderName = '" + QString(300, 'q') + "'"), QList<int>{6});

  // A row appended while filtered shows until the filter is applied again.
  EXPECT_EQ(Ids("isFolder = True"), (QList<int>{1, 4}));
  // The filter isFolder = True is still on from the call above, and this row does not meet it.
  T.Append();
  T.FieldByName("isFolder")->SetAsBoolean(false);
  T.Post();
  // IDs 1 and 4 pass the filter, and the new row 7 is counted with them; after Refresh only the
  // two remain.
  EXPECT_EQ(T.RecordCount(), 3);
  EXPECT_EQ(T.FieldByName("ID")->AsInteger(), 7);
  T.Refresh();
  EXPECT_EQ(T.RecordCount(), 2);

  // FindFirst and FindNext test rows with the filter even when it is off.
  T.SetFiltered(false);
  // Only IDs 3 and 5 qualify. Rows 6 and 7 never had n set and do not pass, so FindNext finds
  // nothing after 5 and FindLast must step back over both.
  T.SetFilter("n > 2");
  ASSERT_TRUE(T.FindFirst());
  EXPECT_EQ(T.FieldByName("ID")->AsInteger(), 3);
  ASSERT_TRUE(T.FindNext());
  EXPECT_EQ(T.FieldByName("ID")->AsInteger(), 5);
  EXPECT_FALSE(T.FindNext());
  ASSERT_TRUE(T.FindLast());
  EXPECT_EQ(T.FieldByName("ID")->AsInteger(), 5);

  // OnFilterRecord decides together with the expression.
  T.OnFilterRecord = [](TDataSet *D, bool &Accept) { Accept = D->FieldByName("n")->AsInteger() != 3; };
  EXPECT_EQ(Ids("n > 2"), QList<int>{5});
  T.OnFilterRecord = nullptr;
}
