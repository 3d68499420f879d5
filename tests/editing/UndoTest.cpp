// Undo and redo of the viewer: captions travel with their images, the zoom is refitted only when
// the pixel count changes, the commands follow the stacks, and the save-changes question.

#include "UndoFixture.h"
#include "ViewerProbe.h"
#include "viewer/Viewer.h"

#include <QAction>

#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/NoAutoUndo.h"
#include "editing/Editing.h"

namespace undotest {

using UndoTest = UndoFixture;

// One captioned entry goes through undo, redo and undo again, then is cleared. The pixel at (3, 4)
// shows which image is on screen, and the two menu items must agree with the stacks after each
// step.
TEST_F(UndoTest, CaptionSurvivesUndoRedoUndoAndCommandsFollowTheStacks) {
  Start();
  ShowPattern(30, 20);
  QAction *Undo1 = Win->MenuItem(QStringLiteral("Undo1")), *Redo1 = Win->MenuItem(QStringLiteral("Redo1"));
  const TPxPixelBGR24 Before = Fr->Img.PxBitmap()->GetPixelAsRGB(3, 4);
  {
    // The guard lasts to the end of this block, so the entry saved by hand is the only one; the
    // counts of 1 and 0 below depend on that.
    TNoAutoUndo Off(Proc());
    Proc()->SaveUndoWithCaption(QStringLiteral("17688_4711"), 1);
    Proc()->Negative();
  }
  // The edit went straight to the processor, so the commands are refreshed by hand here. The
  // clicks below must do it themselves.
  Fr->UpdateUndoRedoCommands();
  // Fatal on failure: if the pixel had not changed, the later comparisons with Before would prove
  // nothing.
  ASSERT_NE(Fr->Img.PxBitmap()->GetPixelAsRGB(3, 4).r, Before.r);
  EXPECT_TRUE(Undo1->isEnabled());
  EXPECT_FALSE(Redo1->isEnabled());

  Fr->Rooms().Editing().ImageUndoClick();
  EXPECT_EQ(Fr->Img.PxBitmap()->GetPixelAsRGB(3, 4).r, Before.r);
  EXPECT_EQ(Proc()->UndoCount(), 0);
  ASSERT_EQ(Proc()->RedoCount(), 1);
  EXPECT_EQ(Proc()->GetRedoCaption(0), QStringLiteral("17688_4711"));
  EXPECT_FALSE(Undo1->isEnabled());
  EXPECT_TRUE(Redo1->isEnabled());

  Fr->Rooms().Editing().ImageRedoClick();
  EXPECT_NE(Fr->Img.PxBitmap()->GetPixelAsRGB(3, 4).r, Before.r);
  ASSERT_EQ(Proc()->UndoCount(), 1);
  EXPECT_EQ(Proc()->RedoCount(), 0);
  EXPECT_EQ(Proc()->GetUndoCaption(0), QStringLiteral("17688_4711"));
  EXPECT_TRUE(Undo1->isEnabled());
  EXPECT_FALSE(Redo1->isEnabled());

  Fr->Rooms().Editing().ImageUndoClick();
  EXPECT_EQ(Proc()->GetRedoCaption(0), QStringLiteral("17688_4711"));

  // Nothing to undo: nothing changes.
  Fr->Rooms().Editing().ImageUndoClick();
  // Still 1: an undo on an empty stack must not push a second redo entry.
  EXPECT_EQ(Proc()->RedoCount(), 1);
  EXPECT_EQ(Fr->Img.PxBitmap()->GetPixelAsRGB(3, 4).r, Before.r);

  Fr->Rooms().Editing().ClearUndoRedo();
  EXPECT_EQ(Proc()->RedoCount(), 0);
  EXPECT_FALSE(Undo1->isEnabled());
  EXPECT_FALSE(Redo1->isEnabled());
}

// Each case edits a 300x200 pattern and undoes it. The quarter turn swaps the sides but keeps
// 60000 pixels, so the zoom stays; the resize leaves 15000, so going back to 60000 refits.
TEST_F(UndoTest, ZoomIsRefittedOnlyWhenThePixelCountChanges) {
  struct TCase {
    const char *What;
    std::function<void(TImgProc *)> Edit;
    const char *EditedSize;
    bool Refit;
  } const Cases[] = {
      {"quarter turn",
       [](TImgProc *P) {
         // The guard and the explicit save give the turn exactly one entry. The other two cases
         // rely on the entry their operation saves itself.
         TNoAutoUndo Off(P);
         P->SaveUndoWithCaption(QString(), 1);
         P->Rotate(90, false, 0, clWhite);
       },
       "200x300", false},
      {"colour change", [](TImgProc *P) { P->Negative(); }, "300x200", false},
      {"resize", [](TImgProc *P) { P->Resample(150, 100, rfFastLinear); }, "150x100", true},
  };
  Start();
  for (const TCase &C : Cases) {
    ShowPattern(300, 200);
    C.Edit(Proc());
    ASSERT_EQ(Size(), QString::fromLatin1(C.EditedSize)) << C.What;
    ASSERT_EQ(Proc()->UndoCount(), 1) << C.What;
    // Set after the edit, so whatever the edit did to the zoom is overwritten and only the undo
    // can move it away from 37.
    Fr->Img.SetZoom(37);
    Fr->Rooms().Editing().ImageUndoClick();
    EXPECT_EQ(Size(), QStringLiteral("300x200")) << C.What;
    if (C.Refit)
      EXPECT_EQ(Fr->Img.Zoom(), Fr->GetOpenZoom(&Fr->Img)) << C.What;
    else
      EXPECT_EQ(Fr->Img.Zoom(), 37) << C.What;
    // The image-change hook records the restored size.
    EXPECT_EQ(Fr->Rooms().View().GetFullWidth(), 300) << C.What;
    EXPECT_EQ(Fr->Rooms().View().GetInfoHeight(), 200) << C.What;
  }
}

// The resample leaves an image one pixel wide. Undo still brings back 20x10, but the narrow image
// does not go onto the redo stack.
TEST_F(UndoTest, ImageBelowTwoByTwoIsRestoredWithoutARedoEntry) {
  Start();
  ShowPattern(20, 10);
  Proc()->Resample(1, 10, rfFastLinear);
  ASSERT_EQ(Proc()->UndoCount(), 1);
  Fr->Rooms().Editing().ImageUndoClick();
  EXPECT_EQ(Size(), QStringLiteral("20x10"));
  EXPECT_EQ(Proc()->UndoCount(), 0);
  EXPECT_EQ(Proc()->RedoCount(), 0);
}

TEST_F(UndoTest, SizeInfoTakesTheFullSizeOfAReducedImage) {
  Start();
  ShowPattern(40, 30);
  // The probe's results can be assigned to, so the test plants a full size of 400x300 without
  // loading a reduced image.
  TViewerProbe::ReducedFromWidth(Fr->Rooms().View()) = 400;
  TViewerProbe::ReducedFromHeight(Fr->Rooms().View()) = 300;
  Fr->UpdateImageSizeInfo();
  EXPECT_EQ(Fr->Rooms().View().GetFullWidth(), 400);
  EXPECT_EQ(Fr->Rooms().View().GetInfoHeight(), 300);
  // With both values at 0 the size info falls back to the bitmap's own 40x30.
  TViewerProbe::ReducedFromWidth(Fr->Rooms().View()) = TViewerProbe::ReducedFromHeight(Fr->Rooms().View()) = 0;
  Fr->UpdateImageSizeInfo();
  EXPECT_EQ(Fr->Rooms().View().GetInfoWidth(), 40);
  EXPECT_EQ(Fr->Rooms().View().GetFullHeight(), 30);
}

TEST_F(UndoTest, UnsavedChangesNeedAnEntryAndTheReminder) {
  struct TCase {
    bool Remind;
    bool Edited;
    bool Unsaved;
  } const Cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
  for (const TCase &C : Cases) {
    Start([&](TProgramSettings &S) { S.RemindChanges = C.Remind; });
    ShowPattern(10, 10);
    if (C.Edited)
      Proc()->Negative();
    EXPECT_EQ(Fr->HasUnsavedChanges(), C.Unsaved) << C.Remind << C.Edited;
    Messages.clear();
    // Without unsaved changes the prompt must return true. With them either result passes here;
    // the next test checks the answers.
    EXPECT_TRUE(Fr->SaveChangesPrompt() || C.Unsaved);
    EXPECT_EQ(Messages.size(), C.Unsaved ? 1 : 0) << "asked only about unsaved changes";
  }
}

TEST_F(UndoTest, SaveChangesQuestionGoesOnOnlyAfterNoOrASave) {
  struct TCase {
    const char *What;
    int Answer;
    bool GoesOn;
  } const Cases[] = {
      // Save As here saves nothing (dialog cancelled or the save failed): as Cancel.
      {"Yes, Save As did not save", mrYes, false},
      {"No", mrNo, true},
      {"Cancel", mrCancel, false},
  };
  Start();
  for (const TCase &C : Cases) {
    // The undo count of 1 below holds in each round only if the new pattern starts without the
    // entry of the round before.
    ShowPattern(10, 10);
    Proc()->Negative();
    Messages.clear();
    Answer = C.Answer;
    EXPECT_EQ(Fr->SaveChangesPrompt(), C.GoesOn) << C.What;
    ASSERT_EQ(Messages.size(), 1) << C.What;
    EXPECT_EQ(Messages[0], QStringLiteral("Do you want to save the changes you have made to this image?"));
    EXPECT_EQ(Proc()->UndoCount(), 1) << C.What << ": the question itself drops nothing";
  }
}

TEST_F(UndoTest, ResetIOParamsTakesTheJpegQualitySetting) {
  Start([](TProgramSettings &S) { S.JPEGQuality = 77; });
  TIOParamsVals *P = Fr->Img.IO()->IOParams();
  // 20 and 3 differ from the expected 77 and 0, so the checks cannot pass on values that were
  // already there.
  P->JPEG_QUALITY = 20;
  P->SetImageIndex(3);
  Fr->Rooms().Editing().ResetIOParams();
  EXPECT_EQ(P->JPEG_QUALITY, 77);
  EXPECT_EQ(P->IMAGEINDEX, 0);
}

} // namespace undotest
