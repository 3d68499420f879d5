// Damaged files give the invalid-file error instead of reading out of range, and an append cut
// short leaves a database that reads as before and keeps working.

#include <functional>

#include <QBuffer>

#include <gtest/gtest.h>

#include "MiniDBTestUtils.h"
#include "thumbdb/engine/MemoryMedium.h"

using namespace dbtest;

namespace {

// Fixed byte offsets that the damage below is aimed with; they hold for the first table of a
// database, so a change of the file layout must be followed here. The index count lies at H + 4177
// and takes four bytes, which puts the first index slot at H + 4181 = 15018. A slot is 78 bytes
// long, so the second one starts at 15096.
const int H = 10837;                // the table header
const int IdSlot = H + 4181;        // index "ID"
const int NameSlot = H + 4181 + 78; // index "byName"

// Makes table "T" with one row for each name, in the order given. The index is created before the
// rows, so each Post has to link its row into "byName". A row's blob is its name 50 times over,
// which lets a reader tell which row a blob belongs to.
void MakeFixture(const QString &Path, const QStringList &Names) {
  MakeDatabase(Path, "T",
               {MakeFieldItem("ID", ftAutoInc, 0, 0), MakeFieldItem("name", ftString, 20, 0),
                MakeFieldItem("data", ftBlob, 0, 0)});
  {
    TMiniDatabase Db;
    Db.SetDatabaseName(Path);
    Db.CreateIndex("T", "byName", {"name"}, {});
  }
  TMiniTable T;
  T.SetDatabaseName(Path);
  T.SetTableName("T");
  T.Open();
  for (const QString &N : Names) {
    T.Append();
    T.FieldByName("name")->SetAsString(N);
    static_cast<TBlobField *>(T.FieldByName("data"))->SetAsBytes(N.toUtf8().repeated(50));
    T.Post();
  }
}

// Every row in every order with its blob; the error message, or "" when all reads work.
QString ReadAll(const QString &Path, QStringList *ByName = nullptr) {
  // The blobs are read as well as the names, since a wrong blob offset or size shows only when the
  // blob is fetched. ByName gets the names of the second pass alone; if a read fails midway, it
  // keeps what was collected until then.
  return ErrorOf([&] {
    TMiniTable T;
    T.SetDatabaseName(Path);
    T.SetTableName("T");
    T.Open();
    for (const QString Index : {"", "byName"}) {
      T.SetIndexName(Index);
      for (T.First(); !T.Eof(); T.Next()) {
        T.FieldByName("name")->AsString();
        static_cast<TBlobField *>(T.FieldByName("data"))->AsBytes();
        if (ByName && !Index.isEmpty())
          *ByName << T.FieldByName("name")->AsString();
      }
    }
  });
}

} // namespace

TEST(Corruption, DamagedStructuresAreRefused) {
  twtest::TempDir Dir;
  const QString Good = Dir.file("good.db");
  // The names are out of order, so the chain of "byName" differs from the order in which the rows
  // were stored.
  MakeFixture(Good, {"d", "b", "e", "a", "c"});
  ASSERT_EQ(ReadAll(Good), "");
  const QByteArray Image = twtest::ReadFile(Good);
  // Follows the file's own pointers: the table header gives the record block, and the block gives
  // the first record's area. In that area ID takes 4 bytes and name 20 + 1, so the blob's offset
  // stands at Area0 + 25 and its size four bytes later.
  const int Block = I32At(Image, H + 33);
  const int Area0 = I32At(Image, Block + 4);
  const int NameBlock = I32At(Image, NameSlot + 66);
  using TPatch = std::function<void(QByteArray &)>;
  // Position and value are captured by copy, because the patch runs long after this call has
  // returned.
  auto Put = [](int Pos, int32_t V) { return TPatch([=](QByteArray &B) { PutI32At(B, Pos, V); }); };
  // Each case breaks one value and leaves the rest of the image intact. Field items start at H +
  // 49 and are 43 bytes long, so H + 92 is the item of "name", with its type at + 33 and its size
  // at + 34.
  const struct {
    const char *What;
    TPatch Patch;
  } Cases[] = {
      {"table count", Put(2789, 3000)},
      {"table offset", Put(2793, 99999999)},
      {"negative table offset", Put(2793, -5)},
      {"no fields", Put(H + 45, 0)},
      {"too many fields", Put(H + 45, 200)},
      {"field type", [](QByteArray &B) { B[H + 49 + 33] = 99; }},
      {"text size", Put(H + 92 + 34, 0)},
      {"huge text size", Put(H + 92 + 34, 1 << 30)},
      {"index count", Put(H + 4177, 9)},
      {"negative index count", Put(H + 4177, -1)},
      {"key field", Put(IdSlot + 34, 50)},
      {"no key field", Put(IdSlot + 34, -1)},
      {"slot count", Put(H + 37, 1000000000)},
      {"negative slot count", Put(H + 37, -3)},
      {"record block", Put(H + 33, 99999999)},
      {"record area", Put(Block + 4, Image.size() - 10)},
      {"index head", Put(NameSlot + 70, 77)},
      {"index block", Put(NameSlot + 66, 12)},
      {"index item number", Put(NameBlock + 4, 3)},
      {"index cycle",
       [&](QByteArray &B) {
         // The index entries are 8 bytes each, behind the block's first four, with the link to the
         // next entry in the second half. Here the head entry is linked to itself, so a reader
         // that only follows links would never come to an end.
         PutI32At(B, NameBlock + 4 + 8 * I32At(Image, NameSlot + 70) + 4, I32At(Image, NameSlot + 70));
       }},
      {"index chain cut",
       [&](QByteArray &B) { PutI32At(B, NameBlock + 4 + 8 * I32At(Image, NameSlot + 70) + 4, -1); }},
      {"index next out of range",
       [&](QByteArray &B) { PutI32At(B, NameBlock + 4 + 8 * I32At(Image, NameSlot + 70) + 4, -7); }},
      {"blob offset", Put(Area0 + 25, Image.size() + 100)},
      {"blob size", Put(Area0 + 25 + 4, -1)},
      {"blob beyond end", Put(Area0 + 25 + 4, 100000)},
  };
  int N = 0;
  for (const auto &C : Cases) {
    const QString P = Dir.file(QStringLiteral("c%1.db").arg(N++));
    // The patch works on a copy, so damage does not add up from case to case.
    QByteArray B = Image;
    C.Patch(B);
    ASSERT_TRUE(twtest::WriteFile(P, B));
    EXPECT_EQ(ReadAll(P), "Database file '" + P + "' is a invalid MiniDB") << C.What;
  }
  // The cuts go through the file from front to back. 10836 ends one byte before the table header,
  // H + 40 ends inside it and H + 4831 ends ten bytes behind it; Area0 + 30 ends within the first
  // record's blob entry.
  for (const int Cut : {20, 2400, 10836, H + 40, H + 4821 + 10, Block + 100, Area0 + 30,
                        static_cast<int>(Image.size()) - 20}) {
    const QString P = Dir.file(QStringLiteral("cut%1.db").arg(Cut));
    ASSERT_TRUE(twtest::WriteFile(P, Image.left(Cut)));
    EXPECT_EQ(ReadAll(P), "Database file '" + P + "' is a invalid MiniDB") << Cut;
  }
}

TEST(Corruption, AppendCutShortBeforeTheHeaderIsSkippedAndRepaired) {
  twtest::TempDir Dir;
  const QString P = Dir.file("crash.db");
  MakeFixture(P, {"b", "d", "f"});
  const QByteArray Before = twtest::ReadFile(P);
  {
    TMiniTable T;
    T.SetDatabaseName(P);
    T.SetTableName("T");
    T.Open();
    T.AppendRecord({QVariant(), "c"}); // linked after "b" in byName
  }
  // The process died before the table header was written.
  QByteArray Crashed = twtest::ReadFile(P);
  // Only the table header goes back to its old bytes. The record data and the changed index links
  // of "c" stay in the file, which is the state after a stop just before the last step.
  Crashed.replace(H, 4821, Before.mid(H, 4821));
  ASSERT_TRUE(twtest::WriteFile(P, Crashed));
  ASSERT_GT(Crashed.size(), Before.size());

  QStringList Order;
  ASSERT_EQ(ReadAll(P, &Order), "");
  EXPECT_EQ(Order, (QStringList{"b", "d", "f"}));
  {
    TMiniTable T;
    T.SetDatabaseName(P);
    T.SetTableName("T");
    T.Open();
    // The header decides what counts as a row: it still says three, so "c" is not one, though its
    // bytes are there. The next ID is 4 for the same reason.
    EXPECT_EQ(T.RecordCount(), 3);
    T.AppendRecord({QVariant(), "e"}); // takes the same record number, after "d"
    EXPECT_EQ(T.FieldByName("ID")->AsInteger(), 4);
  }
  Order.clear();
  ASSERT_EQ(ReadAll(P, &Order), "");
  // "c" must not come back through the old link behind "b" once the record number is in use again.
  EXPECT_EQ(Order, (QStringList{"b", "d", "e", "f"}));
}

namespace {

// A buffer whose writes fail from a given write on, and whose reads fail while FailReads is set.
class TFailingBuffer : public QBuffer {
public:
  int Writes = 0;
  int FailFrom = -1;
  bool FailReads = false;

protected:
  qint64 readData(char *Data, qint64 Len) override { return FailReads ? -1 : QBuffer::readData(Data, Len); }
  qint64 writeData(const char *Data, qint64 Len) override {
    // Writes are counted only while FailFrom is not negative. With FailFrom = 3 two writes pass,
    // and the third and all later ones fail until the field is reset.
    if (FailFrom >= 0 && ++Writes >= FailFrom)
      return -1;
    return QBuffer::writeData(Data, Len);
  }
};

} // namespace

TEST(Corruption, FailedWritesLeaveAConsistentDatabase) {
  twtest::TempDir Dir;
  const QString P = Dir.file("src.db");
  MakeFixture(P, {"b", "d", "f"});
  TFailingBuffer Buf;
  Buf.setData(twtest::ReadFile(P));
  Buf.open(QIODevice::ReadWrite);
  const QString Name = RegisterMemoryMedium(&Buf);
  TMiniTable T;
  T.SetMediumType(mtMemory);
  T.SetDatabaseName(Name);
  T.SetTableName("T");
  T.SetIndexName("byName");
  T.Open();
  // Count the writes of one append, then fail each of them in turn.
  Buf.FailFrom = 1000000;
  Buf.Writes = 0;
  T.AppendRecord({QVariant(), "a"});
  const int WritesPerAppend = Buf.Writes;
  ASSERT_GT(WritesPerAppend, 3);
  QStringList Expected{"a", "b", "d", "f"};
  for (int Fail = 1; Fail <= WritesPerAppend; ++Fail) {
    Buf.Writes = 0;
    Buf.FailFrom = Fail;
    T.Append();
    T.FieldByName("name")->SetAsString(QStringLiteral("c%1").arg(Fail));
    // Even a failure of the very last write has to be reported by Post.
    EXPECT_FALSE(ErrorOf([&] { T.Post(); }).isEmpty()) << Fail;
    T.Cancel();
    // The fault is lifted after Cancel, so Cancel has to cope with a medium that still refuses
    // writes.
    Buf.FailFrom = -1;
  }
  T.AppendRecord({QVariant(), "e"});
  // Reopening makes the check work on what the medium holds. None of the names "c1", "c2" and so
  // on may turn up in it.
  T.Close();
  T.Open();
  QStringList Order;
  for (T.First(); !T.Eof(); T.Next())
    Order << T.FieldByName("name")->AsString();
  EXPECT_EQ(Order, (QStringList{"a", "b", "d", "e", "f"}));
  T.Close();
  UnregisterMemoryMedium(Name);
}

TEST(Corruption, FailedUpdatesLeaveAConsistentDatabase) {
  twtest::TempDir Dir;
  const QString P = Dir.file("src.db");
  MakeFixture(P, {"b", "d", "f"});
  const QByteArray Image = twtest::ReadFile(P);
  // Each row moves within "byName": the last to the front and the first to the back.
  const struct {
    const char *From, *To;
    QStringList After;
  } Moves[] = {{"f", "a", {"a", "b", "d"}}, {"b", "g", {"d", "f", "g"}}};
  for (const auto &M : Moves) {
    int WritesPerUpdate = 0;
    // Round 0 lets the update succeed and counts its writes; the rounds after it fail write 1, 2
    // and so on up to that count. Each round starts from the untouched image.
    for (int Fail = 0; Fail == 0 || Fail <= WritesPerUpdate; ++Fail) {
      TFailingBuffer Buf;
      Buf.setData(Image);
      Buf.open(QIODevice::ReadWrite);
      const QString Name = RegisterMemoryMedium(&Buf);
      // Walks the table in its current index and so moves the cursor, which is why the row must be
      // located again afterwards.
      auto Order = [&](TMiniTable &T) {
        QStringList L;
        for (T.First(); !T.Eof(); T.Next())
          L << T.FieldByName("name")->AsString();
        return L;
      };
      {
        TMiniTable T;
        T.SetMediumType(mtMemory);
        T.SetDatabaseName(Name);
        T.SetTableName("T");
        T.SetIndexName("byName");
        T.Open();
        ASSERT_TRUE(T.Locate("name", M.From, {}));
        T.Edit();
        T.FieldByName("name")->SetAsString(M.To);
        Buf.Writes = 0;
        Buf.FailFrom = Fail == 0 ? 1000000 : Fail;
        const QString Error = ErrorOf([&] { T.Post(); });
        Buf.FailFrom = -1;
        if (Fail == 0) {
          ASSERT_EQ(Error, "");
          WritesPerUpdate = Buf.Writes;
          ASSERT_GT(WritesPerUpdate, 2);
          continue;
        }
        EXPECT_NE(Error, "") << M.From << Fail;
        T.Cancel();
        // The same change again once writing works.
        EXPECT_EQ(Order(T), (QStringList{"b", "d", "f"})) << M.From << Fail;
        ASSERT_TRUE(T.Locate("name", M.From, {}));
        T.Edit();
        T.FieldByName("name")->SetAsString(M.To);
        T.Post();
        EXPECT_EQ(Order(T), M.After) << M.From << Fail;
      }
      // A second table object reads the result from the medium, after the first one is gone, so
      // nothing that one held in memory can hide a bad file.
      TMiniTable T;
      T.SetMediumType(mtMemory);
      T.SetDatabaseName(Name);
      T.SetTableName("T");
      T.SetIndexName("byName");
      EXPECT_EQ(ErrorOf([&] { T.Open(); }), "") << M.From << Fail;
      // The expectation above does not end the test, so a table that failed to open must not be
      // walked.
      if (T.Active()) {
        EXPECT_EQ(Order(T), M.After) << M.From << Fail;
      }
      T.Close();
      UnregisterMemoryMedium(Name);
    }
  }
}

TEST(Corruption, FailedBlobReadLeavesTheStoredBlob) {
  twtest::TempDir Dir;
  const QString P = Dir.file("src.db");
  MakeFixture(P, {"b"});
  TFailingBuffer Buf;
  Buf.setData(twtest::ReadFile(P));
  Buf.open(QIODevice::ReadWrite);
  const QString Name = RegisterMemoryMedium(&Buf);
  {
    TMiniTable T;
    T.SetMediumType(mtMemory);
    T.SetDatabaseName(Name);
    T.SetTableName("T");
    T.Open();
    auto *Data = static_cast<TBlobField *>(T.FieldByName("data"));
    // The failure is set after Open, so it hits the blob's own read and not the opening of the
    // table.
    Buf.FailReads = true;
    EXPECT_NE(ErrorOf([&] { Data->AsBytes(); }), "");
    Buf.FailReads = false;
    // Posting another field's change must not store the blob as it was never read.
    T.Edit();
    T.FieldByName("name")->SetAsString("c");
    T.Post();
    // The name is now "c", but the blob must still be the 50 bytes of "b" from the fixture; an
    // empty one would mean that the failed read was stored as a value.
    EXPECT_EQ(Data->AsBytes(), QByteArray("b").repeated(50));
  }
  UnregisterMemoryMedium(Name);
}
