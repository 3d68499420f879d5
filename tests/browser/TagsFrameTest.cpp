// Tags: the hot spot, the commands, both roads into the cache table's "isTag" (at once after
// the thumbnail thread, pending while it works), the tagged-only view and the controls.

#include <QCursor>
#include <QLabel>
#include <QListView>
#include <QTest>
#include <QToolButton>

#include "BrowserFixture.h"
#include "browser/FolderList.h"
#include "settings/ProgramSettings.h"
#include "controls/FileListModel.h"
#include "controls/ThumbnailDelegate.h"
#include "browser/FolderNav.h"
#include "browser/ThumbCacheLink.h"
#include "browser/ListTags.h"

using namespace browsertest;
using twtest::TempDir;

namespace {

// Tests image tagging, where a mark lives in two places: as IsTagged on the list's record and as a
// tagged name in the folder's cache table. Tagged reads the first and Stored the second, so
// comparing them shows whether a mark was written through or still waits. With the thumbnail
// thread done the commands write at once; otherwise the marks stay dirty until SaveTagsToCache
// runs after the thread or another folder is opened. Tests call StartTagging before opening a
// folder, then act through the commands, the hot spot or real clicks.
class TagsTest : public TBrowserTest {
protected:
  // Tagging is switched on first, so Adjust can still override it. An empty Adjust is skipped,
  // because calling an empty std::function throws.
  void StartTagging(const std::function<void(TProgramSettings &)> &Adjust = {}) {
    Start([&](TProgramSettings &S) {
      S.EnableImageTagging = true;
      if (Adjust)
        Adjust(S);
    });
    Fr->Rooms().Tags().ApplyTaggingLayout();
  }
  // Gives the names in list order, unsorted, from memory alone; a mark shows here even while the
  // table lacks it.
  QStringList Tagged() const {
    QStringList Names;
    for (const TMyMCThumbnail *R : Fr->ListView->Model()->Records())
      if (R->IsTagged)
        Names << R->FileName;
    return Names;
  }
  // The names tagged in the folder's cache table, sorted.
  QStringList Stored(const QString &Folder = {}) {
    // Without an argument the fixture's own folder is meant. The names come as a set, whose order
    // is not defined, so they are sorted before comparing.
    QStringList Names = Fr->Rooms().ThumbLink().GetTaggedNames((Folder.isEmpty() ? Dir.path() : Folder) + "/").values();
    Names.sort();
    return Names;
  }
  // The icon box of a row, shrunk by 4 (right and bottom exclusive).
  QRect Inner(int Row) const {
    const QRect I = Fr->ListView->ThumbDelegate()->IconRect(Fr->ListView->RowRect(Row));
    // Taking 8 off the width and height leaves 4 on each side: a box at left 10, 100 wide, becomes
    // left 14, 92 wide.
    return QRect(I.left() + 4, I.top() + 4, I.width() - 8, I.height() - 8);
  }
};

} // namespace

TEST_F(TagsTest, HotSpotGeometry) {
  MakePngs(Dir.path(), {"a.png", "b.png"});
  MakeEntries(Dir.path(), {"sub/"});
  StartTagging();
  Open();
  const int A = RowOf("a.png");
  const QRect R = Inner(A);
  // B and Rt lie one past the last pixel, since QRect::bottom() and right() give the last pixel
  // inside.
  const int L = R.left(), B = R.top() + R.height(), Rt = R.left() + R.width();
  // Measured from the lower left corner, the plain spot reaches 20 to the right and 23 up: 21
  // across or 24 up misses. EasyTag widens it to 15 short of the right edge but makes it no taller
  // and no wider to the left.
  const struct {
    QPoint P;
    bool Plain, Easy;
  } Cases[] = {
      {{L, B}, true, true},          {{L + 20, B - 23}, true, true}, {{L + 21, B - 10}, false, true},
      {{L + 10, B - 24}, false, false}, {{L - 1, B - 10}, false, false}, {{Rt - 15, B - 1}, false, true},
      {{Rt - 14, B - 1}, false, false},
  };
  for (const auto &C : Cases) {
    Settings().EasyTag = false;
    // A miss is -1, a hit the row. The message prints the point's offset from the corner, to find
    // the failing case.
    EXPECT_EQ(Fr->Rooms().Tags().TagHotspotItemAt(C.P), C.Plain ? A : -1) << C.P.x() - L << "," << B - C.P.y();
    Settings().EasyTag = true;
    EXPECT_EQ(Fr->Rooms().Tags().TagHotspotItemAt(C.P), C.Easy ? A : -1) << C.P.x() - L << "," << B - C.P.y();
  }
  Settings().EasyTag = false;
  // Folders have none; neither has a file whose thumbnail is not made yet, nor any item with
  // tagging off, in another view or at size 60.
  const QRect F = Inner(RowOf("sub"));
  EXPECT_EQ(Fr->Rooms().Tags().TagHotspotItemAt(QPoint(F.left() + 2, F.bottom() - 2)), -1);
  // This point hits in either mode, so each -1 below comes from the one condition changed before
  // it; the condition is put back before the next.
  const QPoint Spot(L + 2, B - 2);
  Fr->ListView->Model()->Record(A)->ThumbReady = false;
  EXPECT_EQ(Fr->Rooms().Tags().TagHotspotItemAt(Spot), -1);
  Fr->ListView->Model()->Record(A)->ThumbReady = true;
  Settings().EnableImageTagging = false;
  EXPECT_EQ(Fr->Rooms().Tags().TagHotspotItemAt(Spot), -1);
  Settings().EnableImageTagging = true;
  // Changes only the width; the height is passed back as it was.
  Fr->Rooms().List().SetThumbnailDimensions(60, Fr->Rooms().List().GetThumbnailHeight());
  EXPECT_EQ(Fr->Rooms().Tags().TagHotspotItemAt(Spot), -1);
  // This call takes screen coordinates, while TagHotspotItemAt takes those of the viewport, hence
  // the mapping.
  EXPECT_FALSE(Fr->Rooms().Tags().ToggleTagUnderCursor(true, Fr->ListView->ActiveView()->viewport()->mapToGlobal(Spot)));
  // Back to a size that has hot spots, so that the change of view alone accounts for the last
  // miss.
  Fr->Rooms().List().SetThumbnailDimensions(120, Fr->Rooms().List().GetThumbnailHeight());
  Fr->Rooms().List().DetailsButtonClick();
  EXPECT_EQ(Fr->Rooms().Tags().TagHotspotItemAt(Spot), -1);
}

TEST_F(TagsTest, HotSpotPressTogglesTheMarkAndKeepsTheSelection) {
  MakePngs(Dir.path(), {"a.png", "b.png"});
  StartTagging();
  Open();
  // Another file is selected, so a press that also moved the selection would show.
  Select({"b.png"});
  const QRect R = Inner(RowOf("a.png"));
  const QPoint Box =
      Fr->ListView->ActiveView()->viewport()->mapToGlobal(QPoint(R.left() + 8, R.bottom() - 8));
  EXPECT_TRUE(Fr->Rooms().Tags().ToggleTagUnderCursor(true, Box));
  // If the release toggled as well, the two calls would cancel out and a.png would end up
  // untagged.
  EXPECT_TRUE(Fr->Rooms().Tags().ToggleTagUnderCursor(false, Box)); // the release only answers
  EXPECT_EQ(Tagged(), QStringList({"a.png"}));
  EXPECT_EQ(Stored(), QStringList({"a.png"}));
  EXPECT_EQ(Fr->ListView->SelectedRows(), QList<int>({RowOf("b.png")}));
  EXPECT_EQ(Fr->TaggedNumberPanel->text(), "1 Tagged");
  // A point near the top, 60 from the left edge, is outside the spot: the answer is false and the
  // mark stays.
  EXPECT_FALSE(Fr->Rooms().Tags().ToggleTagUnderCursor(
      true, Fr->ListView->ActiveView()->viewport()->mapToGlobal(QPoint(R.left() + 60, R.top() + 10))));
  EXPECT_EQ(Tagged(), QStringList({"a.png"}));
}

TEST_F(TagsTest, CommandsGoStraightToTheTableOnceTheThreadIsDone) {
  MakePngs(Dir.path(), {"a.png", "b.png", "c.png"});
  MakeEntries(Dir.path(), {"sub/"});
  StartTagging();
  Open();
  Fr->ToggleTagAt(RowOf("a.png"));
  // Mixed marks: all tagged, then all untagged; folders take no mark.
  Select({"sub", "a.png", "b.png"});
  Fr->Rooms().Tags().TagUntagSelected();
  EXPECT_EQ(Tagged(), QStringList({"a.png", "b.png"}));
  EXPECT_EQ(Stored(), QStringList({"a.png", "b.png"}));
  EXPECT_EQ(Fr->Rooms().Tags().TaggedCount(), 2);
  // Now both selected files carry the mark, so the same command takes it off.
  Fr->Rooms().Tags().TagUntagSelected();
  EXPECT_TRUE(Tagged().isEmpty());
  EXPECT_TRUE(Stored().isEmpty());

  Select({"a.png", "c.png"});
  Fr->Rooms().Tags().TagUntagSelected();
  // Selects the files without a mark. The folder sub has none either, yet it is not selected.
  Fr->Rooms().Tags().SelectTagged(false);
  EXPECT_EQ(Fr->ListView->SelectedRows(), QList<int>({RowOf("b.png")}));
  // Replaces the selection instead of adding to it: b.png is no longer selected.
  Fr->Rooms().Tags().SelectTagged(true);
  EXPECT_EQ(Fr->ListView->SelectedRows(), QList<int>({RowOf("a.png"), RowOf("c.png")}));
  Fr->Rooms().Tags().UntagAll();
  EXPECT_TRUE(Stored().isEmpty());
  EXPECT_EQ(Fr->TaggedNumberPanel->text(), "0 Tagged");
  EXPECT_FALSE(Fr->Rooms().Tags().TagsDirty());

  // A file without its thumbnail stops the commands with S08.
  Fr->ToggleTagAt(RowOf("a.png"));
  // One file without a thumbnail is enough to stop UntagAll for the whole list, even though the
  // tagged a.png has its own.
  Fr->ListView->Model()->Record(RowOf("c.png"))->ThumbReady = false;
  Messages.clear();
  Fr->Rooms().Tags().UntagAll();
  Select({"c.png"});
  Fr->Rooms().Tags().TagUntagSelected();
  // One message from each refused command; the log was cleared just before.
  EXPECT_EQ(Messages.size(), 2);
  EXPECT_EQ(Stored(), QStringList({"a.png"}));
}

TEST_F(TagsTest, WithTaggingOffNoMarkChangesAndTheControlsHide) {
  MakePngs(Dir.path(), {"a.png", "b.png"});
  StartTagging();
  Open();
  Fr->ToggleTagAt(RowOf("a.png"));
  // isVisibleTo asks whether the button would show if the window did, so the check does not depend
  // on the window being on screen.
  EXPECT_TRUE(Fr->BntTag->isVisibleTo(Fr));
  Settings().EnableImageTagging = false;
  Fr->Rooms().Tags().ApplyTaggingLayout();
  EXPECT_FALSE(Fr->BntTag->isVisibleTo(Fr));
  EXPECT_FALSE(Fr->TaggedNumberPanel->isVisibleTo(Fr));
  Select({"a.png", "b.png"});
  Fr->Rooms().Tags().TagUntagSelected();
  Fr->Rooms().Tags().UntagAll();
  // Neither command touched the mark made while tagging was on.
  EXPECT_EQ(Stored(), QStringList({"a.png"}));
  // Selecting by the marks held in memory still works.
  Fr->Rooms().Tags().SelectTagged(true);
  EXPECT_EQ(Fr->ListView->SelectedRows(), QList<int>({RowOf("a.png")}));
}

TEST_F(TagsTest, MarksWhileTheThreadWorksWaitAndReachTheirOwnTable) {
  TempDir Other;
  MakePngs(Dir.path(), {"a.png", "b.png"});
  // Both folders hold the same names, so a mark written to the wrong table would show up there.
  MakePngs(Other.path(), {"a.png", "b.png"});
  StartTagging();
  Open(Other.path());
  Open();
  // As while the thread still works: the mark stays in memory.
  Fr->Rooms().ThumbLink().SetThumbThreadDone(false);
  Fr->ToggleTagAt(RowOf("b.png"));
  EXPECT_EQ(Tagged(), QStringList({"b.png"}));
  EXPECT_TRUE(Fr->Rooms().Tags().TagsDirty());
  EXPECT_TRUE(Stored().isEmpty());
  Fr->Rooms().Tags().SaveTagsToCache(); // the thread has not finished: nothing yet
  EXPECT_TRUE(Stored().isEmpty());
  // The first housekeeping tick after the thread writes it.
  Fr->Rooms().ThumbLink().SetThumbThreadDone(true);
  Fr->Rooms().Tags().SaveTagsToCache();
  EXPECT_EQ(Stored(), QStringList({"b.png"}));
  EXPECT_FALSE(Fr->Rooms().Tags().TagsDirty());

  // A pending mark is written before another folder replaces the list, into its own table.
  Fr->Rooms().ThumbLink().SetThumbThreadDone(false);
  // Marks a.png while b.png is already stored; the table must end with both, so writing the
  // pending mark may not drop the earlier one.
  Fr->ToggleTagAt(RowOf("a.png"));
  Open(Other.path());
  EXPECT_EQ(Stored(), QStringList({"a.png", "b.png"}));
  // Stored can read a folder's table while another folder is open, which allows checking both
  // after the switch.
  EXPECT_TRUE(Stored(Other.path()).isEmpty());
  EXPECT_TRUE(Tagged().isEmpty());
  EXPECT_FALSE(Fr->Rooms().Tags().TagsDirty());
}

TEST_F(TagsTest, TagsSurviveEmptyingTheCacheTable) {
  MakePngs(Dir.path(), {"a.png", "b.png", "c.png"});
  StartTagging();
  Open();
  Select({"a.png", "c.png"});
  Fr->Rooms().Tags().TagUntagSelected();
  // "Completely Refresh": the table is emptied and the folder opened again.
  Fr->Rooms().Tags().KeepTagsPending(Dir.path());
  // The tags are set aside before this call, since emptying the table takes the stored marks with
  // it.
  Fr->Rooms().ThumbLink().EmptyFolderCache(Dir.path() + "/");
  Fr->Rooms().Nav().GoToFolder(Dir.path());
  EXPECT_EQ(Tagged(), QStringList({"a.png", "c.png"}));
  // SaveTagsToCache writes nothing while the thread works, so the wait has to come first.
  WaitForThread();
  Fr->Rooms().Tags().SaveTagsToCache();
  EXPECT_EQ(Stored(), QStringList({"a.png", "c.png"}));
  // Opening once more shows that the marks also return after they have been written.
  Fr->Rooms().Nav().GoToFolder(Dir.path());
  EXPECT_EQ(Tagged(), QStringList({"a.png", "c.png"}));
}

TEST_F(TagsTest, TaggedOnlyViewListsExactNamesAndCounts) {
  // Two names that differ only in case, which needs a file system that keeps them apart; tagging
  // one must not list the other.
  MakePngs(Dir.path(), {"a.png", "A.png", "b.png"});
  MakeEntries(Dir.path(), {"sub/"});
  StartTagging();
  Open();
  Select({"a.png"});
  Fr->Rooms().Tags().TagUntagSelected();
  Fr->BntTag->click();
  EXPECT_TRUE(Fr->Rooms().List().GetTaggedOnly());
  EXPECT_TRUE(Fr->BntTag->isChecked());
  EXPECT_EQ(Listed(), QStringList({"a.png"}));
  WaitForThread();
  Fr->Rooms().Tags().UpdateTaggedCountPanel();
  EXPECT_EQ(Fr->TaggedNumberPanel->text(), "1 Tagged");
  Fr->BntTag->click();
  EXPECT_FALSE(Fr->Rooms().List().GetTaggedOnly());
  // The folder sub and the three pictures are back.
  EXPECT_EQ(Listed().size(), 4);
  // Opening another folder leaves the mode.
  Fr->BntTag->click();
  TempDir Other;
  Open(Other.path());
  EXPECT_FALSE(Fr->Rooms().List().GetTaggedOnly());
  EXPECT_FALSE(Fr->BntTag->isChecked());
}

TEST_F(TagsTest, ClickedThumbnailsAreTheSelectionTheCommandsTag) {
  MakePngs(Dir.path(), {"a.png", "b.png", "c.png"});
  StartTagging();
  Open();
  QWidget *Port = Fr->ListView->ActiveView()->viewport();
  // The centre is away from the hot spot in the lower left corner. Had the clicks set marks
  // themselves, the command below would find both files tagged and untag them.
  QTest::mouseClick(Port, Qt::LeftButton, Qt::NoModifier, Inner(RowOf("a.png")).center());
  QTest::mouseClick(Port, Qt::LeftButton, Qt::ControlModifier, Inner(RowOf("c.png")).center());
  EXPECT_EQ(Fr->ListView->SelectedRows(), QList<int>({RowOf("a.png"), RowOf("c.png")}));
  Fr->Rooms().Tags().TagUntagSelected();
  EXPECT_EQ(Tagged(), QStringList({"a.png", "c.png"}));
}
