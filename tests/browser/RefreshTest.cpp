// Folder refresh: the incremental refresh of the list, the purge of stale cache rows, the
// rescan's viewer rule and the rebuild that keeps the tags.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>

#include "HistoryTestUtils.h"
#include "viewer/Viewer.h"
#include "TestUtils.h"
#include "browser/FolderList.h"
#include "controls/FileListView.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "thumbdb/ThumbCache.h"
#include "thumbdb/engine/MiniDB.h"
#include "browser/FolderNav.h"
#include "browser/ThumbCacheLink.h"
#include "editing/Editing.h"
#include "viewer/InfoPanel.h"

using namespace twtest;

namespace {

// Checks how a folder's list catches up with its directory: the incremental refresh, the rescan,
// the purge of cache rows and the rebuild of thumbnails. The tests open a temporary folder in a
// real browser window, let the thumbnail thread finish, then change files, records or cache rows
// behind the list and compare what the list, the table and the viewer hold afterwards. Thread work
// must end before records or rows are touched by hand. Effects that arrive through the event loop
// are polled with SettleUntil, the others are checked at once.
void WriteJpeg(const QString &Path, QColor Color) {
  QImage I(32, 24, QImage::Format_RGB32);
  I.fill(Color);
  // A fatal assertion leaves this helper alone, so after a failed save the calling test runs on
  // with the failure recorded.
  ASSERT_TRUE(I.save(Path, "JPEG"));
}

// The names in the open folder's cache table.
QStringList CachedNames(TMainFrame &Fr) {
  QStringList Names;
  // This is the table the program itself uses, not a copy: the walk moves its cursor and leaves
  // its filter and index settings changed.
  TMiniTable *T = Fr.Rooms().ThumbLink().ThumbCache()->CacheDB;
  T->SetFiltered(false);
  T->SetIndexName(QString());
  TCacheRow Row;
  for (T->First(); !T->Eof(); T->Next()) {
    TThumbCache::ReadCacheRow(T, Row);
    Names << Row.FileName;
  }
  // Sorting frees the result from the order of the walk, so expected lists are written in name
  // order.
  Names.sort();
  return Names;
}

// Compares names exactly, case included, and returns the model's own record, or nullptr when the
// name is not listed. Tests compare these pointers to see whether a record was kept or replaced.
TMyMCThumbnail *RecordNamed(TMainFrame &Fr, const QString &Name) {
  for (TMyMCThumbnail *R : Fr.ListView->Model()->Records())
    if (R->FileName == Name)
      return R;
  return nullptr;
}

} // namespace

TEST(Refresh, NewFilesTakeTheirPlaceChangedKeepTheirPlaceVanishedGo) {
  TempDir D;
  for (const char *N : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
    WriteFile(D.file(N), QByteArray(100, 'x'));
  QDir(D.path()).mkdir("sub");
  auto Win = StartedBrowser();
  TMainFrame *Fr = Win->MainFrame();
  Fr->Rooms().Nav().GoToFolder(D.path());
  Fr->Rooms().ThumbLink().WaitForThumbThread();
  ASSERT_EQ(ListedNames(*Fr), QStringList({"sub", "a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
  Fr->ListView->SetCurrentRow(2, true); // b.jpg
  TMyMCThumbnail *B = RecordNamed(*Fr, "b.jpg");
  TMyMCThumbnail *C = RecordNamed(*Fr, "c.jpg");
  // Plants a picture by hand, because the file holds filler bytes; the refresh then has something
  // to drop when c.jpg changes.
  C->SetThumbJpeg("a picture");
  C->ThumbReady = true;

  QFile::remove(D.file("a.jpg"));
  QFile::remove(D.file("d.jpg"));
  // Growing from 100 to 3000 bytes makes the change visible by size, even if the file time falls
  // on the same tick.
  WriteFile(D.file("c.jpg"), QByteArray(3000, 'y'));
  WriteFile(D.file("0new.jpg"), QByteArray(10, 'z'));
  WriteFile(D.file("A.jpg"), QByteArray(10, 'z')); // another file than the gone a.jpg
  WriteFile(D.file("notes.txt"), "x");
  // The result counts the folder too: a.jpg and d.jpg went, sub, b.jpg and c.jpg stayed, 0new.jpg
  // and A.jpg came, so 2 + 3 + 2 = 7. The text file is not listed and adds nothing.
  EXPECT_EQ(Fr->Rooms().List().RefreshFolderItems(D.path()), 7); // 2 removed, 3 kept, 2 added

  // New files take their place in the sort; the kept ones keep their records.
  EXPECT_EQ(ListedNames(*Fr), QStringList({"sub", "0new.jpg", "A.jpg", "b.jpg", "c.jpg"}));
  EXPECT_EQ(RecordNamed(*Fr, "b.jpg"), B);
  EXPECT_EQ(RecordNamed(*Fr, "c.jpg"), C);
  // The kept record is updated in place: it takes the new size and loses the picture made from the
  // old contents.
  EXPECT_EQ(C->FileSize, 3000);
  EXPECT_FALSE(C->ThumbReady);
  EXPECT_FALSE(C->HasThumbnail());
  // The focus stays on b.jpg; the counts follow.
  EXPECT_EQ(Fr->Rooms().Nav().GetFocusedFilePath(), D.file("b.jpg"));
  EXPECT_EQ(Fr->GetFileCount(), 4);
  EXPECT_EQ(Fr->Rooms().List().GetFolderTotalBytes(), 100 + 3000 + 10 + 10);
  // The 3120 bytes are 3.0469 KB, shown cut off at 3.04 rather than rounded to 3.05. The folder
  // sub is not among the 4 files.
  EXPECT_EQ(Fr->FileNumberPanel->text(), "4 Files (3.04 KB)");

  // Nothing changed: the same records, nothing added.
  EXPECT_GT(Fr->Rooms().List().RefreshFolderItems(D.path()), 0);
  // Kept items count in the return value, so a positive result does not mean a change; this flag
  // tells whether anything was added.
  EXPECT_FALSE(Fr->Rooms().List().GetItemsAdded());
  // A folder that cannot be read changes nothing.
  Fr->Rooms().List().SetFolderEnumerator([](const QString &, const TScanOptions &) {
    TScanResult R;
    // The error code marks the scan as failed. Its empty result must not be taken for an empty
    // folder, which would clear the list.
    R.Error = EACCES;
    return R;
  });
  // Zero stands for the failed scan, and the five items listed before remain.
  EXPECT_EQ(Fr->Rooms().List().RefreshFolderItems(D.path()), 0);
  EXPECT_EQ(Fr->ListView->Count(), 5);
}

// Selected files renamed from outside: the selection and focus follow the one new item of the
// same size and time; where two new items look alike, neither is guessed.
TEST(Refresh, SelectionFollowsAnOutsideRenameButGuessesNotBetweenLookAlikes) {
  TempDir D;
  // One time for all the files leaves the size as the only thing that tells them apart.
  const QDateTime Stamp(QDate(2020, 5, 6), QTime(7, 8, 10));
  const std::pair<const char *, int> Files[] = {{"a.jpg", 100}, {"b.jpg", 200}, {"c.jpg", 300}};
  for (const auto &[Name, Size] : Files) {
    WriteFile(D.file(Name), QByteArray(Size, 'x'));
    QFile F(D.file(Name));
    // QFile sets a file time only while the file is open; ReadWrite does not truncate, so the size
    // stays as written.
    ASSERT_TRUE(F.open(QIODevice::ReadWrite));
    ASSERT_TRUE(F.setFileTime(Stamp, QFileDevice::FileModificationTime));
  }
  auto Win = StartedBrowser();
  TMainFrame *Fr = Win->MainFrame();
  Fr->Rooms().Nav().GoToFolder(D.path());
  Fr->Rooms().ThumbLink().WaitForThumbThread();
  ASSERT_EQ(ListedNames(*Fr), QStringList({"a.jpg", "b.jpg", "c.jpg"}));
  Fr->ListView->SetCurrentRow(0, true);
  Fr->ListView->SelectRow(2, true);

  // A rename keeps size and time, so m.jpg is the one new item with 100 bytes and this stamp.
  ASSERT_TRUE(QFile::rename(D.file("a.jpg"), D.file("m.jpg")));
  ASSERT_TRUE(QFile::rename(D.file("c.jpg"), D.file("x.jpg")));
  // Same size and time as the renamed x.jpg but other contents, so two new items fit the vanished
  // c.jpg.
  WriteFile(D.file("y.jpg"), QByteArray(300, 'y'));
  QFile Y(D.file("y.jpg"));
  ASSERT_TRUE(Y.open(QIODevice::ReadWrite));
  ASSERT_TRUE(Y.setFileTime(Stamp, QFileDevice::FileModificationTime));
  Y.close();
  Fr->Rooms().List().RefreshFolderItems(D.path());

  ASSERT_EQ(ListedNames(*Fr), QStringList({"b.jpg", "m.jpg", "x.jpg", "y.jpg"}));
  // Row 1 is m.jpg, which took over from a.jpg. The selection of c.jpg is dropped, since x.jpg and
  // y.jpg match it equally well.
  EXPECT_EQ(Fr->ListView->SelectedRows(), QList<int>{1});
  EXPECT_EQ(Fr->ListView->CurrentRow(), 1);
}

TEST(Refresh, PurgeKeepsRowsOfFilesTheContentFilterHides) {
  TempDir D;
  WriteFile(D.file("a.jpg"), QByteArray(100, 'x'));
  WriteFile(D.file("b.jpg"), QByteArray(100, 'x'));
  struct TCase {
    int Content;
    QStringList Left;
  };
  // With content 0 videos are not listed, so a missing clip.mp4 proves nothing and its row stays.
  // With content 2 they are listed, so its absence means the file is gone and the row goes.
  for (const TCase &Case : {TCase{0, {"a.jpg", "clip.mp4"}}, TCase{2, {"a.jpg"}}}) {
    auto Win = StartedBrowser([&](TProgramSettings &S) { S.BrowserContent = Case.Content; });
    TMainFrame *Fr = Win->MainFrame();
    const QString Folder = D.path() + '/';
    Fr->Rooms().Nav().GoToFolder(Folder);
    Fr->Rooms().ThumbLink().WaitForThumbThread();
    // Starts from an empty table, so that the four rows appended below are the whole input of the
    // purge.
    Fr->Rooms().ThumbLink().EmptyFolderCache(Folder);
    ASSERT_TRUE(Fr->Rooms().ThumbLink().OpenFolderCache(Folder));
    const TMyMCThumbnail *A = RecordNamed(*Fr, "a.jpg");
    const TMyMCThumbnail *B = RecordNamed(*Fr, "b.jpg");
    ASSERT_TRUE(A && B);
    auto Row = [](const QString &Name, int32_t Time, int64_t Size) {
      TCacheRow R;
      R.FileName = Name;
      R.FileTime = Time;
      R.FileSize = CacheFileSize(Size);
      return R;
    };
    // Time and size match the listed file, which is what keeps this row in both cases.
    Fr->Rooms().ThumbLink().ThumbCache()->AppendCacheRow(Row("a.jpg", A->FileTime, A->FileSize), "jpeg");
    // The file has 100 bytes, so a row saying 99 is stale although the name still exists.
    Fr->Rooms().ThumbLink().ThumbCache()->AppendCacheRow(Row("b.jpg", B->FileTime, 99), "jpeg");     // changed size
    Fr->Rooms().ThumbLink().ThumbCache()->AppendCacheRow(Row("gone.jpg", 1, 1), "jpeg");               // a listed type, gone
    Fr->Rooms().ThumbLink().ThumbCache()->AppendCacheRow(Row("clip.mp4", 1, 1), "jpeg");               // a video
    // Must run before the purge, which looks the row names up in the index this builds.
    Fr->Rooms().List().RefreshFolderItems(D.path()); // the name index of the list
    Fr->Rooms().List().PurgeStaleCacheRows();
    EXPECT_EQ(CachedNames(*Fr), Case.Left) << Case.Content;
  }
}

TEST(Refresh, RescanMovesTheViewerOffAVanishedFileUnlessItIsEdited) {
  TempDir D;
  WriteJpeg(D.file("a.jpg"), Qt::red);
  WriteJpeg(D.file("b.jpg"), Qt::green);
  WriteJpeg(D.file("c.jpg"), Qt::blue);
  auto Win = StartedBrowser([](TProgramSettings &S) { S.PreviewMinimized = false; });
  TMainFrame *Fr = Win->MainFrame();
  Fr->Img.resize(100, 70);
  Fr->Rooms().Nav().GoToFolder(D.path());
  Fr->Rooms().ThumbLink().WaitForThumbThread();
  // Calls the draw timer's handler directly, so the picture is loaded when Show returns.
  auto Show = [&](int Row) {
    Fr->ListView->SetCurrentRow(Row, true);
    Fr->Rooms().View().DrawImageTimerTimer(nullptr);
  };
  Show(1);
  ASSERT_EQ(Fr->GetCurrentFile(), D.file("b.jpg"));

  // Edited, then deleted elsewhere: the image stays with its undo.
  Fr->Img.Proc()->SaveUndo(1);
  Fr->Img.Proc()->Negative();
  // Guards the premise: without unsaved changes the rescan would move the viewer, as the second
  // half shows.
  ASSERT_TRUE(Fr->HasUnsavedChanges());
  QFile::remove(D.file("b.jpg"));
  Fr->Rooms().List().RescanCurrentFolder();
  EXPECT_EQ(Fr->GetCurrentFile(), D.file("b.jpg"));
  EXPECT_TRUE(Fr->HasUnsavedChanges());
  EXPECT_EQ(ListedNames(*Fr), QStringList({"a.jpg", "c.jpg"}));

  // Unedited: the viewer moves to the item at the old place.
  Fr->Rooms().Editing().ClearUndoRedo();
  // With b.jpg gone from the list, row 1 is now c.jpg.
  Show(1);
  ASSERT_EQ(Fr->GetCurrentFile(), D.file("c.jpg"));
  QFile::remove(D.file("c.jpg"));
  Fr->Rooms().List().RescanCurrentFolder();
  // The old place was row 1, but only row 0 is left, so the viewer falls back to a.jpg.
  EXPECT_TRUE(SettleUntil([&] { return Fr->GetCurrentFile() == D.file("a.jpg"); }));
}

// Lists that change around the shown file: it keeps its image and the caption counts the new
// list (a rescan appending a file, then videos listed as well, the shown file still first).
TEST(Refresh, CaptionCountsTheRefilledList) {
  TempDir D;
  WriteJpeg(D.file("b.jpg"), Qt::green);
  WriteJpeg(D.file("c.jpg"), Qt::blue);
  WriteFile(D.file("e.mpg"), QByteArray(500, 'v'));
  auto Win = StartedBrowser([](TProgramSettings &S) {
    S.PreviewMinimized = false;
    S.BrowserContent = 0;
  });
  TMainFrame *Fr = Win->MainFrame();
  Fr->Img.resize(100, 70);
  Fr->Rooms().Nav().GoToFolder(D.path());
  Fr->Rooms().ThumbLink().WaitForThumbThread();
  Fr->ListView->SetCurrentRow(0, true);
  Fr->Rooms().View().DrawImageTimerTimer(nullptr);
  ASSERT_EQ(Fr->GetCurrentFile(), D.file("b.jpg"));
  // Position and total count listed files; e.mpg is on disk but hidden by content 0, hence 2 and
  // not 3.
  EXPECT_EQ(Fr->Rooms().Info().Info_FileName()->text(), "b.jpg   [ 1 / 2 ]");

  WriteJpeg(D.file("d.jpg"), Qt::red);
  Fr->Rooms().List().RescanCurrentFolder();
  ASSERT_EQ(ListedNames(*Fr), QStringList({"b.jpg", "c.jpg", "d.jpg"}));
  EXPECT_TRUE(SettleUntil([&] { return Fr->Rooms().Info().Info_FileName()->text() == "b.jpg   [ 1 / 3 ]"; }))
      << Fr->Rooms().Info().Info_FileName()->text().toStdString();

  Fr->BrowserContentList->setCurrentIndex(2);
  Fr->Rooms().Nav().BrowserContentListClick();
  ASSERT_EQ(ListedNames(*Fr), QStringList({"b.jpg", "c.jpg", "d.jpg", "e.mpg"}));
  EXPECT_TRUE(SettleUntil([&] { return Fr->Rooms().Info().Info_FileName()->text() == "b.jpg   [ 1 / 4 ]"; }))
      << Fr->Rooms().Info().Info_FileName()->text().toStdString();
  EXPECT_EQ(Fr->GetCurrentFile(), D.file("b.jpg"));
  // The thread finishes here, before the window and then the folder are destroyed at the end of
  // the scope.
  Fr->Rooms().ThumbLink().WaitForThumbThread();
}

TEST(Refresh, CompletelyRefreshMakesThumbnailsAgainAndKeepsTags) {
  TempDir D;
  WriteJpeg(D.file("a.jpg"), Qt::red);
  WriteJpeg(D.file("b.jpg"), Qt::green);
  auto Win = StartedBrowser();
  TMainFrame *Fr = Win->MainFrame();
  Fr->Rooms().Nav().GoToFolder(D.path());
  ASSERT_TRUE(SettleUntil([&] { return Fr->Rooms().ThumbLink().ThumbThreadDone(); }));
  const QString Folder = D.path() + '/';
  ASSERT_EQ(Fr->Rooms().ThumbLink().GetTaggedNames(Folder), QSet<QString>());
  // Sets the mark on the record alone, past the tag commands, so the table knows nothing of it and
  // the rebuild itself has to carry it over.
  RecordNamed(*Fr, "a.jpg")->IsTagged = true;

  Fr->Rooms().List().RebuildFolderThumbnails();
  EXPECT_TRUE(SettleUntil([&] {
    // Looked up afresh on each poll, since reopening the folder may replace the records and leave
    // an older pointer dangling.
    const TMyMCThumbnail *A = RecordNamed(*Fr, "a.jpg");
    // Equal serials show that the reopening has happened. The thread was already done before the
    // rebuild, so the other conditions alone could pass on the old list.
    return Fr->Rooms().Nav().OpenedSerial() == Fr->Rooms().Nav().PendingSerial() && Fr->Rooms().ThumbLink().ThumbThreadDone() && A && A->ThumbReady;
  }));
  Fr->Rooms().ThumbLink().WaitForThumbThread();
  EXPECT_TRUE(RecordNamed(*Fr, "a.jpg")->IsTagged);
  EXPECT_FALSE(RecordNamed(*Fr, "b.jpg")->IsTagged);
  EXPECT_EQ(Fr->Rooms().ThumbLink().GetTaggedNames(Folder), QSet<QString>({"a.jpg"}));
}
