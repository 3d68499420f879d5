// The frame's custom order: a folder opening in its order, "Custom Sort" from the combo,
// deleting it, the order file kept in step with the folder, and damaged files.

#include <cerrno>

#include <sys/stat.h>

#include <QComboBox>
#include <QFile>
#include <QToolButton>

#include "BrowserFixture.h"
#include "browser/CustomOrderRoom.h"
#include "browser/FolderList.h"
#include "settings/ProgramSettings.h"
#include "controls/FileListModel.h"
#include "browser/FolderNav.h"
#include "browser/ThumbCacheLink.h"

using namespace browsertest;

namespace {

class CustomOrderTest : public TBrowserTest {
protected:
  QString OrderFile() const { return Dir.file("twsort.ini"); }
  void WriteOrder(const QByteArray &Data) { ASSERT_TRUE(twtest::WriteFile(OrderFile(), Data)); }
  // Picks a combo entry as the user does.
  void ChooseSort(int Entry) {
    Fr->SortByList->setCurrentIndex(Entry);
    emit Fr->SortByList->activated(Entry);
  }
};

} // namespace

TEST_F(CustomOrderTest, FolderOpensInItsOrderUnlistedFilesLastAndTheFileFollows) {
  MakeEntries(Dir.path(), {"F1/", "F2/", "1.jpg", "2.jpg", "3.jpg", "4.jpg"});
  WriteOrder("3.jpg\r\n1.jpg\r\ngone.jpg\r\n");
  Start();
  Open();
  EXPECT_EQ(Listed(), QStringList({"F1/", "F2/", "3.jpg", "1.jpg", "2.jpg", "4.jpg"}));
  ASSERT_EQ(Fr->SortByList->count(), 11);
  EXPECT_EQ(Fr->SortByList->currentIndex(), 10);
  EXPECT_EQ(Fr->SortByList->itemText(10), "Custom Sort");
  EXPECT_EQ(Fr->BntDeleteCS->property("Tag").toInt(), 1);
  // The file names what is listed now: the new files at the end, the gone one dropped.
  EXPECT_EQ(ReadAll(OrderFile()), "3.jpg\r\n1.jpg\r\n2.jpg\r\n4.jpg\r\n");
  EXPECT_EQ(Settings().LastSortOrder, 0);

  // Without the file the folder lists by LastSortOrder and the entry goes.
  QFile::remove(OrderFile());
  Settings().LastSortOrder = 5;
  Fr->Rooms().Nav().GoToFolder(Dir.path());
  EXPECT_EQ(Listed(), QStringList({"F2/", "F1/", "4.jpg", "3.jpg", "2.jpg", "1.jpg"}));
  EXPECT_EQ(Fr->SortByList->count(), 10);
  EXPECT_EQ(Fr->SortByList->currentIndex(), 5);
  EXPECT_TRUE(Fr->BntDeleteCS->isHidden());
}

TEST_F(CustomOrderTest, CustomSortFromTheComboPutsUnlistedFilesFirstAndMatchesOtherCase) {
  MakeEntries(Dir.path(), {"F1/", "a.jpg", "b.jpg", "c.jpg", "d.jpg"});
  Start();
  Open();
  ASSERT_EQ(Fr->SortByList->count(), 10);
  // Another program wrote the order: names in other letter case, two files missing.
  WriteOrder("D.JPG\r\nB.jpg\r\n");
  Fr->SortByList->addItem("Custom Sort");
  ChooseSort(10);
  EXPECT_EQ(Listed(), QStringList({"F1/", "a.jpg", "c.jpg", "d.jpg", "b.jpg"}));
  EXPECT_EQ(Settings().LastSortOrder, 0);
  // Opening the folder lists the same order's unlisted files last.
  Fr->Rooms().Nav().GoToFolder(Dir.path());
  EXPECT_EQ(Listed(), QStringList({"F1/", "d.jpg", "b.jpg", "a.jpg", "c.jpg"}));
}

TEST_F(CustomOrderTest, DeletingItWhileShownSortsByLastSortOrder) {
  MakeEntries(Dir.path(), {"a.jpg", "b.jpg", "c.jpg"});
  WriteOrder("b.jpg\r\nc.jpg\r\na.jpg\r\n");
  Start([](TProgramSettings &S) { S.LastSortOrder = 5; });
  Open();
  ASSERT_EQ(Listed(), QStringList({"b.jpg", "c.jpg", "a.jpg"}));
  ASSERT_EQ(Fr->SortByList->currentIndex(), 10);
  Fr->BntDeleteCS->click();
  EXPECT_FALSE(QFile::exists(OrderFile()));
  EXPECT_EQ(Listed(), QStringList({"c.jpg", "b.jpg", "a.jpg"}));
  EXPECT_EQ(Fr->SortByList->count(), 10);
  EXPECT_EQ(Fr->SortByList->currentIndex(), 5);
  EXPECT_TRUE(Fr->BntDeleteCS->isHidden());

  // Refused while thumbnails are being made.
  WriteOrder("a.jpg\r\n");
  Fr->Rooms().Nav().GoToFolder(Dir.path());
  Fr->Rooms().ThumbLink().SetThumbThreadDone(false);
  Messages.clear();
  Fr->Rooms().Order().BntDeleteCSClick();
  EXPECT_TRUE(QFile::exists(OrderFile()));
  EXPECT_EQ(Messages, QStringList({"Background thread is busy scanning the current folder, try it later!"}));
  WaitForThread();
}

TEST_F(CustomOrderTest, LinesOfFilesHiddenByTheFilterSurviveASave) {
  MakeEntries(Dir.path(), {"a.jpg", "b.jpg", "c.jpg", "m.avi"});
  WriteOrder("m.avi\r\nb.jpg\r\na.jpg\r\n");
  Start([](TProgramSettings &S) { S.BrowserContent = 0; });
  Open();
  EXPECT_EQ(Listed(), QStringList({"b.jpg", "a.jpg", "c.jpg"}));
  EXPECT_EQ(ReadAll(OrderFile()), "m.avi\r\nb.jpg\r\na.jpg\r\nc.jpg\r\n");
  // A second visit finds nothing to change and leaves the file alone.
  const auto Inode = [this] {
    struct stat St {};
    return ::stat(QFile::encodeName(OrderFile()).constData(), &St) == 0 ? St.st_ino : 0;
  };
  const auto Written = Inode();
  Fr->Rooms().Nav().GoToFolder(Dir.path());
  EXPECT_EQ(Inode(), Written);
  // The tagged-only view keeps its own order file.
  Fr->Rooms().List().SetTaggedOnly(true);
  EXPECT_EQ(Fr->Rooms().Order().CustomOrderFileName(), Dir.path() + "/twsortTag.ini");
  Fr->Rooms().List().SetTaggedOnly(false);
}

TEST_F(CustomOrderTest, DamagedFileCountsAbsentIsNamedOnceAndIsRewrittenWhole) {
  MakeEntries(Dir.path(), {"a.jpg", "b.jpg"});
  WriteOrder(QByteArray("b.jpg\r\n\0a.jpg\r\n", 14));
  Start();
  Open();
  EXPECT_EQ(Listed(), QStringList({"a.jpg", "b.jpg"}));
  EXPECT_EQ(Fr->SortByList->count(), 10);
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages[0].contains(OrderFile())) << Messages[0].toStdString();
  Fr->Rooms().Nav().GoToFolder(Dir.path());
  EXPECT_EQ(Messages.size(), 1);
  Fr->Rooms().Order().SaveCustomOrder(true);
  EXPECT_EQ(ReadAll(OrderFile()), "a.jpg\r\nb.jpg\r\n");
  EXPECT_EQ(Fr->SortByList->currentIndex(), 10);
}

TEST_F(CustomOrderTest, AFolderThatCannotBeReadWritesNothing) {
  MakeEntries(Dir.path(), {"a.jpg", "b.jpg"});
  WriteOrder("b.jpg\r\n");
  Start();
  Fr->Rooms().List().SetFolderEnumerator([](const QString &, const TScanOptions &) {
    TScanResult R;
    R.Error = EACCES;
    return R;
  });
  Open();
  EXPECT_TRUE(Listed().isEmpty());
  EXPECT_EQ(ReadAll(OrderFile()), "b.jpg\r\n");
}
