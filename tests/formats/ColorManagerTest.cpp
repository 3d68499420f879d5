// The colour manager's conversions on their edge values.

#include <gtest/gtest.h>

#include "formats/psd/GraphicColor.h"

namespace {

TColorManager Manager(TColorScheme In, int Bits, int Samples, uint8_t Flags) {
  TColorManager M;
  M.SetInputScheme(In);
  M.SetInputSampleBits(Bits);
  M.SetInputSampleCount(Samples);
  M.SetOutputScheme(SchemeBGR);
  M.SetOutputSampleCount(3);
  M.InputFlags = Flags;
  return M;
}

} // namespace

TEST(ColorManager, EdgeValues) {
  uint8_t Out[12] = {};
  // CMYK after the reader's inversion: K full is black; C full is blue 255, green 255, red 0.
  TColorManager C = Manager(SchemeCMYK, 8, 4, 0);
  const uint8_t Cmyk[8] = {0, 0, 0, 255, 255, 0, 0, 0};
  C.ConvertPixelRow({Cmyk}, Out, 2, 0xFF);
  EXPECT_EQ(Out[0] | Out[1] | Out[2], 0);
  EXPECT_EQ(Out[3], 255);
  EXPECT_EQ(Out[4], 255);
  EXPECT_EQ(Out[5], 0);

  // 16-bit big-endian 0xFF80 with byte swapping: 254.
  TColorManager R = Manager(SchemeRGB, 16, 3, FlagSwapBytes);
  const uint8_t Rgb16[6] = {0xFF, 0x80, 0, 0, 0, 0};
  R.ConvertPixelRow({Rgb16}, Out, 1, 0xFF);
  EXPECT_EQ(Out[2], 254);

  // Lab: L byte 255 with percent and offset flags, a and b 128: white.
  TColorManager L = Manager(SchemeLab, 8, 3, FlagLabPercent | FlagLabOffset);
  const uint8_t Lab[3] = {255, 128, 128};
  L.ConvertPixelRow({Lab}, Out, 1, 0xFF);
  EXPECT_EQ(Out[0], 255);
  EXPECT_EQ(Out[1], 255);
  EXPECT_EQ(Out[2], 255);

  // Mask 0x55 converts every second pixel, starting with the second; the others stay.
  TColorManager P = Manager(SchemeRGB, 8, 3, 0);
  const uint8_t Planes[3][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
  std::fill(std::begin(Out), std::end(Out), 0xEE);
  P.ConvertPixelRow({Planes[0], Planes[1], Planes[2]}, Out, 4, 0x55);
  EXPECT_EQ(Out[0], 0xEE);
  EXPECT_EQ(Out[3], 9); // second pixel: blue from its own third-plane sample
  EXPECT_EQ(Out[5], 1); // red from the first plane's first sample (unconverted pixels take none)
  EXPECT_EQ(Out[6], 0xEE);

  TColorManager Bad;
  EXPECT_THROW(Bad.SetInputSampleCount(0), EColorConversionError);
  EXPECT_THROW(Bad.SetInputSampleBits(17), EColorConversionError);
  Bad.SetInputScheme(SchemeGrey);
  EXPECT_THROW(Bad.PickRowConverter(), EColorConversionError);
  Bad.SetInputScheme(SchemeCMY);
  const uint8_t Any[4] = {};
  EXPECT_THROW(Bad.ConvertPixelRow({Any}, Out, 1, 0xFF), EColorConversionError);
}

TEST(ColorManager, PalettesAndFormats) {
  TColorManager M;
  M.SetOutputSampleBits(1);
  M.SetOutputSampleCount(1);
  const QList<QRgb> Ramp = M.MakeGreyRamp(true);
  ASSERT_EQ(Ramp.size(), 2);
  EXPECT_EQ(Ramp[0], qRgb(255, 255, 255));
  EXPECT_EQ(M.BitmapFormatFor(TColorManager::sideOutput), pf1bit);
  M.SetOutputSampleBits(8);
  M.SetOutputSampleCount(4);
  EXPECT_EQ(M.BitmapFormatFor(TColorManager::sideOutput), pf32bit);
  M.SetOutputSampleCount(2);
  EXPECT_EQ(M.BitmapFormatFor(TColorManager::sideOutput), pfCustom);
}
