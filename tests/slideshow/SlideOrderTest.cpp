// Slide order against a fake frame and tree: list order with and without loop, TIFF pages,
// random order and its ends, the next folders, the shuffles and the depth-first folder walk.

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "FakeFrame.h"
#include "platform/base/RandomGenerator.h"
#include "slideshow/SlideOrder.h"

using namespace twtest;

namespace {

// Steps a slide order over a fake frame and checks each step by its return value, the item or page
// then shown, and the message numbers raised. The order under test changes the frame's current
// item and folder, while its message and cursor hooks are overridden to record calls instead of
// acting on a screen. One fixture joins order, frame and a counting clock over a temporary folder;
// a second builds a real folder tree on top of it for the walk from folder to folder. A test has
// to show an item before it steps, because each step starts from the frame's current item.
struct TOrder : TSlideOrder {
  std::vector<int> Messages;
  int CursorsHidden = 0;
  void ShowShowMessage(int Number) override { Messages.push_back(Number); }
  void HideSlideCursor() override { ++CursorsHidden; }
};

struct TOrderFixture : ::testing::Test {
  TempDir Dir;
  TFakeFrame Frame;
  TOrder Order;
  TRandomGenerator Random;
  uint32_t ClockMs = 1234;

  TOrderFixture() {
    // Each reading is one millisecond later than the last, so two shuffles in one test do not
    // share a clock value; equal values give equal orders.
    Random.SetClock([this] { return ClockMs++; });
    Order.SetRandomGenerator(Random);
    Order.FMainFrame = &Frame;
    Frame.TreeRoot = Dir.path();
    Frame.Tree = Dir.path();
  }
  void AddFiles(const QStringList &Names) {
    for (const QString &N : Names)
      Frame.Add(Dir.path(), N);
    // Stepping starts from the first file, so with three files two steps reach the last one.
    Frame.Show(0);
  }
  QString ShownName() const { return QFileInfo(Frame.ShownFileName()).fileName(); }
};

} // namespace

TEST_F(TOrderFixture, ListOrderEndsWithS01OrLoopsAndGoingBackFromTheFirstStays) {
  AddFiles({"a.jpg", "b.jpg", "c.jpg"});
  EXPECT_TRUE(Order.StepSequentialNext());
  EXPECT_TRUE(Order.StepSequentialNext());
  EXPECT_EQ(ShownName(), "c.jpg");
  // The step past the last item fails, raises message 1 and leaves c.jpg shown.
  EXPECT_FALSE(Order.StepSequentialNext());
  EXPECT_EQ(Order.Messages, std::vector<int>{1});
  EXPECT_TRUE(Order.FEnded);
  EXPECT_EQ(ShownName(), "c.jpg");

  Order.Messages.clear();
  Order.FLoop = true;
  EXPECT_TRUE(Order.StepSequentialNext());
  EXPECT_EQ(ShownName(), "a.jpg");
  Order.StepSequentialPrevious();
  EXPECT_EQ(ShownName(), "c.jpg");
  Order.FLoop = false;
  // Without loop, going back from index 0 neither wraps to c.jpg nor raises a message.
  Frame.Show(0);
  Order.StepSequentialPrevious();
  EXPECT_EQ(ShownName(), "a.jpg");
  EXPECT_TRUE(Order.Messages.empty());
}

TEST_F(TOrderFixture, MultiPageTiffPlaysItsPagesBothWays) {
  Frame.Add(Dir.path(), "a.tif", Qt::red, 3);
  Frame.Add(Dir.path(), "b.jpg");
  Frame.Show(0);
  std::vector<std::pair<QString, int>> Seen;
  for (int I = 0; I < 3; ++I) {
    ASSERT_TRUE(Order.StepSequentialNext());
    Seen.emplace_back(ShownName(), Frame.Page);
  }
  // Page 0 is already shown before the first step, so three steps give pages 1 and 2 and then the
  // next file.
  const std::vector<std::pair<QString, int>> Forward = {{"a.tif", 1}, {"a.tif", 2}, {"b.jpg", 0}};
  EXPECT_EQ(Seen, Forward);
  Order.FLoop = true;
  Seen.clear();
  for (int I = 0; I < 4; ++I) {
    Order.StepSequentialPrevious();
    Seen.emplace_back(ShownName(), Frame.Page);
  }
  // Going back enters a.tif at its last page, and from its page 0 the loop wraps to b.jpg at the
  // end of the list.
  const std::vector<std::pair<QString, int>> Backward = {{"a.tif", 2}, {"a.tif", 1}, {"a.tif", 0}, {"b.jpg", 0}};
  EXPECT_EQ(Seen, Backward);
  // Random order steps through the pages the same way.
  Frame.Show(0);
  EXPECT_TRUE(Order.StepRandomNext());
  EXPECT_EQ(Frame.Page, 1);
  EXPECT_TRUE(Order.StepRandomPrevious());
  EXPECT_EQ(Frame.Page, 0);
}

TEST_F(TOrderFixture, LoopOverAnEmptiedListEndsWithS01) {
  AddFiles({"a.jpg", "b.jpg"});
  Order.FLoop = true;
  Frame.Show(1);
  // The files vanish from disk while their items stay in the list, so looping finds nothing to
  // show and must still return.
  for (const TFakeItem &I : Frame.Items)
    QFile::remove(I.Path);
  EXPECT_FALSE(Order.StepSequentialNext());
  EXPECT_EQ(Order.Messages, std::vector<int>{1});
}

TEST_F(TOrderFixture, RandomOrderPlaysEachItemOncePerPassShownItemFirst) {
  AddFiles({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"});
  Frame.AddFolderItem(Dir.path() + "/sub");
  Order.FRandomOrder = true;
  Frame.Show(2);
  Order.ResetSlideOrder();
  // The order holds the folder's index too, five files and one folder; stepping passes over it.
  ASSERT_EQ(Order.FSlideOrder.size(), 6u);
  EXPECT_EQ(Order.FSlideOrder[0], 2);
  // The shown item 2 counts as played, so four steps complete the five files and the fifth step
  // ends the pass.
  QSet<int> Seen{2};
  for (int I = 0; I < 4; ++I) {
    ASSERT_TRUE(Order.StepRandomNext());
    Seen << Frame.Current;
  }
  EXPECT_EQ(Seen.size(), 5); // every file, never the folder
  EXPECT_FALSE(Order.StepRandomNext());
  EXPECT_EQ(Order.Messages, std::vector<int>{1});
  // With loop the same order starts again.
  Order.Messages.clear();
  Order.FLoop = true;
  EXPECT_TRUE(Order.StepRandomNext());
  EXPECT_TRUE(Order.Messages.empty());
}

TEST_F(TOrderFixture, RandomOrderOverNoPlayableItem) {
  AddFiles({"a.jpg", "b.jpg"});
  for (const TFakeItem &I : Frame.Items)
    QFile::remove(I.Path);
  Order.FRandomOrder = true;
  Order.ResetSlideOrder();
  struct TCase {
    bool Loop;
    bool Forward;
    std::vector<int> Messages;
  };
  // Only a forward step with loop fails silently; forward without loop raises 1, and backward
  // raises 3 whatever the loop setting.
  const TCase Cases[] = {{true, true, {}}, {false, true, {1}}, {false, false, {3}}, {true, false, {3}}};
  for (const TCase &C : Cases) {
    SCOPED_TRACE(testing::Message() << "loop " << C.Loop << " forward " << C.Forward);
    Order.Messages.clear();
    Order.FLoop = C.Loop;
    // Every case starts from the same position, whatever the case before did to it.
    Order.FSlidePos = 0;
    EXPECT_FALSE(C.Forward ? Order.StepRandomNext() : Order.StepRandomPrevious());
    EXPECT_EQ(Order.Messages, C.Messages);
  }
}

TEST_F(TOrderFixture, ShufflesInOneMillisecondAreAlike) {
  TRandomGenerator Fixed;
  Fixed.SetClock([] { return 5000u; });
  const std::vector<int> A = DrawShuffledOrder(20, Fixed), B = DrawShuffledOrder(20, Fixed);
  EXPECT_EQ(A, B);
  Fixed.SetClock([] { return 5001u; });
  EXPECT_NE(DrawShuffledOrder(20, Fixed), A);
  // Sorting must give 0 to 19, which proves that the shuffle neither drops nor repeats an index.
  std::vector<int> Sorted = A;
  std::sort(Sorted.begin(), Sorted.end());
  for (int I = 0; I < 20; ++I)
    EXPECT_EQ(Sorted[size_t(I)], I);
  EXPECT_TRUE(DrawShuffledOrder(0, Fixed).empty());
}

namespace {

// start (2 images) with a (empty), b (2 images) and .hidden (1 image); zoo (1 image) beside it.
struct TFolderFixture : TOrderFixture {
  QString Start, A, B, C;
  TFolderFixture() {
    Start = Dir.path() + "/start";
    A = Start + "/a";
    B = Start + "/b";
    C = Dir.path() + "/zoo";
    for (const QString &F : {A, B, C, Start + "/.hidden"})
      QDir().mkpath(F);
    for (const QString &F : {Start + "/1.jpg", Start + "/2.jpg", B + "/1.jpg", B + "/2.jpg", C + "/1.jpg",
                             Start + "/.hidden/1.jpg"})
      WriteFile(F, "x");
    Frame.GoToFolder(Start);
    // Forgets the visit made by the setup, so the tests see only folders the order itself opened.
    Frame.FoldersVisited.clear();
    Order.FAutoNextFolder = true;
    // Called once the frame is in start: that folder counts as the first one played and is where a
    // loop returns.
    Order.StartFolders();
  }
};

} // namespace

TEST_F(TFolderFixture, DepthFirstWalkFollowsTheTreeOrder) {
  EXPECT_EQ(NextFolderDepthFirst(Start, false), A);
  // With true the walk includes hidden folders, and .hidden sorts before a.
  EXPECT_EQ(NextFolderDepthFirst(Start, true), Start + "/.hidden");
  EXPECT_EQ(NextFolderDepthFirst(A, false), B);
  // b has no subfolder and no later sibling, so the walk climbs out of start to zoo; the trailing
  // slash makes no difference.
  EXPECT_EQ(NextFolderDepthFirst(B + "/", false), C);
  // A symbolic link to a folder is not entered.
  ASSERT_TRUE(QFile::link(B, A + "/link"));
  EXPECT_EQ(NextFolderDepthFirst(A, false), B);
  EXPECT_TRUE(OnSameMount(A, C));
}

TEST_F(TFolderFixture, AutoMaxCountsTheEmptyFolder) {
  // start counts as one and the empty a as two, so the limit is reached before b.
  Order.FAutoMax = 2;
  Frame.Show(1);
  EXPECT_FALSE(Order.StepSequentialNext());
  EXPECT_EQ(Frame.FoldersVisited, QStringList{A});
  EXPECT_EQ(Order.FFoldersPlayed, 2);
  EXPECT_EQ(Order.Messages, std::vector<int>{1});
}

TEST_F(TFolderFixture, AutoMaxThreePlaysOneMoreFolderWithImagesThenEnds) {
  Order.FAutoMax = 3;
  Frame.Show(1);
  ASSERT_TRUE(Order.StepSequentialNext());
  EXPECT_EQ(Frame.FoldersVisited, (QStringList{A, B}));
  EXPECT_EQ(Frame.ShownFileName(), B + "/1.jpg");
  // One step passed through two folders, yet the cursor was hidden once.
  EXPECT_EQ(Order.CursorsHidden, 1);
  EXPECT_TRUE(Order.StepSequentialNext());
  EXPECT_FALSE(Order.StepSequentialNext());
  EXPECT_EQ(Order.Messages, std::vector<int>{1});
}

TEST_F(TFolderFixture, WithoutLimitEveryFolderWithImagesPlaysThenTheShowEnds) {
  Frame.Show(1);
  ASSERT_TRUE(Order.StepSequentialNext()); // b
  Frame.Show(1);
  ASSERT_TRUE(Order.StepSequentialNext()); // zoo
  EXPECT_EQ(Frame.ShownFileName(), C + "/1.jpg");
  // The count is start, the empty a, b and zoo.
  EXPECT_EQ(Order.FFoldersPlayed, 4);
  // Nothing after zoo inside the tree: the end.
  EXPECT_FALSE(Order.StepSequentialNext());
  EXPECT_EQ(Order.Messages, std::vector<int>{1});
}

TEST_F(TFolderFixture, LoopReturnsToTheFirstFolderWithImages) {
  Order.FLoop = true;
  Frame.GoToFolder(C);
  Frame.FoldersVisited.clear();
  EXPECT_TRUE(Order.StepSequentialNext());
  EXPECT_EQ(Frame.FoldersVisited, QStringList{Start});
  // The count begins again at 1 when the loop returns to start.
  EXPECT_EQ(Order.FFoldersPlayed, 1);
  EXPECT_EQ(Frame.ShownFileName(), Start + "/1.jpg");
  EXPECT_TRUE(Order.Messages.empty());
  // Random order with next folders: the new folder's order starts with its shown item.
  Order.FRandomOrder = true;
  Frame.GoToFolder(A);
  EXPECT_TRUE(Order.StepRandomNext());
  EXPECT_EQ(Frame.Tree, B);
  ASSERT_EQ(Order.FSlideOrder.size(), 2u);
  EXPECT_EQ(Order.FSlideOrder[0], Frame.Current);
}

TEST_F(TFolderFixture, AnotherMountStopsTheSearch) {
  // The search compares mounts with the start folder, and /proc is a mount of its own, so a is
  // refused before it is visited.
  Order.FStartFolder = "/proc";
  ASSERT_FALSE(OnSameMount("/proc", A));
  Frame.Show(1);
  EXPECT_FALSE(Order.StepSequentialNext());
  EXPECT_TRUE(Frame.FoldersVisited.isEmpty());
  // No selected node: nothing is tried.
  Frame.Tree.clear();
  // With the real start folder back, the mount no longer stops the search; only the missing tree
  // selection does.
  Order.FStartFolder = Start;
  EXPECT_FALSE(Order.PlayNextFolder());
  EXPECT_TRUE(Frame.FoldersVisited.isEmpty());
}
