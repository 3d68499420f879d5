// The grey level of a colour and the two-colour detection of the format writers.

#include <gtest/gtest.h>

#include "imagecore/PxBitmap.h"
#include "imagecore/PxColorRoutines.h"

TEST(PxColorRoutines, PixelToGray) {
  EXPECT_EQ(PixelToGray(0xFF0000), 53); // red: 255 * 21 div 100
  EXPECT_EQ(PixelToGray(0x00FF00), 181);
  EXPECT_EQ(PixelToGray(0x0000FF), 20);
  EXPECT_EQ(PixelToGray(0xFFFFFF), 255);
}

TEST(PxColorRoutines, TwoColorBitmapToMono) {
  // White on black: black is colour 1 and bit 0, white bit 1.
  TPxBitmap B(10, 3, pxRGB24);
  B.Fill(0x000000);
  *B.GetPixelRGB24Address(4, 1) = PxBGR(255, 255, 255);
  TPxPixelBGR24 C1, C2;
  auto M = TwoColorBitmapToMono(&B, C1, C2);
  ASSERT_TRUE(M);
  EXPECT_EQ(M->GetPixelFormat(), px1Bit);
  EXPECT_EQ(C1, PxBGR(0, 0, 0));
  EXPECT_EQ(C2, PxBGR(255, 255, 255));
  EXPECT_TRUE(M->GetPixel1Bit(4, 1));
  EXPECT_FALSE(M->GetPixel1Bit(0, 0));
  // The darker colour met second: bits and colours are exchanged.
  B.Fill(0xFFFFFF);
  *B.GetPixelRGB24Address(9, 2) = PxBGR(0, 0, 200);
  M = TwoColorBitmapToMono(&B, C1, C2);
  ASSERT_TRUE(M);
  EXPECT_EQ(C1, PxBGR(0, 0, 200));
  EXPECT_FALSE(M->GetPixel1Bit(9, 2));
  EXPECT_TRUE(M->GetPixel1Bit(0, 0));
  // Equal greys keep the order of appearance: blue 255 and red 97 both give 20.
  B.Fill(0xFF0000); // TColor blue
  *B.GetPixelRGB24Address(1, 0) = PxBGR(97, 0, 0);
  M = TwoColorBitmapToMono(&B, C1, C2);
  ASSERT_TRUE(M);
  EXPECT_EQ(C1, PxBGR(0, 0, 255));
  EXPECT_TRUE(M->GetPixel1Bit(1, 0));
  // One colour, three colours: none.
  B.Fill(0x123456);
  EXPECT_FALSE(TwoColorBitmapToMono(&B, C1, C2));
  *B.GetPixelRGB24Address(0, 0) = PxBGR(1, 1, 1);
  *B.GetPixelRGB24Address(0, 2) = PxBGR(2, 2, 2);
  EXPECT_FALSE(TwoColorBitmapToMono(&B, C1, C2));
  // Any format: a grey image.
  TPxBitmap G(2, 1, px8Gray);
  G.SetPixel8(0, 0, 200);
  G.SetPixel8(1, 0, 10);
  M = TwoColorBitmapToMono(&G, C1, C2);
  ASSERT_TRUE(M);
  EXPECT_EQ(C1, PxBGR(10, 10, 10));
  EXPECT_TRUE(M->GetPixel1Bit(0, 0));
  EXPECT_FALSE(M->GetPixel1Bit(1, 0));
}
