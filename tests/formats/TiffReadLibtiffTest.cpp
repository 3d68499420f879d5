// The TIFF reader against libtiff: pages libtiff writes in every compression, photometric, bit
// depth, byte order, fill order, strip and tile layout and planar configuration decode to
// libtiff's own samples mapped by the conversion table.

#include <algorithm>

#include <gtest/gtest.h>

#include "TiffLibtiff.h"
#include "imagecore/PxBitRows.h"

using namespace tifflib;

namespace {

// Each row of Cases becomes one test. PageFor builds a page from the row, libtiff writes it to
// memory, and the file is then decoded twice: by libtiff, whose samples are the reference, and by
// the reader under test. The two are compared pixel by pixel, 1-bit bitmaps directly and deeper
// ones through Expected, which turns libtiff's samples into the colour and alpha the reader should
// give. The rows fill this struct by position, so its field order and the table must change
// together.
struct TCase {
  const char *Name;
  int Photometric, Spp, Bps, Compression;
  int Predictor = 0;
  bool Separate = false;
  int TileW = 0, TileH = 0;
  bool BigEndian = false;
  int FillOrder = 0;
  // Zero is a real set of options, used by g3_1d, so a row without options needs -1.
  int T4 = -1;
  // The odd width makes rows of shallow samples end inside a byte: 37 pixels of 4 bits take 18.5
  // bytes.
  int W = 37, H = 23;
  // With 23 rows, strips of 5 give four full strips and a short last one of 3 rows.
  int RowsPerStrip = 5;
  int ExtraSample = -1;
};

// Samples for a case: smooth rows with noise; bilevel pages get text-like blocks.
std::vector<uint8_t> SamplesFor(const TPage &P) {
  // The buffer starts zeroed and the bilevel loop writes only X below W, so padding bits at a
  // row's end stay clear.
  std::vector<uint8_t> D(size_t(P.RowBytes() * P.H));
  if (P.Bps == 1) {
    // Blocks 3 pixels wide and 2 rows high repeat every 15 pixels, and single dots every 11 pixels
    // break them up, giving runs of varied length.
    for (int Y = 0; Y < P.H; ++Y)
      for (int X = 0; X < P.W; ++X)
        WriteBit(D.data() + Y * P.RowBytes(), X, ((X / 3 + Y / 2) % 5 == 0) || (X * 7 + Y * 3) % 11 == 0);
    return D;
  }
  // The pattern is made as bytes, one component per row byte, so it fills a row at every depth; a
  // 16-bit sample is simply two neighbouring bytes of it.
  const codecfix::Bytes Noise = codecfix::Pattern(int(P.RowBytes()), P.H, 1, P.W + P.Bps);
  for (size_t I = 0; I < D.size(); ++I)
    D[I] = Noise[I];
  return D;
}

// The table's mapping of libtiff's samples into 24-bit B, G, R (and alpha).
void Expected(const TPage &P, const std::vector<uint8_t> &S, int X, int Y, uint8_t Bgr[3], int &Alpha) {
  const uint8_t *Row = S.data() + int64_t(Y) * P.RowBytes();
  auto Sample = [&](int I) -> unsigned {
    const int64_t N = int64_t(X) * P.Spp + I;
    // Samples are read in the host's byte order, so the same code serves the big-endian files.
    if (P.Bps == 16)
      return reinterpret_cast<const uint16_t *>(Row)[N];
    if (P.Bps == 8)
      return Row[N];
    // Shallow samples are packed from the high bit down. For X = 3 at 4 bits and one sample per
    // pixel, Bit is 12, which picks the low half of byte 1.
    const int64_t Bit = N * P.Bps;
    unsigned V = 0;
    for (int K = 0; K < P.Bps; ++K)
      V = (V << 1) | ((Row[(Bit + K) >> 3] >> (7 - ((Bit + K) & 7))) & 1);
    return V;
  };
  // -1 tells the caller that the page has no alpha to check.
  Alpha = -1;
  const unsigned Max = (1u << P.Bps) - 1;
  switch (P.Photometric) {
  case PHOTOMETRIC_MINISBLACK:
  case PHOTOMETRIC_MINISWHITE: {
    // Shallow greys scale to the full range, rounding down: 2 of 3 at 2 bits gives 170. 16-bit
    // greys keep their high byte.
    unsigned G = P.Bps == 16 ? Sample(0) >> 8 : Sample(0) * 255 / Max;
    if (P.Photometric == PHOTOMETRIC_MINISWHITE)
      G = 255 - G;
    Bgr[0] = Bgr[1] = Bgr[2] = uint8_t(G);
    // The value is used unscaled, which fits the table because its grey-alpha rows are 8-bit.
    if (P.Spp == 2)
      Alpha = int(Sample(1));
    break;
  }
  case PHOTOMETRIC_RGB:
    for (int C = 0; C < 3; ++C)
      Bgr[2 - C] = uint8_t(P.Bps == 16 ? Sample(C) >> 8 : Sample(C));
    // Alpha must be known before the division below. A stored 50 with alpha 100 becomes 12800 /
    // 100 = 128; a stored 200 would give 510, hence the cap at 255, as noise samples can exceed
    // their alpha.
    if (P.Spp == 4)
      Alpha = int(P.Bps == 16 ? Sample(3) >> 8 : Sample(3));
    // Associated alpha: the colours are stored multiplied by it.
    if (P.ExtraSample == EXTRASAMPLE_ASSOCALPHA && Alpha >= 0)
      for (int C = 0; C < 3; ++C)
        Bgr[C] = uint8_t(Alpha == 0 ? 0 : std::min(255, (Bgr[C] * 255 + Alpha / 2) / Alpha));
    break;
  case PHOTOMETRIC_PALETTE: {
    // The map holds all reds, then all greens, then all blues, N of each.
    const size_t N = P.ColorMap.size() / 3, I = Sample(0);
    Bgr[2] = uint8_t(P.ColorMap[I] >> 8);
    Bgr[1] = uint8_t(P.ColorMap[N + I] >> 8);
    Bgr[0] = uint8_t(P.ColorMap[2 * N + I] >> 8);
    break;
  }
  default: break;
  }
}

TPage PageFor(const TCase &C) {
  TPage P;
  P.W = C.W;
  P.H = C.H;
  P.Spp = C.Spp;
  P.Bps = C.Bps;
  P.Photometric = C.Photometric;
  P.Compression = C.Compression;
  P.Predictor = C.Predictor;
  P.Separate = C.Separate;
  P.TileW = C.TileW;
  P.TileH = C.TileH;
  P.FillOrder = C.FillOrder;
  P.T4Options = C.T4;
  P.RowsPerStrip = C.RowsPerStrip;
  P.ExtraSample = C.ExtraSample;
  // Multiplying by 257 repeats the byte in both halves, so the high byte taken in Expected is
  // exact: I = 1, K = 1 gives 128, stored as 32896. K is the outer loop to keep each colour's
  // entries together.
  if (C.Photometric == PHOTOMETRIC_PALETTE)
    for (int K = 0; K < 3; ++K)
      for (int I = 0; I < (1 << C.Bps); ++I)
        P.ColorMap.push_back(uint16_t(((I * 37 + K * 91) & 255) * 257));
  // This comes after the size and depth are set, since SamplesFor reads them.
  P.Pixels = SamplesFor(P);
  return P;
}

class TiffReadCase : public ::testing::TestWithParam<TCase> {};

TEST_P(TiffReadCase, MatchesLibtiffSamples) {
  const TCase &C = GetParam();
  const TPage P = PageFor(C);
  const QByteArray File = Write({P}, C.BigEndian);
  ASSERT_FALSE(File.isEmpty());
  const std::vector<uint8_t> Samples = Decode(File);
  ASSERT_FALSE(Samples.empty()) << "libtiff cannot read its own page";
  TRead R;
  Read(File, R);
  ASSERT_FALSE(R.Aborted);
  // The sizes must match before the loops below index the bitmap by the case's width and height.
  ASSERT_EQ(R.Bitmap.GetWidth(), C.W);
  ASSERT_EQ(R.Bitmap.GetHeight(), C.H);
  int Bad = 0;
  for (int Y = 0; Y < C.H; ++Y)
    for (int X = 0; X < C.W; ++X) {
      // The bitmap's own format picks the comparison, not the case's depth.
      if (R.Bitmap.GetPixelFormat() == px1Bit) {
        bool White = IsBitSet(Samples.data() + Y * P.RowBytes(), X);
        // In a white-is-zero page a set bit is black.
        if (C.Photometric == PHOTOMETRIC_MINISWHITE)
          White = !White;
        Bad += R.Bitmap.GetPixel1Bit(X, Y) != White;
        continue;
      }
      uint8_t E[3];
      int A;
      Expected(P, Samples, X, Y, E, A);
      const TPxPixelBGR24 G = R.Bitmap.GetPixelRGB24(X, Y);
      Bad += G.b != E[0] || G.g != E[1] || G.r != E[2];
      // A mask is demanded only where some pixel is not opaque, and the assertion stops the test
      // before a missing one is used.
      if (A >= 0 && A != 255) {
        ASSERT_TRUE(R.Mask);
        Bad += R.Mask->GetPixel(X, Y) != A;
      }
      // Any later colour mismatch lifts Bad above 1, so at most one pixel is reported in detail.
      if (Bad == 1 && (G.b != E[0] || G.g != E[1] || G.r != E[2]))
        ADD_FAILURE() << "first difference at " << X << "," << Y << ": " << int(G.r) << " " << int(G.g) << " "
                      << int(G.b) << " expected " << int(E[2]) << " " << int(E[1]) << " " << int(E[0]);
    }
  EXPECT_EQ(Bad, 0);
}

constexpr int MinB = PHOTOMETRIC_MINISBLACK, MinW = PHOTOMETRIC_MINISWHITE, Rgb = PHOTOMETRIC_RGB,
              Pal = PHOTOMETRIC_PALETTE;

// Tile sizes are chosen against the page size to leave partial tiles: 33 by 17 with tiles of 32 by
// 16 needs four, three of them holding a single column or row.
const TCase Cases[] = {
    // Each compression.
    {"none_rgb", Rgb, 3, 8, COMPRESSION_NONE},
    {"packbits_rgb", Rgb, 3, 8, COMPRESSION_PACKBITS},
    {"lzw_rgb", Rgb, 3, 8, COMPRESSION_LZW},
    {"deflate_rgb", Rgb, 3, 8, COMPRESSION_ADOBE_DEFLATE},
    {"deflate_old_code", Rgb, 3, 8, COMPRESSION_DEFLATE},
    // Predictor x bit depth x byte order.
    {"lzw_pred_rgb8_le", Rgb, 3, 8, COMPRESSION_LZW, 2},
    {"lzw_pred_rgb8_be", Rgb, 3, 8, COMPRESSION_LZW, 2, false, 0, 0, true},
    {"lzw_pred_rgb16_le", Rgb, 3, 16, COMPRESSION_LZW, 2},
    {"lzw_pred_rgb16_be", Rgb, 3, 16, COMPRESSION_LZW, 2, false, 0, 0, true},
    {"lzw_pred_grey16_be", MinB, 1, 16, COMPRESSION_LZW, 2, false, 0, 0, true},
    {"lzw_pred_grey8", MinB, 1, 8, COMPRESSION_LZW, 2},
    {"deflate_pred_rgba8", Rgb, 4, 8, COMPRESSION_ADOBE_DEFLATE, 2, false, 0, 0, false, 0, -1, 37, 23, 5,
     EXTRASAMPLE_UNASSALPHA},
    {"zip_pred_grey16_le", MinB, 1, 16, COMPRESSION_ADOBE_DEFLATE, 2},
    // Photometric and bit depth.
    {"grey2", MinB, 1, 2, COMPRESSION_NONE},
    {"grey4_white_is_zero", MinW, 1, 4, COMPRESSION_LZW},
    {"grey6", MinB, 1, 6, COMPRESSION_PACKBITS},
    {"grey16_be", MinB, 1, 16, COMPRESSION_NONE, 0, false, 0, 0, true},
    {"grey_alpha", MinB, 2, 8, COMPRESSION_NONE, 0, false, 0, 0, false, 0, -1, 37, 23, 5, EXTRASAMPLE_UNASSALPHA},
    {"palette1", Pal, 1, 1, COMPRESSION_NONE},
    {"palette2", Pal, 1, 2, COMPRESSION_LZW},
    {"palette4_odd_width", Pal, 1, 4, COMPRESSION_PACKBITS},
    {"palette8", Pal, 1, 8, COMPRESSION_LZW},
    {"rgba8", Rgb, 4, 8, COMPRESSION_LZW, 0, false, 0, 0, false, 0, -1, 37, 23, 5, EXTRASAMPLE_ASSOCALPHA},
    {"rgba16_be", Rgb, 4, 16, COMPRESSION_NONE, 0, false, 0, 0, true, 0, -1, 37, 23, 5, EXTRASAMPLE_UNASSALPHA},
    {"bilevel_black_is_zero", MinB, 1, 1, COMPRESSION_NONE},
    {"bilevel_white_is_zero_lzw", MinW, 1, 1, COMPRESSION_LZW},
    {"bilevel_packbits", MinW, 1, 1, COMPRESSION_PACKBITS},
    // CCITT x fill order x photometric.
    {"mh_white_is_zero", MinW, 1, 1, COMPRESSION_CCITTRLE},
    {"mh_black_is_zero_fill2", MinB, 1, 1, COMPRESSION_CCITTRLE, 0, false, 0, 0, false, 2},
    {"g3_1d", MinW, 1, 1, COMPRESSION_CCITTFAX3, 0, false, 0, 0, false, 0, 0},
    {"g3_1d_fill2_black_is_zero", MinB, 1, 1, COMPRESSION_CCITTFAX3, 0, false, 0, 0, false, 2, 0},
    {"g3_1d_eol_fill", MinW, 1, 1, COMPRESSION_CCITTFAX3, 0, false, 0, 0, false, 0, GROUP3OPT_FILLBITS},
    {"g3_2d", MinW, 1, 1, COMPRESSION_CCITTFAX3, 0, false, 0, 0, false, 0, GROUP3OPT_2DENCODING},
    {"g3_2d_fill2_be", MinW, 1, 1, COMPRESSION_CCITTFAX3, 0, false, 0, 0, true, 2, GROUP3OPT_2DENCODING},
    {"g4", MinW, 1, 1, COMPRESSION_CCITTFAX4},
    {"g4_black_is_zero", MinB, 1, 1, COMPRESSION_CCITTFAX4, 0, false, 0, 0, false, 0, -1, 1728, 40, 16},
    {"g4_fill2_one_strip", MinW, 1, 1, COMPRESSION_CCITTFAX4, 0, false, 0, 0, false, 2, -1, 300, 50, 50},
    // Tiles x edge sizes x planes x compression.
    {"tiles_rgb_edges", Rgb, 3, 8, COMPRESSION_NONE, 0, false, 16, 16, false, 0, -1, 37, 23},
    {"tiles_lzw_pred", Rgb, 3, 8, COMPRESSION_LZW, 2, false, 16, 32, false, 0, -1, 50, 40},
    {"tiles_grey16_deflate_be", MinB, 1, 16, COMPRESSION_ADOBE_DEFLATE, 0, false, 32, 16, true, 0, -1, 33, 17},
    {"tiles_palette4", Pal, 1, 4, COMPRESSION_PACKBITS, 0, false, 16, 16, false, 0, -1, 20, 20},
    {"tiles_bilevel_g4", MinW, 1, 1, COMPRESSION_CCITTFAX4, 0, false, 32, 16, false, 0, -1, 70, 35},
    {"tiles_separate_rgb", Rgb, 3, 8, COMPRESSION_LZW, 0, true, 16, 16, false, 0, -1, 37, 23},
    {"tiles_separate_rgba16_be", Rgb, 4, 16, COMPRESSION_NONE, 0, true, 16, 16, true, 0, -1, 21, 18, 5,
     EXTRASAMPLE_UNASSALPHA},
    {"strips_separate_rgb", Rgb, 3, 8, COMPRESSION_NONE, 0, true},
    {"strips_separate_rgb_pred_deflate", Rgb, 3, 8, COMPRESSION_ADOBE_DEFLATE, 2, true},
    {"strips_separate_grey_alpha_packbits", MinB, 2, 8, COMPRESSION_PACKBITS, 0, true, 0, 0, false, 0, -1, 37, 23,
     5, EXTRASAMPLE_UNASSALPHA},
    {"strips_separate_rgb16_lzw_be", Rgb, 3, 16, COMPRESSION_LZW, 2, true, 0, 0, true},
    {"one_strip_rgb", Rgb, 3, 8, COMPRESSION_LZW, 0, false, 0, 0, false, 0, -1, 64, 64, 64},
};

// The row's name becomes part of the test's name, so GoogleTest needs it unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, TiffReadCase, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<TCase> &I) { return std::string(I.param.Name); });

} // namespace
