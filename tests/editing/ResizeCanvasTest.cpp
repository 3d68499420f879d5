// The resize and canvas dialogs: their conversions as tables, and OK and Cancel on the viewer.

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include "OpsFixture.h"
#include "ViewerProbe.h"
#include "app/SettingsWindow.h"
#include "controls/ImgView.h"
#include "editing/ExpandCanvas.h"
#include "editing/ResizeImage.h"
#include "editing/ResizeImageCalc.h"
#include "imagecore/ImgIO.h"
#include "imagecore/IOParamsVals.h"

using namespace opstest;

// Works in two layers: the conversion functions are called directly with plain numbers, then the
// two dialogs are driven on a viewer that holds a generated pattern. A dialog test writes the
// settings, builds the dialog and calls FormShow() itself, because the dialogs are not opened as
// windows. It then changes controls, ends with the OK handler or reject() where the outcome
// matters, and reads back size, pixels, undo entries and settings. Settings that a dialog is meant
// to start from must therefore be written before FormShow().
TEST(ResizeImageCalcTest, FilterIndexMapsTheAlphabeticalList) {
  const TResampleFilter Expected[] = {rfNone,    rfBell,    rfBicubic, rfBilinear, rfBSpline, rfFastLinear,
                                      rfHermite, rfLanczos3, rfLinear, rfMitchell, rfNearest, rfTriangle};
  for (int I = 0; I < 12; ++I)
    EXPECT_EQ(ResizeFilterOfIndex(I), Expected[I]) << I;
  // An index outside 0 to 11 is not clamped to the nearest entry, which would give rfTriangle or
  // rfNone, but falls back to Lanczos3.
  EXPECT_EQ(ResizeFilterOfIndex(12), rfLanczos3);
  EXPECT_EQ(ResizeFilterOfIndex(-1), rfLanczos3);
}

TEST(ResizeImageCalcTest, UnitsAndResolutionTexts) {
  // The factor is the number of units in an inch. A change of unit is the quotient of two factors:
  // cm to mm is 25.4 / 2.54 = 10, and mm to inch is 1 / 25.4.
  EXPECT_DOUBLE_EQ(PrintUnitFactor("inch"), 1);
  EXPECT_DOUBLE_EQ(PrintUnitFactor("cm"), 2.54);
  EXPECT_DOUBLE_EQ(PrintUnitFactor("mm"), 25.4);
  EXPECT_DOUBLE_EQ(PrintUnitChange("cm", "mm"), 10);
  EXPECT_DOUBLE_EQ(PrintUnitChange("mm", "inch"), 0.03937007874015748);
  EXPECT_DOUBLE_EQ(PrintUnitChange("cm", "cm"), 1);
  // Two readings of the same text: ConversionResolution puts 300 in place of a text that is no
  // number or is zero, so it can be used for calculating. ParseResolution returns 0 and clears
  // Valid, so a caller can refuse the input.
  EXPECT_EQ(ConversionResolution("abc"), 300);
  EXPECT_EQ(ConversionResolution("0"), 300);
  EXPECT_EQ(ConversionResolution("72"), 72);
  // Starts as true so that the parser has to clear it.
  bool Valid = true;
  EXPECT_EQ(ParseResolution("abc", Valid), 0);
  EXPECT_FALSE(Valid);
}

TEST(ResizeImageCalcTest, StandardSizesTurnAndFitTheImage) {
  // A portrait image turns every "W x H" entry and leaves the others.
  const QStringList All = StandardSizeEntries();
  // Asserted because the entries are read by fixed index up to 20 below.
  ASSERT_EQ(All.size(), 21);
  QStringList Turned;
  for (const QString &E : All)
    Turned << TurnSizeEntry(E, 1000, 2000);
  EXPECT_EQ(Turned[0], "Screen Size");
  EXPECT_EQ(Turned[1], "90 x 120");
  EXPECT_EQ(Turned[7], "600 x 800");
  EXPECT_EQ(Turned[18], "1704 x 2272");
  EXPECT_EQ(Turned[19], "50%");
  EXPECT_EQ(Turned[20], "200%");
  EXPECT_EQ(TurnSizeEntry("640 x 480", 2000, 1000), "640 x 480");
  EXPECT_EQ(TurnSizeEntry("abc x 480", 100, 200), "480 x 800"); // 800 for a width that is no number

  // With aspect the smaller ratio wins: 3000 x 2000 in 640 x 480 has 0.2133 and 0.24, so the
  // height is 2000 * 0.2133 = 426.7, rounded to 427. For 1 x 1000 in 90 x 120 the ratio is 0.12,
  // and the resulting width of 0.12 is raised to 5. Half of 641 x 101 is 320.5 x 50.5 and gives
  // 320 x 50. An entry that cannot be read gives 0 x 0.
  const struct {
    int Index;
    QString Entry;
    int W0, H0;
    bool Aspect;
    QSize Expected;
  } Cases[] = {
      {6, "640 x 480", 3000, 2000, true, {640, 427}},
      {1, "90 x 120", 1, 1000, true, {5, 120}},
      {6, "640 x 480", 3000, 2000, false, {640, 480}},
      {19, "50%", 641, 101, false, {320, 50}},
      {20, "200%", 641, 101, false, {1282, 202}},
      {0, "Screen Size", 3000, 2000, false, {1920, 1080}},
      {3, "nothing", 30, 20, false, {0, 0}},
  };
  for (const auto &C : Cases)
    EXPECT_EQ(StandardSize(C.Index, C.Entry, C.W0, C.H0, {1920, 1080}, C.Aspect), C.Expected)
        << C.Entry.toStdString();
}

TEST(CanvasCalcTest, MarginsGoOnInOrderAndAnchorsAlign) {
  using V = std::vector<TCanvasStep>;
  // A step holds the new width and height and the horizontal and vertical alignment of the old
  // content. Space added on the left means content aligned right (2), space on top means content
  // aligned to the bottom (2); 1 is centred. The margins come as left, right, top, bottom.
  EXPECT_EQ(ExpandCanvasSteps(100, 100, 10, 0, 20, 0), (V{{110, 100, 2, 1}, {110, 120, 1, 2}}));
  // Each step builds on the size of the one before: width 5 + 1 = 6, then 6 + 2 = 8, height 6 + 3
  // = 9, then 9 + 4 = 13. A margin of zero adds no step.
  EXPECT_EQ(ExpandCanvasSteps(5, 6, 1, 2, 3, 4), (V{{6, 6, 2, 1}, {8, 6, 0, 1}, {8, 9, 1, 2}, {8, 13, 1, 0}}));
  EXPECT_TRUE(ExpandCanvasSteps(5, 6, 0, 0, 0, 0).empty());
  // Values that no anchor yields, so a result that was not written would be noticed.
  int H = -1, Vt = -1;
  // Anchors count 1 to 9 row by row, so the column is (n - 1) % 3 and the row (n - 1) / 3: anchor
  // 6 gives column 2, row 1. 10 is refused.
  EXPECT_TRUE(CanvasAnchorAlign(1, H, Vt));
  EXPECT_EQ(std::pair(H, Vt), std::pair(0, 0));
  EXPECT_TRUE(CanvasAnchorAlign(6, H, Vt));
  EXPECT_EQ(std::pair(H, Vt), std::pair(2, 1));
  EXPECT_FALSE(CanvasAnchorAlign(10, H, Vt));
}

namespace {

class EditSizeTest : public OpsTest {
protected:
  void SetUp() override {
    OpsTest::SetUp();
    Start();
    // Leaves room for several entries. With a limit of 1, a surplus entry could push out the first
    // and the tests for a single entry would not notice.
    Fr->Img.Proc()->SetUndoLimit(10);
  }
  // Lists the captions from entry 0 on, so that one comparison covers both their number and their
  // texts.
  QStringList UndoCaptions() {
    QStringList C;
    for (int I = 0; I < Fr->Img.Proc()->UndoCount(); ++I)
      C << Fr->Img.Proc()->GetUndoCaption(I);
    return C;
  }
};

} // namespace

TEST_F(EditSizeTest, ResizeLinksPixelsPercentAndPrintSize) {
  ShowPattern(641, 400);
  Fr->Img.IO()->IOParams()->SetDpiX(0);
  Fr->Settings().ResizeAspctRationPreserve = false;
  Fr->Settings().DefaultUnit = 1;
  TResizeImage D(*Fr, nullptr);
  D.FormShow();
  EXPECT_EQ(D.PrintUnit->currentText(), "cm");
  EXPECT_EQ(D.PrintDPI->currentText(), "300"); // no resolution in the image
  // 641 pixels at 300 per inch are 5.427 cm; the tolerance allows for a value rounded to two
  // decimals.
  EXPECT_NEAR(D.PrintWidth->value(), 641 * 2.54 / 300, 0.006);
  EXPECT_EQ(D.LBLOriginalSize->text(), "641 x 400");
  // 641 * 400 = 256400 pixels.
  EXPECT_EQ(D.OldMP->text(), "0.26MP");

  // Without aspect the other side stays; percent rounds halves to even.
  D.ModeClick(D.ChkPercent);
  D.PercentWidth->setValue(50);
  EXPECT_EQ(D.PixelWidth->value(), 320);
  EXPECT_EQ(D.PixelHeight->value(), 400);
  EXPECT_EQ(D.LBLNewSize->text(), "320 x 400");

  // With aspect the height follows.
  D.ChkAR->setChecked(true);
  // setChecked() does not emit clicked(), so the handler is called by hand.
  D.ChkARClick();
  EXPECT_EQ(D.PixelHeight->value(), 200);
  D.ModeClick(D.ChkPixel);
  D.PixelWidth->setValue(100);
  EXPECT_EQ(D.PixelHeight->value(), 62); // 62.4

  // Units and resolutions move the print size, never the pixels.
  for (bool Aspect : {true, false}) {
    D.ChkAR->setChecked(Aspect);
    // The turn before ended in mm, so the unit is set back first.
    D.PrintUnit->setCurrentText("cm");
    D.ModeClick(D.ChkPrint);
    D.PixelHeight->setValue(200);
    // The width is set last. With aspect on it moves the height again, from 200 to about 187,
    // which is why both sides are read back and not assumed.
    D.PixelWidth->setValue(300);
    const int PW = D.PixelWidth->value(), PH = D.PixelHeight->value();
    const double W = D.PrintWidth->value(), H = D.PrintHeight->value();
    D.PrintUnit->setCurrentText("mm");
    EXPECT_NEAR(D.PrintWidth->value(), W * 10, 0.011) << Aspect;
    EXPECT_NEAR(D.PrintHeight->value(), H * 10, 0.011) << Aspect;
    EXPECT_EQ(D.PixelWidth->value(), PW) << Aspect;
    EXPECT_EQ(D.PixelHeight->value(), PH) << Aspect;
    D.PrintDPI->setCurrentText("150");
    // Half the resolution doubles the print size, and mm against the cm of W make ten times more:
    // 300 pixels are 2.54 cm at 300 per inch and 50.8 mm at 150.
    EXPECT_NEAR(D.PrintWidth->value(), W * 20, 0.021) << Aspect;
    EXPECT_EQ(D.PixelWidth->value(), PW) << Aspect;
    D.PrintDPI->setCurrentText("abc"); // 300 again
    EXPECT_NEAR(D.PrintWidth->value(), W * 10, 0.011) << Aspect;
    EXPECT_EQ(D.PixelWidth->value(), PW) << Aspect;
    EXPECT_EQ(D.PixelHeight->value(), PH) << Aspect;
    D.PrintDPI->setCurrentText("300");
  }
}

TEST_F(EditSizeTest, ResizePortraitListAndStandardChoice) {
  ShowPattern(1000, 2000);
  TResizeImage D(*Fr, nullptr);
  D.FormShow();
  EXPECT_EQ(D.StandardSize->currentText(), "600 x 800");
  EXPECT_EQ(D.StandardSize->itemText(1), "90 x 120");
  EXPECT_EQ(D.StandardSize->itemText(0), "Screen Size");
  D.ChkAR->setChecked(true);
  D.ModeClick(D.ChkStandard);
  // 1000 x 2000 in 600 x 800 has the ratios 0.6 and 0.4; the smaller gives 400 x 800, or 40
  // percent.
  EXPECT_EQ(D.PixelWidth->value(), 400);
  EXPECT_EQ(D.PixelHeight->value(), 800);
  EXPECT_EQ(D.PercentWidth->value(), 40);
}

TEST_F(EditSizeTest, ResizeOkResamplesBehindTheEnginesEntry) {
  ShowPattern(40, 30);
  const QString Was = Size();
  Fr->Settings().LastUsedResizeFilter = 99; // out of range: Lanczos3, and the list keeps its choice
  TResizeImage D(*Fr, nullptr);
  D.FormShow();
  D.FilterList->setCurrentIndex(10);
  D.ChkAR->setChecked(false);
  D.PixelWidth->setValue(20);
  D.PixelHeight->setValue(10);
  D.BntOKClick();
  EXPECT_EQ(D.result(), int(QDialog::Accepted));
  EXPECT_EQ(Size(), "20x10");
  EXPECT_EQ(UndoCaptions(), QStringList{"Resample 20,10"});
  EXPECT_EQ(Fr->Settings().LastUsedResizeFilter, 10);
  EXPECT_EQ(QString(Fr->Settings().LastUsedFastResizeCaption), "20 x 10");
  EXPECT_FALSE(Fr->Settings().ResizeAspctRationPreserve);
  // Proc() belongs to the viewer, so automatic undo switched off here would outlast the dialog.
  EXPECT_TRUE(Fr->Img.Proc()->AutoUndo());
  EXPECT_TRUE(D.PBar->isHidden());
  Fr->Img.Proc()->Undo();
  EXPECT_EQ(Size(), Was);
  EXPECT_TRUE(Same(Pixel(7, 5), PatternPixel(7, 5)));
}

TEST_F(EditSizeTest, ResizeWithOnlyAResolutionChangesNoPixels) {
  ShowPattern(40, 30);
  // With no current file, the new resolution has no file to go to and is looked for in IOParams()
  // alone.
  TViewerProbe::CurrentFile(Fr->Rooms().View()).clear();
  Fr->Img.IO()->IOParams()->SetDpiX(72);
  TResizeImage D(*Fr, nullptr);
  D.FormShow();
  EXPECT_EQ(D.PrintDPI->currentText(), "72");
  // Zero is refused and the dialog stays.
  D.PrintDPI->setCurrentText("0");
  D.BntOKClick();
  EXPECT_EQ(Messages, QStringList{"DPI cannot be zero!"});
  EXPECT_EQ(D.result(), 0);
  // 5: in memory only, no entry.
  D.PrintDPI->setCurrentText("5");
  D.BntOKClick();
  EXPECT_EQ(D.result(), int(QDialog::Accepted));
  // The one resolution box sets both axes.
  EXPECT_EQ(Fr->Img.IO()->IOParams()->DPIX, 5);
  EXPECT_EQ(Fr->Img.IO()->IOParams()->DPIY, 5);
  EXPECT_EQ(Fr->Img.Proc()->UndoCount(), 0);
  EXPECT_EQ(Size(), "40x30");
}

TEST_F(EditSizeTest, ResizeCancelStoresNothing) {
  ShowPattern(40, 30);
  Fr->Settings().LastUsedResizeFilter = 3;
  {
    // The dialog is destroyed before the settings are compared, so anything stored on destruction
    // would show too.
    TResizeImage D(*Fr, nullptr);
    D.FormShow();
    D.FilterList->setCurrentIndex(1);
    D.PixelWidth->setValue(10);
    D.reject();
  }
  EXPECT_EQ(Fr->Settings().LastUsedResizeFilter, 3);
  EXPECT_EQ(Size(), "40x30");
  EXPECT_EQ(Fr->Img.Proc()->UndoCount(), 0);
}

TEST_F(EditSizeTest, CanvasExpandAddsMarginsInOneEntry) {
  ShowPattern(100, 100);
  Fr->Settings().ExpandCanvasMode = true;
  Fr->Settings().ExpandCanvasColor = RGB(0, 0, 255);
  // The margins get their own colour, and the viewer's background colour has to come through
  // unchanged.
  const TColor Background = Fr->Img.Proc()->ReadBackground();
  TExpandCanvas D(*Fr, nullptr);
  D.FormShow();
  EXPECT_EQ(D.windowTitle(), "Expand Canvas");
  D.LeftV->setValue(10);
  D.TopV->setValue(20);
  EXPECT_EQ(D.LBLNewSize->text(), "110 x 120");
  D.BntOKClick();
  EXPECT_EQ(Size(), "110x120");
  // A left margin of 10 and a top margin of 20 move the old (0, 0) to (10, 20) and (99, 99) to
  // (109, 119).
  EXPECT_TRUE(Same(Pixel(10, 20), PatternPixel(0, 0)));
  EXPECT_TRUE(Same(Pixel(109, 119), PatternPixel(99, 99)));
  EXPECT_TRUE(Same(Pixel(0, 0), {255, 0, 0})); // blue, stored B, G, R
  EXPECT_EQ(UndoCaptions(), QStringList{""});
  EXPECT_EQ(Fr->Img.Proc()->ReadBackground(), Background);
  EXPECT_TRUE(Fr->Img.Proc()->AutoUndo());
  // The left and top margins are separate steps, yet a single Undo must take back both.
  Fr->Img.Proc()->Undo();
  EXPECT_EQ(Size(), "100x100");
}

TEST_F(EditSizeTest, CanvasResizeKeepsTheAnchoredCorner) {
  // A corner-marked 20 x 10 image shrunk to 6 x 4 at each anchor keeps the content there.
  for (int Pos = 1; Pos <= 9; ++Pos) {
    ShowPattern(20, 10);
    Fr->Settings().ExpandCanvasMode = false;
    Fr->Settings().ExpandCanvasPos = Pos;
    TExpandCanvas D(*Fr, nullptr);
    D.FormShow();
    D.PixelWidth->setValue(6);
    D.PixelHeight->setValue(4);
    D.BntOKClick();
    ASSERT_EQ(Size(), "6x4") << Pos;
    const int HA = (Pos - 1) % 3, VA = (Pos - 1) / 3;
    // The spare space is 20 - 6 = 14 columns and 10 - 4 = 6 rows; an anchor skips none, half or
    // all of it. Position 6 has column 2 and row 1, so the new (0, 0) was (14, 3).
    const int X0 = HA == 0 ? 0 : HA == 1 ? 7 : 14, Y0 = VA == 0 ? 0 : VA == 1 ? 3 : 6;
    EXPECT_TRUE(Same(Pixel(0, 0), PatternPixel(X0, Y0))) << Pos;
    EXPECT_EQ(Fr->Img.Proc()->GetUndoCaption(0), "ImageResize 6,4") << Pos;
  }
}

TEST_F(EditSizeTest, CanvasSameSizeAndEmptyViewerRecordNothingAndCancelStores) {
  ShowPattern(30, 20);
  Fr->Settings().ExpandCanvasMode = false;
  {
    TExpandCanvas D(*Fr, nullptr);
    D.FormShow();
    EXPECT_EQ(D.windowTitle(), "Resize Canvas");
    EXPECT_TRUE(D.SpeedButton[0]->isChecked()); // first use: top left
    D.BntOKClick();
  }
  EXPECT_EQ(Fr->Img.Proc()->UndoCount(), 0);
  {
    TExpandCanvas D(*Fr, nullptr);
    D.FormShow();
    D.ChkExpand->setChecked(true);
    D.ChkExpandClick();
    D.RightV->setValue(7);
    D.SpeedButton[8]->setChecked(true);
    D.CanvasBK1->SetColor(RGB(1, 2, 3));
    // Unlike in the resize dialog, reject() here stores the mode, margin, position and colour
    // while the image stays as it is. SpeedButton counts from 0, so button 8 is stored as position
    // 9.
    D.reject();
  }
  const TProgramSettings &S = Fr->Settings();
  EXPECT_TRUE(S.ExpandCanvasMode);
  EXPECT_EQ(S.ExpandCanvasR, 7);
  EXPECT_EQ(S.ExpandCanvasPos, 9);
  EXPECT_EQ(S.ExpandCanvasColor, RGB(1, 2, 3));
  EXPECT_EQ(Size(), "30x20");

  // An empty viewer: resize mode (the launcher switched it), OK changes nothing.
  Fr->Img.PxBitmap()->FreeImage(true);
  Fr->Settings().ExpandCanvasMode = false;
  TExpandCanvas D(*Fr, nullptr);
  D.FormShow();
  // Asks for a size so that OK has something to do and must itself stop at the empty image.
  D.PixelWidth->setValue(50);
  D.BntOKClick();
  EXPECT_TRUE(Fr->Img.IsEmpty());
  EXPECT_EQ(Fr->Img.Proc()->UndoCount(), 0);
}
