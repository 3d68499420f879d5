/*
 * Checks the border effects on small solid images by reading single pixels at the edges of frames,
 * bands and shadows. Most tests build a fixture, switch on the wanted options and run
 * DrawBorderEffects, which may enlarge the attached bitmap, so sizes are checked before or along
 * with the pixels. The fixture's yellow background differs from the frame colours, which shows
 * where transparency was merged and whether the background was put back. Sepia toning, corner
 * transparency and page counts are called directly, without the engine.
 */
#include <gtest/gtest.h>

#include "PxTestUtils.h"
#include "imagecore/BorderEffects.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/ImgProc.h"

namespace {

// TColor keeps red in the lowest byte and blue in the third, so 0x0000FF is red and 0x00FFFF is
// yellow.
constexpr TColor Grey = 0x808080, Red = 0x0000FF, Blue = 0xFF0000, Green = 0x00FF00, Yellow = 0x00FFFF;

// Everything off: each test switches on what it shows.
TBorderOptions NoBorder() {
  TBorderOptions O;
  O.Frame1 = O.BorderShadow = false;
  return O;
}

// Proc holds a pointer to B, so B is declared first and outlives it. Automatic undo is off because
// these tests look only at pixels and sizes.
struct TFixture {
  TPxBitmap B;
  TImgProc Proc;
  TFixture(int W, int H, TColor Fill = Grey) {
    MakeBitmap(B, W, H, pxRGB24);
    // Fill takes the colour converted by ColorToRGB, whereas SetBackground below takes the TColor
    // as it is.
    B.Fill(ColorToRGB(Fill));
    Proc.SetAutoUndo(false);
    Proc.SetAttachedBitmap(&B);
    Proc.SetBackground(Yellow);
  }
  TPxPixelBGR24 At(int X, int Y) { return B.GetPixelAsRGB(X, Y); }
};

// Unpacks a TColor into the pixel type that At returns, so that the two can be compared.
TPxPixelBGR24 Px(TColor C) {
  return PxBGR(GetRValue(C), GetGValue(C), GetBValue(C));
}

} // namespace

TEST(BorderEffects, ThreeOuterFramesNestAroundTheImage) {
  TFixture F(100, 100);
  TBorderOptions O = NoBorder();
  O.Frame1 = O.Frame2 = O.Frame3 = true; // default widths 10, 1 and 2
  O.F1C = Red;
  O.F2C = Blue;
  O.F3C = Green;
  DrawBorderEffects(&F.Proc, O);
  // The widths add up to 13 on each side: 100 + 2 x 13 = 126. Red covers 0..9, blue 10, green
  // 11..12 and the image 13..112, then the same order runs back outwards.
  ASSERT_EQ(F.B.GetWidth(), 126);
  ASSERT_EQ(F.B.GetHeight(), 126);
  EXPECT_EQ(F.At(0, 0), Px(Red));
  EXPECT_EQ(F.At(9, 60), Px(Red));
  EXPECT_EQ(F.At(10, 10), Px(Blue));
  EXPECT_EQ(F.At(11, 11), Px(Green));
  EXPECT_EQ(F.At(12, 100), Px(Green));
  EXPECT_EQ(F.At(13, 13), Px(Grey));
  EXPECT_EQ(F.At(112, 112), Px(Grey));
  EXPECT_EQ(F.At(113, 113), Px(Green));
  EXPECT_EQ(F.At(125, 125), Px(Red));
  EXPECT_EQ(F.Proc.Background(), Yellow); // restored
  EXPECT_FALSE(F.B.HasAlphaChannel());
}

TEST(BorderEffects, InnerFrameOutlinesAndFadeBand) {
  const struct {
    int Fade;
    TPxPixelBGR24 Band; // pixel (5, 50), inside the 20-pixel band
  } Cases[] = {
      {0, Px(Grey)},   // outlines only
      {100, Px(Blue)}, // the band becomes the fade colour
  };
  for (const auto &C : Cases) {
    TFixture F(100, 80);
    TBorderOptions O = NoBorder();
    O.InFrame = true;
    // The band takes the outer 20 pixels and the outline the next two, 20 and 21. On the far side
    // the outline starts at 100 - 1 - 20 = 79 and 80 - 1 - 20 = 59.
    O.InFD = 20;
    O.InFW = 2;
    O.InFC = Red;
    O.InFO = C.Fade;
    O.InFFC = Blue;
    DrawBorderEffects(&F.Proc, O);
    // An inner frame is painted over the image and adds no size.
    ASSERT_EQ(F.B.GetWidth(), 100);
    EXPECT_EQ(F.At(5, 50), C.Band) << C.Fade;
    EXPECT_EQ(F.At(20, 20), Px(Red)) << C.Fade;
    EXPECT_EQ(F.At(21, 40), Px(Red)) << C.Fade;
    EXPECT_EQ(F.At(79, 59), Px(Red)) << C.Fade;
    EXPECT_EQ(F.At(22, 22), Px(Grey)) << C.Fade;
    EXPECT_FALSE(F.B.HasAlphaChannel());
  }
  // 30 percent: alpha 178 (178.5 rounded to even) over black.
  TFixture F(60, 60, 0xFFFFFF);
  TBorderOptions O = NoBorder();
  O.InFrame = true;
  O.InFD = 5;
  O.InFO = 30;
  O.InFFC = 0;
  DrawBorderEffects(&F.Proc, O);
  // White keeps 178 of 255 parts over the black fade colour, which leaves 178. The centre lies
  // outside the 5-pixel band and stays white.
  EXPECT_EQ(F.At(2, 30), PxBGR(178, 178, 178));
  EXPECT_EQ(F.At(30, 30), PxBGR(255, 255, 255));
}

TEST(BorderEffects, DeepOrLargeInnerFramesStayInBounds) {
  // An outline inset by half the size or more is not drawn.
  TFixture Small(30, 30);
  TBorderOptions O = NoBorder();
  O.InFrame = true;
  // An inset of 15 from both sides of a 30-pixel image leaves no room for the outline.
  O.InFD = 15;
  O.InFW = 3;
  O.InFC = Red;
  O.InFO = 0;
  DrawBorderEffects(&Small.Proc, O);
  for (int Y = 0; Y < 30; ++Y)
    for (int X = 0; X < 30; ++X)
      ASSERT_EQ(Small.At(X, Y), Px(Grey)) << X << "," << Y;

  // A fade band deeper than half the image covers it all and writes nothing outside.
  TFixture Tiny(10, 10);
  // O still carries the red outline of width 3; at inset 20 in a 10-pixel image it must not show
  // through the blue.
  O.InFD = 20;
  O.InFO = 100;
  O.InFFC = Blue;
  DrawBorderEffects(&Tiny.Proc, O);
  ASSERT_EQ(Tiny.B.GetWidth(), 10);
  for (int Y = 0; Y < 10; ++Y)
    for (int X = 0; X < 10; ++X)
      ASSERT_EQ(Tiny.At(X, Y), Px(Blue)) << X << "," << Y;
}

TEST(BorderEffects, ShadowEnlargesAndEverythingOffKeepsTheImage) {
  TFixture Off(20, 10);
  Off.B.GetAlphaChannel()->Fill(0); // an existing alpha channel is merged onto the background
  DrawBorderEffects(&Off.Proc, NoBorder());
  EXPECT_EQ(Off.B.GetWidth(), 20);
  EXPECT_FALSE(Off.B.HasAlphaChannel());
  // With alpha 0 nothing of the grey is left, so the merge shows the pure background.
  EXPECT_EQ(Off.At(3, 3), Px(Yellow));

  TFixture S(40, 30);
  TBorderOptions O = NoBorder();
  O.BorderShadow = true;
  O.ShadowBK = Green;
  DrawBorderEffects(&S.Proc, O);
  EXPECT_GT(S.B.GetWidth(), 40);
  EXPECT_GT(S.B.GetHeight(), 30);
  EXPECT_FALSE(S.B.HasAlphaChannel());
  EXPECT_EQ(S.At(S.B.GetWidth() - 1, 0), Px(Green)); // the corner away from the shadow

  TFixture Empty(1, 1);
  TBorderOptions All;
  DrawBorderEffects(&Empty.Proc, All);
  // A 1 x 1 image keeps its size even with the default options, although the first frame alone
  // would make it 1 + 2 x 10 = 21 wide.
  EXPECT_EQ(Empty.B.GetWidth(), 1);
}

TEST(BorderEffects, SepiaTonesTheRectangleOnly) {
  TPxBitmap B;
  MakeBitmap(B, 6, 4, pxRGB24);
  B.Fill(0xFFFFFF);
  // FillRect includes its right and bottom coordinates, so 0..5 is the whole row. ApplySepia
  // excludes them, which is why bottom 3 stops after row 2.
  B.FillRect(0, 0, 5, 0, 0);              // a black top row
  ApplySepia(&B, 0, 0, 99, 3, 40, 40, 8); // right edge limited to the image, row 3 left out
  EXPECT_EQ(B.GetPixelAsRGB(0, 0), PxBGR(8, 8, 8));
  const TPxPixelBGR24 W = B.GetPixelAsRGB(5, 1); // hue 40, saturation 0.4, value 1, then + 8
  // Before the 8 is added, red is 255, blue 255 x 0.6 = 153 and green 153 + 102 x 40 / 60 = 221.
  // Red would pass 255 and is limited.
  EXPECT_EQ(W.r, 255);
  EXPECT_NEAR(W.g, 229, 1);
  EXPECT_NEAR(W.b, 161, 1);
  EXPECT_EQ(B.GetPixelAsRGB(5, 3), PxBGR(255, 255, 255));
  TPxBitmap Gray;
  MakeBitmap(Gray, 2, 2, px8Gray);
  Gray.Fill(200);
  ApplySepia(&Gray, 0, 0, 2, 2, 40, 40, 8);
  // An 8-bit grey image cannot hold a tone and is left unchanged.
  EXPECT_EQ(Gray.GetPixel8(1, 1), 200);
}

TEST(BorderEffects, CornerColourBecomesTransparent) {
  TPxBitmap B;
  MakeBitmap(B, 4, 3, pxRGB24);
  B.Fill(ColorToRGB(Green));
  B.FillRect(1, 1, 1, 1, ColorToRGB(Red));
  MakeCornerColorTransparent(&B);
  ASSERT_TRUE(B.HasAlphaChannel());
  EXPECT_EQ(B.GetAlpha(0, 0), 0);
  EXPECT_EQ(B.GetAlpha(3, 2), 0);
  EXPECT_EQ(B.GetAlpha(1, 1), 255);
  // An image with alpha already is left alone.
  B.SetAlpha(1, 1, 7);
  // The corner at (0, 0) now has the colour of pixel (1, 1), yet the alpha of 7 there must survive
  // the second call.
  B.FillRect(0, 0, 0, 0, ColorToRGB(Red));
  MakeCornerColorTransparent(&B);
  EXPECT_EQ(B.GetAlpha(1, 1), 7);
  TPxBitmap Empty;
  // A bitmap without pixels has no corner to read; the call must return without creating an alpha
  // channel.
  MakeCornerColorTransparent(&Empty);
  EXPECT_FALSE(Empty.HasAlphaChannel());
}

TEST(BorderEffects, PageCounts) {
  // Only the count belonging to the file type matters, and a count of 0 still means one page. A
  // TIFF with a GIF count of 5 has one page, and a JPEG has one whatever both counts say.
  const struct {
    int Type, Tiff, Gif, Pages;
  } Cases[] = {
      {ioTIFF, 1, 0, 1}, {ioTIFF, 3, 0, 3}, {ioTIFF, 0, 5, 1}, {ioGIF, 0, 1, 1},
      {ioGIF, 0, 2, 2},  {ioGIF, 4, 0, 1},  {ioJPEG, 3, 3, 1},
  };
  for (const auto &C : Cases) {
    TIOParamsVals P(nullptr);
    P.FILETYPE = C.Type;
    P.TIFF_IMAGECOUNT = C.Tiff;
    P.GIF_IMAGECOUNT = C.Gif;
    EXPECT_EQ(GetImagePageCount(P), C.Pages) << C.Type << " " << C.Tiff << " " << C.Gif;
  }
}
