// Tables and indexes in the file: validation messages, auto-increment, unique checks, blob
// placement, record-table blocks and index chains.

#include <gtest/gtest.h>

#include "MiniDBTestUtils.h"

using namespace dbtest;

namespace {

// Checks what the engine writes as well as what it answers. The fixture creates a database with
// one table T, the tests change it through TMiniDatabase and TMiniTable, and several then read the
// file's bytes at fixed positions. Those positions depend on the order in which tables are
// created, so an extra table or row placed earlier in a test shifts them. Where a test edits the
// file itself or checks a reload, it closes the table and database first.
TMiniFieldItems Items(std::initializer_list<std::tuple<const char *, int, int>> L) {
  TMiniFieldItems R;
  for (const auto &[Name, Type, Size] : L)
    R.push_back(MakeFieldItem(Name, Type, Size, 0));
  return R;
}

// T's auto-increment field comes with an index of its own, also named "ID". The tests count on it
// for the duplicate-name message and for the limit on indexes.
class StorageTest : public ::testing::Test {
protected:
  void SetUp() override {
    Path = Dir.file("s.db");
    MakeDatabase(Path, "T", Items({{"ID", ftAutoInc, 0}, {"name", ftString, 20}, {"n", ftInteger, 0}}));
    Db.SetDatabaseName(Path);
    Db.SetKeepConnection(true);
    Db.Open();
  }
  // The table finds its database by name, the same path given to Db. An empty Index means physical
  // order. All names are set anew, so a closed table object can be opened again through here.
  void OpenTable(TMiniTable &T, const QString &Name, const QString &Index = QString()) {
    T.SetDatabaseName(Path);
    T.SetTableName(Name);
    T.SetIndexName(Index);
    T.Open();
  }
  // Rows come in the order of the active index. The walk leaves the cursor at the end, so a caller
  // must use First, Last or Locate before it edits or deletes.
  QList<int> Column(TMiniTable &T, const char *Field) {
    QList<int> R;
    for (T.First(); !T.Eof(); T.Next())
      R << T.FieldByName(Field)->AsInteger();
    return R;
  }

  // Dir is declared first and so destroyed last, after Db has let go of the file inside it.
  twtest::TempDir Dir;
  QString Path;
  TMiniDatabase Db;
};

} // namespace

TEST_F(StorageTest, TableAndIndexMessages) {
  TMiniFieldItems Many;
  // 96 fields is one more than allowed; the next test creates a table with 95.
  for (int I = 0; I < 96; ++I)
    Many.push_back(MakeFieldItem(QStringLiteral("f%1").arg(I), ftInteger, 0, 0));
  // The sizes sit on the edge of the rules: a string needs a size from 1 to 8192, so 0 and 8193
  // fail, and a blob must have size 0. Names are compared without regard to case, and the message
  // quotes the spelling that was refused.
  const struct {
    const char *Table;
    TMiniFieldItems Fields;
    const char *Message;
  } Tables[] = {
      {"A", Many, "Too many fields"},
      {"A", {}, "Field name expected"},
      {"A", Items({{"x", ftBCD, 0}}), "Field 'x' is of an unsupported type"},
      {"A", Items({{"", ftInteger, 0}}), "Invalid field name ''"},
      {"A", Items({{"a\tb", ftInteger, 0}}), "Invalid field name 'a\tb'"},
      {"A", Items({{"b", ftBlob, 5}}), "Invalid field size"},
      {"A", Items({{"s", ftString, 0}}), "Invalid field size"},
      {"A", Items({{"s", ftFixedChar, 8193}}), "Invalid field size"},
      {"A", Items({{"a", ftInteger, 0}, {"A", ftString, 5}}), "Duplicate field name 'A'"},
      {"A", Items({{"a", ftAutoInc, 0}, {"b", ftAutoInc, 0}}), "Duplicate AutoInc field"},
      {"", Items({{"a", ftInteger, 0}}), "Invalid table name ''"},
      {"t", Items({{"a", ftInteger, 0}}), "Duplicate table name 't'"},
  };
  // Every row is refused, so "A" is never created and can be used again by the next row.
  for (const auto &C : Tables)
    EXPECT_EQ(ErrorOf([&] { Db.CreateTable(C.Table, C.Fields); }), QString::fromUtf8(C.Message)) << C.Message;

  const struct {
    const char *Table, *Index;
    QStringList Fields;
    TTDIndexOptions Options;
    const char *Message;
  } Indexes[] = {
      {"", "i", {"n"}, {}, "Invalid table name ''"},
      {"T", "", {"n"}, {}, "Invalid index name ''"},
      {"nosuch", "i", {"n"}, {}, "Table 'nosuch' not found"},
      {"T", "id", {"n"}, {}, "Duplicate index name 'id'"},
      {"T", "i", {"n"}, tiPrimary, "Duplicate primary index"},
      {"T", "i", {}, {}, "Field name expected"},
      {"T", "i", {"n", "N"}, {}, "Duplicate field name 'N'"},
      {"T", "i", {"zz"}, {}, "Field 'zz' not found"},
  };
  for (const auto &C : Indexes)
    EXPECT_EQ(ErrorOf([&] { Db.CreateIndex(C.Table, C.Index, C.Fields, C.Options); }),
              QString::fromUtf8(C.Message))
        << C.Message;

  // Seven new indexes and the table's own "ID" make eight, the most a table takes; "i8" would be
  // the ninth.
  for (int I = 1; I < 8; ++I)
    EXPECT_TRUE(Db.CreateIndex("T", QStringLiteral("i%1").arg(I), {"n"}, {}));
  EXPECT_EQ(ErrorOf([&] { Db.CreateIndex("T", "i8", {"n"}, {}); }), "Too many indexes");

  // Slots count, not live rows.
  ASSERT_TRUE(Db.CreateTable("U", Items({{"n", ftInteger, 0}})));
  TMiniTable U;
  OpenTable(U, "U");
  U.AppendRecord({5});
  U.Delete();
  EXPECT_EQ(U.RecordCount(), 0);
  // The deleted row still holds its slot, so RecordCount is 0 but the index is refused. This is
  // why other tests create their indexes before they append rows.
  EXPECT_EQ(ErrorOf([&] { Db.CreateIndex("U", "i", {"n"}, {}); }), "Fail to create index");
}

TEST_F(StorageTest, LimitsOfNamesFieldsAndTables) {
  const QString Long = QString(40, 'x');
  // A field item keeps 33 characters of a name, while the stored name is cut to 32, as the checks
  // on the opened table show.
  EXPECT_EQ(MakeFieldItem(Long, ftInteger, 0, 0).FieldName.size(), 33);
  TMiniFieldItems Fields;
  for (int I = 0; I < 94; ++I)
    Fields.push_back(MakeFieldItem(QStringLiteral("f%1").arg(I), ftInteger, 0, 0));
  Fields.push_back(MakeFieldItem(Long, ftString, 8192, 0));
  ASSERT_TRUE(Db.CreateTable(Long, Fields));
  EXPECT_TRUE(Db.TableExists(QString(32, 'X')));
  TMiniTable T;
  OpenTable(T, QString(32, 'x'));
  EXPECT_EQ(T.FieldCount(), 95);
  EXPECT_EQ(T.Fields(94)->FieldName(), QString(32, 'x'));
  T.Append();
  T.Fields(94)->SetAsString(QString(9000, u'\u00e9')); // two bytes each: cut on a character boundary
  T.Post();
  // 8192 bytes at two bytes a character hold 4096 characters.
  EXPECT_EQ(T.Fields(94)->AsString(), QString(4096, u'\u00e9'));
  T.Close();
  Db.Close();

  // A directory already holding 2010 tables refuses another.
  QByteArray F = twtest::ReadFile(Path);
  // The directory is a count at 2789 followed by four-byte table positions. Entries 1 to 2009 are
  // all pointed at table T; the last lies at 2793 + 4 * 2009 = 10829 and so ends before T's header
  // at 10837.
  PutI32At(F, 2789, 2010);
  for (int I = 1; I < 2010; ++I)
    PutI32At(F, 2789 + 4 + 4 * I, 10837);
  ASSERT_TRUE(twtest::WriteFile(Path, F));
  Db.Open();
  EXPECT_EQ(Db.GetTableNames().size(), 2010);
  EXPECT_EQ(ErrorOf([&] { Db.CreateTable("V", Items({{"n", ftInteger, 0}})); }), "Too many tables");
}

TEST_F(StorageTest, AutoIncrementAndUniqueChecks) {
  TMiniTable T;
  OpenTable(T, "T");
  EXPECT_EQ(T.IndexDefs().Count(), 1);
  EXPECT_EQ(T.IndexDefs().Items(0)->Name(), "ID");
  for (int I = 0; I < 3; ++I)
    T.AppendRecord({QVariant(), QStringLiteral("r%1").arg(I), I});
  EXPECT_EQ(Column(T, "ID"), (QList<int>{1, 2, 3}));
  // An explicit value moves the counter on, so the next empty ID becomes 11 and not 4.
  T.AppendRecord({10, "ten", 10});
  T.AppendRecord({QVariant(), "next", 11});
  EXPECT_EQ(Column(T, "ID"), (QList<int>{1, 2, 3, 10, 11}));

  ASSERT_TRUE(Db.CreateTable("K", Items({{"a", ftInteger, 0}, {"b", ftString, 10}})));
  ASSERT_TRUE(Db.CreateIndex("K", "ab", {"a", "b"}, tiUnique));
  TMiniTable K;
  OpenTable(K, "K");
  K.AppendRecord({5, "abc"});
  K.AppendRecord({5, "abd"});
  Db.FlushFile();
  // The flush puts all earlier changes into the snapshot, so any difference found later comes from
  // a refused write.
  const QByteArray Before = twtest::ReadFile(Path);
  EXPECT_EQ(ErrorOf([&] { K.AppendRecord({5, "abc"}); }), "Invalid unique field value '5,abc'");
  EXPECT_EQ(twtest::ReadFile(Path), Before);
  // A refused AppendRecord drops the new row and returns to browsing. A refused Post, further
  // down, stays in dsEdit and needs Cancel.
  EXPECT_EQ(K.State(), dsBrowse);
  // An update may keep its own key but not take another row's.
  K.First();
  K.Edit();
  K.FieldByName("b")->SetAsString("abc");
  K.Post();
  K.Edit();
  K.FieldByName("b")->SetAsString("abd");
  EXPECT_EQ(ErrorOf([&] { K.Post(); }), "Invalid unique field value '5,abd'");
  EXPECT_EQ(K.State(), dsEdit);
  K.Cancel();
  EXPECT_EQ(twtest::ReadFile(Path), Before);
}

TEST_F(StorageTest, BlobPlacement) {
  ASSERT_TRUE(Db.CreateTable("B", Items({{"ID", ftAutoInc, 0}, {"data", ftBlob, 0}})));
  TMiniTable T;
  OpenTable(T, "B");
  auto *Data = static_cast<TBlobField *>(T.FieldByName("data"));
  // Tables T and B lie at 10837 and 15658; B's first record block at 20479, its record at 25603.
  const qsizetype RefPos = 25603 + 4;
  // The file is read again on each call, so this sees what is on disk and not the table's buffers.
  // Part 0 is the blob's position, part 1 its size and part 2 the space reserved.
  auto RefOf = [&](int Part) { return I32At(twtest::ReadFile(Path), RefPos + 4 * Part); };
  auto Length = [&] { return twtest::ReadFile(Path).size(); };

  T.Append();
  Data->SetAsBytes(QByteArray(64, 'a'));
  T.Post();
  EXPECT_EQ(RefOf(0), 25603 + 24);
  EXPECT_EQ(RefOf(1), 64);
  EXPECT_EQ(RefOf(2), 128); // 64 bytes reserve 128
  const qsizetype End = Length();
  EXPECT_EQ(End, 25603 + 24 + 128 + 8196);

  // The steps build on each other and must stay in this order. The space is the next multiple of
  // 64 above the size: 200 needs 256 and 300 needs 320. It never shrinks, so the last step still
  // has 320 for an empty blob.
  const struct {
    int Size;
    int64_t Offset, Reserved, Length;
  } Steps[] = {
      {10, 25627, 128, End},      // shrinks in place
      {200, End, 256, End + 256}, // grows past its space: moves to the end
      {250, End, 256, End + 256}, // fits again
      {300, End, 320, End + 320}, // the last thing in the file grows where it is
      {0, End, 320, End + 320},   // empty in place
  };
  for (const auto &S : Steps) {
    T.Edit();
    Data->SetAsBytes(QByteArray(S.Size, 'b'));
    T.Post();
    EXPECT_EQ(RefOf(0), S.Offset) << S.Size;
    EXPECT_EQ(RefOf(1), S.Size) << S.Size;
    EXPECT_EQ(RefOf(2), S.Reserved) << S.Size;
    EXPECT_EQ(Length(), S.Length) << S.Size;
    EXPECT_EQ(Data->AsBytes(), QByteArray(S.Size, 'b'));
  }
  T.Append();
  T.Post();
  EXPECT_EQ(Data->BlobSize(), 0);
  const QByteArray F = twtest::ReadFile(Path);
  // A record block is a four-byte link followed by five-byte entries, each starting with the
  // position of its record. Entry 1 is therefore at 4 + 5.
  const int Area1 = I32At(F, 20479 + 4 + 5); // record 1
  EXPECT_EQ(I32At(F, Area1 + 4 + 4), 0);
  EXPECT_EQ(I32At(F, Area1 + 4 + 8), 64); // an empty blob reserves 64

  // Writing through a stream, then reading the same field, gives the new bytes.
  T.Edit();
  {
    // The inner block destroys the stream before the field is read back.
    auto S = T.CreateBlobStream(Data, bmWrite);
    S->WriteBuffer("new", 3);
  }
  EXPECT_EQ(Data->AsBytes(), "new");
  T.Cancel();
  EXPECT_EQ(Data->AsBytes(), "");
}

TEST_F(StorageTest, IndexChainsSurviveDeletesAndReloads) {
  ASSERT_TRUE(Db.CreateIndex("T", "byName", {"name"}, {}));
  ASSERT_TRUE(Db.CreateIndex("T", "byNDesc", {"n"}, tiDescending));
  TMiniTable T;
  OpenTable(T, "T", "byName");
  for (const char *N : {"delta", "alpha", "charlie", "bravo"})
    T.AppendRecord({QVariant(), N, static_cast<int>(std::strlen(N))});
  // The IDs are 1 delta, 2 alpha, 3 charlie and 4 bravo, so name order is 2, 4, 3, 1.
  EXPECT_EQ(Column(T, "ID"), (QList<int>{2, 4, 3, 1}));
  T.First(); // alpha, the head of the chain
  T.Delete();
  EXPECT_EQ(T.FieldByName("name")->AsString(), "bravo");
  T.Last();
  T.Delete(); // the last row: the cursor goes to the new last row
  EXPECT_EQ(T.FieldByName("name")->AsString(), "charlie");
  T.Close();
  Db.Close();

  const QByteArray F = twtest::ReadFile(Path);
  EXPECT_EQ(I32At(F, 10837 + 37), 4); // deleted rows keep their slots

  Db.Open();
  TMiniTable R;
  OpenTable(R, "T", "byName");
  EXPECT_EQ(Column(R, "ID"), (QList<int>{4, 3}));
  R.SetIndexName("byNDesc");
  EXPECT_EQ(Column(R, "n"), (QList<int>{7, 5}));
  R.SetIndexName("");
  EXPECT_EQ(Column(R, "ID"), (QList<int>{3, 4}));
  // An update that moves a row in an index relinks the chain.
  R.Locate("ID", 4, {});
  // The row is looked up because Column has left the cursor at the end. ID 4 was "bravo" with 5;
  // as "zulu" with 99 it moves to the end of one index and the front of the other.
  R.Edit();
  R.FieldByName("name")->SetAsString("zulu");
  R.FieldByName("n")->SetAsInteger(99);
  R.Post();
  R.Close();
  Db.Close();
  Db.Open();
  OpenTable(R, "T", "byName");
  EXPECT_EQ(Column(R, "ID"), (QList<int>{3, 4}));
  R.SetIndexName("byNDesc");
  EXPECT_EQ(Column(R, "n"), (QList<int>{99, 7}));
}

TEST_F(StorageTest, SecondRecordBlockAt1025thRecord) {
  ASSERT_TRUE(Db.CreateTable("N", Items({{"n", ftInteger, 0}})));
  TMiniTable T;
  OpenTable(T, "N");
  // A block has 1024 entries, so the last of these rows needs a second one.
  for (int I = 0; I < 1025; ++I)
    T.AppendRecord({I});
  T.Close();
  Db.Close();
  const QByteArray F = twtest::ReadFile(Path);
  const int H = 15658; // table N
  EXPECT_EQ(I32At(F, H + 37), 1025);
  const int First = I32At(F, H + 33);
  EXPECT_EQ(First, 20479);
  const int Second = I32At(F, First);
  ASSERT_GT(Second, First);
  EXPECT_EQ(I32At(F, Second), 0);
  EXPECT_EQ(I32At(F, Second + 4), Second + 5124); // its record area follows at once
  // Entry 0 takes the bytes from 4 to 8. The other 1023 entries start at 9, run to the block's end
  // at 5124 and must be zero while unused.
  EXPECT_EQ(F.mid(Second + 9, 5 * 1023), QByteArray(5 * 1023, '\0'));
  Db.Open();
  OpenTable(T, "N");
  EXPECT_EQ(T.RecordCount(), 1025);
  T.Last();
  EXPECT_EQ(T.FieldByName("n")->AsInteger(), 1024);
}
