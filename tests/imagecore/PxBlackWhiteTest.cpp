// Black and white by dither and threshold, grey histogram, mean colour, colour reduction.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PxTestUtils.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxBlackWhite.h"

namespace {

void FillRGB(TPxBitmap &B, const TPxPixelBGR24 &C) {
  for (int Y = 0; Y < B.GetHeight(); ++Y)
    for (int X = 0; X < B.GetWidth(); ++X)
      *B.GetPixelRGB24Address(X, Y) = C;
}

// White pixels of the 8 x 8 block at (BX, BY).
int WhiteInBlock(TPxBitmap &B, int BX, int BY) {
  int N = 0;
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < 8; ++X)
      N += B.GetPixel1Bit(BX * 8 + X, BY * 8 + Y) ? 1 : 0;
  return N;
}

std::string BlockRow(TPxBitmap &B, int Y) {
  std::string S;
  for (int X = 0; X < 8; ++X)
    S += B.GetPixel1Bit(X, Y) ? '#' : '.';
  return S;
}

} // namespace

TEST(PxBlackWhite, OrderedDitherCounts) {
  struct Case {
    TPxPixelFormatId Format;
    double Fill;
    int White; // per aligned 8 x 8 block
  };
  const Case Cases[] = {
      {px8Gray, 128, 32},        // level 32: the matrix entries 0..31
      {px32f, 0.5, 31},          // Trunc(127.5) shr 2 = 31
      {px8Gray, 255, 64},        // white stays white
      {px16Gray, 251 * 256, 64}, // 251 and up counts as white
      {pxRGB24, 0xFBFBFB, 64},   // (251, 251, 251)
      {pxRGB24, 0xFFFFFA, 63},   // (250, 255, 255): grey 253, level 63, dithered
      {pxRGB24, 0x000000, 0},
  };
  for (const Case &C : Cases) {
    TPxBitmap B;
    MakeBitmap(B, 16, 16, C.Format);
    B.Fill(C.Fill);
    B.SetBlackWhiteConversion(0);
    B.ConvertTo(px1Bit);
    for (int BY = 0; BY < 2; ++BY)
      for (int BX = 0; BX < 2; ++BX)
        EXPECT_EQ(WhiteInBlock(B, BX, BY), C.White) << int(C.Format) << " " << C.Fill;
  }
  // The platform-free worker for 24-bit images is the same dither.
  TPxBitmap W;
  MakeBitmap(W, 16, 8, pxRGB24);
  FillRGB(W, PxBGR(255, 255, 250));
  DitherToBW(&W);
  ASSERT_EQ(W.GetPixelFormat(), px1Bit);
  EXPECT_EQ(WhiteInBlock(W, 1, 0), 63);
  EXPECT_FALSE(W.GetPixel1Bit(7, 0)); // entry 63 is at row 7, column 0 of the matrix
}

TEST(PxBlackWhite, DitherBlockBitForBit) {
  // Grey 132 gives level 33: white where the matrix entry (row x mod 8, column y mod 8) is below 33.
  const char *Expected[8] = {"#.#.#.#.", "##.#.#.#", "#.#.#.#.", ".#.#.#.#",
                             "#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#"};
  TPxBitmap B;
  MakeBitmap(B, 8, 8, pxRGB24);
  FillRGB(B, PxBGR(132, 132, 132));
  DitherToBW(&B);
  for (int Y = 0; Y < 8; ++Y)
    EXPECT_EQ(BlockRow(B, Y), Expected[Y]) << "row " << Y;
}

TEST(PxBlackWhite, Thresholds) {
  // Fixed: grey 127 black, 128 white.
  TPxBitmap G, Mono;
  MakeBitmap(G, 2, 1, px8Gray);
  G.SetPixel8(0, 0, 127);
  G.SetPixel8(1, 0, 128);
  ConvertToBlackWhite(&G, &Mono, 128);
  ASSERT_EQ(Mono.GetPixelFormat(), px1Bit);
  EXPECT_FALSE(Mono.GetPixel1Bit(0, 0));
  EXPECT_TRUE(Mono.GetPixel1Bit(1, 0));

  // Mean (-1): half black, half 200 grey: the mean 100 splits them.
  TPxBitmap C;
  MakeBitmap(C, 4, 1, pxRGB24);
  for (int X = 0; X < 4; ++X)
    *C.GetPixelRGB24Address(X, 0) = X < 2 ? PxBGR(0, 0, 0) : PxBGR(200, 200, 200);
  C.SetAlpha(3, 0, 10);
  EXPECT_EQ(BlackWhiteThreshold(&C, BWThresholdMean), 100);
  std::vector<int> Progress;
  ThresholdToMono(&C, BWThresholdMean, [&](QObject *, int Per) { Progress.push_back(Per); });
  ASSERT_EQ(C.GetPixelFormat(), px1Bit);
  EXPECT_FALSE(C.GetPixel1Bit(1, 0));
  EXPECT_TRUE(C.GetPixel1Bit(2, 0));
  EXPECT_EQ(C.GetAlpha(3, 0), 10);
  EXPECT_EQ(Progress, std::vector<int>{66}); // Trunc(1 * 100 / 1.5)

  // Maximum entropy: two clusters, 45..55 and 195..205; the score ln(a) + ln(22 - a) of the a
  // levels below peaks first at 56.
  TPxBitmap Bimodal;
  MakeBitmap(Bimodal, 22, 1, px8Gray);
  for (int X = 0; X < 22; ++X)
    Bimodal.SetPixel8(X, 0, static_cast<uint8_t>(X < 11 ? 45 + X : 195 + X - 11));
  EXPECT_EQ(BlackWhiteThreshold(&Bimodal, BWThresholdMaxEntropy), 56);
  ConvertToBlackWhite(&Bimodal, &Mono, BWThresholdMaxEntropy);
  for (int X = 0; X < 22; ++X)
    EXPECT_EQ(Mono.GetPixel1Bit(X, 0), X >= 11) << X;

  // A flat image scores nothing above 0: all white.
  TPxBitmap Flat;
  MakeBitmap(Flat, 9, 3, pxRGB24);
  FillRGB(Flat, PxBGR(10, 10, 10));
  EXPECT_EQ(BlackWhiteThreshold(&Flat, BWThresholdMaxEntropy), BWThresholdMaxEntropy);
  ThresholdToMono(&Flat, BWThresholdMaxEntropy);
  for (int Y = 0; Y < 3; ++Y)
    for (int X = 0; X < 9; ++X)
      EXPECT_TRUE(Flat.GetPixel1Bit(X, Y));

  // ThresholdToMono and DitherToBW leave other formats alone.
  TPxBitmap Other;
  MakeBitmap(Other, 2, 2, px8Gray);
  ThresholdToMono(&Other, 10);
  DitherToBW(&Other);
  EXPECT_EQ(Other.GetPixelFormat(), px8Gray);
}

TEST(PxBlackWhite, HistogramAndMeanColor) {
  // One pixel per format: the grey level each counts as.
  struct Case {
    TPxPixelFormatId Format;
    double Fill;
    int Level;
  };
  const Case Cases[] = {{px8Gray, 77, 77},       {px16Gray, 0x4DFF, 0x4D}, {px32f, 0.999, 254},
                        {pxRGB24, 0x1E140A, 18}, {pxCMYK, 0x0000FF, 53},   {pxRGB48, 0x1E140A, 18},
                        {px1Bit, 1, 255}};
  for (const Case &C : Cases) {
    TPxBitmap B;
    MakeBitmap(B, 3, 1, C.Format);
    B.Fill(C.Fill);
    int64_t Counts[256];
    GreyHistogram(&B, Counts);
    EXPECT_EQ(Counts[C.Level], 3) << int(C.Format);
  }
  // Mean: per row the sums div the width, then div the height.
  TPxBitmap M;
  MakeBitmap(M, 2, 2, pxRGB24);
  *M.GetPixelRGB24Address(0, 0) = PxBGR(0, 7, 0);
  *M.GetPixelRGB24Address(1, 0) = PxBGR(101, 7, 0);
  *M.GetPixelRGB24Address(0, 1) = PxBGR(1, 7, 255);
  *M.GetPixelRGB24Address(1, 1) = PxBGR(2, 7, 255);
  EXPECT_EQ(MeanColor(&M), PxBGR(25, 7, 127)); // red (50 + 1) div 2, not 104 / 4
  TPxBitmap G;
  MakeBitmap(G, 2, 1, px16Gray);
  G.SetPixel16(0, 0, 0x1000);
  G.SetPixel16(1, 0, 0x3000);
  EXPECT_EQ(MeanColor(&G), PxBGR(0x20, 0x20, 0x20));
  TPxBitmap Empty;
  EXPECT_EQ(MeanColor(&Empty), PxBGR(0, 0, 0));
}

TEST(PxBlackWhite, QuantizeRGB24KeepsTheFormat) {
  TPxBitmap B;
  MakeBitmap(B, 30, 3, pxRGB24);
  for (int X = 0; X < 30; ++X)
    for (int Y = 0; Y < 3; ++Y)
      *B.GetPixelRGB24Address(X, Y) = PxBGR(static_cast<uint8_t>(X * 8), static_cast<uint8_t>(Y * 100), 40);
  QuantizeRGB24(&B, 4);
  ASSERT_EQ(B.GetPixelFormat(), pxRGB24);
  std::set<uint32_t> Seen;
  for (int X = 0; X < 30; ++X)
    for (int Y = 0; Y < 3; ++Y) {
      const TPxPixelBGR24 C = B.GetPixelRGB24(X, Y);
      Seen.insert(C.r << 16 | C.g << 8 | C.b);
    }
  EXPECT_LE(Seen.size(), 4u);
  EXPECT_GE(Seen.size(), 2u);
}
