// The TIFF reader's edge cases: pages of a multi-page file, thumbnail limits, native pixel
// formats, the 16-bit scale of one writer, forged and undecodable layouts.

#include <gtest/gtest.h>

#include "TiffFixture.h"
#include "TiffLibtiff.h"
#include "formats/tiff/tiflzw.h"

using namespace tifflib;

namespace {

TPage GreyPage(int W, int H, int Seed) {
  TPage P;
  P.W = W;
  P.H = H;
  P.Pixels.resize(size_t(W) * H);
  for (size_t I = 0; I < P.Pixels.size(); ++I)
    P.Pixels[I] = uint8_t(I * 3 + Seed);
  return P;
}

} // namespace

TEST(TiffReadEdge, EachPageOfAThreePageFile) {
  // Each page has its own width and seed, so reading the wrong one shows in both the size and the
  // pixels.
  const QByteArray File = Write({GreyPage(3, 2, 1), GreyPage(5, 4, 2), GreyPage(7, 1, 3)}, true);
  for (int I = 0; I < 3; ++I) {
    TRead R;
    Read(File, R, I);
    ASSERT_FALSE(R.Aborted);
    EXPECT_EQ(R.Pages, 3);
    EXPECT_EQ(R.Params.TIFF_IMAGECOUNT, 3);
    const int Widths[] = {3, 5, 7};
    EXPECT_EQ(R.Bitmap.GetWidth(), Widths[I]);
    EXPECT_EQ(R.Bitmap.GetPixelRGB24(1, 0).g, uint8_t(3 + I + 1));
  }
  // Index 3 is one past the last page. The read fails but still reports how many pages there are.
  TRead Missing;
  Read(File, Missing, 3);
  EXPECT_TRUE(Missing.Aborted);
  EXPECT_EQ(Missing.Pages, 3);
}

TEST(TiffReadEdge, ThumbnailModeLimit) {
  // 500 x 300 has fewer pixels than 400 x 400 (150000 against 160000) and still has to fail, so a
  // limit on the area alone would not pass. A refused page leaves the bitmap with width 0.
  for (auto [W, H, Fails] : {std::tuple{400, 400, false}, std::tuple{500, 300, true}}) {
    TRead R;
    Read(Write({GreyPage(W, H, 0)}), R, 0, false, true, true);
    EXPECT_EQ(R.Aborted, Fails) << W << "x" << H;
    EXPECT_EQ(R.Bitmap.GetWidth(), Fails ? 0 : W);
  }
}

TEST(TiffReadEdge, LookAtMolliSixteenBitGreyIsScaledBySixteen) {
  TPage P;
  P.W = 2;
  P.H = 1;
  P.Bps = 16;
  // Both values fit in 12 bits, so a shift by 4 keeps them within a byte: 0x0FF0 gives 255 and
  // 0x0120 gives 18. The usual shift by 8 gives 15 and 1, which tells the two scales apart.
  const uint16_t V[2] = {0x0FF0, 0x0120};
  P.Pixels.assign(reinterpret_cast<const uint8_t *>(V), reinterpret_cast<const uint8_t *>(V) + 4);
  for (const char *Software : {"Look@Molli v1.1 build 7", "Other"}) {
    P.Software = Software;
    TRead R;
    Read(Write({P}), R);
    const int Shift = Software[0] == 'L' ? 4 : 8;
    EXPECT_EQ(R.Bitmap.GetPixelRGB24(0, 0).r, uint8_t(0x0FF0 >> Shift));
    EXPECT_EQ(R.Bitmap.GetPixelRGB24(1, 0).r, uint8_t(0x0120 >> Shift));
  }
}

TEST(TiffReadEdge, NativePixelFormats) {
  struct TNative {
    int Photometric, Spp, Bps;
    TPxPixelFormatId Format;
  };
  for (const TNative &N : {TNative{PHOTOMETRIC_MINISBLACK, 1, 8, px8Gray}, TNative{PHOTOMETRIC_MINISBLACK, 1, 16, px16Gray},
                           TNative{PHOTOMETRIC_PALETTE, 1, 8, px8Palette}, TNative{PHOTOMETRIC_SEPARATED, 4, 8, pxCMYK},
                           TNative{PHOTOMETRIC_SEPARATED, 4, 16, pxCMYK}, TNative{PHOTOMETRIC_RGB, 3, 16, pxRGB48}}) {
    TPage P;
    P.W = 4;
    P.H = 3;
    P.Photometric = N.Photometric;
    P.Spp = N.Spp;
    P.Bps = N.Bps;
    P.Compression = COMPRESSION_LZW;
    // RowBytes uses the size, sample count and depth, so those are set first.
    P.Pixels.resize(size_t(P.RowBytes() * P.H));
    for (size_t I = 0; I < P.Pixels.size(); ++I)
      P.Pixels[I] = uint8_t(I * 29 + 5);
    if (N.Photometric == PHOTOMETRIC_PALETTE)
      for (int I = 0; I < 768; ++I)
        P.ColorMap.push_back(uint16_t((I * 13 & 255) * 257));
    TRead R;
    Read(Write({P}), R, 0, true);
    ASSERT_FALSE(R.Aborted);
    // Stops here on a mismatch, because the getters below are chosen by the expected format.
    ASSERT_EQ(R.Bitmap.GetPixelFormat(), N.Format);
    // Row 1 rather than row 0, so a wrong stride is noticed too.
    const uint8_t *Row = P.Pixels.data() + P.RowBytes();
    switch (N.Format) {
    case px8Gray:
    case px8Palette: EXPECT_EQ(R.Bitmap.GetPixel8(2, 1), Row[2]); break;
    case px16Gray: EXPECT_EQ(R.Bitmap.GetPixel16(2, 1), reinterpret_cast<const uint16_t *>(Row)[2]); break;
    // Green of pixel 2 is sample 2 * 3 + 1 = 7 of the row.
    case pxRGB48: EXPECT_EQ(R.Bitmap.GetPixelRGB48(2, 1).g, reinterpret_cast<const uint16_t *>(Row)[7]); break;
    default: {
      // The container keeps 255 - C; 16-bit samples give their high byte.
      const uint32_t C = R.Bitmap.GetPixelCMYK(2, 1);
      // The first ink of pixel 2: at 4 bytes a pixel it is byte 8, at 8 bytes a pixel it starts at
      // byte 16. The high byte is the second one, as samples are in the machine's order, taken
      // here as little-endian.
      const int At = N.Bps == 16 ? 2 * 8 + 1 : 8;
      EXPECT_EQ(C & 255, uint32_t(255 - Row[At]));
      break;
    }
    }
    if (N.Format == px8Palette) {
      // Row[2] is pixel 6 of the page, 6 * 29 + 5 = 179, and its red is 179 * 13 modulo 256 = 23.
      EXPECT_EQ(R.Bitmap.GetPaletteColor(Row[2]).r, uint8_t(Row[2] * 13));
    }
  }
}

TEST(TiffReadEdge, AlphaProbeGivesColoursWithoutMask) {
  TPage P;
  P.W = 2;
  P.H = 1;
  P.Spp = 4;
  P.Photometric = PHOTOMETRIC_RGB;
  P.ExtraSample = EXTRASAMPLE_UNASSALPHA;
  // The two alphas, 0 and 128, are neither opaque, so blending or premultiplying would change the
  // colours.
  P.Pixels = {10, 20, 30, 0, 40, 50, 60, 128};
  const QByteArray File = Write({P});
  TRead WithAlpha, Probe;
  Read(File, WithAlpha);
  Read(File, Probe, 0, false, true);
  ASSERT_TRUE(WithAlpha.Mask);
  EXPECT_EQ(WithAlpha.Mask->GetPixel(1, 0), 128);
  EXPECT_FALSE(Probe.Mask);
  // Colours come back as stored: the alpha of 128 has not been applied to 40, 50, 60.
  EXPECT_EQ(Probe.Bitmap.GetPixelRGB24(1, 0), PxBGR(40, 50, 60));
}

// Layouts that cannot be decoded, and sizes that are forged: the read fails with the parameters
// filled, and nothing large is allocated.
TEST(TiffReadEdge, UndecodableAndForgedLayoutsFail) {
  using namespace tifffix;
  struct TBad {
    const char *Name;
    std::vector<uint16_t> Tags; // tag, value pairs (SHORT) added to a plain 4 x 2 grey page
  };
  const TBad Bad[] = {
      {"ycbcr without jpeg", {262, 6, 277, 3}},
      {"floating-point predictor", {259, 5, 317, 3}},
      {"palette without colour map", {262, 3}},
      {"32-bit samples", {258, 32}},
      {"unknown compression", {259, 34676}},
      {"tile width 0", {322, 0, 323, 16}},
      {"tile length alone", {323, 16}},
      {"floating-point samples", {339, 3}},
  };
  for (const TBad &B : Bad) {
    TBuilder T;
    std::vector<TEntry> Page = {T.Long(256, {4}), T.Long(257, {2}), T.Short(258, {8})};
    // Tags may be appended in any order, since TBuilder sorts the entries of a page before writing
    // them.
    for (size_t I = 0; I < B.Tags.size(); I += 2)
      Page.push_back(T.Short(B.Tags[I], {B.Tags[I + 1]}));
    // 64 bytes are more than 4 x 2 pixels need even at 32 bits (32 bytes), so those cases cannot
    // fail merely for lack of data.
    for (const TEntry &E : T.Strip(QByteArray(64, '\x55')))
      Page.push_back(E);
    TRead R;
    Read(T.Build({Page}), R);
    EXPECT_TRUE(R.Aborted) << B.Name;
    EXPECT_EQ(R.Params.WIDTH, 4) << B.Name;
  }
  // BigTIFF's 64-bit offsets are not read as a classic header.
  TRead Big;
  // The explicit length keeps the zero bytes, at which a plain C string would end. The version is
  // 43 where a classic header has 42.
  Read(QByteArray("II\x2B\0\x08\0\0\0\0\0\0\0\0\0\0\0", 16) + QByteArray(64, '\0'), Big);
  EXPECT_TRUE(Big.Aborted);
  // RowsPerStrip 0 counts as the image's length.
  TBuilder T;
  std::vector<TEntry> Page = {T.Long(256, {4}), T.Long(257, {2}), T.Short(258, {8}), T.Short(262, {1}),
                              T.Long(278, {0})};
  for (const TEntry &E : T.Strip(QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8)))
    Page.push_back(E);
  TRead R;
  Read(T.Build({Page}), R);
  EXPECT_FALSE(R.Aborted);
  // Pixel (3, 1) is the last of the 8 bytes, so both rows must have been read.
  EXPECT_EQ(R.Bitmap.GetPixelRGB24(3, 1).r, 8);
  // A huge page of a few LZW bytes is refused before allocating.
  TBuilder H;
  // 256 million pixels from 64 bytes: that is at most 56 codes of 9 bits, each standing for fewer
  // than 4096 bytes, so the strip can never fill the page.
  std::vector<TEntry> Huge = {H.Long(256, {16000}), H.Long(257, {16000}), H.Short(258, {8}), H.Short(259, {5})};
  for (const TEntry &E : H.Strip(QByteArray(64, '\x80')))
    Huge.push_back(E);
  TRead RH;
  Read(H.Build({Huge}), RH);
  EXPECT_TRUE(RH.Aborted);
  // An empty bitmap shows that the refusal came before the pixels were set up.
  EXPECT_TRUE(RH.Bitmap.IsEmpty());
}

TEST(TiffReadEdge, LzwStripCutShortKeepsItsRows) {
  // I * 7 % 251 does not repeat within 128 values, so LZW finds no strings to shorten and the code
  // grows evenly with the pixels. Half of it therefore holds roughly the first half of the rows.
  std::vector<uint8_t> Pixels(16 * 8);
  for (size_t I = 0; I < Pixels.size(); ++I)
    Pixels[I] = uint8_t(I * 7 % 251);
  TMemoryStream Code;
  void *State = nullptr;
  TIFFLZWEncodeRow(Pixels.data(), int(Pixels.size()), &Code, State);
  // The null row writes out what is pending and ends the stream; without it Code would lack its
  // tail and Size would be too small.
  TIFFLZWEncodeRow(nullptr, 0, &Code, State);
  const QByteArray Half(static_cast<const char *>(Code.Memory()), int(Code.Size() / 2));
  using namespace tifffix;
  TBuilder T;
  std::vector<TEntry> Page = {T.Long(256, {16}), T.Long(257, {8}), T.Short(258, {8}), T.Short(259, {5}),
                              T.Short(262, {1})};
  for (const TEntry &E : T.Strip(Half))
    Page.push_back(E);
  TRead R;
  Read(T.Build({Page}), R);
  // The read counts as failed, yet the rows decoded before the cut stay in the bitmap. Pixel (5,
  // 1) is index 21, 21 * 7 = 147, well inside the half that is left.
  EXPECT_TRUE(R.Aborted);
  EXPECT_EQ(R.Bitmap.GetPixelRGB24(5, 1).r, Pixels[16 + 5]);
}
