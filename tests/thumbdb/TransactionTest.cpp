// Transactions of a table: the rows posted inside show at once, reach other writers together,
// and a writer whose table another one appended to since it was loaded takes those rows in
// before appending its own.

#include <gtest/gtest.h>

#include <set>

#include "MiniDBTestUtils.h"
#include "thumbdb/engine/MiniDBFileIO.h"

using namespace dbtest;

namespace {

TMiniFieldItems KeyedTable() {
  return {MakeFieldItem("no", ftInteger, 0, 0), MakeFieldItem("name", ftString, 20, 0),
          MakeFieldItem("data", ftBlob, 0, 0)};
}

void PostRow(TMiniTable &T, int No, const QString &Name) {
  T.Append();
  T.FieldByName("no")->SetAsInteger(No);
  T.FieldByName("name")->SetAsString(Name);
  static_cast<TBlobField *>(T.FieldByName("data"))->SetAsBytes(Name.toUtf8().repeated(40));
  T.Post();
}

// The names in the table's physical order, then in the order of index "by_no".
std::pair<QStringList, QStringList> Orders(TMiniTable &T) {
  std::pair<QStringList, QStringList> R;
  T.SetIndexName(QString());
  for (T.First(); !T.Eof(); T.Next())
    R.first << T.FieldByName("name")->AsString();
  T.SetIndexName("by_no");
  for (T.First(); !T.Eof(); T.Next())
    R.second << T.FieldByName("name")->AsString();
  T.SetIndexName(QString());
  return R;
}

} // namespace

TEST(Transaction, RowsShowAtOnceAndReachOtherWritersTogether) {
  twtest::TempDir Dir;
  const QString P = Dir.file("t.db");
  MakeDatabase(P, "T", KeyedTable());
  {
    TMiniDatabase Db;
    Db.SetDatabaseName(P);
    ASSERT_TRUE(Db.CreateIndex("T", "by_no", {"no"}, {}));
  }
  // A second writer as another process would be: its own database object, quick to give up.
  TMiniSession Quick;
  Quick.SetSessionName("Quick");
  Quick.SetLockRetryCount(2);
  Quick.SetLockWaitTime(10);
  TMiniDatabase A, B;
  A.SetDatabaseName("A");
  A.SetFileName(P);
  A.SetKeepConnection(true);
  B.SetSessionName("Quick");
  B.SetDatabaseName("B");
  B.SetFileName(P);
  B.SetKeepConnection(true);
  TMiniTable TA, TB;
  TA.SetDatabaseName("A");
  TA.SetTableName("T");
  TB.SetSessionName("Quick");
  TB.SetDatabaseName("B");
  TB.SetTableName("T");
  TA.Open();

  TA.StartTransaction();
  EXPECT_TRUE(TA.InTransaction());
  PostRow(TA, 2, "a2");
  PostRow(TA, 0, "a0");
  // The rows of the open transaction are found by a lookup, their pictures read back.
  ASSERT_TRUE(TA.Locate("name", "a2", {}));
  EXPECT_EQ(TA.FieldByName("no")->AsInteger(), 2);
  TMemoryStream Blob;
  TA.TableIO()->ReadFieldValue(Blob, 0, 2);
  EXPECT_EQ(QByteArray(static_cast<const char *>(Blob.Memory()), int(Blob.Size())), QByteArray("a2").repeated(40));
  EXPECT_EQ(Orders(TA), std::make_pair(QStringList{"a2", "a0"}, QStringList{"a0", "a2"}));
  // Nobody else reads or writes the table meanwhile.
  EXPECT_EQ(ErrorOf([&] { TB.Open(); }), "Wait for unlock time out");
  TA.Commit();
  EXPECT_FALSE(TA.InTransaction());
  TB.Open();
  EXPECT_EQ(Orders(TB), Orders(TA));

  // The other writer appends; the next transaction here takes its row in first, so that the two
  // appends stand side by side and both index chains hold every row once.
  PostRow(TB, 1, "b1");
  TA.StartTransaction();
  EXPECT_EQ(TA.RecordCount(), 3);
  PostRow(TA, 3, "a3");
  TA.Commit();
  TMiniDatabase C;
  C.SetDatabaseName("C");
  C.SetFileName(P);
  TMiniTable TC;
  TC.SetDatabaseName("C");
  TC.SetTableName("T");
  TC.Open();
  EXPECT_EQ(Orders(TC), std::make_pair(QStringList{"a2", "a0", "b1", "a3"}, QStringList{"a0", "b1", "a2", "a3"}));

  // A transaction left open is ended by closing the table: the other writer goes on.
  TA.StartTransaction();
  TA.Close();
  TB.StartTransaction();
  PostRow(TB, 4, "b4");
  TB.Commit();
  EXPECT_EQ(TB.RecordCount(), 5);
}
