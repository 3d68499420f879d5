// Database and session objects: connecting, property rules, temporary databases, compaction.

#include <thread>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "MiniDBTestUtils.h"
#include "thumbdb/engine/MiniDBFileIO.h"

using namespace dbtest;

namespace {

// Supplies the common table layout for tests of the database and session objects, most of which
// use real files in a temporary directory. MakeKeptTable creates a file with this layout and binds
// a database and a table to it. The tests then check what may change while connected, who owns
// temporary databases, and what survives compaction, another thread and reopening. Many checks
// depend on order: names are set before opening, and data is read again after closing so that it
// comes from the file.
TMiniFieldItems Fields() {
  return {MakeFieldItem("ID", ftAutoInc, 0, 0), MakeFieldItem("name", ftString, 30, 0),
          MakeFieldItem("data", ftBlob, 0, 0)};
}

// A new database at Path with table T of Fields(); Db keeps its connection, T names the table.
void MakeKeptTable(const QString &Path, TMiniDatabase &Db, TMiniTable &T) {
  MakeDatabase(Path, "T", Fields());
  Db.SetDatabaseName(Path);
  Db.SetKeepConnection(true);
  T.SetDatabaseName(Path);
  T.SetTableName("T");
}

} // namespace

TEST(Database, ConnectingAndPropertyRules) {
  twtest::TempDir Dir;
  const QString P = Dir.file("d.db");
  TMiniDatabase Db;
  EXPECT_EQ(Db.SessionName(), "Default");
  EXPECT_EQ(Db.Session(), DefaultSession());
  EXPECT_EQ(ErrorOf([&] { Db.Open(); }), "Database name missing");
  // Creating the file neither names nor connects this object. Hence the SetDatabaseName after it
  // and the closed-database error from Encrypted.
  ASSERT_TRUE(Db.CreateDatabase(P));
  Db.SetDatabaseName(P);
  EXPECT_FALSE(Db.TableExists("T")); // not connected
  EXPECT_EQ(ErrorOf([&] { Db.Encrypted(); }), "Cannot perform this operation on a closed database");
  ASSERT_TRUE(Db.CreateTable("T", Fields())); // connects first
  EXPECT_TRUE(Db.Connected());
  EXPECT_TRUE(Db.TableExists("t"));
  EXPECT_FALSE(Db.Encrypted());
  // Each of these setters must refuse while Db is connected, because the open connection was made
  // with the old values.
  for (const auto &Change : std::initializer_list<std::function<void()>>{
           [&] { Db.SetDatabaseName("other"); }, [&] { Db.SetFileName("x"); }, [&] { Db.SetReadOnly(true); },
           [&] { Db.SetExclusive(true); }, [&] { Db.SetMediumType(mtMemory); },
           [&] { Db.SetSessionName("X"); }})
    EXPECT_EQ(ErrorOf(Change), "Cannot perform this operation on an open database");
  // CreateDatabase over the open file's name replaces the file, and the database stays as it was.
  Db.Close();
  ASSERT_TRUE(Db.CreateDatabase(P));
  EXPECT_FALSE(Db.Connected());
  // The new file no longer has table T, which shows that the old one was replaced and not merely
  // reopened.
  Db.Open();
  EXPECT_FALSE(Db.TableExists("T"));

  TMiniDatabase Twin;
  // Database names are compared without regard to case, so the upper-case path clashes with the
  // name Db holds, and the clash is reported when the name is set.
  EXPECT_EQ(ErrorOf([&] { Twin.SetDatabaseName(P.toUpper()); }),
            "Duplicate database name '" + P.toUpper() + "'");
  Db.Close();
  EXPECT_EQ(ErrorOf([&] { Twin.SetSessionName("NoSuch"); }), "Invalid session name NoSuch");

  int Connects = 0, Disconnects = 0;
  Db.AfterConnect = [&](QObject *) { ++Connects; };
  Db.BeforeDisconnect = [&](QObject *) { ++Disconnects; };
  Db.Open();
  // The second Open finds the database connected and does nothing, so one connect and one
  // disconnect are counted.
  Db.Open();
  Db.Close();
  EXPECT_EQ(Connects, 1);
  EXPECT_EQ(Disconnects, 1);
  Db.FlushFile(); // nothing when disconnected
}

TEST(Database, SessionsAndTemporaryDatabases) {
  twtest::TempDir Dir;
  const QString P = Dir.file("slides.db");
  {
    // The slideshow builder's road: its own database, tables of types 1, 3, 11 and 15.
    TMiniDatabase Db;
    ASSERT_TRUE(Db.CreateDatabase(P));
    Db.SetDatabaseName(P);
    Db.Open();
    ASSERT_TRUE(
        Db.CreateTable("Images", {MakeFieldItem("FileName", 1, 255, 0), MakeFieldItem("Index", 3, 0, 0),
                                  MakeFieldItem("Time", 11, 0, 0), MakeFieldItem("Data", 15, 0, 0)}));
    Db.Close();
  }
  // Counted only now, after Db is destroyed, so the comparisons below see just the temporary
  // databases.
  const int Before = DefaultSession()->DatabaseCount();
  {
    // A table whose DatabaseName is a file no database has: the session makes one for it.
    TMiniTable T;
    T.SetDatabaseName(P);
    T.SetTableName("Images");
    T.Open();
    EXPECT_EQ(DefaultSession()->DatabaseCount(), Before + 1);
    EXPECT_TRUE(T.Database()->Temporary());
    T.Append();
    T.FieldByName("FileName")->SetAsString("a.jpg");
    T.FieldByName("Index")->SetAsInteger(3);
    T.FieldByName("Time")->SetAsDateTime(EncodeDate(2020, 5, 6) + EncodeTime(7, 8, 9, 0));
    {
      // The stream goes out of scope before Post, so all six bytes have been handed over when the
      // row is written.
      auto S = T.CreateBlobStream(T.FieldByName("Data"), bmWrite);
      S->WriteBuffer("\xff\xd8jpeg", 6);
    }
    T.Post();
    T.Close();
    EXPECT_EQ(DefaultSession()->DatabaseCount(), Before); // freed with its last user
    // Opening again makes a new temporary database, so the values below come from the file and not
    // from the first one's memory. T is still open at the end of the block, and destroying it must
    // free that database too.
    T.Open();
    EXPECT_EQ(T.FieldByName("Time")->AsString(), "2020-05-06 07:08:09");
    EXPECT_EQ(static_cast<TBlobField *>(T.FieldByName("Data"))->AsBytes(), QByteArray("\xff\xd8jpeg", 6));
    EXPECT_EQ(ErrorOf([&] { T.SetDatabaseName("x"); }), "Cannot perform this operation on an open database");
  }
  EXPECT_EQ(DefaultSession()->DatabaseCount(), Before);

  // Sessions.
  TMiniSession S;
  EXPECT_EQ(ErrorOf([&] { S.SetActive(true); }), "Session name missing");
  // Session names ignore case as well: "default" clashes with the built-in "Default", and "MINE"
  // finds "Mine".
  EXPECT_EQ(ErrorOf([&] { S.SetSessionName("default"); }), "Duplicate session name 'default'");
  S.SetSessionName("Mine");
  EXPECT_EQ(Sessions()->FindSession("MINE"), &S);
  EXPECT_EQ(Sessions()->FindSession(""), DefaultSession());
  S.SetActive(true);
  EXPECT_EQ(ErrorOf([&] { S.SetSessionName("Other"); }),
            "Cannot perform this operation on an active session");
  {
    TMiniTable T;
    T.SetSessionName("Mine");
    T.SetDatabaseName(P);
    T.SetTableName("Images");
    // Set before T.Open so that the temporary database made there outlives its last user, unlike
    // in the default session above.
    S.SetKeepConnections(true);
    T.Open();
    T.Close();
    EXPECT_EQ(S.DatabaseCount(), 1); // kept: the session keeps connections
    EXPECT_TRUE(S.Databases(0)->Connected());
  }
  S.SetActive(false); // frees its temporary databases
  EXPECT_EQ(S.DatabaseCount(), 0);

  // AutoSessionName names the session after its component and moves the owner's parts to it.
  QObject Form;
  // Form owns the components created with it as parent and deletes them at the end of the test, so
  // they are plain pointers here.
  auto *A = new TMiniSession(&Form);
  A->SetName("Sess");
  auto *Db = new TMiniDatabase(&Form);
  A->SetAutoSessionName(true);
  // The session name is the component name plus a number. It follows a later rename of the
  // component, and cannot be set by hand while the automatic name is on.
  EXPECT_EQ(A->SessionName(), "Sess_1");
  EXPECT_EQ(Db->SessionName(), "Sess_1");
  EXPECT_EQ(ErrorOf([&] { A->SetSessionName("X"); }),
            "Cannot modify SessionName while AutoSessionName is enabled");
  A->SetName("Renamed");
  EXPECT_EQ(A->SessionName(), "Renamed_1");
  // The constructor itself throws, so no object comes into being and the language releases its
  // memory. A second session is accepted only after the automatic name is switched off.
  EXPECT_EQ(ErrorOf([&] { new TMiniSession(&Form); }),
            "Cannot add a session to the form or data-module while session 'Renamed_1' has AutoSessionName "
            "enabled");
  A->SetAutoSessionName(false);
  auto *B = new TMiniSession(&Form);
  B->SetSessionName("B");
  EXPECT_EQ(ErrorOf([&] { A->SetAutoSessionName(true); }),
            "Cannot enable AutoSessionName property with more than one session on a form or data-module");
}

TEST(Database, CompactKeepsEverythingButDeadSpace) {
  twtest::TempDir Dir;
  const QString P = Dir.file("c.db");
  TMiniDatabase Db;
  TMiniTable T;
  MakeKeptTable(P, Db, T);
  // The index is descending, so each appended name sorts to the front and the cursor ends on n39,
  // the first row.
  ASSERT_TRUE(Db.CreateIndex("T", "byName", {"name"}, tiDescending));
  ASSERT_TRUE(Db.SetComments("kept"));
  ASSERT_TRUE(Db.SetUserData("settings"));
  T.SetIndexName("byName");
  T.Open();
  for (int I = 0; I < 40; ++I)
    T.AppendRecord(
        {QVariant(), QStringLiteral("n%1").arg(I, 2, 10, QLatin1Char('0')), QByteArray(2000, 'd')});
  // Each Delete moves on to the next lower name, so n39 down to n10 go. The ten rows n09 to n00
  // remain, with the cursor on n09.
  for (int I = 0; I < 30; ++I)
    T.Delete();
  // A row in edit that moves its blob leaves dead space too.
  T.Edit();
  static_cast<TBlobField *>(T.FieldByName("data"))->SetAsBytes(QByteArray(5000, 'e'));
  T.Post();
  const qint64 Before = QFileInfo(P).size();
  QList<int> Progress;
  // The parameter P is the percentage here and hides the file path of the same name.
  Db.OnOperationProgress = [&](QObject *, int P) { Progress << P; };
  ASSERT_TRUE(Db.Compact());
  // The deleted rows free 30 * 2000 = 60000 bytes of blob data and the moved blob another 2000, so
  // the file must shrink by more than 60000.
  EXPECT_LT(QFileInfo(P).size(), Before - 60000); // 30 rows of 2 KB and a moved blob
  EXPECT_EQ(Progress.last(), 100);
  // Only the database itself may be left in the directory, with no working copy beside it.
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{"c.db"});
  // The open dataset was refreshed and keeps working.
  EXPECT_EQ(T.RecordCount(), 10);
  QStringList Names;
  for (T.First(); !T.Eof(); T.Next())
    Names << T.FieldByName("name")->AsString();
  EXPECT_EQ(Names.first(), "n09");
  EXPECT_EQ(Names.last(), "n00");
  T.AppendRecord({QVariant(), "new"});
  EXPECT_EQ(T.FieldByName("ID")->AsInteger(), 41); // numbers of deleted rows are not reused
  // Everything is closed and opened again so that the comments, user data and index options below
  // are read from the compacted file.
  T.Close();
  Db.Close();
  Db.Open();
  QString Comment;
  QByteArray User;
  ASSERT_TRUE(Db.GetComments(Comment));
  ASSERT_TRUE(Db.GetUserData(User));
  EXPECT_EQ(Comment, "kept");
  // The user data comes back longer than the text stored, with a zero byte after it. That is why
  // only the first nine bytes are compared.
  EXPECT_EQ(User.left(9), QByteArray("settings\0", 9));
  T.Open();
  EXPECT_EQ(T.IndexDefs().Count(), 2);
  EXPECT_EQ(T.IndexDefs().Items(1)->Options(), TIndexOptions(ixDescending));
  // In descending order n00 is last, also after "new" was added, since 'e' sorts above '0'. Its
  // blob of 2000 bytes was moved by the compaction and must keep its size.
  T.Last();
  EXPECT_EQ(T.FieldByName("name")->AsString(), "n00");
  EXPECT_EQ(static_cast<TBlobField *>(T.FieldByName("data"))->BlobSize(), 2000);
}

TEST(Database, FailedCompactLeavesTheFileWholeAndOpen) {
  twtest::TempDir Dir;
  const QString P = Dir.file("f.db");
  TMiniDatabase Db;
  TMiniTable T;
  MakeKeptTable(P, Db, T);
  T.Open();
  for (int I = 0; I < 20; ++I)
    T.AppendRecord({QVariant(), QStringLiteral("r%1").arg(I), QByteArray(100, 'x')});
  T.First();
  T.Delete();
  // Pending writes are put into the file first, so that Before can be compared byte for byte with
  // the file after the failure.
  Db.FlushFile();
  const QByteArray Before = twtest::ReadFile(P);
  // The exception interrupts Compact partway, at the first report of 50 percent or more. Compact
  // must turn it into a false result instead of letting it through.
  Db.OnOperationProgress = [](QObject *, int Percent) {
    if (Percent >= 50)
      throw EAbort("disk full");
  };
  EXPECT_FALSE(Db.Compact());
  Db.OnOperationProgress = nullptr;
  EXPECT_EQ(twtest::ReadFile(P), Before);
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{"f.db"});
  EXPECT_TRUE(Db.Connected());
  // The open dataset must still accept rows: 20 appended, one deleted and one added give 20 again.
  T.AppendRecord({QVariant(), "after"});
  EXPECT_EQ(T.RecordCount(), 20);
}

namespace {

// Kept outside the test because a Qt message handler is a plain function pointer and cannot carry
// captured variables.
QStringList CapturedWarnings;
// Keeps warnings and worse, and drops debug and info messages, which say nothing about misuse.
void CaptureWarnings(QtMsgType Type, const QMessageLogContext &, const QString &Message) {
  if (Type != QtDebugMsg && Type != QtInfoMsg)
    CapturedWarnings << Message;
}

} // namespace

TEST(Database, AnotherThreadTakesItsTurn) {
  twtest::TempDir Dir;
  const QString P = Dir.file("th.db");
  TMiniDatabase Db;
  TMiniTable T;
  MakeKeptTable(P, Db, T);
  T.Open();
  T.AppendRecord({QVariant(), "main"});
  CapturedWarnings.clear();
  // Qt reports many cross-thread mistakes, such as starting a timer from the wrong thread, only as
  // a warning. An empty list at the end is therefore part of the result.
  const QtMessageHandler Old = qInstallMessageHandler(CaptureWarnings);
  std::thread Worker([&] {
    // The worker uses the main thread's objects and makes a temporary database of its own.
    for (int I = 0; I < 20; ++I)
      T.AppendRecord({QVariant(), QStringLiteral("w%1").arg(I), QByteArray(100, 'w')});
    T.SetFilter("name = 'w1*'");
    T.SetFiltered(true);
    const QString Copy = Dir.file("copy.db");
    QFile::copy(P, Copy);
    TMiniTable Own;
    Own.SetDatabaseName(Copy);
    Own.SetTableName("T");
    Own.Open();
    Own.Close();
    Db.FlushFile();
  });
  // The main thread does nothing with the objects until the worker is done, so the threads take
  // turns and never overlap. The old handler is restored only after the join, so the worker's
  // messages are all caught.
  Worker.join();
  qInstallMessageHandler(Old);
  EXPECT_EQ(CapturedWarnings, QStringList());
  EXPECT_EQ(T.RecordCount(), 11); // w1 and w10..w19
  T.SetFiltered(false);
  EXPECT_EQ(T.RecordCount(), 21);
}

TEST(Database, AutoFlushTimerFlushesWrites) {
  twtest::TempDir Dir;
  const QString P = Dir.file("af.db");
  TMiniDatabase Db;
  TMiniTable T;
  MakeKeptTable(P, Db, T);
  Db.SetAutoFlushInterval(5);
  Db.SetAutoFlush(true);
  T.Open();
  T.AppendRecord({QVariant(), "x"});
  // The append alone must leave the file unflushed; otherwise the wait below would prove nothing
  // about the timer.
  EXPECT_FALSE(Db.FileIO()->IsFlushed());
  QDeadlineTimer Deadline(10000);
  // The timer can only fire while this thread handles events, so the loop keeps processing them
  // until the flush is seen or the 10000 ms have passed.
  while (!Db.FileIO()->IsFlushed() && !Deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_TRUE(Db.FileIO()->IsFlushed());
}

// Tables are found by name in any case, also after the directory changed under the database and
// after reopening; each table keeps its own rows.
TEST(Database, TablesAreFoundByNameThroughChangesAndReopening) {
  twtest::TempDir Dir;
  const QString P = Dir.file("names.db");
  TMiniDatabase Db;
  ASSERT_TRUE(Db.CreateDatabase(P));
  Db.SetDatabaseName(P);
  Db.SetKeepConnection(true);
  for (const QString &Name : {QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("gamma")})
    ASSERT_TRUE(Db.CreateTable(Name, Fields()));
  EXPECT_EQ(ErrorOf([&] { Db.CreateTable("BETA", Fields()); }), "Duplicate table name 'BETA'");
  {
    TMiniTable T;
    T.SetDatabaseName(P);
    T.SetTableName("GAMMA");
    T.Open();
    T.AppendRecord({QVariant(), "in gamma"});
  }
  struct TCase {
    QString Name;
    bool Found;
  };
  // Asks both the database object and the file layer, so a stale answer in either one shows up.
  // When names the stage in the failure message.
  auto Check = [&](const char *When, const std::vector<TCase> &Cases) {
    for (const TCase &C : Cases) {
      EXPECT_EQ(Db.TableExists(C.Name), C.Found) << When << ": " << C.Name.toStdString();
      EXPECT_EQ(Db.FileIO()->TableExistsInFile(C.Name), C.Found) << When << ": " << C.Name.toStdString();
    }
  };
  Check("made", {{"ALPHA", true}, {"Beta", true}, {"gAMMA", true}, {"delta", false}});
  // Another writer's change: the directory loses "beta"; the next table made here sees it.
  Db.FileIO()->DeleteTable("BETA");
  ASSERT_TRUE(Db.CreateTable("Delta", Fields()));
  Check("changed", {{"alpha", true}, {"beta", false}, {"DELTA", true}, {"Gamma", true}});
  Db.Close();
  Db.Open();
  Check("reopened", {{"alpha", true}, {"beta", false}, {"DELTA", true}, {"Gamma", true}});
  TMiniTable T;
  T.SetDatabaseName(P);
  T.SetTableName("gamma");
  T.Open();
  // The row was added under the name "GAMMA" and is found under "gamma", after a neighbouring
  // table was removed and another one made.
  ASSERT_EQ(T.RecordCount(), 1);
  EXPECT_EQ(T.FieldByName("name")->AsString(), "in gamma");
  T.Close();
  T.SetTableName("delta");
  T.Open();
  EXPECT_EQ(T.RecordCount(), 0);
}

// A dataset's medium goes to the database it names; one that names none leaves every database
// as it is (an unnamed database on disk stayed on disk).
TEST(Database, ADatasetWithoutADatabaseNameChangesNoDatabasesMedium) {
  TMiniDatabase Unnamed;
  TMiniTable T;
  // Neither object has a database name. Two missing names must not count as a match, or the memory
  // medium would be passed on to Unnamed.
  T.SetMediumType(mtMemory);
  EXPECT_EQ(Unnamed.MediumType(), mtDisk);
}
