// The folder scan: which entries become records, their fields, and the report texts.

#include <algorithm>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <QDir>
#include <QFile>

#include "TestUtils.h"
#include "controls/FolderScan.h"
#include "platform/base/OstrelUtils.h"

using twtest::TempDir;
using twtest::WriteFile;

namespace {

// Folder order is not defined, so names are sorted before comparing. The sort goes by character
// code: "." comes before capitals and capitals before small letters, hence "B.PNG" ahead of
// "a.jpg" in the expected lists.
QStringList Names(const TRecordList &L) {
  QStringList R;
  for (const auto &P : L)
    R << P->FileName;
  std::sort(R.begin(), R.end());
  return R;
}

// Content picks the extensions: 0 images, 1 videos, 2 both, anything else none. ShowFolders lists
// folders for 0 and 1 and leaves them out for 2.
TScanOptions Options(int Content, int ShowFolders = 0, bool Hidden = false) {
  TScanOptions O;
  const QStringList Ext = ExtensionFilterFor(Content);
  O.Extensions = QSet<QString>(Ext.begin(), Ext.end());
  O.ShowFolders = ShowFolders;
  O.ShowHidden = Hidden;
  return O;
}

// a.jpg, B.PNG, c.JpEg, movie.avi, clip.MOV, notes.txt, .hidden.jpg, sub/, .dotdir/
void MakeMixedFolder(const TempDir &D) {
  // The extensions mix upper and lower case because the scan must match them without regard to
  // case, while the filter lists hold capitals.
  for (const char *N : {"a.jpg", "B.PNG", "c.JpEg", "movie.avi", "clip.MOV", "notes.txt", ".hidden.jpg"})
    WriteFile(D.file(N), "x");
  QDir(D.path()).mkdir("sub");
  QDir(D.path()).mkdir(".dotdir");
}

} // namespace

TEST(FolderScan, ExtensionFilters) {
  EXPECT_EQ(ExtensionFilterFor(0).size(), 34);
  EXPECT_EQ(ExtensionFilterFor(0).first(), ".JPG");
  // The list has 34 entries, so mid(28) is its last six.
  EXPECT_EQ(ExtensionFilterFor(0).mid(28), QStringList({".X3F", ".JFIF", ".PGM", ".PBM", ".WBMP", ".DCX"}));
  EXPECT_EQ(ExtensionFilterFor(1), QStringList({".AVI", ".MPEG", ".MPG", ".WMV", ".MOV"}));
  // Order counts too: the image extensions come first, then the videos.
  EXPECT_EQ(ExtensionFilterFor(2), ExtensionFilterFor(0) + ExtensionFilterFor(1));
  EXPECT_TRUE(ExtensionFilterFor(3).isEmpty());
  EXPECT_TRUE(ExtensionFilterFor(-1).isEmpty());
}

TEST(FolderScan, ContentFoldersAndHiddenEntries) {
  TempDir D;
  MakeMixedFolder(D);
  const struct {
    const char *What;
    TScanOptions O;
    QStringList Folders, Files;
  } Cases[] = {
      {"images", Options(0), {"sub"}, {"B.PNG", "a.jpg", "c.JpEg"}},
      {"videos", Options(1), {"sub"}, {"clip.MOV", "movie.avi"}},
      {"both", Options(2), {"sub"}, {"B.PNG", "a.jpg", "c.JpEg", "clip.MOV", "movie.avi"}},
      {"other content lists folders only", Options(7), {"sub"}, {}},
      {"plain folder picture", Options(0, 1), {"sub"}, {"B.PNG", "a.jpg", "c.JpEg"}},
      {"no folders", Options(0, 2), {}, {"B.PNG", "a.jpg", "c.JpEg"}},
      {"hidden shown", Options(0, 0, true), {".dotdir", "sub"}, {".hidden.jpg", "B.PNG", "a.jpg", "c.JpEg"}},
  };
  // notes.txt appears in no case. Content 7 has an empty extension set, which must match no file
  // rather than every file, while the folders are still listed.
  for (const auto &C : Cases) {
    const TScanResult R = EnumerateFolder(D.path(), C.O);
    EXPECT_EQ(R.Error, 0) << C.What;
    EXPECT_EQ(Names(R.Folders), C.Folders) << C.What;
    EXPECT_EQ(Names(R.Files), C.Files) << C.What;
  }
}

TEST(FolderScan, TaggedOnlyListsTaggedFilesAndNoFolders) {
  TempDir D;
  MakeMixedFolder(D);
  // These options would list "sub" in a normal scan; TaggedOnly alone must drop it.
  TScanOptions O = Options(0);
  O.TaggedOnly = true;
  // Names compare exactly, as the cache table stores them.
  O.TaggedNames = {"a.jpg", "C.JPEG", "c.JpEg"};
  const TScanResult R = EnumerateFolder(D.path(), O);
  EXPECT_TRUE(R.Folders.empty());
  EXPECT_EQ(Names(R.Files), QStringList({"a.jpg", "c.JpEg"}));
  // a.jpg is in the folder, but a tagged name that differs in case selects nothing.
  O.TaggedNames = {"A.JPG"};
  EXPECT_TRUE(EnumerateFolder(D.path(), O).Files.empty());
}

TEST(FolderScan, RecordFields) {
  TempDir D;
  WriteFile(D.file("big.jpg"), QByteArray(1500, 'x'));
  QDir(D.path()).mkdir("folder");
  const TScanResult R = EnumerateFolder(D.path(), Options(0));
  ASSERT_EQ(R.Files.size(), 1u);
  ASSERT_EQ(R.Folders.size(), 1u);
  const TMyMCThumbnail &F = *R.Files[0];
  // The folder path ends in a slash, so path and file name can be joined directly.
  EXPECT_EQ(F.FolderPath, D.path() + '/');
  EXPECT_EQ(F.FileName, "big.jpg");
  EXPECT_EQ(F.Caption, "big.jpg");
  // The key is the name in capitals; FileName and Caption keep the case found on disk.
  EXPECT_EQ(F.NameKey, "BIG.JPG");
  EXPECT_FALSE(F.IsFolder);
  EXPECT_EQ(F.FileSize, 1500);
  // A fresh record has no custom position (-1) and no thumbnail yet.
  EXPECT_EQ(F.CustomIndex, -1);
  EXPECT_FALSE(F.ThumbReady);
  // The cache keys files by the same UTC DOS time as GetFileSizeAndTime.
  EXPECT_EQ(F.FileTime, GetFileSizeAndTime(D.file("big.jpg")).DosTime);
  const TMyMCThumbnail &Dir = *R.Folders[0];
  EXPECT_TRUE(Dir.IsFolder);
  // Folders report size 0, whatever size the file system gives the directory itself.
  EXPECT_EQ(Dir.FileSize, 0);
  EXPECT_EQ(Dir.FileTime, GetFileSizeAndTime(D.file("folder")).DosTime);
}

TEST(FolderScan, NamesKeepQuestionMarksAndOddBytes) {
  TempDir D;
  WriteFile(D.file("a?b.jpg"), "x");
  // The bytes FF and FE never occur in valid UTF-8. The path is built as raw bytes and opened with
  // fopen because a QString could not carry them.
  const QByteArray Raw = QFile::encodeName(D.path()) + "/bad\xff\xfe.jpg";
  FILE *F = std::fopen(Raw.constData(), "w");
  ASSERT_NE(F, nullptr);
  std::fclose(F);
  const TScanResult R = EnumerateFolder(D.path(), Options(0));
  ASSERT_EQ(R.Files.size(), 2u);
  for (const auto &P : R.Files) {
    if (P->FileName == "a?b.jpg") {
      EXPECT_FALSE(P->NameUndecodable); // "?" is an ordinary character here
    } else {
      EXPECT_TRUE(P->NameUndecodable) << P->FileName.toStdString();
      // Bytes that cannot be decoded turn into the replacement character U+FFFD, so the name alone
      // no longer leads back to the file; the flag tells callers so.
      EXPECT_TRUE(P->FileName.contains(QChar(0xFFFD)));
    }
  }
}

// Every entry here ends in .jpg, so the extension filter lets them all through and only the kind
// of entry decides.
TEST(FolderScan, BrokenLinksLoopsAndSpecialFilesAreSkipped) {
  TempDir D;
  WriteFile(D.file("real.jpg"), "x");
  // A link target is relative to the link's own folder, and no missing.jpg exists there.
  ASSERT_EQ(::symlink("missing.jpg", QFile::encodeName(D.file("dangling.jpg")).constData()), 0);
  ASSERT_EQ(::symlink("loop2.jpg", QFile::encodeName(D.file("loop1.jpg")).constData()), 0);
  ASSERT_EQ(::symlink("loop1.jpg", QFile::encodeName(D.file("loop2.jpg")).constData()), 0);
  // A link to a regular file is listed under the link's own name.
  ASSERT_EQ(::symlink("real.jpg", QFile::encodeName(D.file("link.jpg")).constData()), 0);
  // Opening a pipe for reading can block until a writer appears, so a listed pipe could hang
  // whatever reads the files.
  ASSERT_EQ(::mkfifo(QFile::encodeName(D.file("pipe.jpg")).constData(), 0600), 0);
  const TScanResult R = EnumerateFolder(D.path(), Options(0));
  EXPECT_EQ(Names(R.Files), QStringList({"link.jpg", "real.jpg"}));
}

TEST(FolderScan, UnreadableFolderReportsItsError) {
  TempDir D;
  WriteFile(D.file("file.jpg"), "x");
  // Error carries the system's errno value, and 0 means success.
  EXPECT_EQ(EnumerateFolder(D.file("missing"), Options(0)).Error, ENOENT);
  EXPECT_EQ(EnumerateFolder(D.file("file.jpg"), Options(0)).Error, ENOTDIR);
  if (::geteuid() != 0) { // root reads any folder
    QDir(D.path()).mkdir("locked");
    ::chmod(QFile::encodeName(D.file("locked")).constData(), 0);
    EXPECT_EQ(EnumerateFolder(D.file("locked"), Options(0)).Error, EACCES);
    ::chmod(QFile::encodeName(D.file("locked")).constData(), 0700);
  }
}

TEST(ItemTexts, SizeDateAndReadiness) {
  // Sizes round up to whole KB with thousands separators: 1025 bytes give 2KB, and 5000000 / 1024
  // = 4882.8 gives 4,883KB. The last case, 3 GB, does not fit in 32 bits.
  const struct {
    int64_t Size;
    const char *Text;
  } Sizes[] = {{0, "0KB"}, {1, "1KB"}, {1024, "1KB"}, {1025, "2KB"}, {5000000, "4,883KB"}, {3LL << 30, "3,145,728KB"}};
  for (const auto &S : Sizes)
    EXPECT_EQ(ItemSizeText(S.Size), S.Text) << S.Size;

  // 2008-07-15 12:30:44 UTC, and an invalid packed value.
  const int32_t Dos = static_cast<int32_t>(((28u << 9 | 7u << 5 | 15u) << 16) | (12u << 11 | 30u << 5 | 22u));
  // The packed value has the date in its upper half, with years counted from 1980 (28 is 2008),
  // and the time in the lower half, with seconds halved (22 is 44). The expected text goes through
  // the local conversion, so the check holds in any time zone.
  EXPECT_EQ(ItemDateText(Dos), FormatDateTime("yyyy-mm-dd hh:nn:ss", DosTimeToLocalDateTime(Dos)));
  // Zero has month 0 and day 0, which is no date; it gives this fixed text in every time zone.
  EXPECT_EQ(ItemDateText(0), "1980-01-01 00:00:00");

  TMyMCThumbnail R;
  R.SetName("x.jpg");
  R.FileSize = 1025;
  R.FileTime = Dos;
  R.ImageType = 3;
  R.ImageWidth = 640;
  R.ImageHeight = 480;
  const QString Date = ItemDateText(Dos);
  // The scan texts leave type and dimension empty even though the record has both; size and date
  // are filled in.
  EXPECT_EQ(ScanItemTexts(R), (TItemTexts{"", "", "2KB", Date}));
  EXPECT_EQ(RecordItemTexts(R), (TItemTexts{"", "", "2KB", Date})); // not read yet
  // From here on the record's type and dimension count as known and are shown.
  R.ThumbReady = true;
  EXPECT_EQ(RecordItemTexts(R), (TItemTexts{"JPEG", "640 x 480", "2KB", Date}));
  R.ImageType = 52;
  // A zero width alone empties the dimension text, although the height is still 480.
  R.ImageWidth = 0;
  EXPECT_EQ(RecordItemTexts(R).Type, "VIDEO");
  EXPECT_EQ(RecordItemTexts(R).Dimension, "");
  R.ImageType = 40;
  // Type 40 gives a single space, not an empty string.
  EXPECT_EQ(RecordItemTexts(R).Type, " ");
  // A folder shows only its date, even with size, type and ThumbReady still set.
  R.IsFolder = true;
  EXPECT_EQ(RecordItemTexts(R), (TItemTexts{"", "", "", Date}));
}

TEST(ItemTexts, InfoTips) {
  TMyMCThumbnail F;
  F.SetName("photo.jpg");
  F.FileTime = 0x38EF6000;
  F.FileSize = 2500000;
  F.ImageType = 3;
  F.ImageWidth = 4000;
  F.ImageHeight = 3000;
  const QString D = ItemDateText(F.FileTime);
  // Megapixels count in millions (4000 x 3000 = 12.00) but megabytes in 1024 x 1024 bytes (2500000
  // gives 2.38). Lines are separated by "\r". ThumbReady is not set here, so the tip does not wait
  // for it as the list texts do.
  EXPECT_EQ(InfoTipText(F), "@photo.jpg\r" + D + "\r4000 x 3000 (12.00 MP)  JPEG\r2.38 MB");
  F.ImageType = 55;
  F.ImageWidth = 12345;
  F.ImageHeight = 100000;
  // 12345 x 100000 is 1,234,500,000 pixels, which shows the thousands separator in the megapixels.
  EXPECT_EQ(InfoTipText(F), "@photo.jpg\r" + D + "\r12345 x 100000 (1,234.50 MP)  VIDEO\r2.38 MB");
  TMyMCThumbnail Folder;
  Folder.SetName("sub");
  Folder.IsFolder = true;
  EXPECT_EQ(InfoTipText(Folder), "@sub"); // zero time: one line
  Folder.FileTime = F.FileTime;
  // With a time set, a folder gets a date line but still no dimension or size.
  EXPECT_EQ(InfoTipText(Folder), "@sub\r" + D);
}
