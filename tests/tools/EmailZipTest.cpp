// The e-mail archive: the central-directory reader, adding through libzip, the joiner and the
// self-extracting stub run for real.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include "TestUtils.h"
#include "platform/Messager.h"
#include "tools/email/SfxUtils.h"
#include "tools/email/Zip.h"
#include "tools/email/ZipDirectory.h"

using namespace twtest;

namespace {

// Exercises the e-mail archive code from single bytes up to a running self-extracting program.
// Archives come from three sources: bytes laid out by hand for the directory reader, TZip for the
// normal path, and libzip for entries with unusual names or attributes. BuildSelfExtractor then
// turns an archive into a program, which RunStub copies into a separate folder and starts, so
// extraction is judged by the files found there. Checks of failure compare whole files and count
// folder contents, so partial writes and leftover temporaries show up.
QByteArray ZipBytes(int N, char Seed) {
  QByteArray B(N, '\0');
  // The shifted term moves the pattern on by one every 256 bytes: index 0 gives Seed and index 256
  // gives Seed + 1, so neighbouring blocks differ and a misplaced block is noticed.
  for (int I = 0; I < N; ++I)
    B[I] = char(Seed + I * 7 + (I >> 8));
  return B;
}

void Put16(QByteArray &B, int V) {
  B.append(char(V & 0xFF)).append(char((V >> 8) & 0xFF));
}

// Low half first keeps the value little-endian, as zip requires: 0x12345678 is stored as 78 56 34
// 12.
void Put32(QByteArray &B, uint32_t V) {
  Put16(B, int(V & 0xFFFF));
  Put16(B, int(V >> 16));
}

// A stored one-entry archive made by hand: host byte, name bytes and comment as given.
QByteArray HandArchive(int Host, const QByteArray &Name, const QByteArray &Comment = {}) {
  // The fixed parts are 30 bytes for the local header, 46 for the central header and 22 for the
  // end record. Tests count back from the end with these sizes, so a field added or dropped here
  // shifts their offsets.
  QByteArray A, Central;
  A += QByteArray("PK\x03\x04", 4);
  Put16(A, 10), Put16(A, 0), Put16(A, 0), Put16(A, 0), Put16(A, 0);
  Put32(A, 0), Put32(A, 0), Put32(A, 0);
  Put16(A, int(Name.size())), Put16(A, 0);
  A += Name;
  Central += QByteArray("PK\x01\x02", 4);
  // The host sits in the high byte, so host 3 gives 0x0314. The flags stay 0, which leaves the
  // UTF-8 bit unset and makes the host decide how the name bytes are read.
  Put16(Central, (Host << 8) | 20), Put16(Central, 10), Put16(Central, 0), Put16(Central, 0);
  Put16(Central, 0), Put16(Central, 0);
  Put32(Central, 0), Put32(Central, 0), Put32(Central, 0);
  Put16(Central, int(Name.size())), Put16(Central, 0), Put16(Central, 0);
  Put16(Central, 0), Put16(Central, 0), Put32(Central, 0), Put32(Central, 0);
  Central += Name;
  // Taken before the directory is appended, so it is the directory's offset counted from the
  // archive's own first byte. Bytes put in front later do not change it.
  const uint32_t DirOffset = uint32_t(A.size());
  A += Central;
  A += QByteArray("PK\x05\x06", 4);
  Put16(A, 0), Put16(A, 0), Put16(A, 1), Put16(A, 1);
  Put32(A, uint32_t(Central.size())), Put32(A, DirOffset);
  Put16(A, int(Comment.size()));
  return A + Comment;
}

// The reader works on the bytes of Data directly, so Data has to stay alive and unchanged during
// the call.
zipdir::TDirResult ReadDir(const QByteArray &Data, zipdir::TDirectory &Dir) {
  zipdir::TMemoryReader R(reinterpret_cast<const uint8_t *>(Data.constData()), size_t(Data.size()));
  return zipdir::ReadZipDirectory(R, Dir);
}

// An archive made with libzip: each entry a name and its bytes; Adjust may change the archive
// before it is written.
bool LibzipArchive(const QString &Path, const QList<std::pair<QByteArray, QByteArray>> &Entries,
                   const std::function<void(zip_t *, zip_int64_t)> &Adjust = {}) {
  int Error = 0;
  zip_t *Z = zip_open(QFile::encodeName(Path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &Error);
  if (!Z)
    return false;
  for (const auto &[Name, Data] : Entries) {
    // The last argument 0 leaves the buffer with the caller. libzip reads it only in zip_close, so
    // Entries must live until then.
    zip_source_t *S = zip_source_buffer(Z, Data.constData(), zip_uint64_t(Data.size()), 0);
    const zip_int64_t I = zip_file_add(Z, Name.constData(), S, 0);
    if (I < 0)
      return zip_discard(Z), false;
    if (Adjust)
      Adjust(Z, I);
  }
  // Nothing reaches the disk before this call, so its result is the one that tells whether the
  // archive was written.
  return zip_close(Z) == 0;
}

QString ZipStubPath() {
  return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/EmailZipEXE.bin"));
}

// An exit code of -1 stands for a program that crashed, since the code of such a run means
// nothing.
struct TStubRun {
  int ExitCode = -1;
  QString Output;
};

// Copies Program into Folder as Name and runs it there.
TStubRun RunStub(const QString &Program, const QString &Folder, const QString &Name) {
  const QString Copy = Folder + u'/' + Name;
  // QFile::copy refuses to replace an existing file, so the copy left by an earlier run in the
  // same folder has to go first.
  QFile::remove(Copy);
  QFile::copy(Program, Copy);
  QFile::setPermissions(Copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QProcess P;
  // Both output channels land in Output, so a check need not know whether a text went to stdout or
  // stderr.
  P.setProcessChannelMode(QProcess::MergedChannels);
  P.setWorkingDirectory(Folder);
  P.start(Copy, {});
  P.waitForFinished(30000);
  return {P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1, QString::fromUtf8(P.readAll())};
}

} // namespace

TEST(EmailZip, OpenZipCreatesTheEmptyRecordAndReadsItBack) {
  TempDir Dir;
  const QString Path = Dir.file(QStringLiteral("new.zip"));
  TZip Zip;
  Zip.OpenZip(Path);
  // An empty archive is just the end record: 4 signature bytes and 18 zero bytes, 22 in all.
  EXPECT_EQ(ReadFile(Path), QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
  EXPECT_TRUE(Zip.FileInfos.empty());
  EXPECT_EQ(Zip.EOCH.Position, 0);
  EXPECT_EQ(Zip.DataOffset, 0);
  // A file that is no archive is reported, and so is a folder that is not there.
  ASSERT_TRUE(WriteFile(Dir.file(QStringLiteral("text.zip")), QByteArray(500, 'x')));
  // Caught by hand because the message is checked as well as the type; ADD_FAILURE covers the case
  // where nothing is thrown.
  try {
    Zip.OpenZip(Dir.file(QStringLiteral("text.zip")));
    ADD_FAILURE();
  } catch (const ZipException &E) {
    EXPECT_TRUE(E.Message().endsWith(QStringLiteral("\"\nis not a valid Zip file.")));
  }
  EXPECT_THROW(Zip.OpenZip(Dir.file(QStringLiteral("none/x.zip"))), ZipException);
}

TEST(EmailZip, DirectoryReaderFindsTheRecordAndTheDataOffset) {
  // 300 bytes in front and a 40-byte comment: found by the backward scan.
  const QByteArray Stubbed = QByteArray(300, 's') + HandArchive(3, "dir/sub/a.jpg", QByteArray(40, 'c'));
  zipdir::TDirectory Dir;
  ASSERT_EQ(ReadDir(Stubbed, Dir), zipdir::TDirResult::Ok);
  // The name has 13 bytes, so the directory is 59 long and recorded at offset 43. The end record
  // stands at 402, which puts the directory really at 343, and 343 - 43 = 300.
  EXPECT_EQ(Dir.DataOffset, 300);
  ASSERT_EQ(Dir.Entries.size(), 1u);
  EXPECT_EQ(zipdir::EntryNameUtf8(Dir, Dir.Entries[0]), "dir/sub/a.jpg");
  EXPECT_EQ(Dir.End.Comment, std::string(40, 'c'));

  // The end record at most 22 + 65,535 bytes before the end.
  const QByteArray Base = HandArchive(3, "a");
  zipdir::TDirectory Far;
  // The comment length is a 16-bit field, hence the limit of 65,535. The record here declares no
  // comment, so undeclared trailing bytes are accepted too; one byte more and the record lies
  // outside the search.
  EXPECT_EQ(ReadDir(Base + QByteArray(65535, 'z'), Far), zipdir::TDirResult::Ok);
  EXPECT_EQ(ReadDir(Base + QByteArray(65536, 'z'), Far), zipdir::TDirResult::NotZip);

  // Code page 437 names from MS-DOS hosts, raw names from Unix ones.
  const struct {
    int Host;
    // The literals are split after \x81 and \xBC because the b and e of "ber" would otherwise be
    // read as further hex digits. In code page 437, 0x81 is U+00FC and 0xE1 is U+00DF.
    const char *Name, *Expected;
  } Cases[] = {{0, "\x81" "ber.jpg", "\xC3\xBC" "ber.jpg"}, {6, "\xE1.jpg", "\xC3\x9F.jpg"}, {3, "\xC3\xBC.jpg", "\xC3\xBC.jpg"}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Host);
    zipdir::TDirectory D;
    ASSERT_EQ(ReadDir(HandArchive(C.Host, C.Name), D), zipdir::TDirResult::Ok);
    EXPECT_EQ(D.OemNames, C.Host != 3);
    EXPECT_EQ(zipdir::EntryNameUtf8(D, D.Entries[0]), C.Expected);
  }

  // A directory that ends early is an error with no entries left.
  QByteArray Cut = HandArchive(3, "abc");
  // With a 3-byte name the file has 104 bytes, and 104 - 71 = 33 is the first byte of the central
  // header. The end record stays intact and still promises one entry, so the result is
  // BadDirectory and not NotZip.
  Cut[Cut.size() - 22 - 46 - 3] = 'X'; // the central signature
  zipdir::TDirectory Bad;
  EXPECT_EQ(ReadDir(Cut, Bad), zipdir::TDirResult::BadDirectory);
  EXPECT_TRUE(Bad.Entries.empty());
}

TEST(EmailZip, AddWritesEntriesUnzipReads) {
  TempDir Dir;
  const QStringList Names = {QStringLiteral("a.jpg"), QStringLiteral("b b.jpg"), QStringLiteral("c.mov")};
  QStringList Paths;
  for (int I = 0; I < 3; ++I) {
    Paths << Dir.file(Names[I]);
    ASSERT_TRUE(WriteFile(Paths.back(), ZipBytes(5000 + I * 3000, char('a' + I))));
  }
  const QString Archive = Dir.file(QStringLiteral("out.zip"));
  TZip Zip;
  Zip.ShowProgressDialog = false;
  Zip.OpenZip(Archive);
  int Begins = 0;
  Zip.OnZEDBeginFileEvent = [&](TZip *, const QString &, int64_t, int, int64_t) { ++Begins; };
  for (const QString &P : Paths) {
    // Add empties the list, so it is filled anew for each call; the return value is the number of
    // files added.
    Zip.FSpecArgs = QStringList{P};
    ASSERT_EQ(Zip.Add(), 1);
    EXPECT_TRUE(Zip.FSpecArgs.isEmpty());
  }
  EXPECT_EQ(Begins, 3);
  ASSERT_EQ(Zip.FileInfos.size(), 3u);
  EXPECT_EQ(Zip.FileInfos[1].FileName, Names[1]);
  const QString Unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
  ASSERT_FALSE(Unzip.isEmpty());
  EXPECT_EQ(QProcess::execute(Unzip, {QStringLiteral("-tqq"), Archive}), 0);
  for (int I = 0; I < 3; ++I) {
    QProcess P;
    // An independent program reads the entries back, so an error shared by TZip's writer and
    // reader cannot hide. Arguments go over without a shell, so the space in "b b.jpg" needs no
    // quoting.
    P.start(Unzip, {QStringLiteral("-p"), Archive, Names[I]});
    ASSERT_TRUE(P.waitForFinished(10000));
    EXPECT_EQ(P.readAllStandardOutput(), ReadFile(Paths[I])) << Names[I].toStdString();
  }

  // Nothing to add: the message, and no archive change.
  QStringList Shown;
  TMessager::SetAnswerHook([&](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
    Shown << Text;
    return int(mrOk);
  });
  const QByteArray Before = ReadFile(Archive);
  EXPECT_EQ(Zip.Add(), 0);
  EXPECT_EQ(Shown, QStringList{QStringLiteral("No files have been selected.")});
  TMessager::SetAnswerHook(nullptr);

  // Cancelled while writing, and a source gone before it is read: the archive stays whole.
  const QString Extra = Dir.file(QStringLiteral("d.jpg"));
  ASSERT_TRUE(WriteFile(Extra, ZipBytes(200000, 'd')));
  // Cancelling from inside the progress event stops Add in the middle of writing, after the source
  // has been opened for the archive.
  Zip.OnZEDProgressEvent = [&](TZip *Z, const QString &, int64_t, int64_t) { Z->Cancelled = true; };
  Zip.FSpecArgs = QStringList{Extra};
  EXPECT_EQ(Zip.Add(), 0);
  EXPECT_EQ(ReadFile(Archive), Before);
  Zip.OnZEDProgressEvent = nullptr;
  // Deletes the source between its selection and its reading. The progress handler is cleared
  // first, so this failure does not come from a cancel.
  Zip.OnZEDBeginFileEvent = [&](TZip *, const QString &F, int64_t, int, int64_t) { QFile::remove(F); };
  Zip.FSpecArgs = QStringList{Extra};
  EXPECT_EQ(Zip.Add(), 0);
  EXPECT_EQ(ReadFile(Archive), Before);
  // The three sources and out.zip; d.jpg was deleted by the handler. Hidden files are listed so
  // that a temporary with a leading dot counts too.
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4); // no temporary left
}

TEST(EmailZip, JoinFilesWritesAllOrNothing) {
  TempDir Dir;
  const QString Stub = Dir.file(QStringLiteral("stub.bin")), Text = Dir.file(QStringLiteral("t.txt")),
                Archive = Dir.file(QStringLiteral("a.zip")), Target = Dir.file(QStringLiteral("a.exe"));
  ASSERT_TRUE(WriteFile(Stub, ZipBytes(100000, 's')));
  ASSERT_TRUE(WriteFile(Text, ZipBytes(60, 't')));
  ASSERT_TRUE(WriteFile(Archive, ZipBytes(2000000, 'z')));
  ASSERT_TRUE(JoinFiles({Stub, Text, Archive}, Target));
  const QByteArray Joined = ReadFile(Target);
  EXPECT_EQ(Joined.size(), 2100060);
  EXPECT_EQ(Joined.right(2000000), ReadFile(Archive));

  // A single source is nothing to join: the call returns false and creates no target.
  EXPECT_FALSE(JoinFiles({Stub}, Dir.file(QStringLiteral("one.exe"))));
  EXPECT_FALSE(QFileInfo::exists(Dir.file(QStringLiteral("one.exe"))));
  // A source that cannot be opened leaves the old target as it was.
  EXPECT_THROW(JoinFiles({Stub, Dir.file(QStringLiteral("missing"))}, Target), EFOpenError);
  EXPECT_EQ(ReadFile(Target), Joined);
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4); // no temporary left
  // Without the stub no program is made.
  EXPECT_FALSE(BuildSelfExtractor(Archive, QStringLiteral("1 File(s), 1KB."), Dir.file(QStringLiteral("none.bin"))));
}

TEST(EmailZip, SelfExtractorExtractsIntoTheCurrentFolderAndNeverOverwrites) {
  ASSERT_TRUE(QFileInfo(ZipStubPath()).isFile()) << ZipStubPath().toStdString();
  // Building and running use separate folders, so whatever appears in Run was put there by the
  // program.
  TempDir Work, Run;
  QStringList Paths;
  for (const char *Name : {"Trip_001.jpg", "Trip_002.jpg", "Trip_003.mov"}) {
    Paths << Work.file(QString::fromLatin1(Name));
    // Paths already holds the new name, so the sizes are 31,000, 32,000 and 33,000 bytes, together
    // 93.75 KB. Name[7] is the last digit of the number, which gives each file its own contents.
    ASSERT_TRUE(WriteFile(Paths.back(), ZipBytes(30000 + int(Paths.size()) * 1000, Name[7])));
  }
  const QString Archive = Work.file(QStringLiteral("photos.zip"));
  TZip Zip;
  Zip.ShowProgressDialog = false;
  Zip.OpenZip(Archive);
  for (const QString &P : Paths) {
    Zip.FSpecArgs = QStringList{P};
    ASSERT_EQ(Zip.Add(), 1);
  }
  ASSERT_TRUE(BuildSelfExtractor(Archive, QStringLiteral("3 File(s), 93KB."), ZipStubPath()));
  const QString Program = Work.file(QStringLiteral("photos.run"));
  EXPECT_TRUE(QFileInfo(Program).permissions() & QFileDevice::ExeOther);
  EXPECT_EQ(ReadFile(Work.file(QStringLiteral("photos.txt"))),
            QByteArray("!!\r\nN\r\nTallowick\r\n3 File(s), 93KB.\r\n\r\n!!\r\n"));

  const TStubRun First = RunStub(Program, Run.path(), QStringLiteral("photos.run"));
  EXPECT_EQ(First.ExitCode, 0) << First.Output.toStdString();
  EXPECT_TRUE(First.Output.contains(QStringLiteral("3 File(s), 93KB."))) << First.Output.toStdString();
  for (const QString &P : Paths)
    EXPECT_EQ(ReadFile(Run.file(QFileInfo(P).fileName())), ReadFile(P));
  // Again into the same folder: the files are there, nothing is replaced.
  ASSERT_TRUE(WriteFile(Run.file(QStringLiteral("Trip_002.jpg")), "mine"));
  // RunStub replaces only the program itself; the files extracted by the first run stay and cause
  // the conflict.
  const TStubRun Second = RunStub(Program, Run.path(), QStringLiteral("photos.run"));
  EXPECT_NE(Second.ExitCode, 0);
  EXPECT_TRUE(Second.Output.contains(QStringLiteral("Trip_001.jpg"))) << Second.Output.toStdString();
  EXPECT_EQ(ReadFile(Run.file(QStringLiteral("Trip_002.jpg"))), QByteArray("mine"));
}

TEST(EmailZip, SelfExtractorRefusesHostileArchives) {
  ASSERT_TRUE(QFileInfo(ZipStubPath()).isFile());
  const QByteArray Data = ZipBytes(3000, 'h');
  // Unix keeps the file mode in the upper 16 bits of the external attributes; 0120000 marks a
  // symbolic link and 0777 its permissions.
  const auto Symlink = [](zip_t *Z, zip_int64_t I) {
    zip_file_set_external_attributes(Z, zip_uint64_t(I), 0, ZIP_OPSYS_UNIX, (0120777u) << 16);
  };
  // Without compression the bytes stand in the archive as they are, which lets the test find and
  // change them below.
  const auto Stored = [](zip_t *Z, zip_int64_t I) { zip_set_file_compression(Z, zip_uint64_t(I), ZIP_CM_STORE, 0); };
  const struct {
    const char *Why;
    QByteArray Name;
    std::function<void(zip_t *, zip_int64_t)> Adjust;
    bool BreakCrc;
  } Cases[] = {{"parent", "../x", {}, false},          {"absolute", "/tmp/x", {}, false},
               {"inner parent", "a/../../x", {}, false}, {"backslash", "a\\..\\x", {}, false},
               {"symlink", "link", Symlink, false},      {"crc", "ok.bin", Stored, true}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Why);
    TempDir Work, Run;
    const QString Archive = Work.file(QStringLiteral("evil.zip"));
    // A good entry first, so that a refusal also takes back what was written.
    ASSERT_TRUE(LibzipArchive(Archive, {{"good.txt", Data}, {C.Name, Data}}, [&](zip_t *Z, zip_int64_t I) {
      // Index 1 is the entry under test; good.txt at index 0 stays an ordinary file.
      if (I == 1 && C.Adjust)
        C.Adjust(Z, I);
    }));
    if (C.BreakCrc) {
      QByteArray A = ReadFile(Archive);
      // The search runs from the end because ok.bin is the second entry and stored raw. The
      // pattern recurs within Data, so At may lie anywhere inside the entry's bytes, which is
      // enough here.
      const qsizetype At = A.lastIndexOf(Data.left(64));
      ASSERT_GT(At, 0);
      // The flip keeps the length and every header, so only the checksum can reveal the change.
      A[At + 10] = char(A[At + 10] ^ 0x55);
      ASSERT_TRUE(WriteFile(Archive, A));
    }
    ASSERT_TRUE(BuildSelfExtractor(Archive, QStringLiteral("2 File(s), 6KB."), ZipStubPath()));
    const TStubRun R = RunStub(Work.file(QStringLiteral("evil.run")), Run.path(), QStringLiteral("evil.run"));
    EXPECT_NE(R.ExitCode, 0);
    // Only the program may be left: good.txt, although valid, must not remain after a refusal.
    EXPECT_EQ(TreeOf(Run.path()), QStringList{QStringLiteral("evil.run")});
    EXPECT_FALSE(QFileInfo::exists(QDir(Run.path()).filePath(QStringLiteral("../x"))));
  }
}
