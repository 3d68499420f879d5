// Blend operations of the renderers and the HSL routines they use.
#include <gtest/gtest.h>

#include "imagecore/BlendOps.h"
#include "imagecore/PxColorHSL.h"

namespace {

// Returns only red, which stands for the whole pixel because source and destination are grey and
// the operations run through it treat the channels alike. S and D must lie in 0..255, since the
// casts would wrap other values. The operation writes its result into Dest, the second argument.
int BlendGrey(int Op, int S, int D) {
  TPxPixelBGR24 Dest = PxBGR(uint8_t(D), uint8_t(D), uint8_t(D));
  BlendPixelOperation(PxBGR(uint8_t(S), uint8_t(S), uint8_t(S)), Dest, Op);
  return Dest.r;
}

} // namespace

TEST(BlendOps, InterpolationTable) {
  // The table squeezes 0..255 onto 0..128, so a full source value becomes exactly 128 and 128
  // becomes 64 (128 x 128 / 255 = 64.25).
  EXPECT_EQ(BlendTable[0], 0);
  EXPECT_EQ(BlendTable[255], 128);
  EXPECT_EQ(BlendTable[128], 64);
  for (int I = 1; I < 256; ++I)
    EXPECT_GE(BlendTable[I], BlendTable[I - 1]);
}

TEST(BlendOps, ChannelOperations) {
  // Several rows sit where a plain formula would divide by zero or leave the byte range. Operation
  // 3 with source 0 keeps the destination 77, while source 2 gives 255 div 2 = 127; operation 1
  // turns 200 + 100 into 255.
  const struct {
    int Op, S, D, Expected;
  } Cases[] = {
      {0, 12, 200, 12},    {1, 200, 100, 255},  {2, 30, 100, 70},    {3, 0, 77, 77},      {3, 2, 255, 127},
      {4, 128, 200, 100},  {10, 3, 4, 3},       {11, 0, 0, 1},       {12, 200, 200, 110}, {13, 255, 255, 2},
      {13, 0, 0, 0},       {14, 255, 128, 255}, {15, 100, 100, 78},  {16, 255, 64, 127},  {17, 255, 255, 254},
      {18, 255, 17, 255},  {18, 128, 100, 201}, {19, 0, 99, 0},      {19, 128, 100, 0},   {20, 100, 255, 255},
      {21, 50, 0, 0},      {22, 255, 0, 255},   {23, 0, 255, 255},   {24, 255, 3, 255},   {25, 3, 255, 255},
      {26, 0, 5, 0},       {27, 5, 0, 0},       {28, 100, 100, 0},   {28, 200, 200, 144}, {29, 0, 0, 0},
      {29, 255, 255, 255}, {29, 255, 0, 128},   {30, 200, 100, 244},
  };
  for (const auto &C : Cases)
    EXPECT_EQ(BlendGrey(C.Op, C.S, C.D), C.Expected) << C.Op << " " << C.S << " " << C.D;
}

TEST(BlendOps, SingleChannelsAndRange) {
  const TPxPixelBGR24 S = PxBGR(10, 20, 30), D = PxBGR(40, 50, 60);
  // The operation overwrites its destination, so R is set back to D before each call.
  TPxPixelBGR24 R = D;
  BlendPixelOperation(S, R, 31);
  EXPECT_EQ(R, PxBGR(10, 50, 60));
  R = D;
  BlendPixelOperation(S, R, 32);
  EXPECT_EQ(R, PxBGR(40, 20, 60));
  R = D;
  BlendPixelOperation(S, R, 33);
  EXPECT_EQ(R, PxBGR(40, 50, 30));
  // Numbers outside the known operations, negative ones included, must leave the destination as it
  // was.
  for (int Op : {-1, 38, 1000}) {
    R = D;
    BlendPixelOperation(S, R, Op);
    EXPECT_EQ(R, D) << Op;
  }
}

TEST(BlendOps, HSLOperations) {
  const TPxPixelBGR24 Red = PxBGR(255, 0, 0), Grey128 = PxBGR(128, 128, 128);
  TPxPixelBGR24 R = Grey128;
  BlendPixelOperation(Red, R, 34); // hue of red, saturation 0 of grey: still grey
  EXPECT_EQ(R, Grey128);
  R = Grey128;
  BlendPixelOperation(Red, R, 36); // hue and saturation of red, lightness of grey
  // Lightness 128 / 255 is just above one half, so at full saturation the smallest channel is 2 x
  // 128 / 255 - 1 = 1 / 255, hence 1 instead of 0.
  EXPECT_EQ(R, PxBGR(255, 1, 1));
  R = Grey128;
  BlendPixelOperation(Red, R, 37); // lightness of red (0.5), saturation 0
  EXPECT_EQ(R, PxBGR(128, 128, 128));
  R = PxBGR(0, 0, 255);
  BlendPixelOperation(Red, R, 34); // blue turned to the hue of red
  EXPECT_EQ(R, Red);
}

TEST(BlendOps, EveryPairRunsClean) {
  // Under UBSan: no overflow, no division by zero, no shift of a negative value.
  for (int Op = 0; Op < BlendOperationCount; ++Op)
    for (int S = 0; S < 256; Op >= 34 ? S += 15 : ++S)
      for (int D = 0; D < 256; Op >= 34 ? D += 15 : ++D) {
        // The three channels get different source and destination pairs from one S and D, all
        // within a byte.
        TPxPixelBGR24 R = PxBGR(uint8_t(D), uint8_t(D / 3), uint8_t(255 - D));
        BlendPixelOperation(PxBGR(uint8_t(S), uint8_t(255 - S), uint8_t(S / 2)), R, Op);
      }
}

TEST(PxColorHSL, RoundTripAndWrapping) {
  // Steps of 17 reach both 0 and 255 and give 16 levels per channel, 4096 colours, each of which
  // must come back exactly.
  for (int R = 0; R < 256; R += 17)
    for (int G = 0; G < 256; G += 17)
      for (int B = 0; B < 256; B += 17) {
        double H, S, L;
        const TPxPixelBGR24 C = PxBGR(uint8_t(R), uint8_t(G), uint8_t(B));
        RGBToHSL(C, H, S, L);
        ASSERT_EQ(HSLToRGBPixel(H, S, L), C) << R << " " << G << " " << B;
      }
  double H, S, L;
  RGBToHSL(PxBGR(255, 0, 255), H, S, L); // magenta: h = -1/6 + 1
  EXPECT_NEAR(H, 5.0 / 6, 1e-12);
  // A hue one whole turn lower, about -1/6, must name the same magenta.
  EXPECT_EQ(HSLToRGBPixel(H - 1, S, L), PxBGR(255, 0, 255));
  EXPECT_EQ(HSLToRGBPixel(0, 2, 0.5), PxBGR(255, 0, 0)); // saturation clamped to 1
  EXPECT_EQ(HSLToRGBPixel(0.3, 0, 0.2), PxBGR(51, 51, 51));
}
