// Moving through the list: the deferred and the direct display, the preload's direction, the
// ends with and without wrap, vanished files, the pages of a multi-page TIFF and the question
// about an edited image.

#include <QDir>
#include <QFile>
#include <QToolButton>

#include "../formats/TiffFixture.h"
#include "ViewerProbe.h"
#include "ViewerFixture.h"
#include "settings/ProgramSettings.h"
#include "controls/FileListModel.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgProc.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "platform/base/Timer.h"
#include "editing/Editing.h"

using namespace viewertest;

namespace {

class MoveTest : public TViewerTest {
protected:
  // A folder with one subfolder and the files a.jpg to e.jpg (each its own size), opened.
  void StartWithFolder() {
    Start();
    QDir(Dir.path()).mkdir("sub");
    int W = 20;
    for (const char *Name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"})
      MakeImage(Dir.file(Name), W++, 10);
    OpenFolder();
    ASSERT_EQ(Fr->ListView->Count(), 6);
  }
  QString FileAt(int Row) { return Fr->ListView->Model()->Record(Row)->FullPath(); }
  // The list's focus moves as a key press does.
  void Focus(int Row) { Fr->ListView->SetCurrentRow(Row, true); }
  void RunDeferred() { Fr->Rooms().View().DrawImageTimerTimer(Fr->Rooms().View().GetDrawImageTimer()); }
  // An edit the viewer would have to drop.
  void EditShownImage() { Fr->Img.Proc()->SaveUndo(1); }
  // The answer every question gets, and how many were asked.
  void Answer(int Result) {
    Asked = 0;
    TMessager::SetAnswerHook([this, Result](const QString &, TMsgDlgType, TMsgDlgButtons) {
      ++Asked;
      return Result;
    });
  }
  int Asked = 0;
};

// Two pages of different sizes, grey.
QByteArray TwoPageTiff() {
  tifffix::TBuilder B;
  return B.Build({tifffix::SimplePage(B, 8, 6, 1, 1, QByteArray(48, char(90))),
                  tifffix::SimplePage(B, 5, 4, 1, 1, QByteArray(20, char(200)))});
}

} // namespace

TEST_F(MoveTest, TheBrowserDefersAndDecodesOnlyTheLastFocusedItem) {
  StartWithFolder();
  // Held keys: three items focused in quick succession, nothing decoded yet.
  for (int Row : {1, 2, 3})
    Focus(Row);
  EXPECT_TRUE(Fr->Rooms().View().GetDrawImageTimer()->Enabled());
  EXPECT_EQ(Fr->Rooms().View().GetDrawImageTimer()->Interval(), 30);
  EXPECT_EQ(Fr->GetCurrentIndex(), 3);
  EXPECT_TRUE(Fr->GetCurrentFile().isEmpty());
  RunDeferred();
  EXPECT_EQ(Fr->GetCurrentFile(), FileAt(3));
  EXPECT_EQ(SizeOf(Fr->Img), "22x10");
  EXPECT_TRUE(Fr->Rooms().View().GetPreloadRequestFile().isEmpty()); // a jump: no direction of travel
  // A tool window open: shown at once, without the timer.
  Fr->Rooms().Editing().SetModalToolOpen(true);
  Fr->Rooms().View().GetDrawImageTimer()->SetEnabled(false);
  Focus(4);
  EXPECT_FALSE(Fr->Rooms().View().GetDrawImageTimer()->Enabled());
  EXPECT_EQ(Fr->GetCurrentFile(), FileAt(4));
  EXPECT_EQ(TViewerProbe::LastShownIndex(Fr->Rooms().View()), 4);
  EXPECT_EQ(Fr->Rooms().View().GetPreloadRequestFile(), FileAt(5));
}

TEST_F(MoveTest, PreloadFollowsTheDirectionOfTravel) {
  StartWithFolder();
  struct TCase {
    const char *What;
    int LastShown, Focused;
    bool Direct, Backward;
    int Next; // row preloaded, -1 none
  } const Cases[] = {
      {"deferred, one forward", 2, 3, false, false, 4},
      {"deferred, the same item again", 3, 3, false, false, 4},
      {"deferred, one back", 3, 2, false, false, 1},
      {"deferred, a jump", 1, 4, false, false, -1},
      {"deferred, the last item: no wrap", 4, 5, false, false, -1},
      {"deferred, back onto the folder", 2, 1, false, false, -1},
      {"direct, forward past the end wraps", 4, 5, true, false, 1},
      {"direct, backward past the folder skips it", 3, 1, true, true, -1},
      {"direct, backward", 3, 2, true, true, 1},
  };
  for (const TCase &C : Cases) {
    Fr->Rooms().Editing().SetModalToolOpen(C.Direct);
    TViewerProbe::LastShownIndex(Fr->Rooms().View()) = C.LastShown;
    TViewerProbe::MovingBackward(Fr->Rooms().View()) = C.Backward;
    Fr->Rooms().View().SetForceReload(true);
    TViewerProbe::PreloadRequestFile(Fr->Rooms().View()).clear();
    Focus(C.Focused);
    if (!C.Direct)
      RunDeferred();
    EXPECT_EQ(Fr->GetCurrentFile(), FileAt(C.Focused)) << C.What;
    EXPECT_EQ(Fr->Rooms().View().GetPreloadRequestFile(), C.Next < 0 ? QString() : FileAt(C.Next)) << C.What;
    EXPECT_FALSE(TViewerProbe::MovingBackward(Fr->Rooms().View())) << C.What;
    Fr->ListView->SetCurrentRow(0, false);
  }
}

TEST_F(MoveTest, ToolbarPreviousAndNextMoveThroughTheList) {
  StartWithFolder();
  Fr->Rooms().Editing().SetModalToolOpen(true); // every focus shows at once
  Fr->Rooms().View().ShowFirstImage();
  ASSERT_EQ(Fr->GetCurrentFile(), FileAt(1));
  // The buttons' signal: the fixture's panel may be disabled while the folder fills.
  emit Fr->BntPlayNext->clicked();
  EXPECT_EQ(Fr->GetCurrentFile(), FileAt(2));
  emit Fr->BntPlayPrev->clicked();
  EXPECT_EQ(Fr->GetCurrentFile(), FileAt(1));
}

TEST_F(MoveTest, EndsWrapOnlyWhenAskedAndVanishedFilesAreSkipped) {
  StartWithFolder();
  Fr->Rooms().Editing().SetModalToolOpen(true); // every focus shows at once
  Fr->Rooms().View().ShowFirstImage();
  EXPECT_EQ(Fr->GetCurrentFile(), FileAt(1));
  Fr->ShowPreviousImage(false);
  EXPECT_EQ(Fr->GetCurrentFile(), FileAt(1));
  Fr->ShowPreviousImage(true);
  EXPECT_EQ(Fr->GetCurrentFile(), FileAt(5));
  Fr->ShowNextImage(false);
  EXPECT_EQ(Fr->GetCurrentFile(), FileAt(5));
  Fr->ShowNextImage(true);
  EXPECT_EQ(Fr->GetCurrentFile(), FileAt(1));
  Fr->ShowNextImage(false);
  EXPECT_EQ(Fr->GetCurrentFile(), FileAt(2));

  // a.jpg and e.jpg vanish: the ends and the search skip them, the neighbour tests do not.
  const QString First = FileAt(1), Last = FileAt(5);
  QFile::remove(First);
  QFile::remove(Last);
  EXPECT_EQ(Fr->Rooms().View().FirstImageIndex(), 2);
  EXPECT_EQ(Fr->Rooms().View().LastImageIndex(), 4);
  EXPECT_TRUE(Fr->Rooms().View().HasPreviousImage());
  EXPECT_FALSE(Fr->Rooms().View().SelectAndShowFile(First));
  EXPECT_TRUE(Fr->Rooms().View().SelectAndShowFile(FileAt(4)));
  EXPECT_EQ(Fr->GetCurrentFile(), FileAt(4));
  Fr->ShowNextImage(true); // onto the vanished neighbour: an empty viewer
  EXPECT_TRUE(Fr->GetCurrentFile().isEmpty());
  EXPECT_EQ(Fr->GetCurrentIndex(), 5);
  Fr->ShowNextImage(true); // the end: wrapped to the first existing image
  EXPECT_EQ(Fr->GetCurrentFile(), FileAt(2));
  // Paths compare exactly: the name in other letters is not found.
  EXPECT_FALSE(Fr->Rooms().View().SelectAndShowFile(FileAt(3).toUpper()));
}

TEST_F(MoveTest, AnEditedImageIsLeftOnlyAfterTheQuestion) {
  StartWithFolder();
  struct TCase {
    const char *What;
    int Result;
    bool MovesOn;
  } const Cases[] = {
      {"Cancel", mrCancel, false},
      {"Yes, but Save As did not save", mrYes, false},
      {"No", mrNo, true},
  };
  for (const TCase &C : Cases) {
    Fr->Rooms().Editing().SetModalToolOpen(false);
    Fr->ListView->SetCurrentRow(2, true);
    RunDeferred();
    Fr->Rooms().View().SetForceReload(false);
    ASSERT_EQ(Fr->GetCurrentFile(), FileAt(2)) << C.What;
    EditShownImage();
    Answer(C.Result);
    Focus(3);
    EXPECT_TRUE(Fr->Rooms().View().GetDrawImageTimer()->Enabled()) << C.What; // edits always defer
    RunDeferred();
    EXPECT_EQ(Asked, 1) << C.What;
    EXPECT_EQ(Fr->GetCurrentFile(), FileAt(C.MovesOn ? 3 : 2)) << C.What;
    EXPECT_EQ(Fr->ListView->CurrentRow(), C.MovesOn ? 3 : 2) << C.What;
    EXPECT_EQ(Fr->HasUnsavedChanges(), !C.MovesOn) << C.What;
    Fr->Rooms().Editing().ClearUndoRedo();
  }

  // A new image: Cancel and a failed save keep the edited one.
  for (const TCase &C : Cases) {
    EditShownImage();
    Answer(C.Result);
    EXPECT_EQ(Fr->PrepareNewImage(10, 10, 0xFFFFFF), C.MovesOn) << C.What;
    EXPECT_EQ(Fr->Img.IsEmpty(), C.MovesOn) << C.What;
    EXPECT_EQ(Fr->GetCurrentFile().isEmpty(), C.MovesOn) << C.What;
    if (!C.MovesOn)
      Fr->Rooms().Editing().ClearUndoRedo();
  }
}

TEST_F(MoveTest, PagesOfAMultiPageTiff) {
  Start();
  ASSERT_TRUE(twtest::WriteFile(Dir.file("a.tif"), TwoPageTiff()));
  MakeImage(Dir.file("b.jpg"), 12, 12);
  ASSERT_TRUE(twtest::WriteFile(Dir.file("c.tif"), TwoPageTiff()));
  OpenFolder();
  ASSERT_EQ(Fr->ListView->Count(), 3);
  Fr->Rooms().Editing().SetModalToolOpen(true);
  const TIOParamsVals *P = Fr->Img.IO()->IOParams();

  // Reached backwards, a multi-page TIFF opens on its last page.
  Fr->Rooms().View().SelectAndShowFile(Dir.file("b.jpg"));
  Fr->Rooms().View().ShowPreviousPage();
  EXPECT_EQ(Fr->GetCurrentFile(), Dir.file("a.tif"));
  EXPECT_EQ(P->TIFF_IMAGEINDEX, 1);
  EXPECT_EQ(SizeOf(Fr->Img), "5x4");
  Fr->Rooms().View().ShowPreviousPage();
  EXPECT_EQ(P->TIFF_IMAGEINDEX, 0);
  EXPECT_EQ(SizeOf(Fr->Img), "8x6");
  EXPECT_EQ(Fr->Rooms().View().GetFullWidth(), 8);
  // Forwards it opens on page 1; the next step turns the page, the one after leaves the file.
  Fr->Rooms().View().ShowNextPage();
  EXPECT_EQ(P->TIFF_IMAGEINDEX, 1);
  Fr->Rooms().View().ShowNextPage();
  EXPECT_EQ(Fr->GetCurrentFile(), Dir.file("b.jpg"));
  Fr->Rooms().View().ShowNextPage();
  EXPECT_EQ(Fr->GetCurrentFile(), Dir.file("c.tif"));
  EXPECT_EQ(P->TIFF_IMAGEINDEX, 0);

  // An edited page is not dropped unasked: Cancel keeps it.
  EditShownImage();
  Answer(mrCancel);
  Fr->Rooms().View().ShowNextPage();
  EXPECT_EQ(Asked, 1);
  EXPECT_EQ(P->TIFF_IMAGEINDEX, 0);
  EXPECT_TRUE(Fr->HasUnsavedChanges());
  Answer(mrNo);
  Fr->Rooms().View().ShowNextPage();
  EXPECT_EQ(P->TIFF_IMAGEINDEX, 1);
  EXPECT_FALSE(Fr->HasUnsavedChanges());
  Fr->Rooms().View().Last1Click(); // already on the last page
  EXPECT_EQ(P->TIFF_IMAGEINDEX, 1);
  Fr->Rooms().View().First1Click();
  EXPECT_EQ(P->TIFF_IMAGEINDEX, 0);
}
