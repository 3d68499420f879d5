// Opening, checking and locking database files: messages, read-only files, start offsets, the
// writer lock, exclusive opens and the memory medium.

#include <atomic>
#include <thread>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "MiniDBTestUtils.h"
#include "thumbdb/engine/MemoryMedium.h"
#include "thumbdb/engine/MiniDBFileIO.h"

using namespace dbtest;

namespace {

// Pairs a short string with a blob, so a row has a fixed part and a part that is read only on
// request; the memory medium test measures that split.
TMiniFieldItems SmallTable() {
  return {MakeFieldItem("ID", ftAutoInc, 0, 0), MakeFieldItem("name", ftString, 20, 0),
          MakeFieldItem("data", ftBlob, 0, 0)};
}

void AddRows(const QString &Path, int Count, TMiniDBMediumType Medium = mtDisk) {
  TMiniTable T;
  T.SetMediumType(Medium);
  T.SetDatabaseName(Path);
  T.SetTableName("T");
  T.Open();
  for (int I = 0; I < Count; ++I) {
    T.Append();
    T.FieldByName("name")->SetAsString(QStringLiteral("row%1").arg(I));
    static_cast<TBlobField *>(T.FieldByName("data"))->SetAsBytes(QByteArray(300 + I, char('a' + I % 26)));
    T.Post();
  }
}

// Walks T in its current order and leaves the cursor at the end, so a caller that needs a certain
// row must move there again.
QStringList Names(TMiniTable &T) {
  QStringList R;
  for (T.First(); !T.Eof(); T.Next())
    R << T.FieldByName("name")->AsString();
  return R;
}

} // namespace

TEST(FileAccess, OpenMessages) {
  twtest::TempDir Dir;
  const QString Good = Dir.file("good.db");
  MakeDatabase(Good);
  const QByteArray Image = twtest::ReadFile(Good);
  // Overwrites as many bytes as it is given, so the copy keeps its length and every other offset
  // stays valid.
  auto WithBytes = [&](qsizetype Pos, const QByteArray &Bytes) {
    QByteArray B = Image;
    B.replace(Pos, Bytes.size(), Bytes);
    return B;
  };
  // The explicit length keeps the zero byte, which would otherwise end the text: flag, mode and
  // seven letters make 9. The zero that ends the name is already in the empty image.
  QByteArray Cipher = WithBytes(2352, QByteArray("\x01\x00"
                                                 "Serpent",
                                                 9));
  // Same pattern for compression: the flag, level 6 and four letters make 6 bytes.
  QByteArray Packer = WithBytes(2317, QByteArray("\x01\x06"
                                                 "LZMA",
                                                 6));
  // Empty Bytes means that no file is written, and an empty Message means that the open must
  // succeed. The cut at 10836 is one byte short of an empty database. The last case sets the table
  // count at 2789 to 1 and the position of that table to 0, which cannot be a table.
  const struct {
    QByteArray Bytes;
    const char *Message;
  } Cases[] = {
      {QByteArray(), "Cannot open file %1"},
      {WithBytes(0, "MiniDX"), "Database file '%1' is a invalid MiniDB"},
      {Image.left(11), "Database file '%1' is a invalid MiniDB"},
      {Image.left(10836), "Database file '%1' is a invalid MiniDB"},
      {WithBytes(7, QByteArray("1.00\0", 5)), "Version 1.00 is not compatible"},
      {WithBytes(7, QByteArray("2.1\0", 4)), "Version of database file is too High"},
      {WithBytes(7, QByteArray("1.5\0", 4)), ""},
      {Cipher, "Encryption algorithm module 'Serpent' not found"},
      {Packer, "Compression algorithm module 'LZMA' not found"},
      {WithBytes(2789, QByteArray("\x01\x00\x00\x00\x00\x00\x00\x00", 8)),
       "Database file '%1' is a invalid MiniDB"},
  };
  int N = 0;
  for (const auto &C : Cases) {
    const QString P = Dir.file(QStringLiteral("c%1.db").arg(N++));
    if (!C.Bytes.isEmpty()) {
      ASSERT_TRUE(twtest::WriteFile(P, C.Bytes));
    }
    TMiniDatabase Db;
    Db.SetDatabaseName(P);
    // An empty result doubles as the success marker: only then may the database be connected and
    // have a FileIO.
    const QString Expected = QString::fromUtf8(C.Message).replace("%1", P);
    EXPECT_EQ(ErrorOf([&] { Db.Open(); }), Expected) << C.Message;
    EXPECT_EQ(Db.Connected(), Expected.isEmpty());
    EXPECT_EQ(Db.FileIO() != nullptr, Expected.isEmpty());
  }
  // Writing a directory as a database fails the same way.
  TMiniDatabase Db;
  Db.SetDatabaseName(Dir.path());
  EXPECT_EQ(ErrorOf([&] { Db.Open(); }), "Cannot open file " + Dir.path());
}

TEST(FileAccess, ReadOnlyFileAndStartOffset) {
  twtest::TempDir Dir;
  const QString P = Dir.file("r.db");
  MakeDatabase(P, "T", SmallTable());
  AddRows(P, 3);
  const QByteArray Image = twtest::ReadFile(P);

  // A file without write permission (root included) opens for reading only.
  QFile::setPermissions(P, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
  {
    TMiniTable T;
    T.SetDatabaseName(P);
    T.SetTableName("T");
    T.Open();
    EXPECT_EQ(Names(T), (QStringList{"row0", "row1", "row2"}));
    EXPECT_FALSE(T.CanModify());
    // Two layers refuse here, each with its own message: row edits stop at the dataset, while
    // emptying, creating and compacting stop at the database.
    EXPECT_EQ(ErrorOf([&] { T.Edit(); }), "Cannot modify a read-only dataset");
    EXPECT_EQ(ErrorOf([&] { T.EmptyTable(); }), "Cannot modify a read-only database");
    EXPECT_EQ(ErrorOf([&] { T.Database()->CreateTable("U", SmallTable()); }),
              "Cannot modify a read-only database");
    EXPECT_EQ(ErrorOf([&] { T.Database()->Compact(); }), "Cannot modify a read-only database");
  }
  QFile::setPermissions(P, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

  // A database behind 100 bytes of something else, followed by a trailer.
  const QString H = Dir.file("host.bin");
  ASSERT_TRUE(twtest::WriteFile(H, QByteArray(100, '\x7f') + Image + QByteArray("trailer")));
  TMiniTable T;
  T.SetDatabaseName(H);
  // The image is copied unchanged, so positions stored in it must be read 100 bytes further on:
  // the first table, stored as 10837, lies at 10937 in the host file.
  T.SetOstrelStartOffSet(100);
  T.SetTableName("T");
  T.Open();
  EXPECT_EQ(Names(T), (QStringList{"row0", "row1", "row2"}));
  T.Last();
  EXPECT_EQ(static_cast<TBlobField *>(T.FieldByName("data"))->AsBytes(), QByteArray(302, 'c'));
  // The host file itself is writable; it is the start offset that makes the table read-only.
  EXPECT_EQ(ErrorOf([&] { T.Append(); }), "Cannot modify a read-only dataset");
  EXPECT_EQ(ErrorOf([&] { T.Database()->CreateIndex("T", "i", {"name"}, {}); }),
            "Cannot modify a read-only database");
  // The lock still covers byte 1 of the host file: a writer lock there blocks nothing of ours.
  T.Close();
  // Compared after Close, so a write made while closing would show up as well.
  EXPECT_EQ(twtest::ReadFile(H).mid(100, Image.size()), Image);
}

TEST(FileAccess, WriterLockBetweenTwoOpensInOneProcess) {
  twtest::TempDir Dir;
  const QString P = Dir.file("l.db");
  MakeDatabase(P, "T", SmallTable());
  TMiniSession Quick;
  Quick.SetSessionName("Quick");
  // The limits belong to the session, so only B and T, which name "Quick", give up early; small
  // values keep the expected time-outs short.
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
  A.Open();
  B.Open();
  // FileIO exists only while the database is open, so A must be opened before this call.
  A.FileIO()->Lock();
  TMiniTable T;
  T.SetSessionName("Quick");
  // "B" names the database object in the session "Quick", not a file, so T works through B's
  // connection and its lock limits.
  T.SetDatabaseName("B");
  T.SetTableName("T");
  // Even opening a table needs the lock, so it times out while A holds it.
  EXPECT_EQ(ErrorOf([&] { T.Open(); }), "Wait for unlock time out");
  // Opening and closing another descriptor of the file keeps the lock.
  {
    // With POSIX record locks, closing any descriptor of a file drops the locks the process holds
    // on it. The CreateTable below must still time out, which shows that the lock survived.
    QFile Other(P);
    ASSERT_TRUE(Other.open(QIODevice::ReadOnly));
    Other.close();
  }
  EXPECT_EQ(ErrorOf([&] { B.CreateTable("U", SmallTable()); }), "Wait for unlock time out");
  A.FileIO()->Unlock();
  T.Open();

  // With no retry limit a writer waits until the lock is free.
  Quick.SetLockRetryCount(0);
  // Taken before the thread starts, so the append is sure to find the lock held. It is released
  // from a different thread than the one that took it.
  A.FileIO()->Lock();
  std::atomic<bool> Released{false};
  std::thread Holder([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Released = true;
    A.FileIO()->Unlock();
  });
  // Values go in field order: the null stands in for ID, and the blob is left out.
  T.AppendRecord({QVariant(), "waited"});
  Holder.join();
  EXPECT_TRUE(Released);
  EXPECT_EQ(Names(T), QStringList{"waited"});
  // A negative count becomes 0, which means waiting without limit, not giving up at once.
  Quick.SetLockRetryCount(-5);
  EXPECT_EQ(Quick.LockRetryCount(), 0);
}

TEST(FileAccess, ExclusiveOpen) {
  twtest::TempDir Dir;
  const QString P = Dir.file("x.db");
  MakeDatabase(P);
  TMiniDatabase A, B;
  A.SetDatabaseName("A");
  A.SetFileName(P);
  A.SetExclusive(true);
  B.SetDatabaseName("B");
  B.SetFileName(P);
  A.Open();
  EXPECT_EQ(ErrorOf([&] { B.Open(); }), "Cannot open file " + P);
  A.Close();
  // The reverse order: B is open in shared mode, and A still fails because it asks for the file
  // exclusively.
  B.Open();
  EXPECT_EQ(ErrorOf([&] { A.Open(); }), "Cannot open file " + P);
}

namespace {

// A buffer that counts the bytes read from it.
class TCountingBuffer : public QBuffer {
public:
  qint64 BytesRead = 0;

protected:
  qint64 readData(char *Data, qint64 MaxSize) override {
    const qint64 N = QBuffer::readData(Data, MaxSize);
    // A failed read returns -1, which must not lower the count.
    BytesRead += N > 0 ? N : 0;
    return N;
  }
};

} // namespace

TEST(FileAccess, MemoryMediumAndLazyBlobs) {
  TCountingBuffer Buf;
  Buf.open(QIODevice::ReadWrite);
  // The returned name takes the place of a path. Buf has to outlive every use of it, so it is
  // declared first and unregistered only after T is closed.
  const QString Name = RegisterMemoryMedium(&Buf);
  {
    TMiniDatabase Db;
    Db.SetMediumType(mtMemory);
    Db.SetDatabaseName(Name);
    ASSERT_TRUE(Db.CreateDatabase(Name));
    EXPECT_EQ(Buf.size(), 10837);
    ASSERT_TRUE(Db.CreateTable("T", SmallTable()));
  }
  AddRows(Name, 2, mtMemory);
  TMiniTable T;
  T.SetMediumType(mtMemory);
  T.SetDatabaseName(Name);
  T.SetTableName("T");
  T.Open();
  // Reset after Open, so that only the move to the last row and the reading of its name are
  // counted.
  Buf.BytesRead = 0;
  T.Last();
  EXPECT_EQ(T.FieldByName("name")->AsString(), "row1");
  EXPECT_LT(Buf.BytesRead, 100); // only the fixed part
  // This call is what loads the blob: row 1 has 300 + 1 bytes, so the counter must now reach at
  // least 301.
  EXPECT_EQ(static_cast<TBlobField *>(T.FieldByName("data"))->AsBytes(), QByteArray(301, 'b'));
  EXPECT_GE(Buf.BytesRead, 301);
  T.Close();
  UnregisterMemoryMedium(Name);

  // Name comes first because it was valid until the line above; once unregistered it must fail
  // like the malformed ones. Open raises an error, while CreateDatabase only returns false.
  for (const QString &Bad : {Name, QStringLiteral(":zz"), QStringLiteral("12"), QStringLiteral(":")}) {
    TMiniDatabase Db;
    Db.SetMediumType(mtMemory);
    Db.SetDatabaseName(Bad);
    EXPECT_EQ(ErrorOf([&] { Db.Open(); }), "Invalid database name '" + Bad + "'");
    EXPECT_FALSE(Db.CreateDatabase(Bad));
  }
}

TEST(FileAccess, AppendsThatWouldPassTwoGigabytesAreRefused) {
  twtest::TempDir Dir;
  const QString P = Dir.file("big.db");
  MakeDatabase(P, "T", SmallTable());
  AddRows(P, 1);
  // 2147483548, which leaves 100 bytes below the limit: too few for the new row, the 5000-byte
  // blob or the new table tried below.
  const qint64 Big = (qint64(1) << 31) - 100;
  ASSERT_TRUE(QFile::resize(P, Big)); // sparse
  TMiniTable T;
  T.SetDatabaseName(P);
  T.SetTableName("T");
  T.Open();
  T.Append();
  T.FieldByName("name")->SetAsString("too far");
  EXPECT_EQ(ErrorOf([&] { T.Post(); }), "Database file '" + P + "' is too large");
  // Drops the row that could not be written, so the move to the first row starts without a pending
  // change.
  T.Cancel();
  // A blob that must move to the end is refused too; a small one still fits in place.
  T.First();
  T.Edit();
  static_cast<TBlobField *>(T.FieldByName("data"))->SetAsBytes(QByteArray(5000, 'z'));
  EXPECT_EQ(ErrorOf([&] { T.Post(); }), "Database file '" + P + "' is too large");
  T.Cancel();
  // The refused posts must not have grown the file, not even in part.
  EXPECT_EQ(QFileInfo(P).size(), Big);
  T.Edit();
  // Four bytes fit where the 300 bytes of row 0 were stored, so this post succeeds at the same
  // file size.
  static_cast<TBlobField *>(T.FieldByName("data"))->SetAsBytes("tiny");
  T.Post();
  EXPECT_EQ(QFileInfo(P).size(), Big);
  EXPECT_EQ(ErrorOf([&] { T.Database()->CreateTable("U", SmallTable()); }),
            "Database file '" + P + "' is too large");
}
