// The dataset layer: orders and navigation, field kinds, new rows, locating, bookmarks,
// calculated fields, master and detail, ranges and keys, and the thumbnail cache's road.

#include <gtest/gtest.h>

#include "MiniDBTestUtils.h"

using namespace dbtest;

namespace {

// Runs the dataset classes against a real database file that is made anew for each test. SetUp
// builds table T with a primary index and three further ones, connects Db to the file, and appends
// five rows through T, so a test starts with T open on known data. Tables that a test adds go
// through Db, and their datasets open through the Open helper under the same path. Expected values
// are mostly worked out from the five rows, so a change to SetUp shifts the record numbers, IDs
// and lookups checked throughout.
class DataSetTest : public ::testing::Test {
protected:
  void SetUp() override {
    Path = Dir.file("ds.db");
    MakeDatabase(Path, "T",
                 {MakeFieldItem("ID", ftAutoInc, 0, 0), MakeFieldItem("name", ftString, 20, 0),
                  MakeFieldItem("n", ftInteger, 0, 0), MakeFieldItem("flag", ftBoolean, 0, 0)});
    // The name has to be set while Db is still closed, because an open database refuses the change
    // and CreateIndex below connects. Datasets given the same Path then work through Db instead of
    // a temporary database.
    Db.SetDatabaseName(Path);
    Db.SetKeepConnection(true);
    Db.CreateIndex("T", "byName", {"name"}, {});
    Db.CreateIndex("T", "ciName", {"name"}, tiCaseInsensitive);
    Db.CreateIndex("T", "byN", {"n"}, {});
    Open(T, "T");
    // IDs follow the append order, from Delta 1 to echo 5. The third value is length times ten
    // plus the low three bits of the first letter: Delta gives 50 + 4 = 54, alpha 51, Charlie 73,
    // bravo 52, echo 45. The flag is true for Delta and Charlie, since capitals sort before 'a'.
    for (const char *N : {"Delta", "alpha", "Charlie", "bravo", "echo"})
      T.AppendRecord({QVariant(), N, static_cast<int>(std::strlen(N)) * 10 + (N[0] & 7), N[0] < 'a'});
  }
  // The properties are set before Open because a dataset refuses a new database name once it is
  // open. Leaving Index out passes a null string.
  void Open(TMiniTable &X, const QString &Table, const QString &Index = QString()) {
    X.SetDatabaseName(Path);
    X.SetTableName(Table);
    X.SetIndexName(Index);
    X.Open();
  }
  // Walks the whole dataset in its current order, so the result shows the order, filter and range
  // in force. It leaves X at the end, and callers that care about the position must move it again.
  QStringList Names(TMiniTable &X) {
    QStringList R;
    for (X.First(); !X.Eof(); X.Next())
      R << X.FieldByName("name")->AsString();
    return R;
  }

  // Members are destroyed in reverse order, so T goes first, then Db, and the directory last, when
  // nothing here holds the file open.
  twtest::TempDir Dir;
  QString Path;
  TMiniDatabase Db;
  TMiniTable T;
};

} // namespace

TEST_F(DataSetTest, OrdersAndNavigation) {
  EXPECT_EQ(T.IndexNumber(), 0); // the primary index "ID"
  EXPECT_EQ(Names(T), (QStringList{"Delta", "alpha", "Charlie", "bravo", "echo"}));
  // This index compares case-sensitively, so the capitals Charlie and Delta come before the
  // lower-case names. The ciName index below mixes them alphabetically.
  T.SetIndexName("byName");
  EXPECT_EQ(Names(T), (QStringList{"Charlie", "Delta", "alpha", "bravo", "echo"}));
  T.SetIndexName("ciName");
  EXPECT_EQ(Names(T), (QStringList{"alpha", "bravo", "Charlie", "Delta", "echo"}));
  // Definitions are listed in creation order with the primary index at 0, so item 2 is ciName.
  EXPECT_EQ(T.IndexDefs().Items(2)->Fields(), "name");

  T.First();
  EXPECT_TRUE(T.Bof());
  EXPECT_EQ(T.RecNo(), 1);
  // MoveBy returns the number of rows actually moved. From row 1 a step of 3 reaches row 4, Delta;
  // the next step of 10 finds one row left, returns 1 and sets Eof.
  EXPECT_EQ(T.MoveBy(3), 3);
  EXPECT_EQ(T.FieldByName("name")->AsString(), "Delta");
  EXPECT_EQ(T.RecNo(), 4);
  EXPECT_EQ(T.MoveBy(10), 1);
  EXPECT_TRUE(T.Eof());
  // Eof is raised while the cursor stands on the last row, so one Prior both clears it and lands
  // on row 4, not on row 5 again.
  T.Prior();
  EXPECT_FALSE(T.Eof());
  EXPECT_EQ(T.FieldByName("name")->AsString(), "Delta");
  T.SetRecNo(2);
  EXPECT_EQ(T.FieldByName("name")->AsString(), "bravo");
  T.SetRecNo(99); // ignored
  EXPECT_EQ(T.RecNo(), 2);
  T.Last();
  EXPECT_TRUE(T.Eof());
  EXPECT_EQ(T.FieldByName("name")->AsString(), "echo");
  T.Prior();
  T.Prior();
  // From row 3, two rows back is the start. Overshooting it stops at the first row and sets Bof,
  // mirroring the forward case.
  T.MoveBy(-10);
  EXPECT_TRUE(T.Bof());
  EXPECT_EQ(T.RecordCount(), 5);

  // Without a primary index the rows come in append order.
  ASSERT_TRUE(Db.CreateTable("P", {MakeFieldItem("name", ftString, 10, 0)}));
  ASSERT_TRUE(Db.CreateIndex("P", "byName", {"name"}, {}));
  TMiniTable P;
  Open(P, "P");
  for (const char *N : {"c", "a", "b"})
    P.AppendRecord({N});
  EXPECT_EQ(P.IndexNumber(), -1);
  EXPECT_EQ(Names(P), (QStringList{"c", "a", "b"}));
  P.Close();
  // The index is chosen while P is closed and takes effect at Open, in contrast to the switches on
  // the open T above.
  P.SetIndexName("byName");
  P.Open();
  EXPECT_EQ(Names(P), (QStringList{"a", "b", "c"}));
}

TEST_F(DataSetTest, FieldKindsAndNewRows) {
  // One column of each kind under test. The sizes matter for s and fc, which hold 5 and 3
  // characters.
  ASSERT_TRUE(
      Db.CreateTable("K", {MakeFieldItem("s", ftString, 5, 0), MakeFieldItem("si", ftSmallint, 0, 0),
                           MakeFieldItem("w", ftWord, 0, 0), MakeFieldItem("b", ftBoolean, 0, 0),
                           MakeFieldItem("f", ftFloat, 0, 0), MakeFieldItem("c", ftCurrency, 0, 0),
                           MakeFieldItem("d", ftDate, 0, 0), MakeFieldItem("t", ftTime, 0, 0),
                           MakeFieldItem("dt", ftDateTime, 0, 0), MakeFieldItem("l", ftLargeint, 0, 0),
                           MakeFieldItem("fc", ftFixedChar, 3, 0), MakeFieldItem("m", ftMemo, 0, 0)}));
  TMiniTable K;
  Open(K, "K");
  EXPECT_TRUE(K.IsEmpty());
  // Reading a field of an empty dataset gives a blank value, while writing outside edit or insert
  // mode raises an error.
  EXPECT_EQ(K.FieldByName("s")->AsString(), "");
  EXPECT_EQ(ErrorOf([&] { K.FieldByName("s")->SetAsString("x"); }), "Dataset not in edit or insert mode");
  EXPECT_EQ(ErrorOf([&] { K.FieldByName("zz"); }), "Field 'zz' not found");
  K.Append();
  const TDateTime Today = Date();
  // A new row starts with today in the date field, whereas the date-time field starts at zero and
  // the numbers at 0.
  EXPECT_EQ(K.FieldByName("d")->AsDateTime(), Today);
  EXPECT_EQ(K.FieldByName("dt")->AsDateTime(), 0); // the zero date-time
  EXPECT_EQ(K.FieldByName("si")->AsInteger(), 0);
  EXPECT_FALSE(K.FieldByName("b")->AsBoolean());
  EXPECT_EQ(K.FieldByName("m")->AsString(), "");
  K.FieldByName("s")->SetAsString("abcdefg");
  K.FieldByName("si")->SetAsString("-300");
  // The range check raises before the value is stored: the field still holds -300 when it is read
  // back after Post.
  EXPECT_EQ(ErrorOf([&] { K.FieldByName("si")->SetAsInteger(40000); }),
            "40000 is not a valid value for field 'si'. The allowed range is -32768 to 32767");
  K.FieldByName("w")->SetAsInteger(65535);
  K.FieldByName("b")->SetAsString("true");
  K.FieldByName("f")->SetAsString("2.5");
  K.FieldByName("c")->SetAsFloat(1.25);
  K.FieldByName("t")->SetAsString("13:14:15");
  // In a TDateTime before day zero the whole part is negative but the fraction still counts
  // forward from midnight. The time is therefore subtracted: -1.25 means 06:00 on 1899-12-29, not
  // 18:00 on the day before.
  K.FieldByName("dt")->SetAsDateTime(EncodeDate(1850, 3, 4) - EncodeTime(5, 6, 7, 0)); // before 1899: minus
  // The value needs more than 32 bits, so a path that narrows it to int would show up when it is
  // read back.
  K.FieldByName("l")->SetAsString("-9000000000");
  K.FieldByName("fc")->SetAsString("xy");
  K.FieldByName("m")->SetAsString(QString::fromUtf8("\xc3\xa9t\xc3\xa9"));
  EXPECT_EQ(ErrorOf([&] { K.FieldByName("n"); }), "Field 'n' not found");
  EXPECT_THROW(K.FieldByName("si")->SetAsString("x1"), EConvertError);
  K.Post();
  // Closing and reopening makes the checks below read the stored row instead of the edit buffer.
  K.Close();
  K.Open();
  // The seven characters written were cut to the field size of 5 without an error, unlike the
  // out-of-range number, which raised one.
  EXPECT_EQ(K.FieldByName("s")->AsString(), "abcde");
  EXPECT_EQ(K.FieldByName("si")->AsInteger(), -300);
  EXPECT_EQ(K.FieldByName("w")->AsString(), "65535");
  EXPECT_TRUE(K.FieldByName("b")->AsBoolean());
  EXPECT_EQ(K.FieldByName("b")->AsString(), "True");
  EXPECT_EQ(K.FieldByName("f")->AsString(), "2.5");
  // 2.5 becomes 3, so halves are not rounded to the even neighbour, which would give 2.
  EXPECT_EQ(K.FieldByName("f")->AsInteger(), 3);
  EXPECT_EQ(K.FieldByName("c")->AsFloat(), 1.25);
  EXPECT_EQ(K.FieldByName("t")->AsString(), "13:14:15");
  EXPECT_EQ(K.FieldByName("dt")->AsString(), "1850-03-04 05:06:07");
  EXPECT_EQ(K.FieldByName("d")->AsVariant().toDate(), QDate::currentDate());
  EXPECT_EQ(K.FieldByName("l")->AsLargeInt(), -9000000000LL);
  EXPECT_EQ(K.FieldByName("fc")->AsString(), "xy");
  EXPECT_EQ(K.FieldByName("m")->AsString(), QString::fromUtf8("\xc3\xa9t\xc3\xa9"));
  EXPECT_EQ(ErrorOf([&] { K.FieldByName("d")->AsInteger(); }), "Cannot access field 'd' as type Integer");
}

TEST_F(DataSetTest, TwoDataSetsShareTheTable) {
  TMiniTable Other;
  // Other is opened before the append, so it has already taken its view of five rows. It keeps
  // that count until Refresh, even though both datasets share Db.
  Open(Other, "T");
  T.AppendRecord({QVariant(), "foxtrot", 70});
  EXPECT_EQ(T.RecordCount(), 6);
  EXPECT_EQ(Other.RecordCount(), 5);
  Other.Refresh();
  EXPECT_EQ(Other.RecordCount(), 6);
  // Deleting the current row moves to the next, the last row to the new last one.
  T.Last();
  T.Delete();
  EXPECT_EQ(T.FieldByName("name")->AsString(), "echo");
  T.First();
  T.Delete();
  EXPECT_EQ(T.FieldByName("name")->AsString(), "alpha");
  EXPECT_EQ(T.RecordCount(), 4);
}

TEST_F(DataSetTest, LocateLookupAndBookmarks) {
  // Each case picks an index, goes to the first row and locates by name. A null Found means the
  // search must fail, and then no name is compared.
  const struct {
    const char *Index, *Key;
    TLocateOptions Options;
    const char *Found;
  } Cases[] = {
      {"", "bravo", {}, "bravo"}, // scan
      {"", "BRAVO", {}, nullptr},
      {"", "BRAVO", loCaseInsensitive, "bravo"}, // the case-insensitive index
      {"", "cha", loCaseInsensitive | loPartialKey, "Charlie"},
      {"byName", "ech", loPartialKey, "echo"},
      {"byName", "Delta", {}, "Delta"},
      {"byName", "zulu", {}, nullptr},
  };
  for (const auto &C : Cases) {
    T.SetIndexName(C.Index);
    T.First();
    const bool Ok = T.Locate("name", C.Key, C.Options);
    EXPECT_EQ(Ok, C.Found != nullptr) << C.Key;
    if (C.Found) {
      EXPECT_EQ(T.FieldByName("name")->AsString(), C.Found) << C.Key;
    }
  }
  T.SetIndexName("");
  // Several key fields are matched against a list in the same order, and the names may be
  // separated by semicolons or commas. The second call fails because 52 belongs to bravo, not
  // alpha.
  ASSERT_TRUE(T.Locate("name;n", QVariantList{"alpha", 51}, {}));
  EXPECT_EQ(T.FieldByName("ID")->AsInteger(), 2);
  EXPECT_FALSE(T.Locate("name,n", QVariantList{"alpha", 52}, {}));
  EXPECT_EQ(T.Lookup("n", 54, "name"), QVariant("Delta"));
  // Several result fields come back as a list, a single one as a plain value, and a missing row as
  // an invalid variant.
  EXPECT_EQ(T.Lookup("ID", 5, "name;n"), QVariant(QVariantList{"echo", 45}));
  EXPECT_FALSE(T.Lookup("ID", 99, "name").isValid());
  EXPECT_EQ(T.FieldByName("ID")->AsInteger(), 2); // Lookup does not move

  T.Locate("ID", 4, {});
  // The bookmark refers to the row itself and not to a position: once bravo is deleted, going to
  // it raises an error instead of landing on a neighbour.
  const TBookmark B = T.Bookmark();
  T.First();
  T.GotoBookmark(B);
  EXPECT_EQ(T.FieldByName("name")->AsString(), "bravo");
  T.Delete();
  EXPECT_EQ(ErrorOf([&] { T.GotoBookmark(B); }), "Bookmark not found");
}

TEST_F(DataSetTest, CalculatedFields) {
  TMiniTable C;
  // Fields added by hand before Open replace the automatic ones. The table's flag column is left
  // out on purpose, so C has three stored fields and two calculated ones.
  C.AddField(ftAutoInc, "ID");
  C.AddField(ftString, "name", 20);
  C.AddField(ftInteger, "n");
  C.AddField(ftInteger, "twice", 0, fkCalculated);
  C.AddField(ftString, "label", 30, fkCalculated);
  // The handler works on the dataset it is given and must be able to run for rows other than the
  // current one: the Lookup below asks for the label of row 2 while C stands on echo.
  C.OnCalcFields = [](TDataSet *D) {
    D->FieldByName("twice")->SetAsInteger(D->FieldByName("n")->AsInteger() * 2);
    D->FieldByName("label")->SetAsString(D->FieldByName("name")->AsString() + "!");
  };
  Open(C, "T");
  EXPECT_EQ(C.FieldCount(), 5); // the persistent fields only
  C.Locate("name", "echo", {});
  EXPECT_EQ(C.FieldByName("twice")->AsInteger(), 90);
  EXPECT_EQ(C.FieldByName("label")->AsString(), "echo!");
  EXPECT_EQ(C.Lookup("ID", 2, "label"), QVariant("alpha!"));
  C.Edit();
  C.FieldByName("n")->SetAsInteger(7);
  // The new value shows before Post, so changing a stored field runs the calculation while the row
  // is still in edit.
  EXPECT_EQ(C.FieldByName("twice")->AsInteger(), 14); // recalculated on change
  C.Post();
  // A field the dataset has no object for keeps its value.
  EXPECT_EQ(T.Lookup("ID", 5, "flag"), QVariant(false));
  // T has its own view of the table and must be refreshed before it shows the 7 posted through C.
  T.Refresh();
  EXPECT_EQ(T.Lookup("ID", 5, "n"), QVariant(7));
}

TEST_F(DataSetTest, MasterDetailRangesAndKeys) {
  ASSERT_TRUE(
      Db.CreateTable("D", {MakeFieldItem("ID", ftAutoInc, 0, 0), MakeFieldItem("masterID", ftInteger, 0, 0),
                           MakeFieldItem("item", ftString, 10, 0)}));
  ASSERT_TRUE(Db.CreateIndex("D", "byMaster", {"masterID", "item"}, {}));
  TMiniTable D;
  Open(D, "D", "byMaster");
  // Master M gets M rows, six in all, with IDs 1 to 6: m1-0, m2-0, m2-1, m3-0, m3-1, m3-2. Masters
  // 4 and 5 get none.
  for (int M = 1; M <= 3; ++M)
    for (int I = 0; I < M; ++I)
      D.AppendRecord({QVariant(), M, QStringLiteral("m%1-%2").arg(M).arg(I)});

  TDataSource Source;
  Source.SetDataSet(&T);
  // The link matches the master's ID with the first field of D's active index, masterID. Each move
  // of T then narrows D to the rows of that master.
  D.SetMasterFields("ID");
  D.SetMasterSource(&Source);
  T.First(); // ID 1
  EXPECT_EQ(D.RecordCount(), 1);
  T.Next(); // ID 2
  EXPECT_EQ(D.RecordCount(), 2);
  EXPECT_EQ(D.FieldByName("item")->AsString(), "m2-0");
  T.Locate("ID", 5, {});
  EXPECT_EQ(D.RecordCount(), 0);
  TDataSource Back;
  Back.SetDataSet(&D);
  // D already follows T, so letting T follow D would close a loop in which each move triggers the
  // other.
  EXPECT_EQ(ErrorOf([&] { T.SetMasterSource(&Back); }), "Circular datalinks are not allowed");
  D.SetMasterSource(nullptr); // the range ends with the link
  EXPECT_EQ(D.RecordCount(), 6);

  // Bounds may cover only the leading index fields, and both ends are included: masters 2 and 3
  // have 2 + 3 = 5 rows.
  D.SetRange({2}, {3});
  EXPECT_EQ(D.RecordCount(), 5);
  // With both index fields given, the range starts inside master 2 and ends inside master 3, which
  // leaves exactly one row of each.
  D.SetRange({2, "m2-1"}, {3, "m3-0"});
  QStringList Items;
  for (D.First(); !D.Eof(); D.Next())
    Items << D.FieldByName("item")->AsString();
  EXPECT_EQ(Items, (QStringList{"m2-1", "m3-0"}));
  D.CancelRange();
  EXPECT_EQ(D.RecordCount(), 6);

  // SetKey turns the field buffer into a search key. Post then stores the key and returns to
  // browsing without adding a row, and GotoKey looks for it in the active index, finding m3-1
  // under ID 5.
  D.SetKey();
  D.FieldByName("masterID")->SetAsInteger(3);
  D.FieldByName("item")->SetAsString("m3-1");
  D.Post();
  EXPECT_EQ(D.State(), dsBrowse);
  ASSERT_TRUE(D.GotoKey());
  EXPECT_EQ(D.FieldByName("ID")->AsInteger(), 5);

  D.Close();
  D.SetIndexName("");
  ASSERT_TRUE(Db.CreateTable("NoIndex", {MakeFieldItem("n", ftInteger, 0, 0)}));
  TMiniTable N;
  Open(N, "NoIndex");
  EXPECT_EQ(ErrorOf([&] { N.SetRange({1}, {2}); }), "No index currently active");
}

TEST_F(DataSetTest, EmptyTableOpenAndClosed) {
  // The table is emptied in the middle of an edit, which must drop the pending change and return
  // to browse state.
  T.Edit();
  T.FieldByName("n")->SetAsInteger(1);
  T.EmptyTable();
  EXPECT_EQ(T.State(), dsBrowse);
  EXPECT_TRUE(T.IsEmpty());
  T.AppendRecord({QVariant(), "again"});
  EXPECT_EQ(T.FieldByName("ID")->AsInteger(), 1); // numbering starts over
  // T is closed first, so the second dataset empties the table without ever being opened itself.
  // Reopening T shows the result.
  T.Close();
  TMiniTable Closed;
  Closed.SetDatabaseName(Path);
  Closed.SetTableName("T");
  Closed.EmptyTable();
  T.Open();
  EXPECT_TRUE(T.IsEmpty());
}

TEST_F(DataSetTest, ThumbnailCacheRoad) {
  ASSERT_TRUE(Db.CreateTable("Folders", {MakeFieldItem("ID", ftAutoInc, 0, 0),
                                         MakeFieldItem("folderName", ftString, 300, 0),
                                         MakeFieldItem("lastAccessTime", ftDateTime, 0, 0)}));
  ASSERT_TRUE(Db.CreateIndex("Folders", "PK_folderName", {"folderName"}, tiCaseInsensitive));
  ASSERT_TRUE(Db.CreateIndex("Folders", "PK_lastAccessTime", {"lastAccessTime"}, {}));
  TMiniTable F;
  Open(F, "Folders");
  // All slots are made in advance with time 0. Later code only rewrites these rows and never
  // appends, so the table keeps 500 rows.
  for (int I = 0; I < 500; ++I) {
    F.Append();
    F.FieldByName("folderName")->SetAsString("");
    F.FieldByName("lastAccessTime")->SetAsDateTime(0);
    F.Post();
  }
  // Returns the ID of the slot that holds Folder, taking one over if there is none, and stamps it
  // with When. It clears the filter and the index before returning, so each call starts from the
  // default order.
  auto Assign = [&](const QString &Folder, TDateTime When) {
    F.SetFiltered(false);
    // A quote inside the filter's string literal has to be doubled: /HOME/IT'S/ becomes
    // '/HOME/IT''S/'. Without this the name would end the literal early.
    F.SetFilter("folderName = '" + QString(Folder).replace("'", "''") + "'");
    F.SetFiltered(true);
    F.First();
    int Id;
    if (!F.IsEmpty()) {
      Id = F.FieldByName("ID")->AsInteger();
      F.Edit();
    } else {
      F.SetFiltered(false);
      F.Refresh();
      // The first row in time order is the least recently used one, or a free slot as long as one
      // with time 0 exists. The filter must be off here, since it matches no row.
      F.SetIndexName("PK_lastAccessTime");
      F.First();
      // The ID is read before the time changes, because the new time gives the row another place
      // in the active index.
      Id = F.FieldByName("ID")->AsInteger();
      F.Edit();
      F.FieldByName("folderName")->SetAsString(Folder);
    }
    F.FieldByName("lastAccessTime")->SetAsDateTime(When);
    F.Post();
    F.SetFiltered(false);
    F.SetIndexName("");
    return Id;
  };
  // Free slots (time 0) come first in time order; which of them is the engine's business.
  const int Pics = Assign("/HOME/PICS/", 100);
  const int Quote = Assign("/HOME/IT'S/", 101);
  EXPECT_NE(Quote, Pics);
  EXPECT_EQ(Assign("/HOME/PICS/", 102), Pics); // the same folder keeps its slot
  const int Tmp = Assign("/TMP/", 103);
  EXPECT_NE(Tmp, Pics);
  EXPECT_NE(Tmp, Quote);
  F.SetIndexName("PK_lastAccessTime");
  // The latest stamp is 103, so the end of the time order is /TMP/. The folder used again at 102
  // comes just before it.
  F.Last();
  EXPECT_EQ(F.FieldByName("folderName")->AsString(), "/TMP/");
  F.SetIndexName("");
  F.SetRecNo(Quote); // row n holds ID n in the default order
  EXPECT_EQ(F.FieldByName("folderName")->AsString(), "/HOME/IT'S/");
  EXPECT_EQ(F.FieldByName("lastAccessTime")->AsDateTime(), 101);

  // A cache table: the folder rows by filter, the files by their list position.
  ASSERT_TRUE(Db.CreateTable(
      "Cache1", {MakeFieldItem("ItemNO", ftInteger, 0, 0), MakeFieldItem("fileName", ftString, 280, 0),
                 MakeFieldItem("isFolder", ftBoolean, 0, 0), MakeFieldItem("RawData", ftBlob, 0, 0)}));
  ASSERT_TRUE(Db.CreateIndex("Cache1", "IDX_isFolder", {"isFolder"}, {}));
  ASSERT_TRUE(Db.CreateIndex("Cache1", "IDX_ItemNO", {"ItemNO"}, {}));
  TMiniTable C;
  Open(C, "Cache1");
  for (int I = 0; I < 6; ++I) {
    C.Append();
    // Positions run against the append order: F0 gets 5 and F5 gets 0. The index order can
    // therefore not be mistaken for the append order.
    C.FieldByName("ItemNO")->SetAsInteger(5 - I);
    C.FieldByName("fileName")->SetAsString(QStringLiteral("F%1").arg(I));
    // True for I = 0 and 3, which gives the two rows the filter finds.
    C.FieldByName("isFolder")->SetAsBoolean(I % 3 == 0);
    auto S = C.CreateBlobStream(C.FieldByName("RawData"), bmWrite);
    S->WriteBuffer("JPEG", 4);
    C.Post();
  }
  C.SetFilter("isFolder = True");
  C.SetFiltered(true);
  EXPECT_EQ(C.RecordCount(), 2);
  C.SetFiltered(false);
  C.SetIndexName("IDX_ItemNO");
  C.Refresh();
  C.First();
  EXPECT_EQ(C.FieldByName("fileName")->AsString(), "F5");
  C.Edit(); // renumber
  // The other rows hold 1 to 5, so 9 moves this one from first to last in the index. The cursor
  // follows the row, hence record number 6.
  C.FieldByName("ItemNO")->SetAsInteger(9);
  C.Post();
  EXPECT_EQ(C.RecNo(), 6);
  C.EmptyTable();
  EXPECT_EQ(C.RecordCount(), 0);
  Db.FlushFile();
}
