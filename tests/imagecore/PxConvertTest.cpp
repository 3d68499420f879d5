// Conversion of TPxBitmap between pixel formats.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "PxTestUtils.h"
#include "imagecore/PxBitmap.h"
#include "platform/Bitmap.h"
#include "platform/base/Exceptions.h"

namespace {

using Values = std::vector<double>;

// A pixel as numbers: px1Bit {bit}; px8Palette {index, R, G, B of its entry}; px8Gray, px16Gray,
// px32f {value}; pxRGB24 and pxRGB48 {R, G, B}; pxCMYK the four stored bytes.
void SetPixel(TPxBitmap &B, int X, int Y, const Values &V) {
  // V[I] is read only when a case asks for it, so a one-value pixel works for the grey formats
  // while pxRGB24 needs three values. The cast from double drops fractions and is defined only if
  // the result fits the type, so cells must keep to 0..255 here and 0..65535 for U16.
  auto U8 = [&](int I) { return static_cast<uint8_t>(V[I]); };
  auto U16 = [&](int I) { return static_cast<uint16_t>(V[I]); };
  switch (B.GetPixelFormat()) {
  case px1Bit: B.SetPixel1Bit(X, Y, V[0] != 0); break;
  case px8Palette:
    // The index alone carries no colour, so the entry it names is overwritten as well. Two pixels
    // written with the same index therefore share the colour of the later call.
    B.SetPixel8(X, Y, U8(0));
    B.SetPaletteColor(U8(0), PxBGR(U8(1), U8(2), U8(3)));
    break;
  case px8Gray: B.SetPixel8(X, Y, U8(0)); break;
  case px16Gray: B.SetPixel16(X, Y, U16(0)); break;
  case pxRGB24: *B.GetPixelRGB24Address(X, Y) = PxBGR(U8(0), U8(1), U8(2)); break;
  case px32f: B.SetPixelFloat(X, Y, static_cast<float>(V[0])); break;
  // The first value goes to the lowest byte: {255, 0, 0, 255} becomes 0xFF0000FF. The fourth is
  // widened to uint32_t before the shift, because 255 << 24 does not fit a signed int. GetPixel
  // unpacks in the same order.
  case pxCMYK: B.SetPixelCMYK(X, Y, U8(0) | U8(1) << 8 | U8(2) << 16 | uint32_t(U8(3)) << 24); break;
  case pxRGB48: B.SetPixelRGB48(X, Y, TPxPixelRGB48{U16(0), U16(1), U16(2)}); break;
  default: break;
  }
}

// Reads back the layout SetPixel takes, so source and expected values in the tables can be written
// alike. A bitmap without a format gives an empty list, which ExpectValues reports as a size
// mismatch.
Values GetPixel(TPxBitmap &B, int X, int Y) {
  switch (B.GetPixelFormat()) {
  case px1Bit: return {B.GetPixel1Bit(X, Y) ? 1.0 : 0.0};
  case px8Palette: {
    const int I = B.GetPixel8(X, Y);
    const TPxPixelBGR24 C = B.GetPaletteColor(I);
    // The index and the looked-up colour are both returned, so a conversion that picks the right
    // colour under the wrong index still fails.
    return {double(I), double(C.r), double(C.g), double(C.b)};
  }
  case px8Gray: return {double(B.GetPixel8(X, Y))};
  case px16Gray: return {double(B.GetPixel16(X, Y))};
  case pxRGB24: {
    const TPxPixelBGR24 C = B.GetPixelRGB24(X, Y);
    return {double(C.r), double(C.g), double(C.b)};
  }
  case px32f: return {double(B.GetPixelFloat(X, Y))};
  case pxCMYK: {
    const uint32_t V = B.GetPixelCMYK(X, Y);
    return {double(V & 255), double((V >> 8) & 255), double((V >> 16) & 255), double(V >> 24)};
  }
  case pxRGB48: {
    const TPxPixelRGB48 C = B.GetPixelRGB48(X, Y);
    return {double(C.r), double(C.g), double(C.b)};
  }
  default: return {};
  }
}

void ExpectValues(const Values &Got, const Values &Expected, const char *What) {
  // A failed ASSERT leaves only this helper, and the calling test runs on. It has to come before
  // the loop, which would otherwise index past the end of a shorter Expected.
  ASSERT_EQ(Got.size(), Expected.size()) << What;
  for (size_t I = 0; I < Got.size(); ++I)
    EXPECT_NEAR(Got[I], Expected[I], 1e-6) << What << " channel " << I;
}

// One conversion of a single pixel. Src and Expected follow the layout of their own format, so
// their lengths may differ: From px1Bit holds one number, To px8Palette four.
struct TCell {
  TPxPixelFormatId From;
  Values Src;
  TPxPixelFormatId To;
  Values Expected;
};

// The format value indexes the table directly and unchecked, so the strings must stay in the order
// of the enumeration and F must lie in 0..8.
const char *Name(TPxPixelFormatId F) {
  static const char *Names[] = {"none",  "1bit",  "palette", "gray8", "gray16",
                                "rgb24", "float", "cmyk",    "rgb48"};
  return Names[F];
}

} // namespace

TEST(PxConvert, ConversionMatrix) {
  // Expected values worked out from the conversion rules: grey (R*21 + G*71 + B*8) div 100,
  // 16-bit grey (R*54484 + G*183241 + B*19275) div 1000 or (R*212 + G*713 + B*75) div 1000,
  // float grey (R*0.2126 + G*0.7152 + B*0.0722) / 255, x 257, shr 8, truncation, the CMYK
  // complements. Into px1Bit the pixel at (0, 0) meets matrix entry 0: white from level 1.
  const Values RGB = {10, 20, 30};
  // Worked cells: RGB {10, 20, 30} gives grey (210 + 1420 + 240) / 100 = 18 and 16-bit grey
  // 4787910 / 1000 = 4787. In pxCMYK the last byte is the largest channel, 30, and the others are
  // scaled by it: 10 * 255 / 30 = 85, 20 * 255 / 30 = 170, 255. Black is stored with 1 there, not
  // 0. Into px1Bit the switch lies between 8-bit levels 3 and 4, hence the neighbours 1023 and
  // 1024, and 0.0155 * 255 = 3.95 against 0.0157 * 255 = 4.004.
  const TCell Cells[] = {
      {px1Bit, {1}, px8Palette, {1, 255, 255, 255}},
      {px1Bit, {0}, px8Palette, {0, 0, 0, 0}},
      {px1Bit, {1}, px8Gray, {255}},
      {px1Bit, {1}, px16Gray, {65535}},
      {px1Bit, {1}, pxRGB24, {255, 255, 255}},
      {px1Bit, {1}, px32f, {1}},
      {px1Bit, {0}, px32f, {0}},
      {px1Bit, {1}, pxCMYK, {255, 255, 255, 255}},
      {px1Bit, {0}, pxCMYK, {0, 0, 0, 1}},
      {px1Bit, {1}, pxRGB48, {65535, 65535, 65535}},

      {px8Palette, {5, 10, 20, 30}, px1Bit, {1}},
      {px8Palette, {5, 10, 20, 30}, px8Gray, {18}},
      {px8Palette, {5, 10, 20, 30}, px16Gray, {4787}},
      {px8Palette, {5, 10, 20, 30}, pxRGB24, RGB},
      {px8Palette, {5, 10, 20, 30}, px32f, {18.596 / 255}},
      {px8Palette, {5, 10, 20, 30}, pxCMYK, {85, 170, 255, 30}},
      {px8Palette, {5, 10, 20, 30}, pxRGB48, {2570, 5140, 7710}},

      {px8Gray, {3}, px1Bit, {0}},
      {px8Gray, {4}, px1Bit, {1}},
      {px8Gray, {200}, px8Palette, {200, 200, 200, 200}},
      {px8Gray, {255}, px16Gray, {65535}},
      {px8Gray, {200}, pxRGB24, {200, 200, 200}},
      {px8Gray, {200}, px32f, {200 / 255.0}},
      {px8Gray, {200}, pxCMYK, {255, 255, 255, 200}},
      {px8Gray, {200}, pxRGB48, {51400, 51400, 51400}},

      {px16Gray, {1023}, px1Bit, {0}},
      {px16Gray, {1024}, px1Bit, {1}},
      {px16Gray, {300}, px8Palette, {1, 1, 1, 1}},
      {px16Gray, {300}, px8Gray, {1}},
      {px16Gray, {65535}, px8Gray, {255}},
      {px16Gray, {300}, pxRGB24, {1, 1, 1}},
      {px16Gray, {300}, px32f, {300 / 65535.0}},
      {px16Gray, {300}, pxCMYK, {255, 255, 255, 1}},
      {px16Gray, {300}, pxRGB48, {300, 300, 300}},

      {pxRGB24, RGB, px1Bit, {1}},
      {pxRGB24, RGB, px8Palette, {0, 10, 20, 30}},
      {pxRGB24, RGB, px8Gray, {18}},
      {pxRGB24, RGB, px16Gray, {4787}},
      {pxRGB24, RGB, px32f, {18.596 / 255}},
      {pxRGB24, RGB, pxCMYK, {85, 170, 255, 30}},
      {pxRGB24, {255, 255, 255}, pxCMYK, {255, 255, 255, 255}},
      {pxRGB24, {0, 0, 0}, pxCMYK, {0, 0, 0, 1}},
      {pxRGB24, {255, 0, 0}, pxCMYK, {255, 0, 0, 255}},
      {pxRGB24, RGB, pxRGB48, {2570, 5140, 7710}},

      {px32f, {0.0155}, px1Bit, {0}},
      {px32f, {0.0157}, px1Bit, {1}},
      {px32f, {0.999}, px8Palette, {254, 254, 254, 254}},
      {px32f, {0.999}, px8Gray, {254}},
      {px32f, {0.999}, px16Gray, {65469}},
      {px32f, {0.999}, pxRGB24, {254, 254, 254}},
      {px32f, {0.999}, pxCMYK, {255, 255, 255, 254}},
      {px32f, {0.999}, pxRGB48, {65469, 65469, 65469}},
      // Values outside 0..1 are clamped rather than wrapped round.
      {px32f, {1.5}, px8Gray, {255}},
      {px32f, {-0.5}, px16Gray, {0}},

      {pxCMYK, {255, 0, 0, 255}, px1Bit, {1}},
      {pxCMYK, {255, 0, 0, 255}, px8Palette, {0, 255, 0, 0}},
      {pxCMYK, {255, 0, 0, 255}, px8Gray, {53}},
      {pxCMYK, {255, 0, 0, 255}, px16Gray, {13893}},
      {pxCMYK, {255, 0, 0, 255}, pxRGB24, {255, 0, 0}},
      {pxCMYK, {255, 255, 255, 255}, pxRGB24, {255, 255, 255}},
      {pxCMYK, {0, 0, 0, 1}, pxRGB24, {0, 0, 0}},
      {pxCMYK, {255, 0, 0, 255}, px32f, {0.2126}},
      {pxCMYK, {255, 0, 0, 255}, pxRGB48, {65535, 0, 0}},

      {pxRGB48, {4660, 43981, 32768}, px1Bit, {1}},
      {pxRGB48, {4660, 43981, 32768}, px8Palette, {0, 18, 171, 128}},
      {pxRGB48, {4660, 43981, 32768}, px8Gray, {135}},
      {pxRGB48, {4660, 43981, 32768}, px16Gray, {34803}},
      {pxRGB48, {4660, 43981, 32768}, pxRGB24, {18, 171, 128}},
      {pxRGB48, {4660, 43981, 32768}, px32f, {0.5332686397058823}},
      {pxRGB48, {4660, 43981, 32768}, pxCMYK, {26, 255, 190, 171}},
  };
  for (const TCell &C : Cells) {
    const std::string What = std::string(Name(C.From)) + " -> " + Name(C.To);
    TPxBitmap B;
    MakeBitmap(B, 1, 1, C.From);
    // The px1Bit thresholds in the table hold for this mode at position (0, 0), so it is set
    // before ConvertTo and the bitmap is one pixel in size.
    B.SetBlackWhiteConversion(0);
    SetPixel(B, 0, 0, C.Src);
    B.ConvertTo(C.To);
    // The format is asserted first because GetPixel chooses its layout by it; after a wrong format
    // the channel comparison would say nothing useful.
    ASSERT_EQ(B.GetPixelFormat(), C.To) << What;
    ExpectValues(GetPixel(B, 0, 0), C.Expected, What.c_str());
  }
}

TEST(PxConvert, RoundTripsAndWholeRows) {
  // 16-bit grey back to 8 bits; 24-bit through CMYK and back; a file-stored image of several
  // rows keeps every pixel in place.
  TempFolderScope Tmp;
  // Declared after Tmp and so destroyed before it: the image lets go of its file while the
  // temporary folder setting is still in place.
  TPxBitmap B;
  MakeBitmap(B, 7, 5, pxRGB24, 0);
  // Guards the purpose of the test: with the pixels in memory the checks below could pass without
  // a single file-stored row being converted.
  ASSERT_EQ(B.Location(), pxTempFile);
  for (int Y = 0; Y < 5; ++Y)
    for (int X = 0; X < 7; ++X)
      SetPixel(B, X, Y, {double(X * 36), double(Y * 60), 255});
  // Red reaches at most 6 * 36 = 216 and green 4 * 60 = 240, so blue at 255 is the largest channel
  // in every pixel. A smaller maximum would make the scaling round, and the exact comparison below
  // would fail.
  B.ConvertTo(pxCMYK);
  B.ConvertTo(pxRGB24); // blue stays 255, so K' is 255 and the complements come back exactly
  for (int Y = 0; Y < 5; ++Y)
    for (int X = 0; X < 7; ++X)
      ExpectValues(GetPixel(B, X, Y), {double(X * 36), double(Y * 60), 255}, "cmyk round trip");
  // Going through pxRGB48 selects the 212/713/75 weights for the grey step; straight from pxRGB24
  // the 54484/183241/19275 set would apply.
  B.ConvertTo(pxRGB48);
  B.ConvertTo(px16Gray);
  B.ConvertTo(px8Gray);
  for (int Y = 0; Y < 5; ++Y)
    for (int X = 0; X < 7; ++X) {
      // Each 8-bit channel is widened by 257, so 255 becomes 65535, and the division comes once,
      // after the sum. For X = 1, Y = 1: (9252 * 212 + 15420 * 713 + 4915125) / 1000 = 17871, and
      // 17871 >> 8 = 69.
      const int W = (X * 36 * 257 * 212 + Y * 60 * 257 * 713 + 65535 * 75) / 1000;
      EXPECT_EQ(B.GetPixel8(X, Y), W >> 8) << X << "," << Y;
    }
}

TEST(PxConvert, AlphaChannelSurvivesEveryConversion) {
  const TPxPixelFormatId Formats[] = {px1Bit, px8Palette, px8Gray, px16Gray, pxRGB24, px32f, pxCMYK, pxRGB48};
  for (TPxPixelFormatId From : Formats)
    for (TPxPixelFormatId To : Formats) {
      // Equal formats are left out, which leaves 56 ordered pairs. Pixel colours are not set or
      // compared here; only the alpha channel counts.
      if (From == To)
        continue;
      TPxBitmap B;
      MakeBitmap(B, 3, 2, From);
      B.SetAlpha(2, 1, 77);
      B.SetAlpha(0, 0, 5);
      B.ConvertTo(To);
      ASSERT_TRUE(B.HasAlphaChannel()) << Name(From) << " -> " << Name(To);
      EXPECT_EQ(B.GetAlpha(2, 1), 77) << Name(From) << " -> " << Name(To);
      EXPECT_EQ(B.GetAlpha(0, 0), 5);
      // This pixel's alpha was never set, so it must still read as opaque after the conversion.
      EXPECT_EQ(B.GetAlpha(1, 1), 255);
    }
}

TEST(PxConvert, ConvertPixelsFromMovesAlphaAndMayChangeTheSource) {
  TPxBitmap Src, Dst;
  MakeBitmap(Src, 2, 1, pxCMYK);
  SetPixel(Src, 1, 0, {255, 0, 0, 255});
  Src.SetAlpha(1, 0, 9);
  MakeBitmap(Dst, 2, 1, px8Gray);
  Dst.ConvertPixelsFrom(&Src);
  // The call may rewrite its argument: this CMYK source is left as pxRGB24, so a caller that still
  // needs the original pixels must copy them first. The grey then comes from red alone, 255 * 21 /
  // 100 = 53.
  EXPECT_EQ(Src.GetPixelFormat(), pxRGB24); // converted on the way
  EXPECT_FALSE(Src.HasAlphaChannel());
  EXPECT_EQ(Dst.GetPixel8(1, 0), 53);
  EXPECT_EQ(Dst.GetAlpha(1, 0), 9);

  // Different sizes, or a destination in a platform bitmap: nothing at all.
  TPxBitmap Small, Platform;
  MakeBitmap(Small, 1, 1, px8Gray);
  Small.SetPixel8(0, 0, 99);
  // The first call moved the alpha channel out of Src, so a new one is created here. Its survival
  // shows that the refused calls below returned before taking anything.
  Src.SetAlpha(0, 0, 1);
  Small.ConvertPixelsFrom(&Src);
  EXPECT_EQ(Small.GetPixel8(0, 0), 99);
  EXPECT_TRUE(Src.HasAlphaChannel());
  // Asking for the platform bitmap before Allocate is what puts the pixels there. The size equals
  // that of Src, so the location is the only reason left for the refusal.
  Platform.GetVclBitmap();
  Platform.Allocate(2, 1, px8Gray);
  ASSERT_EQ(Platform.Location(), pxTBitmap);
  Platform.ConvertPixelsFrom(&Src);
  EXPECT_TRUE(Src.HasAlphaChannel());
}

TEST(PxConvert, SameFormatKeepsThePixels) {
  TPxBitmap B;
  MakeBitmap(B, 2, 2, px8Gray);
  B.Fill(42);
  B.ConvertTo(px8Gray);
  EXPECT_EQ(B.GetPixel8(1, 1), 42);
  B.SetPixelFormat(px8Gray);
  EXPECT_EQ(B.GetPixel8(0, 0), 42);
  EXPECT_THROW(B.ConvertTo(pxNoFormat), EInvalidArgument);
  // Nine is one past the last format, pxRGB48. Both bad values must be rejected before the pixels
  // are touched, which the last check confirms.
  EXPECT_THROW(B.ConvertTo(static_cast<TPxPixelFormatId>(9)), EInvalidArgument);
  EXPECT_EQ(B.GetPixel8(0, 0), 42);
}

TEST(PxConvert, PaletteSizeFollowsQuantizeColors) {
  TPxBitmap B;
  MakeBitmap(B, 4, 1, pxRGB24);
  const Values Colors[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 0, 0}};
  for (int X = 0; X < 4; ++X)
    SetPixel(B, X, 0, Colors[X]);
  // Three entries are just enough for the distinct colours, which are numbered by first
  // appearance: red 0, green 1, blue 2. The second red reuses entry 0.
  B.SetQuantizeColors(3);
  B.ConvertTo(px8Palette);
  EXPECT_EQ(B.GetPixel8(0, 0), 0);
  EXPECT_EQ(B.GetPixel8(2, 0), 2);
  EXPECT_EQ(B.GetPixel8(3, 0), 0);
  EXPECT_EQ(B.GetPaletteColor(1), PxBGR(0, 255, 0));

  // 300 colours and a wish for 1024: the 256-entry palette gets the nearest of 256 colours.
  TPxBitmap M;
  MakeBitmap(M, 300, 1, pxRGB24);
  for (int X = 0; X < 300; ++X)
    SetPixel(M, X, 0, {double(X % 20 * 13), double(X / 20 * 17), 90});
  M.SetQuantizeColors(1024);
  M.ConvertTo(px8Palette);
  for (int X = 0; X < 300; ++X) {
    const TPxPixelBGR24 C = M.GetPixelAsRGB(X, 0);
    // Red moves in steps of 13 and green in steps of 17, so a tolerance of 12 allows a merged
    // colour but not a shift by a whole step.
    EXPECT_NEAR(C.r, X % 20 * 13, 12) << X;
    EXPECT_NEAR(C.g, X / 20 * 17, 12) << X;
  }
}

TEST(PxConvert, PlatformBitmapPairs) {
  // 1-bit to 24-bit and back in the platform bitmap itself.
  TBitmap Platform(10, 3, pf1bit);
  TPxBitmap B;
  // The container works on the caller's bitmap, so each format change below must show in Platform
  // as well as in B.
  B.EncapsulateTBitmap(&Platform, true);
  B.SetPixel1Bit(3, 1, true);
  B.SetAlpha(3, 1, 40);
  B.SetPixelFormat(pxRGB24);
  EXPECT_EQ(Platform.PixelFormat(), pf24bit);
  EXPECT_EQ(B.GetPixelFormat(), pxRGB24);
  EXPECT_EQ(B.GetPixelRGB24(3, 1), PxBGR(255, 255, 255));
  EXPECT_EQ(B.GetPixelRGB24(4, 1), PxBGR(0, 0, 0));
  EXPECT_EQ(B.GetAlpha(3, 1), 40);
  B.SetBlackWhiteConversion(1);
  B.SetPixelFormat(px1Bit);
  EXPECT_EQ(Platform.PixelFormat(), pf1bit);
  EXPECT_TRUE(B.GetPixel1Bit(3, 1));
  EXPECT_FALSE(B.GetPixel1Bit(4, 1));

  // Another pair goes through memory: 24-bit to 8-bit grey, pixels converted.
  TPxBitmap C;
  C.GetVclBitmap();
  C.Allocate(3, 1, pxRGB24);
  ASSERT_EQ(C.Location(), pxTBitmap);
  *C.GetPixelRGB24Address(1, 0) = PxBGR(10, 20, 30);
  C.SetPixelFormat(px8Gray);
  EXPECT_EQ(C.GetPixelFormat(), px8Gray);
  EXPECT_EQ(C.GetPixel8(1, 0), 18);
  C.SetPixelFormat(px16Gray); // the platform bitmap keeps 8 bits
  EXPECT_EQ(C.GetPixelFormat(), px8Gray);
  EXPECT_EQ(C.GetPixel8(1, 0), 18);
  C.SetPixelFormat(px8Palette);
  // The colour is looked up through the pixel's index, so the test does not depend on which
  // palette entry holds grey 18.
  EXPECT_EQ(C.GetPaletteColor(C.GetPixel8(1, 0)), PxBGR(18, 18, 18));

  // Formats the platform bitmap cannot hold: refused, nothing changed.
  try {
    C.SetPixelFormat(pxCMYK);
    // FAIL returns from the test instead of throwing, so the handler below cannot swallow it.
    FAIL() << "no exception";
  } catch (const EInvalidOperation &E) {
    EXPECT_EQ(E.Message(), QStringLiteral("pxCMYK pixel format not allowed when Location=pxTBitmap"));
  }
  EXPECT_EQ(C.GetPixelFormat(), px8Palette);
  EXPECT_EQ(C.GetPaletteColor(C.GetPixel8(1, 0)), PxBGR(18, 18, 18));

  // An empty platform bitmap only takes the format.
  TPxBitmap E;
  E.GetVclBitmap();
  E.SetPixelFormat(px1Bit);
  EXPECT_EQ(E.GetVclBitmap()->PixelFormat(), pf1bit);
  E.SetPixelFormat(pxRGB24);
  EXPECT_EQ(E.GetVclBitmap()->PixelFormat(), pf24bit);
}
