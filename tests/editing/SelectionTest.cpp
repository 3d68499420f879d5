// The selection and clipboard commands: copy's white corners and its size rule, cut on an alpha
// channel, the zoom after a paste, and the pan and select modes.

#include <QImage>
#include <QSignalBlocker>
#include <QToolButton>

#include "OpsFixture.h"
#include "platform/Clipboard.h"
#include "viewer/ViewerInput.h"
#include "editing/Editing.h"

using namespace opstest;

namespace {

using SelectionTest = OpsTest;

TEST_F(SelectionTest, CopyOfACirclePutsItsBoxWithWhiteCorners) {
  Start();
  ShowPattern(40, 30);
  const TColor Background = Fr->Img.Background();
  // Right and bottom are exclusive: the box is 30 - 10 = 20 wide and 24 - 8 = 16 high, which is
  // the size the copy must have.
  Fr->Img.SelectEllipse(10, 8, 30, 24);
  Fr->Rooms().Editing().CopytoClip1Click();
  const QImage Copied = Clipboard()->Image();
  ASSERT_EQ(Copied.size(), QSize(20, 16));
  // pixel() returns ARGB, so the mask drops the alpha byte and only the colour is compared. (0, 0)
  // and (19, 15) are opposite corners of the box and lie outside the ellipse inscribed in it.
  EXPECT_EQ(Copied.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(Copied.pixel(19, 15) & 0xFFFFFF, 0xFFFFFFu);
  // The copy starts at (10, 8) of the image, so its pixel (10, 8) is the image's (20, 16), the
  // middle of the ellipse.
  const TPxPixelBGR24 P = PatternPixel(20, 16);
  EXPECT_EQ(Copied.pixel(10, 8) & 0xFFFFFF, uint32_t(P.r) << 16 | uint32_t(P.g) << 8 | P.b);
  // The view's own background comes back; the image is untouched.
  EXPECT_EQ(Fr->Img.Background(), Background);
  EXPECT_EQ(Fr->Img.Proc()->UndoCount(), 0);
}

// Copy is no edit: a one-pixel-wide image is copied whole, an empty viewer copies nothing.
TEST_F(SelectionTest, CopyWithoutASelectionTakesTheWholeImage) {
  Start();
  ShowPattern(1, 6);
  Fr->Rooms().Editing().CopyBitmap1Click();
  EXPECT_EQ(Clipboard()->Image().size(), QSize(1, 6));
  Fr->Img.Clear();
  // The first copy left an image on the clipboard; unless it is removed, HasImage would be true
  // even when the second command copies nothing.
  Clipboard()->Clear();
  Fr->Rooms().Editing().CopytoClip1Click();
  EXPECT_FALSE(Clipboard()->HasImage());
}

TEST_F(SelectionTest, CutOnAnAlphaChannelLeavesAHoleThatUndoFills) {
  Start();
  ShowPattern(40, 30, true);
  Fr->Img.Select(10, 8, 20, 16);
  Fr->Rooms().Editing().CuttoClipboard1Click();
  EXPECT_EQ(Clipboard()->Image().size(), QSize(10, 8));
  ASSERT_EQ(Fr->Img.Proc()->UndoCount(), 1);
  EXPECT_EQ(Fr->Img.Proc()->GetUndoCaption(0), QStringLiteral("SetTransparentColors"));
  // The selection covers x 10 to 19 and y 8 to 15, so (15, 12) turns transparent while (5, 5)
  // keeps both alpha and colour.
  EXPECT_EQ(Bitmap()->GetAlpha(15, 12), 0);
  EXPECT_EQ(Bitmap()->GetAlpha(5, 5), 255);
  EXPECT_TRUE(Same(Pixel(5, 5), PatternPixel(5, 5)));
  Fr->Img.Proc()->Undo();
  EXPECT_EQ(Bitmap()->GetAlpha(15, 12), 255);
  EXPECT_TRUE(Same(Pixel(15, 12), PatternPixel(15, 12)));
}

TEST_F(SelectionTest, DeleteOnAnAlphaChannelLeavesAHole) {
  Start();
  ShowPattern(40, 30, true);
  Fr->Img.SelectEllipse(10, 8, 20, 16);
  Fr->Rooms().Editing().Delete1Click();
  EXPECT_EQ(Bitmap()->GetAlpha(15, 12), 0);
  EXPECT_EQ(Bitmap()->GetAlpha(10, 8), 255); // the box's corner lies outside the ellipse
  EXPECT_EQ(Fr->Img.Proc()->GetUndoCaption(0), QStringLiteral("SetTransparentColors"));
}

TEST_F(SelectionTest, PasteRefitsOnlyWhenThePixelCountChanges) {
  struct TCase {
    const char *Name;
    bool Browser;
    int BestFitWhenOpen;
    QSize Pasted;
    double Zoom; // 0: the fit zoom
  };
  // The shown image has 40 x 30 = 1200 pixels. Pasting 30 x 40 gives 1200 again, so the zoom stays
  // at 37 although the shape changes; 400 x 300 changes the count and the zoom is chosen anew.
  const TCase Cases[] = {
      {"browser, larger", true, 0, {400, 300}, 0},
      {"windowed, fit on open", false, 1, {400, 300}, 0},
      {"windowed, no fit on open", false, 0, {400, 300}, 100},
      {"same pixel count", true, 1, {30, 40}, 37},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    Start([&](TProgramSettings &S) { S.BestFitWhenOpen = C.BestFitWhenOpen; });
    {
      // With the signals blocked, the click flips the button's checked state but runs none of the
      // handlers connected to it.
      const QSignalBlocker Block(Fr->BntTree);
      if (Fr->BntTree->isChecked() != C.Browser)
        Fr->BntTree->click(); // the layout button
    }
    ShowPattern(40, 30);
    Fr->Img.SetZoom(37);
    QImage Image(C.Pasted, QImage::Format_RGB32);
    Image.fill(0x336699);
    Clipboard()->SetImage({}, Image);
    Fr->Rooms().Editing().Paste2Click();
    EXPECT_EQ(Size(), QStringLiteral("%1x%2").arg(C.Pasted.width()).arg(C.Pasted.height()));
    EXPECT_EQ(Fr->Img.Proc()->GetUndoCaption(0), QStringLiteral("PasteFromClipboard"));
    if (C.Zoom > 0) {
      EXPECT_DOUBLE_EQ(Fr->Img.Zoom(), C.Zoom);
    } else {
      // The fit zoom depends on the size of the view, so no number is written for it: fitting once
      // more must leave the zoom where the paste put it.
      const double Pasted = Fr->Img.Zoom();
      EXPECT_LT(Pasted, 100);
      Fr->ZoomBestFit(true);
      EXPECT_DOUBLE_EQ(Fr->Img.Zoom(), Pasted);
    }
    Win.reset();
  }
}

TEST_F(SelectionTest, SelectModesShowTheHintOnceAndPanModeDropsTheSelection) {
  Start([](TProgramSettings &S) { S.ShowSelectionHint = true; });
  ShowPattern(40, 30);
  // The first call shows the hint and turns ShowSelectionHint off, so the second adds no message
  // and the count stays at 1.
  Fr->Rooms().Editing().SetPanSelectMode(2);
  Fr->Rooms().Editing().SetPanSelectMode(1);
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("Did you know?")));
  EXPECT_FALSE(Win->ProgramSettings()->ShowSelectionHint);
  EXPECT_FALSE(Fr->Rooms().ViewInput().PanMode());
  EXPECT_EQ(Fr->Rooms().ViewInput().SelectKind(), 1);
  EXPECT_TRUE(Fr->Img.SelectionOptions & pxsoMoveable);
  Fr->Img.Select(3, 4, 13, 9);
  // Select takes exclusive right and bottom edges, while these bounds name the last selected
  // pixel: 13 - 1 = 12 and 9 - 1 = 8.
  EXPECT_EQ(Fr->Rooms().ViewInput().SelectionDownBounds(), TRect(3, 4, 12, 8));
  Fr->Rooms().Editing().SetPanSelectMode(0);
  EXPECT_TRUE(Fr->Rooms().ViewInput().PanMode());
  EXPECT_FALSE(Fr->Img.Selected());
  EXPECT_FALSE(Fr->Img.SelectionOptions & pxsoMoveable);
  EXPECT_EQ(Fr->Rooms().ViewInput().SelectKind(), 1); // kept for the select button
  EXPECT_EQ(Win->ProgramSettings()->PanSelect, 0);
}

} // namespace
