// The crop and scan boards' selection arithmetic and the paper-ratio entries.

#include <clocale>

#include <gtest/gtest.h>

#include "editing/CropSelection.h"
#include "editing/PaperRatio.h"

using namespace cropsel;

namespace {

// Checks the selection arithmetic and the paper entries with tables of hand-worked numbers, with
// no window and no picture. Each test loops over rows of input and expected result, so a new case
// is a new row. Rectangles are compared as text, "left,top widthxheight", which lets a table hold
// the expected value as a plain string and makes a failure print all four numbers. The last test
// covers the list of paper formats: reading and writing one entry, and splitting and joining the
// whole list.
std::string Str(const TRect &R) {
  return std::to_string(R.Left) + "," + std::to_string(R.Top) + " " + std::to_string(R.Width()) + "x" +
         std::to_string(R.Height());
}

} // namespace

TEST(CropSelection, LargestWithRatioAndCentered) {
  const struct {
    int W, H;
    // Height divided by width. For 6000x4000 at 6.0 / 4 the height limits: 4000 / 1.5 gives a
    // width of 2667, and half of the 3333 left over, 1666.5, becomes the left edge 1666. For
    // 1000x800 at 3.0 / 4 the width limits: 750 high, with 25 free above and below.
    double Aspect;
    const char *Expected;
  } Cases[] = {
      {6000, 4000, 4.0 / 6, "0,0 6000x4000"},     // 6x4 inch
      {6000, 4000, 6.0 / 4, "1666,0 2667x4000"},  // flipped
      {1000, 800, 3.0 / 4, "0,25 1000x750"},      // 4:3 ratio
      {800, 1000, 3.0 / 4, "0,200 800x600"},
      {10, 10, 1e-9, "0,0 0x0"},                  // an extreme ratio selects nothing
      {10, 10, 0, "0,0 0x0"},
  };
  for (const auto &C : Cases)
    EXPECT_EQ(Str(SelectLargestWithRatio(C.W, C.H, C.Aspect)), C.Expected) << C.Aspect;
  // A wanted size larger than the picture in both directions is cut down to the whole picture
  // instead of getting a negative corner.
  EXPECT_EQ(Str(SelectCentered(500, 400, 640, 480)), "0,0 500x400");
  EXPECT_EQ(Str(SelectCentered(1000, 800, 640, 480)), "180,160 640x480");
}

TEST(CropSelection, ResizeAboutTheOldCentreClampedAtEachEdge) {
  // An inclusive 400..599 is 200 pixels wide with its centre at 500. The new left is 500 - 50 =
  // 450, and the top is 400 - 33.5, given as 366. In the far-edge row the centre (970, 780) would
  // put the left at 920, so it is pulled back to 1000 - 100 = 900, and the top to 800 - 67 = 733.
  const struct {
    bool HasOld;
    TRect Old; // inclusive
    int Width, Height;
    const char *Expected;
  } Cases[] = {
      {true, Rect(400, 300, 599, 499), 100, 67, "450,366 100x67"}, // centre (500, 400)
      {true, Rect(0, 0, 59, 39), 100, 67, "0,0 100x67"},           // raised to 0
      {true, Rect(940, 760, 999, 799), 100, 67, "900,733 100x67"}, // pulled in at the far edges
      {false, {}, 100, 67, "450,366 100x67"},                      // new, centred
      {false, {}, 1000, 800, "0,0 1000x800"},
      {true, Rect(0, 0, 9, 9), 0, 50, "0,0 0x0"},                  // 0 removes it
  };
  for (const auto &C : Cases)
    EXPECT_EQ(Str(ResizeSelection(1000, 800, C.HasOld, C.Old, C.Width, C.Height)), C.Expected);
}

TEST(CropSelection, SnapBackToleranceAndPrintQuality) {
  // The tolerance shrinks as the pixel count grows. A count that lies exactly on a limit already
  // belongs to the tighter step, hence the pairs just below and on 480000 and 786432.
  EXPECT_EQ(RatioTolerance(799, 600), 0.02);  // 479400
  EXPECT_EQ(RatioTolerance(800, 600), 0.01);  // 480000
  EXPECT_EQ(RatioTolerance(1024, 767), 0.01);
  EXPECT_EQ(RatioTolerance(1024, 768), 0.005); // 786432
  const double Aspect = 2.0 / 3;
  // 120 / 200 is 0.6, which is 0.067 away from 2/3 and so outside 0.02. With 133 the quotient is
  // 0.665 and stays inside.
  EXPECT_TRUE(NeedsSnapBack(200, 120, Aspect, 0.02));
  EXPECT_FALSE(NeedsSnapBack(200, 133, Aspect, 0.02));
  EXPECT_FALSE(NeedsSnapBack(100, 60, Aspect, 0.02)); // too small to snap
  // A negative aspect stands for no fixed ratio, so there is nothing to snap back to.
  EXPECT_FALSE(NeedsSnapBack(200, 120, -1, 0.02));

  const struct {
    int Width;
    int Dpi;
    TPrintQuality Quality;
  } Cases[] = {{149, 149, TPrintQuality::Low},
               {150, 150, TPrintQuality::Medium},
               {299, 299, TPrintQuality::Medium},
               {300, 300, TPrintQuality::High}};
  for (const auto &C : Cases) {
    // At a print width of 1 inch the pixel width is the dpi itself, so the rows sit directly on
    // both sides of the limits 150 and 300.
    const TPrintReadout R = PrintQuality(C.Width, 1.0);
    EXPECT_EQ(R.Dpi, C.Dpi);
    EXPECT_EQ(R.Quality, C.Quality);
  }
  EXPECT_EQ(PrintQuality(6000, 6).Dpi, 1000);
  // 2667 / 4 is 666.75, rounded to 667.
  EXPECT_EQ(PrintQuality(2667, 4).Dpi, 667);
  EXPECT_EQ(PrintQuality(300, -1).Quality, TPrintQuality::None);
  EXPECT_EQ(PrintQuality(5, 2).Dpi, 2); // 2.5: halves to even
}

TEST(CropSelection, TitleFitAndStandardSizes) {
  EXPECT_EQ(SizeText(6000, 4000), "  (6000 x 4000 = 24.00MP)  ");
  // Only the megapixels get a thousands separator; width and height are written without one.
  EXPECT_EQ(SizeText(50000, 40000), "  (50000 x 40000 = 2,000.00MP)  ");
  // The index 2 counts from 0 and is shown as 3.
  EXPECT_EQ(BoardTitle("Crop Board", "Crop Board  -  <New Image>", "a.jpg", 6000, 4000, 4, 2, 10),
            "Crop Board  -  a.jpg  (6000 x 4000 = 24.00MP)  [ 3 / 10 ]");
  // An empty file name selects the new-image text and also drops the position, although the same
  // 4, 2, 10 are passed as above. 100 pixels are 0.0001 megapixels and show as 0.00.
  EXPECT_EQ(BoardTitle("Crop Board", "Crop Board  -  <New Image>", "", 10, 10, 4, 2, 10),
            "Crop Board  -  <New Image>  (10 x 10 = 0.00MP)  ");
  EXPECT_EQ(BoardTitle("B", "N", "a.jpg", 10, 10, -1, 0, 10), "B  -  a.jpg  (10 x 10 = 0.00MP)  ");

  // The 10-pixel margin only from 101 pixels on.
  EXPECT_DOUBLE_EQ(FitZoom(100, 50, 101, 101, true), 91);
  EXPECT_EQ(FitZoom(100, 50, 100, 100, true), 100);
  // 101 less the margin of 10 leaves 91, exactly the picture's size.
  EXPECT_EQ(FitZoom(91, 91, 101, 101, true), 100);
  // A width of 0 gives 100 percent; there is no quotient to work with.
  EXPECT_EQ(FitZoom(0, 50, 10, 10, true), 100);
  EXPECT_DOUBLE_EQ(FitZoom(2000, 1000, 1000, 1000, false), 50);

  int W = 0, H = 0;
  // A part that is no number falls back on its own, the width to 800 and the height to 600, while
  // the readable part is kept. 50% of 1001 is 500.5, which goes to the even 500.
  const struct {
    const char *Item;
    int W, H;
  } Sizes[] = {{"640 x 480", 640, 480}, {"abc x 600", 800, 600}, {"50%", 500, 400},
               {"100%", 1001, 800},     {"120 x zz", 120, 600}};
  for (const auto &S : Sizes) {
    ASSERT_TRUE(StandardSize(S.Item, "50%", "100%", 1001, 800, W, H)) << S.Item;
    EXPECT_EQ(W, S.W) << S.Item;
    EXPECT_EQ(H, S.H) << S.Item;
  }
  // The comma operator makes the call finish before W is read; as two separate arguments the order
  // would be open.
  EXPECT_EQ((StandardSize("50%", "50%", "100%", 1003, 5, W, H), W), 502); // 501.5 halves to even
  EXPECT_FALSE(StandardSize("<Pick Other Size>", "50%", "100%", 10, 10, W, H));
}

TEST(CropSelection, CarriedSelectionPlacement) {
  // The position is carried over as a share of the free space. In the second row 200 of 800 free
  // columns is a quarter, so 100 of the new 400; 350 of 700 rows is half, so 200 of 400. A
  // selection that no longer fits is first scaled with its ratio kept: 400x200 becomes 300x150 in
  // a width of 300, and 200x100 when only 100 rows are there.
  const struct {
    int OW, OH;
    TRect Old;
    int NW, NH;
    const char *Expected; // nullptr: none placed
  } Cases[] = {
      {1000, 800, Bounds(100, 50, 200, 100), 1000, 800, "100,50 200x100"}, // same size
      {1000, 800, Bounds(200, 350, 200, 100), 600, 500, "100,200 200x100"}, // relative position
      {1000, 800, Bounds(0, 0, 1000, 800), 1200, 900, "100,50 1000x800"},  // full: centred
      {1000, 800, Bounds(100, 100, 400, 200), 300, 600, "0,75 300x150"},  // NW < w
      {1000, 800, Bounds(100, 100, 400, 200), 300, 100, "17,0 200x100"},   // NW < w, NH short too
      {1000, 800, Bounds(100, 100, 400, 200), 900, 100, "117,0 200x100"},  // NH < h only
      {1000, 800, Bounds(0, 0, 400, 200), 2, 800, nullptr},                // under 3 pixels
      {1000, 800, Bounds(0, 0, 999, 1), 500, 800, nullptr},                // ratio leaves 0 high
  };
  for (const auto &C : Cases) {
    TRect New;
    const bool Placed = CarrySelection(C.OW, C.OH, C.Old, C.NW, C.NH, New);
    // The row has to end here, since comparing a string with a null pointer is undefined.
    if (!C.Expected) {
      EXPECT_FALSE(Placed) << Str(New);
      continue;
    }
    ASSERT_TRUE(Placed) << C.Expected;
    EXPECT_EQ(Str(New), C.Expected);
  }
}

TEST(CropSelection, ScanSelectionTurns) {
  const TRect Sel = Rect(100, 50, 299, 149);
  // Turned to the left, the old rows become columns and the columns count from the far side: 1000
  // - 1 - 299 = 700 up to 1000 - 1 - 100 = 899.
  EXPECT_EQ(RotatedSelection(Sel, 1000, 800, true), Rect(50, 700, 149, 899));
  // Turned to the right, the columns come from the height: 800 - 1 - 149 = 650 up to 749, and the
  // old columns 100..299 become the rows.
  EXPECT_EQ(RotatedSelection(Sel, 1000, 800, false), Rect(650, 100, 749, 299));
  // Four turns one way give the selection back.
  TRect R = Sel;
  int W = 1000, H = 800;
  for (int I = 0; I < 4; ++I) {
    R = RotatedSelection(R, W, H, false);
    // Each turn exchanges the picture's sides, and the next one must be worked out against the
    // turned size.
    std::swap(W, H);
  }
  EXPECT_EQ(R, Sel);
}

TEST(PaperRatio, EntriesParseAndFormat) {
  // The unit is recognised by itself, so a line with bad numbers still reports its unit but is not
  // valid and leaves both numbers 0. A decimal comma is refused, and pixels must be whole.
  const struct {
    const char *Line;
    TPaperUnit Unit;
    bool Valid;
    double First, Second;
  } Cases[] = {
      {"5x3.5 inch", TPaperUnit::Inch, true, 5, 3.5},
      {"15x10 cm", TPaperUnit::Cm, true, 15, 10},
      {"640x480 pixel", TPaperUnit::Pixel, true, 640, 480},
      {"640.5x480 pixel", TPaperUnit::Pixel, false, 0, 0},
      {"16:9 ratio", TPaperUnit::Ratio, true, 16, 9},
      {"1.5:1 ratio", TPaperUnit::Ratio, true, 1.5, 1},
      {" 7 x 5 inch", TPaperUnit::Inch, true, 7, 5},
      {"axb inch", TPaperUnit::Inch, false, 0, 0},
      {"5,5x3 inch", TPaperUnit::Inch, false, 0, 0},
      {"16x9 ratio", TPaperUnit::Ratio, false, 0, 0}, // a ratio splits at ":"
      {"6x4", TPaperUnit::None, false, 0, 0},
      {"", TPaperUnit::None, false, 0, 0},
  };
  for (const auto &C : Cases) {
    const TPaperEntry E = ParsePaperEntry(C.Line);
    EXPECT_EQ(E.Unit, C.Unit) << C.Line;
    EXPECT_EQ(E.Valid, C.Valid) << C.Line;
    EXPECT_EQ(E.First, C.First) << C.Line;
    EXPECT_EQ(E.Second, C.Second) << C.Line;
  }
  EXPECT_EQ(FormatPaperEntry(TPaperUnit::Inch, 5, 3.5), "5x3.5 inch");
  EXPECT_EQ(FormatPaperEntry(TPaperUnit::Pixel, 640, 480), "640x480 pixel");
  EXPECT_EQ(FormatPaperEntry(TPaperUnit::Ratio, 16, 9), "16:9 ratio");
  EXPECT_EQ(FormatPaperEntry(TPaperUnit::Cm, 0.1, 10.125), "0.1x10.125 cm");
  // A "," locale changes nothing.
  const std::string Old = std::setlocale(LC_NUMERIC, nullptr);
  // setlocale returns null where this locale is not installed, and the check is then skipped. The
  // old name was copied into a string because a later setlocale call may overwrite the returned
  // text.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
    EXPECT_EQ(FormatPaperEntry(TPaperUnit::Inch, 5, 3.5), "5x3.5 inch");
    EXPECT_EQ(ParsePaperEntry("5x3.5 inch").Second, 3.5);
    // The locale belongs to the whole process and would otherwise carry over into the tests that
    // follow.
    std::setlocale(LC_NUMERIC, Old.c_str());
  }
  // Reading drops empty lines and accepts a last line without an ending, while writing ends every
  // line, the last one too.
  EXPECT_EQ(PaperListLines("a\r\nb\r\n\r\nc"), (QStringList{"a", "b", "c"}));
  EXPECT_EQ(PaperListText({"a", "b"}), "a\r\nb\r\n");
}
