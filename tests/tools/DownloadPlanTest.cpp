// Preparation of a memory-card download: scan, dates, numbering modes, statuses.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "../formats/ExifFixture.h"
#include "TestUtils.h"
#include "app/ImageFileRoutines.h"
#include "tools/download/DownloadNaming.h"
#include "tools/download/DownloadPlan.h"

using twtest::TempDir;
using twtest::WriteFile;

namespace {

// Noon by default; a second hour on the same day gives items a fixed order without changing their
// day folder.
TDateTime Day(int D, int H = 12) {
  return EncodeDate(2009, 5, D) + EncodeTime(H, 0, 0, 0);
}

// Returned as a unique_ptr because TMCItems owns its items.
std::unique_ptr<TMCOject> Item(const QString &Source, TDateTime Date) {
  auto I = std::make_unique<TMCOject>();
  I->SourceName = Source;
  I->SourceBase = Source.left(Source.lastIndexOf(u'.'));
  I->FileDate = Date;
  return I;
}

// QFile can set a time only on an open file. A failed ASSERT leaves just this helper, not the test
// that called it.
void SetTime(const QString &Path, TDateTime T) {
  QFile F(Path);
  ASSERT_TRUE(F.open(QIODevice::ReadWrite));
  ASSERT_TRUE(F.setFileTime(DateTimeToQDateTime(T), QFileDevice::FileModificationTime));
}

QStringList Seqs(const TMCItems &Items) {
  QStringList L;
  for (const auto &I : Items)
    L << I->SeqNumber;
  return L;
}

} // namespace

// Folder A is passed over although .wav is an accepted type: a sound file is taken only from a
// folder that also has a wanted file, here p.JPG in B.
TEST(DownloadPlan, ScanTakesFoldersWithWantedFiles) {
  TempDir D;
  WriteFile(D.file(QStringLiteral("DCIM/A/only.txt")), "t");
  WriteFile(D.file(QStringLiteral("DCIM/A/only.wav")), "w");
  WriteFile(D.file(QStringLiteral("DCIM/B/p.JPG")), "j");
  WriteFile(D.file(QStringLiteral("DCIM/B/p.wav")), "w");
  WriteFile(D.file(QStringLiteral("DCIM/B/p.txt")), "t");
  WriteFile(D.file(QStringLiteral("DCIM/B/.hidden.jpg")), "h");
  TMCItems Items = ScanFolder(D.file(QStringLiteral("DCIM/")), BuildExtensionLists(false, {}), false);
  // The checks below go by index, so the order must not depend on how the file system lists the
  // folder.
  SortItemsBySource(Items);
  ASSERT_EQ(Items.size(), 2u);
  EXPECT_EQ(Items[0]->SourceName, D.file(QStringLiteral("DCIM/B/p.JPG")));
  EXPECT_EQ(Items[0]->SourceBase, D.file(QStringLiteral("DCIM/B/p")));
  EXPECT_EQ(Items[1]->SourceName, D.file(QStringLiteral("DCIM/B/p.wav")));
  // With "*.*" and the last argument set, the two files of A and the four of B all count, the
  // hidden one included.
  EXPECT_EQ(ScanFolder(D.path(), BuildExtensionLists(true, QStringLiteral("*.*")), true).size(), 6u);
}

TEST(DownloadPlan, PercentSteps) {
  auto Steps = [](int N) {
    std::vector<int> S;
    // Last carries the state from call to call within one count; a negative result means there is
    // nothing new to show.
    int Last = -1;
    for (int I = 0; I < N; ++I)
      if (int P = PercentStep(I, N, Last); P >= 0)
        S.push_back(P);
    return S;
  };
  // Three items stand at 33, 66 and 100 percent; of these just 100 is a multiple of five.
  EXPECT_EQ(Steps(3), std::vector<int>{100});
  std::vector<int> Twenty;
  for (int P = 5; P <= 100; P += 5)
    Twenty.push_back(P);
  EXPECT_EQ(Steps(20), Twenty);
}

// Mode 0 counts through the run, 1 starts again each day, 2 goes on from the highest number in the
// destination folder, 3 starts at SNStart and 4 takes the digits of the source name. In each mode
// files with the same base name share one number, so a raw file and its JPEG stay a pair.
TEST(DownloadPlan, NumberingModes) {
  TempDir D;
  TDownloadOptions O;
  O.Base = D.path() + u'/';
  O.SubFolderScheme = 1; // Year \ Month \ Date
  // Mode 2 finds 41 here and goes on with 42 for 3 May. The folder for 4 May is missing, so its
  // numbers start at 1.
  WriteFile(D.file(QStringLiteral("2009/05/2009-05-03/IMG_0041.JPG")), "x");
  WriteFile(D.file(QStringLiteral("2009/05/2009-05-03/notes.txt")), "x");
  // Built anew for each mode, since NumberItems writes into the items and their owning pointers
  // cannot be copied.
  auto Make = [] {
    TMCItems I;
    I.push_back(Item(QStringLiteral("/s/IMG_0007.CR2"), Day(3)));
    I.push_back(Item(QStringLiteral("/s/IMG_0007.JPG"), Day(3))); // companion: same number
    I.push_back(Item(QStringLiteral("/s/IMG_0008.JPG"), Day(3, 13)));
    I.push_back(Item(QStringLiteral("/s/DSC.JPG"), Day(4)));
    I.push_back(Item(QStringLiteral("/s/IMG_0010.JPG"), Day(4, 13)));
    return I;
  };
  const std::pair<int, QStringList> Cases[] = {
      {0, {"1", "1", "2", "3", "4"}},
      {1, {"1", "1", "2", "1", "2"}},
      {2, {"42", "42", "43", "1", "2"}}, // per-day folders; the 4th does not exist yet
      {3, {"5", "5", "6", "7", "8"}},
      {4, {"0007", "0007", "0008", "", "0010"}},
  };
  for (const auto &[Mode, Expected] : Cases) {
    O.SNMode = Mode;
    // Set for every mode, but it shows only in the results of mode 3.
    O.SNStart = 5;
    TMCItems Items = Make();
    // Fresh counters, since TNextNumbers remembers the numbers it has given out.
    TNextNumbers N;
    NumberItems(Items, O, N);
    EXPECT_EQ(Seqs(Items), Expected) << "mode " << Mode;
  }
}

TEST(DownloadPlan, CompanionDatesAndOrder) {
  TMCItems Items;
  Items.push_back(Item(QStringLiteral("/s/B.CR2"), Day(5)));
  Items.push_back(Item(QStringLiteral("/s/B.JPG"), Day(1))); // takes B.CR2's date
  Items.push_back(Item(QStringLiteral("/s/a10.jpg"), Day(2)));
  Items.push_back(Item(QStringLiteral("/s/a9.jpg"), Day(2)));
  // This must come before the sort: with its own date of 1 May, B.JPG would go first and be parted
  // from B.CR2. Equal dates are then ordered by name with digits read as numbers, so a9 comes
  // before a10.
  ShareCompanionDates(Items);
  SortItemsByDate(Items);
  QStringList Order;
  for (const auto &I : Items)
    Order << I->SourceName;
  EXPECT_EQ(Order, (QStringList{"/s/a9.jpg", "/s/a10.jpg", "/s/B.CR2", "/s/B.JPG"}));
}

TEST(DownloadPlan, StatusesCompareSizeAndTime) {
  TempDir Src, Dst;
  const TDateTime T = Day(3);
  const char *Names[] = {"same.jpg", "size.jpg", "time.jpg", "new.jpg", "near.jpg"};
  for (const char *N : Names) {
    // Every source has five bytes and the time T, so each status below depends on the destination
    // file alone.
    WriteFile(Src.file(QString::fromLatin1(N)), "12345");
    SetTime(Src.file(QString::fromLatin1(N)), T);
  }
  // Other bytes but the same size and time: the plan does not compare contents, so this counts as
  // downloaded.
  WriteFile(Dst.file(QStringLiteral("same.jpg")), "abcde");
  SetTime(Dst.file(QStringLiteral("same.jpg")), T);
  // The time is left at the moment of writing and differs too, yet stDiffSize is expected: the
  // size decides first.
  WriteFile(Dst.file(QStringLiteral("size.jpg")), "abc");
  WriteFile(Dst.file(QStringLiteral("time.jpg")), "abcde"); // a recycled name of a fixed size
  // Adding 1 to a TDateTime moves it by a whole day.
  SetTime(Dst.file(QStringLiteral("time.jpg")), T + 1);
  WriteFile(Dst.file(QStringLiteral("near.jpg")), "abcde");
  // Two seconds apart still counts as the same time. FAT, common on memory cards, stores
  // modification times in steps of two seconds.
  SetTime(Dst.file(QStringLiteral("near.jpg")), T + 2.0 / SecsPerDay);
  TMCItems Items;
  for (const char *N : Names)
    Items.push_back(Item(Src.file(QString::fromLatin1(N)), T));
  TDownloadOptions O;
  O.Base = Dst.path() + u'/';
  // Scheme 7 adds no sub-folder, so the destination names meet the files written above.
  O.SubFolderScheme = 7;
  PlanItems(Items, O, true, false, {});
  const int Expected[] = {stDownloaded, stDiffSize, stDiffTime, stNew, stDownloaded};
  for (size_t I = 0; I < Items.size(); ++I)
    EXPECT_EQ(Items[I]->Status, Expected[I]) << Names[I];
  EXPECT_EQ(Items[0]->FileSize, 5);
  EXPECT_EQ(Items[0]->DateText, u"2009-05-03 12:00:00");
  // Now same.jpg and near.jpg are removed from the list itself, so indexes taken before this call
  // no longer fit.
  PlanItems(Items, O, true, true, {});
  EXPECT_EQ(Items.size(), 3u); // the two downloaded before are skipped
}

TEST(DownloadPlan, PrepareUsesExifDatesOfJpegsOnly) {
  TempDir Src, Dst;
  WriteFile(Src.file(QStringLiteral("b.jpg")), "j");
  WriteFile(Src.file(QStringLiteral("a.png")), "p");
  SetTime(Src.file(QStringLiteral("a.png")), Day(10));
  TMCItems Items;
  Items.push_back(Item(Src.file(QStringLiteral("a.png")), Day(10)));
  Items.push_back(Item(Src.file(QStringLiteral("b.jpg")), Day(11)));
  TDownloadOptions O;
  O.Base = Dst.path() + u'/';
  O.SubFolderScheme = 5;
  TNextNumbers N;
  QStringList Asked;
  TPrepareHooks H;
  // The date given here is ten days before the item's own, which moves b.jpg ahead of a.png and
  // into the folder of 1 May.
  H.ExifDate = [&Asked](const QString &F) {
    Asked << QFileInfo(F).fileName();
    return Day(1);
  };
  ASSERT_TRUE(PrepareDownload(Items, O, true, false, N, H));
  EXPECT_EQ(Asked, QStringList{"b.jpg"});
  EXPECT_EQ(Items[0]->DestName, Dst.path() + QStringLiteral("/2009-05-01/b.jpg"));
  // Cancelled before any work is done: the result is false, not a shorter plan.
  H.Cancelled = [] { return true; };
  EXPECT_FALSE(PrepareDownload(Items, O, true, false, N, H));
}

// Numbers that divide by three are PNG files, so 16 of the 24 go through the date hook. The PNG
// files keep the time of writing and sort after the photos of 2009.
TEST(DownloadPlan, ExifDatesReadOnThreadsGiveTheSamePlan) {
  TempDir Src, Dst;
  for (int I = 0; I < 24; ++I)
    WriteFile(Src.file(QStringLiteral("IMG_%1.%2").arg(I, 2, 10, QLatin1Char('0')).arg(I % 3 ? "JPG" : "png")), "x");
  // A date from the name: later files were taken earlier.
  TPrepareHooks H;
  // IMG_23 gives 28 - 23 = 5 May, IMG_01 gives 27 May. The hook may run on several threads at
  // once, so it works from its argument and touches no shared data.
  H.ExifDate = [](const QString &F) { return Day(28 - QFileInfo(F).baseName().mid(4).toInt(), 9); };
  QStringList First;
  for (int Threads : {1, 4}) {
    TMCItems Items = ScanFolder(Src.path(), BuildExtensionLists(false, {}), false);
    TDownloadOptions O;
    O.Base = Dst.path() + u'/';
    O.SubFolderScheme = 5;
    TNextNumbers N;
    H.ExifThreads = Threads;
    std::vector<int> Shown;
    H.Progress = [&Shown](int P) { Shown.push_back(P); };
    ASSERT_TRUE(PrepareDownload(Items, O, true, false, N, H));
    QStringList Plan;
    // The destination is stored without the temporary path, so that it can be compared with a
    // fixed text at the end.
    for (const auto &I : Items)
      Plan << QFileInfo(I->SourceName).fileName() + u' ' + I->DestName.mid(Dst.path().size());
    EXPECT_EQ(Shown.back(), 100);
    if (Threads == 1)
      First = Plan;
    else
      EXPECT_EQ(Plan, First);
    // Cancelled on the way: the threads stop and nothing is planned.
    int Asked = 0;
    // A copy of the hooks, so that the cancelling one does not reach the next round of the loop.
    TPrepareHooks C = H;
    // The first five questions get false and the sixth true, so the stop comes after the work has
    // begun.
    C.Cancelled = [&Asked] { return ++Asked > 5; };
    TMCItems Again = ScanFolder(Src.path(), BuildExtensionLists(false, {}), false);
    EXPECT_FALSE(PrepareDownload(Again, O, true, false, N, C));
    EXPECT_TRUE(Again.front()->DestName.isEmpty());
  }
  // The highest number has the earliest date, so the plan starts with the last JPEG.
  EXPECT_EQ(First.front(), QStringLiteral("IMG_23.JPG /2009-05-05/IMG_23.JPG"));
}

TEST(DownloadPlan, ExifDateFromTheHeaderAgreesWithTheMetadataReader) {
  exiffix::TExifFields Fields;
  Fields.DateOriginal = "2009:05:03 14:25:30";
  const QByteArray Plain = exiffix::JpegWithExif(Fields);
  // A JPEG section holds its length in 16 bits, at most 65535, so 60000 bytes fit into one. Two of
  // them put 120000 bytes in front of the date.
  const QByteArray Big(60000, 'c');
  const TDateTime Taken = EncodeDate(2009, 5, 3) + EncodeTime(14, 25, 30, 0);
  struct Case {
    const char *Name;
    QByteArray Bytes;
    // 0 stands for no date. In the "no EXIF" case Exix has the length of Exif, so the section
    // lengths stay right and just the signature is missed. The sizes passed with both texts are
    // needed because they end in zero bytes.
    TDateTime Expected;
  } Cases[] = {
      {"in the first piece", Plain, Taken},
      // Two big sections before the EXIF section, longer than the read buffer.
      {"behind big sections", codecfix::Splice(Plain, codecfix::Segment(0xFE, Big) + codecfix::Segment(0xE2, Big)),
       Taken},
      {"cut inside the EXIF section", Plain.left(60), 0},
      {"no EXIF", exiffix::JpegWithExif(Fields).replace(QByteArray("Exif\0\0", 6), QByteArray("Exix\0\0", 6)), 0},
      {"not a JPEG", QByteArray(200000, 'x'), 0},
  };
  TempDir D;
  for (const Case &C : Cases) {
    const QString F = D.file(QStringLiteral("a.jpg"));
    WriteFile(F, C.Bytes);
    EXPECT_EQ(ExifDateFromHeader(F), C.Expected) << C.Name;
    // The quick header reader must agree with the full one on failures as well, or the same photo
    // could get two different dates.
    EXPECT_EQ(ExifDateFromHeader(F), ExifDateTimeOfFile(F)) << C.Name;
  }
  EXPECT_EQ(ExifDateFromHeader(D.file(QStringLiteral("missing.jpg"))), 0);
}
