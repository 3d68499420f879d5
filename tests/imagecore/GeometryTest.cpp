// Mirrors, quarter turns, EXIF orientation, canvas size, resampling and crop.
#include <string>

#include <gtest/gtest.h>

#include "OpsTestUtils.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxExifOrientation.h"
#include "imagecore/PxFlip.h"
#include "imagecore/Resample.h"

namespace {

// Checks the operations that move, resize or resample pixels, through TImgProc and through the
// free functions FlipBitmap and ApplyExifOrientation. The mirror, turn and crop tests share one
// path: build a bitmap, keep a copy, run the operation in place, then compare the result with the
// copy by a map from old to new coordinates. The size tests compare against hand-written bytes,
// sizes or colours instead. Undo entries count as part of the result, so several tests also check
// captions and entry counts.
std::string Name(TPxPixelFormatId F, const std::string &What) {
  return What + " format " + std::to_string(F);
}

// Where a quarter-turn count (counter-clockwise) puts pixel (X, Y) of a W x H image.
void Turned(int Turns, int W, int H, int X, int Y, int &NX, int &NY) {
  // Brings the count into 0..3, negative input included: -5 leaves remainder -1, and adding 4
  // gives 3, so five clockwise turns equal three counter-clockwise ones.
  Turns = ((Turns % 4) + 4) % 4;
  NX = X;
  NY = Y;
  for (int I = 0; I < Turns; ++I) {
    const int T = NX;
    NX = NY;
    // One counter-clockwise turn sends (X, Y) to (Y, W - 1 - X): in a 5 x 3 image the top right
    // pixel (4, 0) goes to (0, 0). T keeps the old X, which the line above has overwritten.
    NY = W - 1 - T;
    // A turned image has its sides exchanged, so the next turn must subtract from the new width.
    std::swap(W, H);
  }
}

} // namespace

TEST(Flip, EveryFormatAndAlpha) {
  for (TPxPixelFormatId F : AllFormats())
    for (int Direction : {0, 1}) {
      // Width 10: a 1-bit row of two bytes whose second is half padding.
      TPxBitmap B;
      MakeDistinct(B, 10, 3, F, true);
      // The flip works in place, so the source pixels have to be copied before it runs.
      auto Old = CopyOf(B);
      TImgProc P;
      P.SetAttachedBitmap(&B);
      P.Flip(Direction);
      ExpectMapped(
          *Old, B, 10, 3,
          [Direction](int X, int Y, int &NX, int &NY) {
            NX = Direction == 0 ? 9 - X : X;
            NY = Direction == 1 ? 2 - Y : Y;
          },
          Name(F, "Flip " + std::to_string(Direction)));
      EXPECT_EQ(P.GetUndoCaption(0), "Flip");
    }
}

TEST(Flip, OneBitRowOfTenPixels) {
  TPxBitmap B;
  // The set pixels 0 and 8 must land at 9 and 1, so each one crosses from one byte of the row to
  // the other.
  MakeFrom(B, 10, 1, px1Bit, {1, 0, 0, 0, 0, 0, 0, 0, 1, 0});
  FlipBitmap(&B, 0);
  EXPECT_EQ(PixelBytes(B), (std::vector<int>{0, 1, 0, 0, 0, 0, 0, 0, 0, 1}));
  // The bits after the last pixel stay clear.
  EXPECT_EQ(B.GetScanline(0)[1] & 0x3F, 0);
}

TEST(Rotate, MultiplesOf90AreQuarterTurnsInEveryFormat) {
  for (TPxPixelFormatId F : AllFormats())
    for (int Angle = -450; Angle <= 450; Angle += 90) {
      if (Angle == 0)
        continue;
      TPxBitmap B;
      // Unequal sides make a wrong turn direction or a missed exchange of width and height
      // visible.
      MakeDistinct(B, 5, 3, F, true);
      auto Old = CopyOf(B);
      TImgProc P;
      P.SetAttachedBitmap(&B);
      P.Rotate(Angle, true, 2, -1);
      const int Turns = Angle / 90;
      // The remainder of a negative odd count is -1, so the test is for non-zero, not for 1.
      const bool Swap = Turns % 2 != 0;
      ExpectMapped(
          *Old, B, Swap ? 3 : 5, Swap ? 5 : 3,
          [Turns](int X, int Y, int &NX, int &NY) { Turned(Turns, 5, 3, X, Y, NX, NY); },
          Name(F, "Rotate " + std::to_string(Angle)));
      // The caption keeps the angle as it was passed: 450 is recorded as "Rotate 450", though the
      // pixels move as for 90.
      EXPECT_EQ(P.GetUndoCaption(0), QString("Rotate %1").arg(Angle));
    }
}

// The maps are written for a 2 x 3 image, so 1 - X and 2 - Y are the mirrored coordinates. Value
// 6, for example, sends (0, 0) to (2, 0), a clockwise quarter turn. 0 and 9 lie outside the EXIF
// range 1..8 and must leave the image alone.
TEST(ExifOrientation, EveryValueOnDistinctPixels) {
  // Orientation -> where pixel (x, y) of a W x H image goes.
  const std::vector<std::pair<int, TPixelMap>> Cases = {
      {0, [](int X, int Y, int &NX, int &NY) { NX = X, NY = Y; }},
      {1, [](int X, int Y, int &NX, int &NY) { NX = X, NY = Y; }},
      {2, [](int X, int Y, int &NX, int &NY) { NX = 1 - X, NY = Y; }},
      {3, [](int X, int Y, int &NX, int &NY) { NX = 1 - X, NY = 2 - Y; }},
      {4, [](int X, int Y, int &NX, int &NY) { NX = X, NY = 2 - Y; }},
      {5, [](int X, int Y, int &NX, int &NY) { NX = Y, NY = X; }},
      {6, [](int X, int Y, int &NX, int &NY) { NX = 2 - Y, NY = X; }},
      {7, [](int X, int Y, int &NX, int &NY) { NX = 2 - Y, NY = 1 - X; }},
      {8, [](int X, int Y, int &NX, int &NY) { NX = Y, NY = 1 - X; }},
      {9, [](int X, int Y, int &NX, int &NY) { NX = X, NY = Y; }},
  };
  for (TPxPixelFormatId F : {px1Bit, px16Gray, pxRGB24})
    for (bool Alpha : {false, true})
      for (const auto &[Orientation, Map] : Cases) {
        TPxBitmap B;
        MakeDistinct(B, 2, 3, F, Alpha);
        auto Old = CopyOf(B);
        ApplyExifOrientation(&B, Orientation);
        // Only 5 to 8 include a quarter turn and therefore exchange the sides.
        const bool Swap = Orientation >= 5 && Orientation <= 8;
        ExpectMapped(*Old, B, Swap ? 3 : 2, Swap ? 2 : 3, Map,
                     Name(F, "orientation " + std::to_string(Orientation) + (Alpha ? " alpha" : "")));
      }
}

TEST(ImageResize, CanvasSizes) {
  TPxBitmap B;
  MakeFrom(B, 2, 2, px8Gray, {1, 2, 3, 4});
  TImgProc P;
  P.SetAttachedBitmap(&B);
  P.SetBackground(0x00FFFFFF);
  // The old pixels end up in the right half of the top two rows. The last argument is thus no row
  // offset: with 1 as an offset, the first row would be all 255.
  P.ImageResize(4, 3, 2, 1);
  EXPECT_EQ(P.GetUndoCaption(0), "ImageResize 4,3");
  EXPECT_EQ(PixelBytes(B), (std::vector<int>{255, 255, 1, 2, 255, 255, 3, 4, 255, 255, 255, 255}));
  // Zero and negative sizes change and record nothing.
  P.ClearUndo();
  for (auto [W, H] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{-3, 5}})
    P.ImageResize(W, H, 0, 0);
  EXPECT_EQ(B.GetWidth(), 4);
  EXPECT_EQ(P.UndoCount(), 0);
  // A single pixel is cleared to the background first.
  TPxBitmap One;
  MakeFrom(One, 1, 1, pxRGB24, {10, 20, 30});
  P.SetAttachedBitmap(&One);
  // The colour holds blue in the high byte, so 0x00030201 reads back as the bytes 3, 2, 1 in blue,
  // green, red order.
  P.SetBackground(0x00030201);
  P.ImageResize(2, 1, 0, 0);
  EXPECT_EQ(PixelBytes(One), (std::vector<int>{3, 2, 1, 3, 2, 1}));
}

TEST(Resample, SizesAndEntries) {
  TPxBitmap B;
  MakePhoto(B, 400, 200);
  TImgProc P;
  P.SetAttachedBitmap(&B);
  P.SetUndoLimit(10);
  TPxBitmap T;
  // A side of -1 follows from the other one and the aspect ratio: 100 * 400 / 200 = 200.
  P.ResampleTo(&T, -1, 100, rfTriangle);
  EXPECT_EQ(T.GetWidth(), 200);
  EXPECT_EQ(T.GetHeight(), 100);
  // Zero for both sides means the source size.
  P.ResampleTo(&T, 0, 0, rfNone);
  EXPECT_EQ(T.GetWidth(), 400);
  EXPECT_EQ(T.GetHeight(), 200);
  // -30 is not treated like -1: the width becomes 30, where the aspect ratio would give 14.
  P.ResampleTo(&T, -30, 7, rfNone);
  EXPECT_EQ(T.GetWidth(), 30);
  // Both negative: nothing, but the entry is there.
  TPxBitmap None;
  P.ResampleTo(&None, -1, -1, rfNone);
  EXPECT_TRUE(None.IsEmpty());
  // Each of the four ResampleTo calls left an entry, although they write to another bitmap and the
  // last one produced nothing.
  EXPECT_EQ(P.UndoCount(), 4);
  EXPECT_EQ(P.GetUndoCaption(0), "Resample -1,-1");
  P.Resample(-1, -1, rfNone);
  EXPECT_EQ(B.GetWidth(), 400);
  P.Resample(100, -1, rfLanczos3);
  EXPECT_EQ(B.GetWidth(), 100);
  EXPECT_EQ(B.GetHeight(), 50);
}

TEST(Resample, TransparentPixelsTurnGreyFirst) {
  TPxBitmap B;
  MakeFrom(B, 2, 2, pxRGB24, {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255});
  B.GetAlphaChannel()->SetPixel8(1, 1, 0);
  B.GetAlphaChannel()->SetFull(false);
  TImgProc P;
  P.SetAttachedBitmap(&B);
  P.Resample(4, 4, rfTriangle);
  ASSERT_TRUE(B.HasAlphaChannel());
  EXPECT_EQ(B.GetAlphaChannel()->GetPixel8(3, 3), 0);
  // The hidden red of source pixel (1, 1) was replaced by grey 128 before filtering, and this
  // corner of the target is fed by that pixel alone.
  EXPECT_EQ(B.GetPixelRGB24(3, 3), PxBGR(128, 128, 128));
  EXPECT_EQ(B.GetAlphaChannel()->GetPixel8(0, 0), 255);
}

TEST(Resample, FilteredInEveryFormat) {
  // Filtering used to leave the target of most formats unwritten (black).
  for (TPxPixelFormatId F : AllFormats()) {
    TPxBitmap B;
    MakeBitmap(B, 4, 4, F);
    // Writes the same level, 200, in each format's own scale: 0xC8 per channel, 200 / 255 for
    // floats, 200 * 257 = 51400 for 16-bit grey.
    B.Fill(F == pxRGB24 || F == pxCMYK || F == pxRGB48 ? 0x00C8C8C8
           : F == px32f                                ? 200 / 255.0
           : F == px16Gray                             ? 51400
                                                       : 200);
    if (F == px8Palette)
      B.SetPaletteColor(200, PxBGR(200, 200, 200));
    // A 1-bit pixel can't hold 200, so it is filled with 1 and expected to read back as 255.
    if (F == px1Bit)
      B.Fill(1);
    TImgProc P;
    P.SetAttachedBitmap(&B);
    P.Resample(6, 6, rfTriangle);
    // Filtering can produce colours a palette or a single bit can't express, so these two formats
    // come back as pxRGB24.
    const TPxPixelFormatId Want = F == px1Bit || F == px8Palette ? pxRGB24 : F;
    EXPECT_EQ(B.GetPixelFormat(), Want) << F;
    EXPECT_EQ(B.GetWidth(), 6);
    const TPxPixelBGR24 C = B.GetPixelAsRGB(3, 3);
    EXPECT_NEAR(C.g, F == px1Bit ? 255 : 200, 2) << F;
  }
}

TEST(Crop, ClipsToTheImage) {
  TPxBitmap B;
  MakeDistinct(B, 4, 3, pxRGB24, true);
  auto Old = CopyOf(B);
  TImgProc P;
  P.SetAttachedBitmap(&B);
  P.SetUndoLimit(10);
  // Right and bottom are inclusive, so 0, 0, 3, 2 covers the whole 4 x 3 image. Nothing is cut
  // off, yet an entry is recorded.
  P.Crop(0, 0, 3, 2);
  EXPECT_EQ(P.UndoCount(), 1);
  EXPECT_EQ(P.GetUndoCaption(0), "Crop");
  EXPECT_EQ(Rows(B), Rows(*Old));
  // Reaching past the edges keeps only what lies inside; no black grows in.
  P.Crop(2, -5, 10, 1);
  ASSERT_EQ(B.GetWidth(), 2);
  ASSERT_EQ(B.GetHeight(), 2);
  for (int Y = 0; Y < 2; ++Y)
    for (int X = 0; X < 2; ++X) {
      // The rectangle was clipped to columns 2..3 and rows 0..1, which is why old pixels are read
      // two columns further right.
      EXPECT_EQ(PixelAt(B, X, Y), PixelAt(*Old, X + 2, Y));
      EXPECT_EQ(B.GetAlphaChannel()->GetPixel8(X, Y), Old->GetAlphaChannel()->GetPixel8(X + 2, Y));
    }
  // Reversed or outside rectangles change and record nothing.
  const int Entries = P.UndoCount();
  P.Crop(1, 0, 0, 1);
  P.Crop(0, 1, 1, 0);
  P.Crop(5, 5, 9, 9);
  EXPECT_EQ(B.GetWidth(), 2);
  EXPECT_EQ(P.UndoCount(), Entries);
}
