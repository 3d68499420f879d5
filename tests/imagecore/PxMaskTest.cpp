// The selection mask: pixels and box, polygon fill, moving, inverting, masked copies, drawing.
#include <vector>

#include <gtest/gtest.h>

#include "PxTestUtils.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxMask.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"

namespace {

// Corners run from the top left through top right and bottom right to bottom left. R and B are
// exclusive once filled: Quad(10, 10, 20, 20) selects x and y 10..19, which is 100 pixels.
std::vector<TPoint> Quad(int L, int T, int R, int B) {
  return {{L, T}, {R, T}, {R, B}, {L, B}};
}

// Scans the whole mask instead of its box, so pixels left behind outside the box are counted too.
int SetCount(TPxMask &M) {
  int N = 0;
  for (int Y = 0; Y < M.Height(); ++Y)
    for (int X = 0; X < M.Width(); ++X)
      N += M.IsPixelSet(X, Y);
  return N;
}

// The corners are inclusive, unlike the rectangles passed to FillRect: a single pixel at (3, 4)
// gives (3, 4, 3, 4).
TRect Box(const TPxMask &M) {
  return TRect(M.X1(), M.Y1(), M.X2(), M.Y2());
}

} // namespace

TEST(PxMask, PixelsBoxAndFull) {
  for (int Bpp : {1, 8}) {
    TPxMask M;
    M.Allocate(20, 10, Bpp);
    EXPECT_TRUE(M.IsEmpty());
    M.SetPixel(3, 4, 255);
    EXPECT_EQ(Box(M), TRect(3, 4, 3, 4));
    // This was the only set pixel, so the box now surrounds nothing. The box is a bound on the
    // selection, not a tight fit.
    M.SetPixel(3, 4, 0);
    EXPECT_EQ(Box(M), TRect(3, 4, 3, 4)); // a zero never shrinks it
    EXPECT_EQ(M.GetPixel(-1, 0), 0);
    M.SetPixel(25, 0, 255); // outside: ignored
    EXPECT_EQ(Box(M), TRect(3, 4, 3, 4));
    M.Fill(255);
    EXPECT_TRUE(M.Full());
    // A single cleared pixel must drop the full state at once, without a call to CheckFull().
    M.SetPixel(0, 0, 0);
    EXPECT_FALSE(M.Full());
    M.Clear();
    EXPECT_FALSE(M.Full());
    EXPECT_TRUE(M.IsEmpty());
  }
  TPxMask One;
  One.Allocate(16, 1, 1);
  // The leftmost pixel is the top bit of its byte, so the value 1 marks the last pixel of each
  // byte: x 7 and x 15 of the 16.
  One.Fill(1); // each byte 1: every eighth pixel
  EXPECT_EQ(SetCount(One), 2);
  EXPECT_TRUE(One.IsPixelSet(7, 0));
  EXPECT_EQ(One.GetPixel(7, 0), 1);
  EXPECT_FALSE(One.Full());
  TPxMask None;
  None.CheckFull();
  EXPECT_TRUE(None.Full()); // no rows count as full
}

TEST(PxMask, PolygonFill) {
  for (int Bpp : {1, 8}) {
    TPxMask M;
    M.Allocate(40, 40, Bpp);
    const auto Square = Quad(10, 10, 20, 20);
    M.AddPolygons(255, Square.data(), 4);
    EXPECT_EQ(Box(M), TRect(10, 10, 19, 19));
    EXPECT_EQ(SetCount(M), 100);
    EXPECT_TRUE(M.IsPixelSet(19, 19));
    EXPECT_FALSE(M.IsPixelSet(20, 19));
    EXPECT_FALSE(M.IsPixelSet(9, 10));
  }
  // Two triangles split by the separator point both fill.
  TPxMask T;
  T.Allocate(40, 40, 8);
  // Neither triangle repeats its first point, since the fill closes each outline itself. (38, 31)
  // lies above the second triangle's diagonal and is filled; (31, 38) lies below it and stays 0.
  const std::vector<TPoint> Two = {{0, 0},   {10, 0},  {0, 10}, {PxPolygonSeparator, 0},
                                   {30, 30}, {39, 30}, {39, 39}};
  T.AddPolygons(200, Two.data(), static_cast<int>(Two.size()));
  EXPECT_EQ(T.GetPixel(1, 1), 200);
  EXPECT_EQ(T.GetPixel(38, 31), 200);
  EXPECT_EQ(T.GetPixel(31, 38), 0);
  // Lines below the mask land in its last row.
  TPxMask Low;
  Low.Allocate(10, 5, 1);
  // The outline covers x 2..3 and y 3..8, but the mask ends at row 4. Rows 5 to 8 are folded onto
  // row 4, so the box ends there too.
  const auto Tall = Quad(2, 3, 4, 9);
  Low.AddPolygons(255, Tall.data(), 4);
  EXPECT_TRUE(Low.IsPixelSet(3, 4));
  EXPECT_EQ(Box(Low), TRect(2, 3, 3, 4));
  // A full mask is recognised after the fill.
  TPxMask Whole;
  Whole.Allocate(5, 5, 1);
  const auto All = Quad(0, 0, 5, 5);
  Whole.AddPolygons(255, All.data(), 4);
  EXPECT_TRUE(Whole.Full());
}

TEST(PxMask, EmptyPolygonFillKeepsTheBox) {
  TPxMask M;
  M.Allocate(20, 20, 1);
  M.SetPixel(3, 4, 255);
  // All three points share y 8, so the outline has no height. The box must not grow to x 5..15
  // from the points alone when no pixel was set.
  const std::vector<TPoint> Flat = {{5, 8}, {15, 8}, {10, 8}}; // no scan line crosses it
  M.AddPolygons(255, Flat.data(), 3);
  EXPECT_EQ(Box(M), TRect(3, 4, 3, 4));
  TPxMask Empty;
  Empty.Allocate(20, 20, 1);
  Empty.AddPolygons(255, Flat.data(), 3);
  EXPECT_TRUE(Empty.IsEmpty());
}

TEST(PxMask, TranslateWithAndWithoutClip) {
  for (int Bpp : {1, 8}) {
    for (bool Clip : {false, true}) {
      TPxMask M;
      M.Allocate(20, 6, Bpp);
      const auto Block = Quad(2, 1, 7, 3); // x 2..6, y 1..2
      M.AddPolygons(255, Block.data(), 4);
      // Translate takes both offsets by reference and writes back the move it made. Unclipped, the
      // block's left edge at 2 allows only -2, and all 10 pixels survive. Clipped, the full -5 is
      // applied and columns 2 to 4 fall off, leaving 2 columns by 2 rows.
      int DX = -5, DY = 0;
      M.Translate(DX, DY, Clip);
      if (Clip) {
        EXPECT_EQ(DX, -5);
        EXPECT_EQ(SetCount(M), 4); // columns 5 and 6 arrive at 0 and 1
        EXPECT_EQ(Box(M), TRect(0, 1, 1, 2));
      } else {
        EXPECT_EQ(DX, -2);
        EXPECT_EQ(SetCount(M), 10);
        EXPECT_EQ(Box(M), TRect(0, 1, 4, 2));
      }
      EXPECT_TRUE(M.IsPixelSet(0, 1)) << Bpp << Clip;
      // Column 5 was selected before the move, so this catches a move that copies pixels without
      // clearing the place they came from.
      EXPECT_FALSE(M.IsPixelSet(5, 1)) << Bpp << Clip;
    }
    // Rows a clipped move drops are cleared, also those no moved row lands on.
    TPxMask V;
    V.Allocate(8, 6, Bpp);
    // The block is x 1..3, y 2..4. Moved by -3, row 2 falls off, and rows 3 and 4 arrive at 0 and
    // 1, which leaves 6 pixels. Row 2 receives nothing and has to be cleared separately.
    const auto Rows = Quad(1, 2, 4, 5); // y 2..4
    V.AddPolygons(255, Rows.data(), 4);
    int DX = 0, DY = -3;
    V.Translate(DX, DY, true);
    EXPECT_EQ(SetCount(V), 6) << Bpp;
    EXPECT_TRUE(V.IsPixelSet(1, 0));
    EXPECT_TRUE(V.IsPixelSet(3, 1));
    EXPECT_FALSE(V.IsPixelSet(1, 2)) << Bpp;
    EXPECT_EQ(Box(V), TRect(1, 0, 3, 1));
  }
}

TEST(PxMask, InvertAndResize) {
  TPxMask M;
  M.Allocate(4, 2, 8);
  M.Invert(255);
  EXPECT_EQ(SetCount(M), 0); // an empty mask is left alone
  M.SetPixel(1, 0, 255);
  // Zero pixels take the given value and set ones become 0: 8 pixels less the one selected make 7.
  // The box has to widen from that one pixel to the whole mask.
  M.Invert(100);
  EXPECT_EQ(SetCount(M), 7);
  EXPECT_EQ(M.GetPixel(0, 0), 100);
  EXPECT_EQ(M.GetPixel(1, 0), 0);
  EXPECT_EQ(Box(M), TRect(0, 0, 3, 1));

  TPxMask R;
  R.Allocate(12, 4, 1);
  R.SetPixel(8, 0, 1);
  R.SetPixel(8, 3, 1);
  // The box goes from column 8 to column 4 and from rows 0..3 to 0..1, although no pixel is set
  // there. It is clamped, not worked out again from the pixels.
  R.Resize(5, 2); // the one-column box is clamped into the new width
  EXPECT_EQ(Box(R), TRect(4, 0, 4, 1));
  EXPECT_EQ(R.Width(), 5);
  R.SetPixel(1, 1, 1);
  R.Resize(12, 6); // top rows kept; pixels cut off do not come back
  EXPECT_TRUE(R.IsPixelSet(1, 1));
  EXPECT_FALSE(R.IsPixelSet(8, 0));
  EXPECT_EQ(SetCount(R), 1);
}

TEST(PxMask, CopyBitmapMasked) {
  TPxBitmap Src, Dst;
  MakeBitmap(Src, 6, 1, pxRGB24);
  Src.Fill(0xFFFFFF);
  Src.SetAlpha(2, 0, 80);
  MakeBitmap(Dst, 6, 1, pxRGB24);
  Dst.Fill(0);
  TPxMask Hard;
  Hard.Allocate(6, 1, 1);
  Hard.SetPixel(2, 0, 1);
  Hard.SetPixel(3, 0, 1);
  // The 1-bit mask copies selected pixels at full value, so white stays 255, and the source's
  // alpha comes along: 80 at x 2, 255 at x 3.
  Hard.CopyBitmapMasked(&Dst, &Src, true, false, false);
  EXPECT_EQ(Dst.GetPixelAsRGB(2, 0), PxBGR(255, 255, 255));
  EXPECT_EQ(Dst.GetPixelAsRGB(4, 0), PxBGR(0, 0, 0));
  EXPECT_EQ(Dst.GetAlpha(2, 0), 80);
  EXPECT_EQ(Dst.GetAlpha(3, 0), 255);
  EXPECT_EQ(Dst.GetAlpha(1, 0), 255); // outside the box: untouched

  TPxMask Soft;
  Soft.Allocate(6, 1, 8);
  Soft.SetPixel(0, 0, 128);
  Soft.SetPixel(1, 0, 255);
  TPxBitmap Cropped; // holds only the box: its (0, 0) is mask (0, 0) here
  MakeBitmap(Cropped, 2, 1, pxRGB24);
  Cropped.Fill(0);
  // The 8-bit mask blends by strength over black. Strength 128 gives 127.5, cut to 127, and even
  // strength 255 gives 254, not the 255 of a 1-bit mask.
  Soft.CopyBitmapMasked(&Cropped, &Src, true, false, true);
  EXPECT_EQ(Cropped.GetPixelAsRGB(0, 0), PxBGR(127, 127, 127)); // 255 * 128 * 1024 shr 18
  EXPECT_EQ(Cropped.GetPixelAsRGB(1, 0), PxBGR(254, 254, 254));
  EXPECT_EQ(Cropped.GetAlpha(0, 0), 128); // min(source alpha, strength)
  TPxBitmap Gray;
  MakeBitmap(Gray, 6, 1, px8Gray);
  // MakeBitmap only allocates, so this check also relies on a new bitmap starting out as zeros.
  Soft.CopyBitmapMasked(&Gray, &Src, false, false, false); // other format: nothing
  EXPECT_TRUE(BitmapIsAllZero(&Gray));
}

TEST(PxMask, DrawOutlineDashesFollowThePhase) {
  TPxMask M;
  M.Allocate(10, 10, 1);
  const auto Square = Quad(2, 2, 8, 8); // x, y 2..7
  M.AddPolygons(255, Square.data(), 4);
  TPxMaskView View;
  View.SW = View.SH = View.DW = View.DH = 10;
  for (int Phase : {0, 4}) {
    TBitmap Bmp(10, 10, pf24bit);
    Bmp.Canvas()->Brush().Color = clWhite;
    Bmp.Canvas()->FillRect(TRect(0, 0, 10, 10));
    M.DrawOutline(Bmp.Canvas(), View, clRed, clBlue, Phase);
    TCanvas *C = Bmp.Canvas();
    // Bit 4 of the sum changes every four pixels, which makes the dashes, and a phase of 4 swaps
    // the colours. At (2, 2) the sum is 4 in phase 0, so red, and 8 in phase 4, so blue.
    auto Want = [Phase](int X, int Y) { return ((X + Y + Phase) & 4) ? TColor(clRed) : TColor(clBlue); };
    for (auto [X, Y] : {std::pair{2, 2}, {2, 3}, {2, 6}, {7, 7}, {5, 2}, {7, 4}})
      EXPECT_EQ(C->GetPixel(X, Y), Want(X, Y)) << X << "," << Y << " phase " << Phase;
    EXPECT_EQ(C->GetPixel(4, 4), TColor(clWhite)); // inside
    EXPECT_EQ(C->GetPixel(1, 4), TColor(clWhite)); // outside
  }
  // Zoomed 2x: the border is two destination pixels from the mask's edge.
  TBitmap Big(20, 20, pf24bit);
  TPxMaskView Zoom;
  Zoom.SW = Zoom.SH = 10;
  Zoom.DW = Zoom.DH = 20;
  // Both dash colours are red, so only the border's place matters. Mask columns 2..7 become 4..15,
  // which puts (4, 8) on the left border and (8, 8) inside, still black as the bitmap was made.
  M.DrawOutline(Big.Canvas(), Zoom, clRed, clRed, 0);
  EXPECT_EQ(Big.Canvas()->GetPixel(4, 8), TColor(clRed));
  EXPECT_EQ(Big.Canvas()->GetPixel(8, 8), TColor(clBlack));
}

TEST(PxMask, OuterDarknessAndInvertedDrawing) {
  TPxMask M;
  M.Allocate(4, 1, 1);
  M.SetPixel(1, 0, 1);
  M.SetPixel(2, 0, 1);
  TPxMaskView View;
  View.SW = 4;
  View.SH = 1;
  View.DW = 4;
  View.DH = 1;
  TBitmap Bmp(4, 1, pf24bit);
  Bmp.Canvas()->Brush().Color = RGB(200, 100, 51);
  Bmp.Canvas()->FillRect(TRect(0, 0, 4, 1));
  // At 50 each channel is halved. Pixel 2 is darkened although it is selected, because its right
  // neighbour is not; pixel 1 has an unselected left neighbour and keeps its colour.
  M.SetOuterDarkness(50);
  M.DrawOuterDarkness(&Bmp, View);
  EXPECT_EQ(Bmp.Canvas()->GetPixel(0, 0), RGB(100, 50, 26)); // 25.5 rounds to even
  EXPECT_EQ(Bmp.Canvas()->GetPixel(1, 0), RGB(200, 100, 51));
  EXPECT_EQ(Bmp.Canvas()->GetPixel(2, 0), RGB(100, 50, 26)); // right neighbour unselected
  // A value of -1 changes from dimming to a checker pattern. Pixel 2 has an even x like pixel 0,
  // so its staying white comes from the selection and not from the pattern.
  M.SetOuterDarkness(-1);
  TBitmap Checker(4, 1, pf24bit);
  Checker.Canvas()->Brush().Color = clWhite;
  Checker.Canvas()->FillRect(TRect(0, 0, 4, 1));
  M.DrawOuterDarkness(&Checker, View);
  EXPECT_EQ(Checker.Canvas()->GetPixel(0, 0), RGB(97, 97, 97));
  EXPECT_EQ(Checker.Canvas()->GetPixel(3, 0), TColor(clWhite)); // odd: left
  EXPECT_EQ(Checker.Canvas()->GetPixel(2, 0), TColor(clWhite)); // selected

  TBitmap Inv(4, 1, pf24bit);
  Inv.Canvas()->Brush().Color = clWhite;
  Inv.Canvas()->FillRect(TRect(0, 0, 4, 1));
  M.DrawInverted(Inv.Canvas(), TRect(0, 0, 4, 1), TRect(0, 0, 4, 1));
  EXPECT_EQ(Inv.Canvas()->GetPixel(1, 0), TColor(clBlack));
  EXPECT_EQ(Inv.Canvas()->GetPixel(0, 0), TColor(clWhite));
}
