/*
 * Checks the path, file, string and system helpers against real files in temporary folders and
 * against real child processes. Path tests work on text, except where a relative path or a special
 * folder depends on the environment. File tests fix the values that stand for missing files and
 * folders, the packed time in local time and UTC, and the detection of locks. The process tests
 * need the usual Unix commands such as sh and sleep.
 */
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "TestUtils.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/Stream.h"

using twtest::TempDir;
using twtest::WriteFile;

namespace {

// Sets TZ for the life of the object (tzset, so the C library's local time follows).
class TZGuard {
public:
  explicit TZGuard(const char *Zone) {
    // The old value is copied into FOld before setenv runs, because the pointer from getenv may
    // not stay valid after that call.
    const char *Old = std::getenv("TZ");
    FHad = Old != nullptr;
    if (FHad)
      FOld = Old;
    setenv("TZ", Zone, 1);
    tzset();
  }
  ~TZGuard() {
    // An unset TZ and an empty one mean different zones to the C library, so an unset variable has
    // to be removed again and not set to "".
    if (FHad)
      setenv("TZ", FOld.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

private:
  bool FHad = false;
  std::string FOld;
};

} // namespace

TEST(PathRoutines, PiecesOfPaths) {
  struct Case {
    const char *Path, *Parent, *FolderName, *NoExt;
  };
  // A dot at the start of a name begins no extension, so ".profile" stays whole while ".cache.old"
  // loses ".old". With a trailing slash the parent name and the folder name are both the last
  // folder, and the file name is empty.
  const Case Cases[] = {
      {"/photos/2021/img.jpg", "2021", "img.jpg", "img"},
      {"/photos/archive.tar.gz", "photos", "archive.tar.gz", "archive.tar"},
      {"/home/u/.profile", "u", ".profile", ".profile"},
      {"/home/u/.cache.old", "u", ".cache.old", ".cache"},
      {"/a.b/name", "a.b", "name", "name"},
      {"/a/trailing.", "a", "trailing.", "trailing"},
      {"/root.jpg", "", "root.jpg", "root"},
      {"/photos/2021/", "2021", "2021", ""},
      {"/", "", "/", ""},
      {"", "", "", ""},
      {" spaced .jpg", "", " spaced .jpg", " spaced "},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Path);
    EXPECT_EQ(ParentFolderName(C.Path), C.Parent);
    EXPECT_EQ(FolderNameOfPath(C.Path), C.FolderName);
    EXPECT_EQ(FileNameWithoutExt(C.Path), C.NoExt);
  }
}

TEST(PathRoutines, TrailingSlashAndCharPositions) {
  EXPECT_EQ(AddTrailingBackslash(""), "");
  EXPECT_EQ(AddTrailingBackslash("/a"), "/a/");
  EXPECT_EQ(AddTrailingBackslash("/a/"), "/a/");
  // The root keeps its slash, since without it the path would be empty.
  EXPECT_EQ(RemoveTrailingBackslash("/"), "/");
  EXPECT_EQ(RemoveTrailingBackslash("/Photos/"), "/Photos");
  EXPECT_EQ(RemoveTrailingBackslash("/Photos"), "/Photos");
  EXPECT_EQ(RemoveTrailingBackslash(""), "");
  // Positions count from 1, which leaves 0 free for a character that does not occur.
  EXPECT_EQ(LastCharPos("a.b.c", u'.'), 4);
  EXPECT_EQ(LastCharPos("abc", u'.'), 0);
  EXPECT_EQ(LastCharPos(".", u'.'), 1);
}

TEST(PathRoutines, FolderIdentity) {
  struct Case {
    const char *A, *B;
    bool Same, AInB;
  };
  // Containment works on whole folder names: "/data/PhotosOld" begins with "/data/Photos" but does
  // not lie in it. A folder counts as being in itself, and an empty path matches nothing on either
  // side.
  const Case Cases[] = {
      {"/data/Photos", "/data/Photos/", true, true},
      {"/data/Photos/x.jpg", "/data/Photos", false, true},
      {"/data/PhotosOld", "/data/Photos", false, false},
      {"/data/PhotosOld/x.jpg", "/data/Photos/", false, false},
      {"/data/photos", "/data/Photos", false, false}, // identity is case-sensitive
      {"/data/./Photos/../Photos", "/data/Photos", true, true},
      {"/data//Photos", "/data/Photos", true, true},
      {"/data/Photos/sub", "/", false, true},
      {"", "/data", false, false},
      {"/data", "", false, false},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(std::string(C.A) + " | " + C.B);
    EXPECT_EQ(IsSameFolder(C.A, C.B), C.Same);
    EXPECT_EQ(IsInFolder(C.A, C.B), C.AInB);
  }
  // A relative path is returned as it is, while an absolute one is cleaned and keeps its trailing
  // slash.
  EXPECT_EQ(ShellNormalizedPath("relative/../x"), "relative/../x");
  EXPECT_EQ(ShellNormalizedPath("/a/./b/"), "/a/b/");
}

// A relative path is resolved against the given folder, and against the current directory when
// that folder is empty or does not exist. An absolute path comes back unchanged, "/./" included.
TEST(PathRoutines, ExpandPathFromFolder) {
  TempDir D;
  const QString Cwd = QDir::currentPath();
  EXPECT_EQ(ExpandPathFromFolder(D.path(), "out"), D.path() + "/out");
  EXPECT_EQ(ExpandPathFromFolder(D.path(), "../x/"), QDir::cleanPath(D.path() + "/..") + "/x/");
  EXPECT_EQ(ExpandPathFromFolder(D.path(), "/abs/./path"), "/abs/./path");
  EXPECT_EQ(ExpandPathFromFolder("", "rel"), QDir::cleanPath(Cwd + "/rel"));
  EXPECT_EQ(ExpandPathFromFolder(D.file("missing"), "rel"), QDir::cleanPath(Cwd + "/rel"));
  // The current directory belongs to the whole process, so resolving a path must leave it as it
  // was.
  EXPECT_EQ(QDir::currentPath(), Cwd);
}

TEST(PathRoutines, SpecialFolders) {
  // The test needs XDG_CONFIG_HOME to be set, because the expected folder is built from it.
  const QString Config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
  ASSERT_FALSE(Config.isEmpty());
  EXPECT_EQ(GetAppDataFolder(), Config + "/");
  EXPECT_EQ(GetSpecialFolderPath(CSIDL_PROFILE), QDir::homePath());
  // A known folder number without a real path and an unknown number both give an empty string.
  EXPECT_EQ(GetSpecialFolderPath(CSIDL_DRIVES), "");
  EXPECT_EQ(GetSpecialFolderPath(12345), "");
  EXPECT_TRUE(GetTempFolder().endsWith('/'));
  EXPECT_TRUE(IsLocalDrivePath(Config));
  // A path that does not exist yet still gets an answer, whereas a relative or empty path is not
  // taken as local.
  EXPECT_TRUE(IsLocalDrivePath(Config + "/not/yet/there.jpg"));
  EXPECT_FALSE(IsLocalDrivePath("relative/path"));
  EXPECT_FALSE(IsLocalDrivePath(""));
}

TEST(FileRoutines, SizeAndTimeSentinels) {
  TempDir D;
  const QString File = D.file("a.bin");
  ASSERT_TRUE(WriteFile(File, QByteArray(1000, 'x')));
  const QString Missing = D.file("missing.jpg");

  struct Case {
    QString Path;
    bool IsFile, IsFolder;
    int64_t Size;
  };
  // A folder has size 0 and a missing path -1, so a caller can tell the two apart by size. The
  // packed time is -1 for both.
  const Case Cases[] = {{File, true, false, 1000},
                        {D.path(), false, true, 0},
                        {Missing, false, false, -1},
                        {"", false, false, -1}};
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Path.toStdString());
    EXPECT_EQ(FileExistsNotDir(C.Path), C.IsFile);
    EXPECT_EQ(FolderExistsQuiet(C.Path), C.IsFolder);
    EXPECT_EQ(GetFileSize64(C.Path), C.Size);
    if (!C.IsFile) {
      EXPECT_EQ(GetFileDosTime(C.Path), -1);
    }
  }
  EXPECT_EQ(GetFileSizeAndTime(Missing), (TFileSizeAndTime{-1, -1}));
  EXPECT_EQ(GetFileSizeAndTime(D.path()).Size, 0);
  // A missing file's date is the current time, not zero.
  EXPECT_NEAR(GetFileDateTime(Missing), Now(), 5.0 / SecsPerDay);
  // Both 0 and -1 give the first DOS date here, while FileDateToDateTime throws on 0.
  EXPECT_EQ(DosTimeToLocalDateTime(0), EncodeDate(1980, 1, 1));
  EXPECT_EQ(DosTimeToLocalDateTime(-1), EncodeDate(1980, 1, 1));
}

TEST(FileRoutines, SparseFileOverTwoGiB) {
  TempDir D;
  const QString Big = D.file("big.raw");
  QFile F(Big);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  // The cast comes before the shift because 3 << 30 does not fit a 32-bit int. The result,
  // 3221225479, is above the signed 32-bit limit, and the odd 7 would show a size rounded to
  // blocks.
  const int64_t Size = (int64_t(3) << 30) + 7;
  // Growing the file by resize writes no data, so on most file systems it takes hardly any disk
  // space.
  ASSERT_TRUE(F.resize(Size));
  F.close();
  EXPECT_EQ(GetFileSize64(Big), Size);
  EXPECT_EQ(GetFileSizeAndTime(Big).Size, Size);
}

TEST(FileRoutines, DosTimesLocalAndUtc) {
  // A zone five hours behind UTC with no summer time makes local and UTC results differ by a fixed
  // amount on any machine.
  TZGuard Zone("EST5"); // UTC-5 without daylight saving
  TempDir D;
  const QString File = D.file("t.jpg");
  ASSERT_TRUE(WriteFile(File, "x"));
  // The odd second is deliberate: 31 has to come back as 30.
  SetFileDateTime(File, EncodeDate(2021, 6, 15) + EncodeTime(13, 45, 31, 0));
  const TDateTime Expected = EncodeDate(2021, 6, 15) + EncodeTime(13, 45, 30, 0); // two-second steps
  EXPECT_NEAR(GetFileDateTime(File), Expected, 0.1 / SecsPerDay);
  EXPECT_EQ(GetFileDosTime(File), DateTimeToFileDate(Expected));
  // This function packs the time in UTC, unlike GetFileDosTime, which packs local time. So
  // 13:45:30 in the test zone is stored as 18:45:30, and DosTimeToLocalDateTime turns it back.
  const TFileSizeAndTime ST = GetFileSizeAndTime(File);
  EXPECT_EQ(ST.Size, 1);
  EXPECT_EQ(ST.DosTime, DateTimeToFileDate(EncodeDate(2021, 6, 15) + EncodeTime(18, 45, 30, 0)));
  EXPECT_NEAR(DosTimeToLocalDateTime(ST.DosTime), Expected, 0.1 / SecsPerDay);

  // Dates outside the DOS range clamp instead of failing.
  SetFileDateTime(File, EncodeDate(1970, 1, 2));
  EXPECT_EQ(GetFileDosTime(File), DateTimeToFileDate(EncodeDate(1980, 1, 1)));
  EXPECT_EQ(GetFileDateTime(File), EncodeDate(1980, 1, 1));
}

TEST(FileRoutines, ForceDeleteAndFolderCleanup) {
  TempDir D;
  const QString ReadOnly = D.file("ro.jpg");
  ASSERT_TRUE(WriteFile(ReadOnly, "x"));
  // Removes write permission from the file, which ForceDeleteFile has to cope with.
  QFile::setPermissions(ReadOnly, QFileDevice::ReadOwner);
  ForceDeleteFile(ReadOnly);
  EXPECT_FALSE(QFile::exists(ReadOnly));
  ForceDeleteFile(D.file("missing")); // no effect, no error

  const QString Folder = D.file("cache");
  // One file of each sort that the cleanup treats differently: two plain ones, a hidden one, one
  // in a subfolder and a read-only one.
  for (const char *N : {"a.tmp", "b", ".hidden", "sub/inner.tmp", "keep-ro"})
    ASSERT_TRUE(WriteFile(Folder + "/" + N, "x"));
  QFile::setPermissions(Folder + "/keep-ro", QFileDevice::ReadOwner);
  // Removes the plain files directly in the folder. Unlike ForceDeleteFile it leaves a read-only
  // file in place, and it neither enters subfolders nor touches hidden files.
  DeleteFilesInFolder(Folder);
  EXPECT_FALSE(QFile::exists(Folder + "/a.tmp"));
  EXPECT_FALSE(QFile::exists(Folder + "/b"));
  EXPECT_TRUE(QFile::exists(Folder + "/.hidden"));
  EXPECT_TRUE(QFile::exists(Folder + "/sub/inner.tmp"));
  EXPECT_TRUE(QFile::exists(Folder + "/keep-ro"));
  DeleteFilesInFolder(D.file("no-such-folder"));
}

TEST(FileRoutines, LockedFiles) {
  TempDir D;
  const QString File = D.file("busy.jpg");
  ASSERT_TRUE(WriteFile(File, "x"));
  EXPECT_FALSE(IsFileLocked(File));
  EXPECT_FALSE(IsFileLocked(D.file("missing")));
  // A file nobody may read is unreadable, not locked: waiting would not change it.
  const QString Closed = D.file("closed.jpg");
  ASSERT_TRUE(WriteFile(Closed, "x"));
  ASSERT_TRUE(QFile::setPermissions(Closed, QFileDevice::Permissions()));
  EXPECT_FALSE(IsFileLocked(Closed));

  // The lock is held through a descriptor of the test's own. Both kinds of lock used below belong
  // to the open file and not to the process, so IsFileLocked can run into them from the same
  // process.
  const int Fd = ::open(QFile::encodeName(File).constData(), O_RDWR);
  ASSERT_GE(Fd, 0);
  ASSERT_EQ(::flock(Fd, LOCK_EX), 0);
  EXPECT_TRUE(IsFileLocked(File));
  ::flock(Fd, LOCK_UN);
  // Zeroing the structure matters: a length of 0 covers the whole file, and locks of this kind
  // require l_pid to be 0.
  struct flock L = {};
  L.l_type = F_WRLCK;
  L.l_whence = SEEK_SET;
  // An ordinary F_SETLK lock would not do, since a process never conflicts with its own record
  // locks. On local Linux file systems flock and fcntl locks do not see each other, so each kind
  // needs its own check.
  ASSERT_EQ(::fcntl(Fd, F_OFD_SETLK, &L), 0);
  EXPECT_TRUE(IsFileLocked(File));
  ::close(Fd);
  // Closing the descriptor released the lock, as no other descriptor refers to that open file.
  EXPECT_FALSE(IsFileLocked(File));

  // These return without waiting; a locked file would make each take seconds.
  WaitForFileUnlocked(File, true);
  WaitForFileUnlocked(D.file("missing"), true);
  WaitForFileUnlocked(D.file("what?.jpg"), false);
}

TEST(StringRoutines, NulCharsPaddingAndStreams) {
  // A zero character between words becomes a blank and the zeros at the end are dropped. The
  // lengths are passed explicitly because a C string would end at the first zero.
  EXPECT_EQ(CleanNulChars(QString::fromLatin1("Canon\0EOS\0\0\0", 12)), "Canon EOS");
  EXPECT_EQ(CleanNulChars(QString(4, QChar(0))), "");
  EXPECT_EQ(CleanNulChars(QByteArray("a\0b\0", 4)), QByteArray("a b"));
  EXPECT_EQ(CleanNulChars(QString()), "");

  EXPECT_EQ(IntToStrZeroPad(7, 3), "007");
  EXPECT_EQ(IntToStrZeroPad(1234, 3), "1234");
  EXPECT_EQ(IntToStrZeroPad(0, 0), "0");
  // The width includes the minus sign, so -5 in three places has one zero.
  EXPECT_EQ(IntToStrZeroPad(-5, 3), "-05");
  // The lowest 64-bit value has no positive counterpart in its type, so code that simply negates
  // the number first would fail here.
  EXPECT_EQ(IntToStrZeroPad(INT64_MIN, 1), "-9223372036854775808");

  TMemoryStream S;
  WriteInt32ToStream(0x01020304, &S);
  WriteInt32ToStream(-2, &S);
  ASSERT_EQ(S.Size(), 8);
  // The expected bytes are in little-endian order, with 01020304 stored as 04 03 02 01 and -2 as
  // FE FF FF FF.
  const auto *B = static_cast<const uint8_t *>(S.Memory());
  EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(B), 8),
            QByteArray("\x04\x03\x02\x01\xFE\xFF\xFF\xFF", 8));
  // A null stream is accepted and nothing is written.
  WriteInt32ToStream(1, nullptr);
}

TEST(SystemRoutines, RunAndWaitExitCodes) {
  struct Case {
    const char *Program;
    QStringList Args;
    int Code;
  };
  // A program that exits gives its own code. One that is killed by a signal or cannot be started
  // gives -1, so these two look the same to the caller.
  const Case Cases[] = {
      {"true", {}, 0},
      {"sh", {"-c", "exit 2"}, 2},
      // Each argument arrives whole: blanks, quotes and separators are not interpreted.
      {"sh", {"-c", "test \"$1\" = 'a b;c $HOME' && test $# = 1", "sh", "a b;c $HOME"}, 0},
      {"sh", {"-c", "kill -9 $$"}, -1},
      {"tallowick-no-such-program", {}, -1},
      {"/nonexistent/folder/prog", {"x"}, -1},
      {"", {}, -1},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Program);
    EXPECT_EQ(RunAndWait(C.Program, C.Args), C.Code);
  }
  // Long argument lists are passed whole, not cut at a buffer size.
  const QString Long(5000, u'x');
  // The "sh" behind the script becomes $0, so the long text arrives as $1 and its length can be
  // tested.
  EXPECT_EQ(RunAndWait("sh", {"-c", "test ${#1} = 5000", "sh", Long}), 0);

  // With a time limit and the output handed back.
  QByteArray Out;
  // Out receives standard output alone, and the exit code is still returned.
  EXPECT_EQ(RunAndWait("sh", {"-c", "echo out; echo err >&2; exit 3"}, 5000, &Out), 3);
  EXPECT_EQ(Out, "out\n");
  // The limit of 100 milliseconds ends long before the ten seconds of sleep, so the call must stop
  // the program and return -1.
  EXPECT_EQ(RunAndWait("sleep", {"10"}, 100, &Out), -1); // killed
}

TEST(SystemRoutines, OSClassAndCharsets) {
  EXPECT_EQ(GetOSClass(), 7);
  EXPECT_TRUE(IsWin2000OrLater());
  EXPECT_TRUE(IsXPOrLater());
  EXPECT_TRUE(IsVistaOrLater());
  struct ClassCase {
    int OSClass;
    bool W2k, XP, Vista;
  };
  // The three checks start at class 5, 6 and 7. Class -1 is an exception to the plain order, as it
  // passes the first check alone.
  const ClassCase Classes[] = {{-1, true, false, false}, {0, false, false, false}, {4, false, false, false},
                               {5, true, false, false},  {6, true, true, false},   {7, true, true, true}};
  for (const ClassCase &C : Classes) {
    SCOPED_TRACE(C.OSClass);
    EXPECT_EQ(IsWin2000OrLater(C.OSClass), C.W2k);
    EXPECT_EQ(IsXPOrLater(C.OSClass), C.XP);
    EXPECT_EQ(IsVistaOrLater(C.OSClass), C.Vista);
  }

  // The second argument goes in from bit 10 upwards: 2 * 1024 + 4 = 2052, which is 0804 in
  // hexadecimal.
  EXPECT_EQ(MakeLangID(4, 2), 0x0804);
  // For languages 4 and 18 the second part decides as well: 4 with 2 gives 134, but 4 with 1 or 4
  // gives 136. Combinations without an entry of their own, such as 4 with 5, fall back to 1.
  const std::pair<int, int> Charsets[] = {
      {MakeLangID(1, 1), 178},  {MakeLangID(25, 1), 204}, {MakeLangID(35, 1), 204}, {MakeLangID(21, 1), 238},
      {MakeLangID(26, 2), 238}, {MakeLangID(13, 1), 177}, {MakeLangID(17, 1), 128}, {MakeLangID(30, 1), 222},
      {MakeLangID(4, 2), 134},  {MakeLangID(4, 1), 136},  {MakeLangID(4, 4), 136},  {MakeLangID(4, 5), 1},
      {MakeLangID(18, 1), 129}, {MakeLangID(18, 2), 130}, {MakeLangID(9, 1), 1},    {MakeLangID(7, 1), 1},
      {0x200 | 25, 204}, // only the low 9 bits name the language
  };
  for (const auto &[Lang, Charset] : Charsets) {
    SCOPED_TRACE(Lang);
    EXPECT_EQ(CharsetFromLangID(Lang), Charset);
  }
}
