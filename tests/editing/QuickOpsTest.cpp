// The viewer's editing commands: each one's engine operation, area and undo caption; the engine's
// size rule; sepia over a circle's box; the messages of Obscure and Count Colors.

#include <set>

#include <QLabel>

#include "OpsFixture.h"
#include "viewer/ViewerInput.h"
#include "ViewerProbe.h"
#include "editing/Editing.h"

using namespace opstest;

namespace {

// Runs editing commands on a live main frame and compares the resulting bitmap with the generated
// pattern it started from. The main test is a table: a case names the selection to make, the
// command to run and the results to expect, and a single loop takes the cases through showing the
// pattern, selecting, running, checking and undoing. The other tests deal with what does not fit
// that table, such as refused commands, messages and the busy panel. The tests call Start() before
// they touch the frame, and a pattern has to be shown before an area of it is selected.
enum TSel { NoSel, RectSel, CircleSel };

// Run and Check are called in that order by the loop of the first test. Caption is compared with
// undo entry 0, and Size with the text of width and height after the command, so a quarter turn of
// the 40 x 30 pattern expects "30x40".
struct TCommandCase {
  const char *Name;
  TSel Sel;
  std::function<void(TMainFrame &)> Run;
  const char *Caption;
  const char *Size;
  // Checks the result against the pattern; Inside and Outside are points in and out of the
  // selection (10..19 x 8..15).
  std::function<void(OpsTest &T, TPxBitmap &B)> Check;
};

// Pixels of the rectangle (15, 12) inside and (2, 2) outside the selection.
const int InX = 15, InY = 12, OutX = 2, OutY = 2;

bool IsWhite(const TPxPixelBGR24 &P) {
  return P.r == 255 && P.g == 255 && P.b == 255;
}

// Packs red, green and blue into one 24-bit key, so two pixels count as one colour only when all
// three channels agree: (1, 2, 3) becomes 66051. Pixels are read through GetPixelAsRGB, so the
// count concerns the colours seen and not how the bitmap stores them.
int DistinctColours(TPxBitmap &B) {
  std::set<uint32_t> Colours;
  for (int Y = 0; Y < B.GetHeight(); ++Y)
    for (int X = 0; X < B.GetWidth(); ++X) {
      const TPxPixelBGR24 P = B.GetPixelAsRGB(X, Y);
      Colours.insert(uint32_t(P.r) << 16 | uint32_t(P.g) << 8 | P.b);
    }
  return int(Colours.size());
}

class QuickOpsTest : public OpsTest {
protected:
  // The right and bottom coordinates are exclusive: 10 to 20 and 8 to 16 cover 10 columns and 8
  // rows, which is the "10x8" that the crop cases expect.
  void Select(TSel Sel) {
    // NoSel sets the rectangle kind as well, so the mode does not depend on which case ran before.
    Fr->Rooms().ViewInput().SetSelectKind(Sel == CircleSel ? 2 : 1);
    if (Sel == RectSel)
      Fr->Img.Select(10, 8, 20, 16);
    else if (Sel == CircleSel)
      Fr->Img.SelectEllipse(10, 8, 20, 16);
  }
};

// Builds a check for one point, used as Untouched(X, Y)(T, B). The inner lambda captures by value
// because it is called after the outer call has returned, when the parameters no longer exist.
const auto Untouched = [](int X, int Y) {
  return [X, Y](OpsTest &, TPxBitmap &B) { EXPECT_TRUE(Same(B.GetPixelAsRGB(X, Y), PatternPixel(X, Y))); };
};

TEST_F(QuickOpsTest, EachCommandRunsItsOperationOnItsAreaWithItsUndoCaption) {
  // The points of the geometry cases follow from the 40 x 30 pattern. A left turn brings the top
  // right pixel (39, 0) to (0, 0), and a right turn brings the bottom left one (0, 29) there. The
  // flips exchange column 0 with 39 and row 0 with 29.
  const TCommandCase Cases[] = {
      {"rotate left", NoSel, [](TMainFrame &F) { F.Rooms().Editing().RotateLeft1Click(); }, "", "30x40",
       [](OpsTest &, TPxBitmap &B) { EXPECT_TRUE(Same(B.GetPixelAsRGB(0, 0), PatternPixel(39, 0))); }},
      {"rotate right", NoSel, [](TMainFrame &F) { F.Rooms().Editing().RotateRight1Click(); }, "", "30x40",
       [](OpsTest &, TPxBitmap &B) { EXPECT_TRUE(Same(B.GetPixelAsRGB(0, 0), PatternPixel(0, 29))); }},
      {"flip horizontally", NoSel, [](TMainFrame &F) { F.Rooms().Editing().FlipHorizontal1Click(); }, "", "40x30",
       [](OpsTest &, TPxBitmap &B) { EXPECT_TRUE(Same(B.GetPixelAsRGB(0, 5), PatternPixel(39, 5))); }},
      {"flip vertically", NoSel, [](TMainFrame &F) { F.Rooms().Editing().FlipVertical1Click(); }, "", "40x30",
       [](OpsTest &, TPxBitmap &B) { EXPECT_TRUE(Same(B.GetPixelAsRGB(5, 0), PatternPixel(5, 29))); }},
      {"negative in the selection", RectSel, [](TMainFrame &F) { F.Rooms().Editing().Nagetive1Click(); }, "Negative", "40x30",
       [](OpsTest &T, TPxBitmap &B) {
         const TPxPixelBGR24 P = PatternPixel(InX, InY), N = B.GetPixelAsRGB(InX, InY);
         EXPECT_TRUE(N.r == 255 - P.r && N.g == 255 - P.g && N.b == 255 - P.b);
         Untouched(OutX, OutY)(T, B);
       }},
      {"grey in the selection", RectSel, [](TMainFrame &F) { F.Rooms().Editing().GrayScale1Click(); }, "ConvertToGray", "40x30",
       [](OpsTest &T, TPxBitmap &B) {
         const TPxPixelBGR24 G = B.GetPixelAsRGB(InX, InY);
         // Equal channels are enough here; how the engine weighs them into a brightness is left
         // open.
         EXPECT_TRUE(G.r == G.g && G.g == G.b);
         Untouched(OutX, OutY)(T, B);
       }},
      {"sepia in the selection's box", RectSel, [](TMainFrame &F) { F.Rooms().Editing().Sepia1Click(); }, "", "40x30",
       [](OpsTest &T, TPxBitmap &B) {
         const TPxPixelBGR24 S = B.GetPixelAsRGB(InX, InY);
         // The two >= comparisons alone would also accept a neutral grey such as (120, 120, 120).
         // The strict one between red and blue demands a real tint.
         EXPECT_TRUE(S.r >= S.g && S.g >= S.b && S.r > S.b);
         Untouched(OutX, OutY)(T, B);
       }},
      {"sepia of the whole image", NoSel, [](TMainFrame &F) { F.Rooms().Editing().Sepia1Click(); }, "", "40x30",
       [](OpsTest &, TPxBitmap &B) {
         const TPxPixelBGR24 S = B.GetPixelAsRGB(OutX, OutY);
         EXPECT_TRUE(S.r > S.b);
       }},
      {"16 colours", NoSel, [](TMainFrame &F) { F.Rooms().Editing().ReduceColors(16); }, "ConvertTo 16", "40x30",
       [](OpsTest &, TPxBitmap &B) { EXPECT_LE(DistinctColours(B), 16); }},
      {"2 colours", NoSel, [](TMainFrame &F) { F.Rooms().Editing().ReduceColors(2); }, "ConvertToBWThreshold -1", "40x30",
       [](OpsTest &, TPxBitmap &B) { EXPECT_EQ(B.GetPixelFormat(), px1Bit); }},
      {"obscure the selection", RectSel, [](TMainFrame &F) { F.Rooms().Editing().ObscureBlur1Click(); }, "Blur 3.5", "40x30",
       [](OpsTest &T, TPxBitmap &B) {
         // A blur alters a pixel only where its neighbours differ from it, so this relies on a
         // pattern without flat areas.
         EXPECT_FALSE(Same(B.GetPixelAsRGB(InX, InY), PatternPixel(InX, InY)));
         Untouched(OutX, OutY)(T, B);
       }},
      {"edge detect", NoSel, [](TMainFrame &F) { F.Rooms().Editing().EdgeDetect1Click(); }, "EdgeDetect", "40x30",
       [](OpsTest &, TPxBitmap &B) { EXPECT_EQ(B.GetPixelFormat(), px1Bit); }},
      {"cut", RectSel, [](TMainFrame &F) { F.Rooms().Editing().CuttoClipboard1Click(); }, "SelCutToClip", "40x30",
       [](OpsTest &T, TPxBitmap &B) {
         EXPECT_TRUE(IsWhite(B.GetPixelAsRGB(InX, InY)));
         Untouched(OutX, OutY)(T, B);
       }},
      {"delete the selection", RectSel, [](TMainFrame &F) { F.Rooms().Editing().Delete1Click(); }, "ClearSel", "40x30",
       [](OpsTest &T, TPxBitmap &B) {
         EXPECT_TRUE(IsWhite(B.GetPixelAsRGB(InX, InY)));
         Untouched(OutX, OutY)(T, B);
       }},
      {"crop a rectangle", RectSel, [](TMainFrame &F) { F.Rooms().Editing().Crop1Click(); }, "CropSel", "10x8",
       [](OpsTest &, TPxBitmap &B) { EXPECT_TRUE(Same(B.GetPixelAsRGB(0, 0), PatternPixel(10, 8))); }},
      {"crop a circle", CircleSel, [](TMainFrame &F) { F.Rooms().Editing().Crop1Click(); }, "PasteFromClipboard", "10x8",
       [](OpsTest &, TPxBitmap &B) {
         // The result's (0, 0) is the corner of the selection's box, outside the circle, and comes
         // out white. (5, 4) is the middle of the box and maps back to (10 + 5, 8 + 4) = (15, 12).
         EXPECT_TRUE(IsWhite(B.GetPixelAsRGB(0, 0)));
         EXPECT_TRUE(Same(B.GetPixelAsRGB(5, 4), PatternPixel(15, 12)));
       }},
  };
  Start();
  for (const TCommandCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    ShowPattern(40, 30);
    Select(C.Sel);
    C.Run(*Fr);
    // Exactly 1 means that the command recorded a single entry and that no entry of the case
    // before is left. It is an ASSERT because entry 0 is read next; a failure ends the remaining
    // cases too.
    ASSERT_EQ(Fr->Img.Proc()->UndoCount(), 1);
    EXPECT_EQ(Fr->Img.Proc()->GetUndoCaption(0), QString::fromLatin1(C.Caption));
    EXPECT_EQ(Size(), QString::fromLatin1(C.Size));
    C.Check(*this, *Bitmap());
    // While busy, the panel is a child of the image view. After a command it must be hidden and
    // back under the frame.
    EXPECT_FALSE(Fr->Rooms().View().GetProcessingPanel()->isVisible());
    EXPECT_EQ(Fr->Rooms().View().GetProcessingPanel()->parentWidget(), Fr);
    // The entry holds the image as it was.
    Fr->Img.Proc()->Undo();
    EXPECT_EQ(Size(), QStringLiteral("40x30"));
    EXPECT_TRUE(Same(Pixel(InX, InY), PatternPixel(InX, InY)));
    // All cases share one frame, so the selection is dropped here; a NoSel case must not inherit
    // it.
    Fr->Img.DeSelect();
  }
}

// Below 2 x 2 pixels the engine records no undo entry, so no editing command may change the image.
TEST_F(QuickOpsTest, EditingCommandsLeaveAnImageTooSmallToUndo) {
  const std::pair<const char *, std::function<void(TMainFrame &)>> Commands[] = {
      {"rotate", [](TMainFrame &F) { F.Rooms().Editing().RotateLeft1Click(); }},
      {"flip", [](TMainFrame &F) { F.Rooms().Editing().FlipVertical1Click(); }},
      {"negative", [](TMainFrame &F) { F.Rooms().Editing().Nagetive1Click(); }},
      {"sepia", [](TMainFrame &F) { F.Rooms().Editing().Sepia1Click(); }},
      {"colours", [](TMainFrame &F) { F.Rooms().Editing().ReduceColors(2); }},
      {"edges", [](TMainFrame &F) { F.Rooms().Editing().EdgeDetect1Click(); }},
      {"cut", [](TMainFrame &F) { F.Rooms().Editing().CuttoClipboard1Click(); }},
      {"crop", [](TMainFrame &F) { F.Rooms().Editing().Crop1Click(); }},
  };
  Start();
  for (const auto &[Name, Run] : Commands) {
    SCOPED_TRACE(Name);
    // One short side is enough to fall under the limit: the width is 1 although there are 6 rows.
    ShowPattern(1, 6);
    // Covers column 0, rows 1 to 3. The pixel compared below, (0, 2), lies inside it, so a cut
    // that went ahead would show.
    Fr->Img.Select(0, 1, 1, 4);
    Run(*Fr);
    EXPECT_EQ(Fr->Img.Proc()->UndoCount(), 0);
    EXPECT_EQ(Size(), QStringLiteral("1x6"));
    EXPECT_TRUE(Same(Pixel(0, 2), PatternPixel(0, 2)));
  }
}

TEST_F(QuickOpsTest, SepiaOnACircleTonesItsWholeBox) {
  Start();
  ShowPattern(40, 30);
  Fr->Img.SelectEllipse(10, 8, 20, 16);
  Fr->Rooms().Editing().Sepia1Click();
  // The box's corner lies outside the circle, yet is toned; just outside the box is not.
  const TPxPixelBGR24 Corner = Pixel(10, 8);
  EXPECT_FALSE(Same(Corner, PatternPixel(10, 8)));
  EXPECT_TRUE(Corner.r >= Corner.g && Corner.g >= Corner.b);
  EXPECT_TRUE(Same(Pixel(9, 8), PatternPixel(9, 8)));
  // Column 20 is the exclusive right edge; the last toned column is 19.
  EXPECT_TRUE(Same(Pixel(20, 15), PatternPixel(20, 15)));
}

TEST_F(QuickOpsTest, ObscureWithoutASelectionExplainsAndChangesNothing) {
  Start();
  ShowPattern(40, 30);
  Fr->Rooms().Editing().ObscureBlur1Click();
  // Stops here if the count is wrong, since Messages[0] is read next.
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_EQ(Messages[0], QStringLiteral("This feature works only on selections. \r\rTo make a selection in the image:\r"
                                        "1)Change to \"Rectangle Select Mode\" under menu \"Edit\"->\"Select\"\r"
                                        "2)Press Ctrl key and drag mouse to make a rectangle selection"));
  EXPECT_EQ(Fr->Img.Proc()->UndoCount(), 0);
}

TEST_F(QuickOpsTest, CountColorsReportsTheCountOfTheImageOrSelection) {
  Start();
  ShowPattern(40, 30);
  Fr->Rooms().Editing().CountColors1Click();
  // The checkerboard's rows: every pixel differs in blue and green.
  Fr->Img.Select(0, 0, 3, 2);
  Fr->Rooms().Editing().CountColors1Click();
  // The pattern's 40 x 30 = 1200 pixels all have different colours, and the 3 x 2 selection holds
  // 6 of them. Comparing the whole list also fixes the order of the messages.
  EXPECT_EQ(Messages, QStringList({"1200 colors", "6 colors"}));
  EXPECT_EQ(Fr->Img.Proc()->UndoCount(), 0);
  // Neither a video nor an animation is counted.
  TViewerProbe::EditableImageShown(Fr->Rooms().View()) = false;
  Fr->Rooms().Editing().CountColors1Click();
  EXPECT_EQ(Messages.size(), 2);
}

TEST_F(QuickOpsTest, BusyPanelIsCentredInTheViewWhileShown) {
  Start();
  // Odd sizes, so that a panel of even width or height leaves half a pixel when centred and the
  // rounding matters.
  Fr->Img.resize(201, 151);
  Fr->ShowProcessingPanel(true);
  QWidget *P = Fr->Rooms().View().GetProcessingPanel();
  EXPECT_EQ(P->parentWidget(), &Fr->Img);
  // isVisibleTo() asks whether the panel would show if the view did, so the result does not depend
  // on the frame being on screen.
  EXPECT_TRUE(P->isVisibleTo(&Fr->Img));
  // nearbyint() in the default mode rounds halves to even: an outer 201 with an inner 100 gives
  // 50.5 and so 50, with an inner 98 it gives 51.5 and so 52.
  const auto Centre = [](int Outer, int Inner) { return int(std::nearbyint((Outer - Inner) / 2.0)); };
  EXPECT_EQ(P->pos(), QPoint(Centre(201, P->width()), Centre(151, P->height())));
  Fr->ShowProcessingPanel(false);
  EXPECT_EQ(P->parentWidget(), Fr);
  EXPECT_EQ(P->pos(), QPoint(0, 0));
  EXPECT_FALSE(P->isVisibleTo(Fr));
}

} // namespace
