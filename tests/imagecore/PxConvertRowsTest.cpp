// Row conversions between bit depths, 1-bit expansion, bit inversion and red/blue swaps.
#include <vector>

#include <gtest/gtest.h>

#include "PxTestUtils.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxConvertRows.h"
#include "imagecore/PxQuantizer.h"
#include "platform/Bitmap.h"

namespace {

using Bytes = std::vector<uint8_t>;

} // namespace

TEST(PxConvertRows, ConvertScanlinePairs) {
  const TPxPixelBGR24 Pal[2] = {{1, 2, 3}, {4, 5, 6}};
  TPxBitmap Source; // two colours for the quantizer: index 0 red, 1 green
  MakeBitmap(Source, 2, 1, pxRGB24);
  *Source.GetPixelRGB24Address(0, 0) = PxBGR(255, 0, 0);
  *Source.GetPixelRGB24Address(1, 0) = PxBGR(0, 255, 0);
  TPxQuantizer Q(&Source, 16, nullptr);
  struct Case {
    int SourceBits;
    Bytes Src;
    int Count;
    int DestBits;
    Bytes Expected; // the destination, which starts as 0xFF bytes
    int Written;
  };
  const Case Cases[] = {
      {1, {0xA5, 0xF0}, 12, 1, {0xA5, 0xF0}, 2},
      {4, {0x12, 0x34}, 3, 4, {0x12, 0x34}, 2},
      {8, {1, 2, 3}, 3, 8, {1, 2, 3}, 3},
      {24, {1, 2, 3, 4, 5, 6}, 2, 24, {1, 2, 3, 4, 5, 6}, 6},
      // 3 pixels into a reused row: the nibbles replace what was there; the third byte is not touched.
      {1, {0xA0}, 3, 4, {0x10, 0x10, 0xFF}, 2},
      {1, {0xA0}, 3, 8, {1, 0, 1}, 3},
      {4, {0x1F, 0xA0}, 3, 8, {1, 15, 10}, 3},
      {1, {0x40}, 2, 24, {1, 2, 3, 4, 5, 6}, 6},
      {4, {0x21}, 2, 24, {0, 0, 0, 4, 5, 6}, 6}, // index 2 is outside the palette
      {8, {1, 0, 200}, 3, 24, {4, 5, 6, 1, 2, 3, 0, 0, 0}, 9},
      {8, {1, 0, 1, 1, 0, 0, 0, 0, 7}, 9, 1, {0xB0, 0x80}, 2},
      {24, {0, 255, 0, 0, 0, 255, 0, 255, 0}, 3, 8, {1, 0, 1}, 3},
      {24, {0, 255, 0, 0, 0, 255, 0, 255, 0}, 3, 4, {0x10, 0x10}, 2}, // green, red, green
      {32, {1, 2, 3, 4, 5, 6, 7, 8}, 2, 24, {1, 2, 3, 5, 6, 7}, 6},
      {4, {0x12}, 2, 1, {0xFF}, 0}, // pairs without a conversion write nothing
      {24, {1, 2, 3}, 1, 1, {0xFF}, 0},
      {32, {1, 2, 3, 4}, 1, 8, {0xFF}, 0},
  };
  for (const Case &C : Cases) {
    Bytes Dst(C.Expected.size(), 0xFF);
    const int N = ConvertScanline(C.Src.data(), Dst.data(), C.SourceBits, &Q, 2, Pal, C.Count, C.DestBits);
    EXPECT_EQ(N, C.Written) << C.SourceBits << " -> " << C.DestBits;
    EXPECT_EQ(Dst, C.Expected) << C.SourceBits << " -> " << C.DestBits;
  }
  // 24 to 8 bits without a quantizer: nothing.
  Bytes Dst(1, 0xFF);
  const Bytes Src = {1, 2, 3};
  EXPECT_EQ(ConvertScanline(Src.data(), Dst.data(), 24, nullptr, 0, nullptr, 1, 8), 0);
  EXPECT_EQ(Dst, Bytes{0xFF});
}

TEST(PxConvertRows, ExpandBits) {
  const Bytes Src = {0x81, 0xA0}; // pixels 1 0 0 0 0 0 0 1 | 1 0 1
  Bytes Dst(40, 0x55);
  ExpandBitsToRGB24(Src.data(), Dst.data(), 11);
  Bytes Expected;
  for (int Bit : {1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1})
    Expected.insert(Expected.end(), 3, Bit ? 255 : 0);
  Expected.resize(40, 0x55); // nothing past the last pixel
  EXPECT_EQ(Dst, Expected);

  TPxBitmap Mono, Rgb;
  MakeBitmap(Mono, 10, 2, px1Bit);
  Mono.SetPixel1Bit(9, 1, true);
  ExpandMonoBitmap(&Mono, &Rgb);
  ASSERT_EQ(Rgb.GetPixelFormat(), pxRGB24);
  ASSERT_EQ(Rgb.GetWidth(), 10);
  EXPECT_EQ(Rgb.GetPixelRGB24(9, 1), PxBGR(255, 255, 255));
  EXPECT_EQ(Rgb.GetPixelRGB24(8, 1), PxBGR(0, 0, 0));

  TBitmap TMono(9, 2, pf1bit), TRgb(1, 1, pf8bit);
  TMono.ScanLine(1)[1] = 0x80; // pixel (8, 1)
  ExpandMonoTBitmap(&TMono, &TRgb);
  EXPECT_EQ(TRgb.PixelFormat(), pf24bit);
  ASSERT_EQ(TRgb.Width(), 9);
  EXPECT_EQ(TRgb.ConstScanLine(1)[24], 255);
  EXPECT_EQ(TRgb.ConstScanLine(1)[21], 0);
}

TEST(PxConvertRows, InvertAndSwap) {
  TPxBitmap B;
  MakeBitmap(B, 5, 2, px1Bit);
  B.SetPixel1Bit(2, 1, true);
  InvertBitmapBits(&B);
  EXPECT_FALSE(B.GetPixel1Bit(2, 1));
  EXPECT_TRUE(B.GetPixel1Bit(4, 0));
  EXPECT_EQ(B.GetScanline(0)[3], 0xFF); // alignment bytes too

  Bytes P = {1, 2, 3, 4, 5, 6};
  SwapRedBlue(P.data(), 2);
  EXPECT_EQ(P, (Bytes{3, 2, 1, 6, 5, 4}));
  Bytes Q(6);
  CopySwapRedBlue(Q.data(), P.data(), 2);
  EXPECT_EQ(Q, (Bytes{1, 2, 3, 4, 5, 6}));
  TPxPixelBGR24 R[1] = {{7, 8, 9}};
  SwapRedBlueRecords(R, 1);
  EXPECT_EQ(R[0], (TPxPixelBGR24{9, 8, 7}));
}
