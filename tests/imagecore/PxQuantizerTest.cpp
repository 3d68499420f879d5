// The colour quantizer: exact colours, grey ramps, palette copies and the box quantizer.
#include <vector>

#include <gtest/gtest.h>

#include "PxTestUtils.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxQuantizer.h"
#include "platform/base/Exceptions.h"

namespace {

constexpr TPxPixelBGR24 Unset = {1, 2, 3}; // marks palette entries the quantizer must not touch

std::vector<TPxPixelBGR24> Palette(int N) {
  return std::vector<TPxPixelBGR24>(static_cast<size_t>(N), Unset);
}

void Put(TPxBitmap &B, int X, int Y, uint8_t R, uint8_t G, uint8_t Bl) {
  *B.GetPixelRGB24Address(X, Y) = PxBGR(R, G, Bl);
}

} // namespace

TEST(PxQuantizer, ExactColoursInFirstSeenOrder) {
  TPxBitmap B;
  MakeBitmap(B, 3, 2, pxRGB24);
  Put(B, 0, 0, 9, 9, 1);
  Put(B, 1, 0, 200, 0, 0);
  Put(B, 2, 0, 9, 9, 1);
  Put(B, 0, 1, 0, 0, 0);
  Put(B, 1, 1, 200, 0, 0);
  Put(B, 2, 1, 0, 50, 60);
  auto Pal = Palette(4);
  TPxQuantizer Q(&B, 4, Pal.data());
  EXPECT_FALSE(Q.Gray());
  EXPECT_EQ(Pal[0], PxBGR(9, 9, 1));
  EXPECT_EQ(Pal[1], PxBGR(200, 0, 0));
  EXPECT_EQ(Pal[2], PxBGR(0, 0, 0));
  EXPECT_EQ(Pal[3], PxBGR(0, 50, 60));
  EXPECT_EQ(Q.RGBIndex(PxBGR(0, 50, 60)), 3);
  EXPECT_EQ(Q.RGBIndex(PxBGR(200, 0, 0)), 1);
  EXPECT_EQ(Q.RGBIndex(PxBGR(1, 1, 1)), -1);

  // 300 colours fit an exact palette of 1024: 300 entries, the rest untouched.
  TPxBitmap Many;
  MakeBitmap(Many, 300, 1, pxRGB24);
  for (int X = 0; X < 300; ++X)
    Put(Many, X, 0, static_cast<uint8_t>(X), static_cast<uint8_t>(X >> 8), 7);
  auto Big = Palette(1024);
  TPxQuantizer QM(&Many, 1024, Big.data());
  EXPECT_EQ(Big[299], PxBGR(43, 1, 7));
  EXPECT_EQ(Big[300], Unset);
  EXPECT_EQ(QM.RGBIndex(PxBGR(43, 1, 7)), 299);
}

TEST(PxQuantizer, GreyImagesGetARamp) {
  TPxBitmap G24;
  MakeBitmap(G24, 2, 1, pxRGB24);
  Put(G24, 0, 0, 10, 10, 10);
  Put(G24, 1, 0, 200, 200, 200);
  auto Pal = Palette(4);
  TPxQuantizer Q(&G24, 4, Pal.data());
  EXPECT_TRUE(Q.Gray());
  EXPECT_EQ(Pal[1], PxBGR(64, 64, 64));
  EXPECT_EQ(Pal[3], PxBGR(192, 192, 192));
  EXPECT_EQ(Q.RGBIndex(PxBGR(200, 200, 200)), 3); // Trunc(200 * 4 / 256)
  EXPECT_EQ(Q.RGBIndex(PxBGR(63, 0, 255)), 0);    // the red byte alone
  for (TPxPixelFormatId F : {px1Bit, px8Gray, px16Gray}) {
    TPxBitmap B;
    MakeBitmap(B, 2, 2, F);
    auto P3 = Palette(3);
    TPxQuantizer QG(&B, 3, P3.data());
    EXPECT_TRUE(QG.Gray()) << int(F);
    EXPECT_EQ(P3[1], PxBGR(85, 85, 85)) << int(F); // Trunc(256 / 3 * 1)
    EXPECT_EQ(P3[2], PxBGR(170, 170, 170)) << int(F);
  }
  EXPECT_THROW(TPxQuantizer(&G24, 0, Pal.data()), EInvalidArgument);
}

TEST(PxQuantizer, PaletteImagesKeepTheirPalette) {
  TPxBitmap B;
  MakeBitmap(B, 2, 1, px8Palette);
  for (int I = 0; I < 256; ++I)
    B.SetPaletteColor(I, PxBGR(static_cast<uint8_t>(I), 0, 9));
  B.SetPaletteColor(7, PxBGR(5, 0, 9)); // a duplicate: the first entry wins
  auto Pal = Palette(16);
  TPxQuantizer Q(&B, 16, Pal.data());
  EXPECT_EQ(Pal[15], PxBGR(15, 0, 9));
  EXPECT_EQ(Pal[7], PxBGR(5, 0, 9));
  EXPECT_EQ(Q.RGBIndex(PxBGR(5, 0, 9)), 5);
  EXPECT_EQ(Q.RGBIndex(PxBGR(5, 5, 5)), 256);
}

TEST(PxQuantizer, BoxQuantizerEdgeCases) {
  // One box: its entry is refined to the rounded mean of every pixel.
  TPxBitmap One;
  MakeBitmap(One, 3, 1, pxRGB24);
  Put(One, 0, 0, 10, 20, 30);
  Put(One, 1, 0, 10, 20, 30);
  Put(One, 2, 0, 100, 200, 250);
  auto P1 = Palette(1);
  TPxQuantizer Q1(&One, 1, P1.data());
  EXPECT_EQ(P1[0], PxBGR(40, 80, 103));
  EXPECT_EQ(Q1.RGBIndex(PxBGR(100, 200, 250)), 0);

  // 512 colours in one 5-bit cell cannot be split: one entry, the rest of the palette untouched.
  TPxBitmap Cell;
  MakeBitmap(Cell, 64, 8, pxRGB24);
  for (int I = 0; I < 512; ++I)
    Put(Cell, I % 64, I / 64, static_cast<uint8_t>(I & 7), static_cast<uint8_t>((I >> 3) & 7),
        static_cast<uint8_t>(I >> 6));
  auto P4 = Palette(4);
  TPxQuantizer Q4(&Cell, 4, P4.data());
  EXPECT_EQ(P4[0], PxBGR(4, 4, 4)); // Round(3.5) to even
  EXPECT_EQ(P4[1], Unset);
  EXPECT_EQ(P4[3], Unset);

  // Red cells 0, 1, 30, 31: the first cut leaves two boxes of equal error; the lower one is cut
  // next. Entries: {0}, {30, 31} refined to 244, {1}.
  TPxBitmap Tie;
  MakeBitmap(Tie, 4, 1, pxRGB24);
  const uint8_t Reds[] = {0, 8, 240, 248};
  for (int X = 0; X < 4; ++X)
    Put(Tie, X, 0, Reds[X], 0, 0);
  auto P3 = Palette(3);
  TPxQuantizer Q3(&Tie, 3, P3.data());
  EXPECT_EQ(P3[0], PxBGR(0, 0, 0));
  EXPECT_EQ(P3[1], PxBGR(244, 0, 0));
  EXPECT_EQ(P3[2], PxBGR(8, 0, 0));
  EXPECT_EQ(Q3.RGBIndex(PxBGR(8, 0, 0)), 2);
  EXPECT_EQ(Q3.RGBIndex(PxBGR(248, 0, 0)), 1);
}

TEST(PxQuantizer, AtMost256BoxesForLargerRequests) {
  TPxBitmap B;
  MakeBitmap(B, 50, 40, pxRGB24);
  for (int Y = 0; Y < 40; ++Y)
    for (int X = 0; X < 50; ++X)
      Put(B, X, Y, static_cast<uint8_t>(X * 5), static_cast<uint8_t>(Y * 6),
          static_cast<uint8_t>((X * Y) & 255));
  auto Pal = Palette(1024);
  TPxQuantizer Q(&B, 1024, Pal.data());
  for (int I = 256; I < 1024; ++I)
    ASSERT_EQ(Pal[I], Unset) << I;
  EXPECT_NE(Pal[255], Unset); // 2000 colours fill all 256 boxes
  for (int Y = 0; Y < 40; ++Y)
    for (int X = 0; X < 50; ++X) {
      const int I = Q.RGBIndex(B.GetPixelRGB24(X, Y));
      ASSERT_GE(I, 0);
      ASSERT_LT(I, 256);
    }
}

TEST(PxQuantizer, WideImagesAreAnalysedWhole) {
  // 70000 pixels: red over the first 4464 (70000 mod 65536), then many blues. Every pixel counts.
  TPxBitmap B;
  MakeBitmap(B, 70000, 1, pxRGB24);
  for (int X = 0; X < 70000; ++X)
    if (X < 4464)
      Put(B, X, 0, 255, 0, 0);
    else
      Put(B, X, 0, 0, static_cast<uint8_t>(X & 63), static_cast<uint8_t>(128 + (X & 127)));
  auto Pal = Palette(2);
  TPxQuantizer Q(&B, 2, Pal.data());
  const int Red = Q.RGBIndex(PxBGR(255, 0, 0));
  const int Blue = Q.RGBIndex(B.GetPixelRGB24(50000, 0));
  EXPECT_NE(Red, Blue);
  EXPECT_GT(Pal[Blue].b, 128);
  EXPECT_EQ(Pal[Blue].r, 0);
  EXPECT_EQ(Pal[Red], PxBGR(255, 0, 0));
}
