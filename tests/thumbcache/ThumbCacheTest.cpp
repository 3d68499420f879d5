// The thumbnail database: creation, opening at start (old versions, damaged files), folder
// slots with their exact keys and eviction, trimming.

#include <gtest/gtest.h>

#include <set>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "TestUtils.h"
#include "ThumbCacheTestUtils.h"
#include "platform/base/DateTime.h"
#include "platform/base/data/Field.h"
#include "thumbdb/ThumbCache.h"
#include "thumbdb/engine/MiniDB.h"

using namespace twtest;
using namespace thumbtest;

namespace {

// ID -> (folderName, lastAccessTime) of every "Folders" row, in the default order.
std::vector<std::pair<QString, double>> FolderRows(TThumbCache &C) {
  std::vector<std::pair<QString, double>> Rows;
  EXPECT_TRUE(C.OpenFolderTable());
  TMiniTable *T = C.FolderListDB;
  int Expected = 1;
  for (T->First(); !T->Eof(); T->Next()) {
    EXPECT_EQ(T->FieldByName("ID")->AsInteger(), Expected++);
    Rows.emplace_back(T->FieldByName("folderName")->AsString(), T->FieldByName("lastAccessTime")->AsDateTime());
  }
  C.CloseFolderTable();
  return Rows;
}

// Sets every slot's folder and time directly: slot n gets Names(n) and a time growing with Age(n).
void FillSlots(TThumbCache &C, const std::function<QString(int)> &Names, const std::function<double(int)> &Age) {
  ASSERT_TRUE(C.OpenFolderTable());
  TMiniTable *T = C.FolderListDB;
  for (T->First(); !T->Eof(); T->Next()) {
    const int ID = T->FieldByName("ID")->AsInteger();
    T->Edit();
    T->FieldByName("folderName")->SetAsString(Names(ID));
    T->FieldByName("lastAccessTime")->SetAsDateTime(Age(ID));
    T->Post();
  }
  C.CloseFolderTable();
}

} // namespace

TEST(ThumbCache, FreshDatabaseHasEverySlotTableAndSettings) {
  TempDir D;
  const QString File = D.file("RERovida.db");
  TThumbCache C;
  std::vector<int> Progress;
  C.OnCreateProgress = [&](int P) { Progress.push_back(P); };
  ASSERT_TRUE(C.CreateThumbDB(File, 3));
  EXPECT_EQ(QDir(D.path()).entryList(QDir::Files), QStringList{"RERovida.db"}); // no temporary left
  EXPECT_EQ(Progress.front(), 0);
  EXPECT_EQ(Progress.back(), 101);
  EXPECT_EQ(C.ReadDBSettings(), std::make_pair(9, 3));
  const auto Rows = FolderRows(C);
  ASSERT_EQ(Rows.size(), 500u);
  for (const auto &[Name, Time] : Rows) {
    EXPECT_TRUE(Name.isEmpty());
    EXPECT_EQ(Time, 0);
  }
  C.DataBase->Open();
  for (int I : {0, 1, 250, 500})
    EXPECT_TRUE(C.DataBase->TableExists(TThumbCache::CacheTableName(I))) << I;
  EXPECT_FALSE(C.DataBase->TableExists("Cache501"));
  EXPECT_EQ(C.CountCachedFolders(), 0);
}

TEST(ThumbCache, OpeningAtStartBuildsRebuildsAndMovesDamagedFilesAside) {
  TempDir D;
  const QString File = D.file("RERovida.db");
  QStringList Notices;
  {
    // A fresh location: built silently, the size index 2.
    TThumbCache C;
    C.OnDamaged = [&](const QString &Aside) { Notices << Aside; };
    C.OpenAtStart(File, 4);
    EXPECT_TRUE(QFileInfo::exists(File));
    EXPECT_EQ(C.ThumbnailSizeIndex, 2);
    EXPECT_EQ(C.ThumbnailWidth, 120);
    EXPECT_TRUE(Notices.isEmpty());
    // A readable database of version 8 is made anew, its size index kept.
    C.StoreDBThumbnailSize(3);
    SetVersion(C, 8);
    EXPECT_GE(C.AssignFolderSlot("/data/a/"), 1);
    C.CloseAll();
  }
  {
    TThumbCache C;
    C.OnDamaged = [&](const QString &Aside) { Notices << Aside; };
    C.OpenAtStart(File, 0);
    EXPECT_EQ(C.ReadDBSettings(), std::make_pair(9, 3));
    EXPECT_EQ(C.ThumbnailSizeIndex, 3);
    EXPECT_EQ(C.CountCachedFolders(), 0);
    EXPECT_TRUE(Notices.isEmpty());
    C.CloseAll();
  }
  // Damaged files go aside with their bytes intact, once, and a new database takes their place.
  const QByteArray Whole = ReadFile(File);
  struct {
    const char *What;
    QByteArray Bytes;
  } const Cases[] = {{"truncated", Whole.left(Whole.size() / 3)},
                     {"garbage", QByteArray(4096, '\x5a')},
                     {"header zeroed", QByteArray(64, '\0') + Whole.mid(64)}};
  for (const auto &Case : Cases) {
    ASSERT_TRUE(WriteFile(File, Case.Bytes));
    Notices.clear();
    TThumbCache C;
    C.OnDamaged = [&](const QString &Aside) { Notices << Aside; };
    C.OpenAtStart(File, 1);
    ASSERT_EQ(Notices.size(), 1) << Case.What;
    EXPECT_TRUE(QFileInfo(Notices[0]).fileName().startsWith("RERovida.db.damaged-")) << Case.What;
    EXPECT_EQ(ReadFile(Notices[0]), Case.Bytes) << Case.What;
    EXPECT_EQ(C.ReadDBSettings(), std::make_pair(9, 2)) << Case.What;
    C.CloseAll();
    QFile::remove(Notices[0]);
  }
  // The cache off: nothing touches the file, the setting gives the size.
  TempDir Off;
  TThumbCache C;
  C.ThumbDBEnabled = false;
  C.OpenAtStart(Off.file("RERovida.db"), 4);
  EXPECT_EQ(C.ThumbnailWidth, 200);
  EXPECT_FALSE(QFileInfo::exists(Off.file("RERovida.db")));
  EXPECT_FALSE(C.OpenFolderCache("/data/a/"));
}

TEST(ThumbCache, AnotherProcessDatabaseIsKeptWhenItAppearsFirst) {
  TempDir D;
  const QString File = D.file("RERovida.db");
  TThumbCache Theirs;
  ASSERT_TRUE(Theirs.CreateThumbDB(File, 4));
  Theirs.CloseAll();
  const QByteArray Before = ReadFile(File);
  TThumbCache Mine;
  EXPECT_TRUE(Mine.CreateThumbDB(File, 1, false)); // built aside, the file already there stays
  EXPECT_EQ(ReadFile(File), Before);
  EXPECT_EQ(QDir(D.path()).entryList(QDir::Files), QStringList{"RERovida.db"});
}

TEST(ThumbCache, FolderSlotsUseExactKeys) {
  TempDir D;
  TThumbCache C;
  ASSERT_TRUE(C.CreateThumbDB(D.file("RERovida.db"), 2));
  const QString Long = "/data/" + QString(400, u'x') + "/";
  const QStringList Paths = {"/data/photos/", "/data/Photos/", "/data/ph*/", "/data/it's \"here\"/", Long,
                             "/data/" + QString(400, u'x') + "y/"};
  std::vector<int> Slots;
  for (const QString &P : Paths)
    Slots.push_back(C.AssignFolderSlot(P));
  // Each path its own slot (free slots are taken in no particular order).
  EXPECT_EQ(std::set<int>(Slots.begin(), Slots.end()).size(), Slots.size());
  EXPECT_EQ(*std::min_element(Slots.begin(), Slots.end()), 1);
  // A second visit finds the same slot and renews its time only.
  const double Before = FolderRows(C)[size_t(Slots[0] - 1)].second;
  EXPECT_EQ(C.AssignFolderSlot("/data/photos/"), Slots[0]);
  EXPECT_EQ(C.AssignFolderSlot(Long), Slots[4]);
  const auto Rows = FolderRows(C);
  EXPECT_GE(Rows[size_t(Slots[0] - 1)].second, Before);
  EXPECT_EQ(Rows[size_t(Slots[0] - 1)].first, "/data/photos/");
  EXPECT_TRUE(Rows[size_t(Slots[4] - 1)].first.startsWith('#'));
  EXPECT_EQ(Rows[size_t(Slots[4] - 1)].first.size(), 41);
  EXPECT_EQ(C.CountCachedFolders(), 6);
  EXPECT_TRUE(C.OpenFolderCache("/data/ph*/"));
  EXPECT_EQ(C.CurrentFolderSlot, Slots[2]);
  EXPECT_EQ(C.CacheDB->TableName(), TThumbCache::CacheTableName(Slots[2]));
}

TEST(ThumbCache, FullSlotsEvictTheHundredLeastRecentlyUsed) {
  TempDir D;
  TThumbCache C;
  ASSERT_TRUE(C.CreateThumbDB(D.file("RERovida.db"), 2));
  // Slot n was visited n days after 2020-01-01, except that slots 1-10 are the newest.
  const double Base = EncodeDate(2020, 1, 1);
  FillSlots(
      C, [](int ID) { return QStringLiteral("/f/%1/").arg(ID); },
      [&](int ID) { return ID <= 10 ? Base + 1000 + ID : Base + ID; });
  for (int Slot : {11, 110, 111})
    AddRow(C, Slot, "a.jpg");
  EXPECT_EQ(C.AssignFolderSlot("/f/new/"), 11);
  std::vector<int> Evicted(C.EvictedSlots.begin(), C.EvictedSlots.end());
  ASSERT_EQ(Evicted.front(), 11);
  EXPECT_EQ(Evicted.back(), 110);
  const auto Rows = FolderRows(C);
  EXPECT_EQ(Rows[10].first, "/f/new/");
  for (int ID = 12; ID <= 110; ++ID)
    EXPECT_TRUE(Rows[size_t(ID - 1)].first.isEmpty()) << ID;
  EXPECT_EQ(Rows[110].first, "/f/111/");
  EXPECT_EQ(Rows[0].first, "/f/1/");
  EXPECT_EQ(RowCount(C, 11), 0); // the reused slot starts empty
  EXPECT_EQ(RowCount(C, 110), 0);
  EXPECT_EQ(RowCount(C, 111), 1);
  EXPECT_EQ(C.CountCachedFolders(), 401);
  // The next new folders take the freed slots without evicting anything.
  const int Next = C.AssignFolderSlot("/f/newer/");
  EXPECT_TRUE(Next >= 12 && Next <= 110) << Next;
  EXPECT_EQ(C.CountCachedFolders(), 402);
}

TEST(ThumbCache, TrimFreesOldestAndVanishedFolders) {
  TempDir D;
  QDir(D.path()).mkdir("kept");
  QDir(D.path()).mkdir("gone");
  TThumbCache C;
  ASSERT_TRUE(C.CreateThumbDB(D.file("RERovida.db"), 2));
  const QString Kept = D.file("kept") + "/", Gone = D.file("gone") + "/";
  const int KeptSlot = C.AssignFolderSlot(Kept), GoneSlot = C.AssignFolderSlot(Gone);
  ASSERT_GE(C.AssignFolderSlot("#0123456789abcdef0123456789abcdef01234567"), 1); // cannot be tested
  AddRow(C, GoneSlot, "a.jpg");
  QDir(Gone).removeRecursively();
  C.TrimFolderSlots(10); // keeps all by count, frees the vanished one
  auto Rows = FolderRows(C);
  EXPECT_EQ(Rows[size_t(KeptSlot - 1)].first, Kept);
  EXPECT_TRUE(Rows[size_t(GoneSlot - 1)].first.isEmpty());
  EXPECT_EQ(Rows[size_t(GoneSlot - 1)].second, 0);
  EXPECT_EQ(RowCount(C, GoneSlot), 0);
  EXPECT_EQ(C.CountCachedFolders(), 2);
  C.TrimFolderSlots(0);
  EXPECT_EQ(C.CountCachedFolders(), 0);
}

