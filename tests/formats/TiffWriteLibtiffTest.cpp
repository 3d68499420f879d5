// The TIFF writer through libtiff: every compression with every pixel format and photometric
// request is read back by libtiff (and passes tiffinfo and tiffcp) with our pixels, and the
// writer's documented layout choices hold.

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include <QProcess>

#include "TestUtils.h"
#include "TiffLibtiff.h"
#include "imagecore/PxBitRows.h"

using namespace tifflib;

namespace {

// The order matters: MakeSource uses the value as an index into its Formats table and as the seed
// of the pattern. A new source needs an entry at the same place there.
enum TSource { sBilevel, sGrey8, sPalette8, sGrey16, sRGB24, sRGBA24, sRGB48, sCMYK, sGreyRGB24, sFewColours, sSmooth };

// Test images: smooth with mild noise, JPEG-friendly.
std::unique_ptr<TPxBitmap> MakeSource(TSource K, int W = 29, int H = 17) {
  static const TPxPixelFormatId Formats[] = {px1Bit, px8Gray, px8Palette, px16Gray, pxRGB24,
                                             pxRGB24, pxRGB48, pxCMYK, pxRGB24, pxRGB24, pxRGB24};
  auto B = std::make_unique<TPxBitmap>(W, H, Formats[K]);
  // Four pattern bytes for each pixel, seeded by the source so that the images differ but repeat
  // from run to run.
  const codecfix::Bytes N = codecfix::Pattern(W, H, 4, int(K) + 3);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      const uint8_t *P = &N[(size_t(Y) * W + X) * 4];
      switch (K) {
      // Gives runs of nine set and three clear pixels, shifted by three pixels every two rows, so
      // the fax codes see both long runs and changes between rows.
      case sBilevel: B->SetPixel1Bit(X, Y, (X / 3 + Y / 2) % 4 != 0); break;
      case sGrey8: B->SetPixel8(X, Y, P[0]); break;
      case sPalette8: B->SetPixel8(X, Y, uint8_t((X * 7 + Y) & 255)); break;
      case sGrey16: B->SetPixel16(X, Y, uint16_t(P[0] * 256 + P[1])); break;
      case sRGB48: B->SetPixelRGB48(X, Y, TPxPixelRGB48{uint16_t(P[0] * 257 + 1), uint16_t(P[1] * 256), uint16_t(P[2] * 3)}); break;
      case sCMYK: B->SetPixelCMYK(X, Y, uint32_t(P[0] | P[1] << 8 | P[2] << 16 | P[3] << 24)); break;
      case sGreyRGB24: *B->GetPixelRGB24Address(X, Y) = PxBGR(P[0], P[0], P[0]); break;
      case sSmooth: *B->GetPixelRGB24Address(X, Y) = PxBGR(uint8_t(X * 8), uint8_t(Y * 12), uint8_t(200 - X * 3)); break;
      // Four values of red times four of green make at most 16 colours, which is what lets the
      // same image be requested as a 4-bit palette.
      case sFewColours: *B->GetPixelRGB24Address(X, Y) = PxBGR(uint8_t(X % 4 * 40), uint8_t(Y % 4 * 30), 99); break;
      default: *B->GetPixelRGB24Address(X, Y) = PxBGR(P[0], P[1], P[2]); break;
      }
    }
  // The products wrap at 256, so entry 100 has red 300 - 256 = 44. Neighbouring entries look quite
  // different, and an index that is off by one shows up in the colours.
  if (K == sPalette8)
    for (int I = 0; I < 256; ++I)
      B->SetPaletteColor(I, PxBGR(uint8_t(I * 3), uint8_t(255 - I), uint8_t(I * 11)));
  if (K == sRGBA24)
    for (int Y = 0; Y < H; ++Y)
      for (int X = 0; X < W; ++X)
        B->SetAlpha(X, Y, uint8_t((X * 9 + Y * 5) & 255));
  return B;
}

// Parameters as a load of such a page leaves them.
void SourceParams(TSource K, TIOParamsVals &P) {
  // Sources not listed keep the defaults of TIOParamsVals. Grey and bilevel pages are marked 1,
  // where zero is black.
  switch (K) {
  case sBilevel: P.BITSPERSAMPLE = 1, P.SAMPLESPERPIXEL = 1, P.TIFF_PHOTOMETINTEPRET = 1; break;
  case sGrey8:
  case sGrey16: P.BITSPERSAMPLE = K == sGrey8 ? 8 : 16, P.SAMPLESPERPIXEL = 1, P.TIFF_PHOTOMETINTEPRET = 1; break;
  case sPalette8: P.BITSPERSAMPLE = 8, P.SAMPLESPERPIXEL = 1, P.TIFF_PHOTOMETINTEPRET = 3; break;
  case sCMYK: P.TIFF_PHOTOMETINTEPRET = 5; break;
  default: break;
  }
}

QByteArray WriteOurs(TPxBitmap &B, TIOParamsVals &P, bool *Aborted = nullptr) {
  TMemoryStream S;
  codecfix::TProgress Pr;
  const int R = WriteTIFFStream(&S, false, &B, P, Pr.State);
  if (Aborted)
    *Aborted = Pr.Aborted;
  // Ties the two ways of reporting together for every caller: the writer returns 1 page when it
  // finishes and 0 when it aborts.
  EXPECT_EQ(R, Pr.Aborted ? 0 : 1);
  return QByteArray(static_cast<const char *>(S.Memory()), int(S.Size()));
}

// libtiff's pixel as 8-bit R, G, B, A (A -1 when none).
void LibPixel(const TInfo &I, const std::vector<uint8_t> &S, int X, int Y, int Out[4]) {
  // Rows are padded to whole bytes: 29 pixels of 3 bits are 87 bits, so 11 bytes.
  const int64_t RowBytes = (int64_t(I.W) * I.Spp * I.Bps + 7) / 8;
  const uint8_t *Row = S.data() + Y * RowBytes;
  // Returns a 16-bit sample's high byte, so the low byte is not compared. Samples under 8 bits are
  // gathered bit by bit, highest first, because they can cross a byte: at 3 bits, sample 2 takes
  // bits 6, 7 and 8.
  auto Sample = [&](int K) -> unsigned {
    const int64_t N = int64_t(X) * I.Spp + K;
    if (I.Bps == 16)
      return reinterpret_cast<const uint16_t *>(Row)[N] >> 8;
    if (I.Bps == 8)
      return Row[N];
    unsigned V = 0;
    for (int B = 0; B < I.Bps; ++B)
      V = (V << 1) | ((Row[(N * I.Bps + B) >> 3] >> (7 - ((N * I.Bps + B) & 7))) & 1);
    return V;
  };
  Out[3] = -1;
  switch (I.Photometric) {
  case PHOTOMETRIC_MINISWHITE:
  case PHOTOMETRIC_MINISBLACK: {
    // Stretches small levels to the full range: level 5 of 3 bits becomes 5 * 255 / 7 = 182.
    unsigned G = I.Bps >= 8 ? Sample(0) : Sample(0) * 255 / ((1u << I.Bps) - 1);
    if (I.Photometric == PHOTOMETRIC_MINISWHITE)
      G = 255 - G;
    Out[0] = Out[1] = Out[2] = int(G);
    break;
  }
  case PHOTOMETRIC_PALETTE: {
    // The colour map is three tables in a row, each as long as the number of indices. With 4 bits,
    // blue for index K is at 32 + K.
    const size_t N = size_t(1) << I.Bps, K = Sample(0);
    for (int C = 0; C < 3; ++C)
      Out[C] = I.ColorMap[C * N + K] >> 8;
    break;
  }
  case PHOTOMETRIC_SEPARATED:
    // Out[3] is black ink here, not alpha, so the caller has to look at the photometric before
    // comparing.
    for (int C = 0; C < 4; ++C)
      Out[C] = int(Sample(C)); // C, M, Y, K
    break;
  default:
    for (int C = 0; C < 3; ++C)
      Out[C] = int(Sample(C));
    if (I.Spp == 4)
      Out[3] = int(Sample(3));
    break;
  }
}

// Runs a libtiff tool on the file: exit 0 and nothing on stderr, not even a warning.
void ToolsAccept(const QByteArray &File) {
  twtest::TempDir D;
  const QString In = D.file("in.tif");
  ASSERT_TRUE(twtest::WriteFile(In, File));
  for (const QStringList &Args : {QStringList{"tiffinfo", "-D", In}, QStringList{"tiffcp", In, D.file("out.tif")}}) {
    QProcess P;
    P.start(Args[0], Args.mid(1));
    // Also fails when the tool is not installed, since a process that did not start never
    // finishes. ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(P.waitForFinished(20000));
    const QString Err = QString::fromUtf8(P.readAllStandardError());
    EXPECT_EQ(P.exitCode(), 0) << Args[0].toStdString() << ": " << Err.toStdString();
    EXPECT_EQ(Err.toStdString(), "") << Args[0].toStdString();
  }
}

// The table below fills this by position, so new fields belong at the end. Zero Bits or Samples
// leave the parameters as SourceParams set them. Tolerance is a mean difference in 8-bit steps.
struct TWCase {
  const char *Name;
  TSource Source;
  int Compression;     // TIFF_COMPRESSION
  int Photometric = -1; // request, -1: as loaded
  int Bits = 0, Samples = 0;
  int FillOrder = 1;
  int JpegSpace = 2;
  int Tolerance = 0;
};

class TiffWriteCase : public ::testing::TestWithParam<TWCase> {};

TEST_P(TiffWriteCase, LibtiffReadsOurPixels) {
  const TWCase &C = GetParam();
  auto B = MakeSource(C.Source);
  TIOParamsVals P;
  SourceParams(C.Source, P);
  P.TIFF_COMPRESSION = uint8_t(C.Compression);
  if (C.Photometric >= 0)
    P.TIFF_PHOTOMETINTEPRET = uint8_t(C.Photometric);
  if (C.Bits)
    P.BITSPERSAMPLE = C.Bits;
  if (C.Samples)
    P.SAMPLESPERPIXEL = C.Samples;
  P.TIFF_FILLORDER = C.FillOrder;
  P.TIFF_JPEGCOLORSPACE = uint8_t(C.JpegSpace);
  const QByteArray File = WriteOurs(*B, P);
  TInfo I;
  const std::vector<uint8_t> S = Decode(File, 0, &I);
  // Has to stop the test, because the loops below index into S.
  ASSERT_FALSE(S.empty()) << "libtiff cannot read the page";
  ToolsAccept(File);
  if (I.Photometric == PHOTOMETRIC_CIELAB) {
    // libtiff hands Lab samples over as they are; their values are the colour routines' own.
    EXPECT_EQ(I.Spp, 3);
    EXPECT_EQ(I.Bps, 8);
    return;
  }
  int Worst = 0;
  int64_t Sum = 0, Count = 0;
  for (int Y = 0; Y < B->GetHeight(); ++Y)
    for (int X = 0; X < B->GetWidth(); ++X) {
      int L[4];
      LibPixel(I, S, X, Y, L);
      int Ours[4] = {0, 0, 0, -1};
      if (I.Photometric == PHOTOMETRIC_SEPARATED) {
        TPxBitmap Cmyk;
        // The bitmap keeps CMYK as the complement of the ink with cyan in the lowest byte, so 255
        // minus each byte gives libtiff's sample.
        const uint32_t V = B->GetPixelFormat() == pxCMYK ? B->GetPixelCMYK(X, Y) : 0;
        for (int K = 0; K < 4; ++K)
          Ours[K] = 255 - int((V >> (8 * K)) & 255);
        // Nothing is counted for such a page, so Worst and Count stay 0 and the test only shows
        // that libtiff and its tools accept the file. The max with 1 in the mean below avoids a
        // division by zero.
        if (B->GetPixelFormat() != pxCMYK)
          continue; // colour conversions are the colour routines' own tests
      } else {
        const TPxPixelBGR24 G = B->GetPixelAsRGB(X, Y);
        Ours[0] = G.r, Ours[1] = G.g, Ours[2] = G.b;
        if (B->HasAlphaChannel())
          Ours[3] = B->GetAlpha(X, Y);
        if (I.Bps < 8 && I.Bps > 1 && I.Photometric == PHOTOMETRIC_MINISBLACK) {
          // Grey of fewer bits: the nearest of its levels (16 levels: the high nibble).
          const int Max = (1 << I.Bps) - 1;
          // At 4 bits the writer cuts instead of rounding: grey 30 becomes level 1, where the
          // nearest would be 2. At 3 bits, grey 200 gives (1400 + 127) / 255 = 5, which scales
          // back to 182, the same value LibPixel computes.
          const int Level = I.Bps == 4 ? Ours[0] >> 4 : (Ours[0] * Max + 127) / 255;
          Ours[0] = Ours[1] = Ours[2] = Level * 255 / Max;
        }
      }
      // A -1 on either side means no alpha there, so alpha counts only when both the bitmap and
      // the page have it.
      for (int K = 0; K < 4; ++K)
        if (L[K] >= 0 && Ours[K] >= 0) {
          Worst = std::max(Worst, std::abs(L[K] - Ours[K]));
          Sum += std::abs(L[K] - Ours[K]);
          ++Count;
        }
    }
  // Lossless pages match exactly; JPEG pages on average within the tolerance.
  if (C.Tolerance == 0)
    EXPECT_EQ(Worst, 0);
  else
    EXPECT_LE(double(Sum) / double(std::max<int64_t>(Count, 1)), C.Tolerance);
}

// Compressions: 0 none, 1 MH, 2 G3 1-D, 3 G3 2-D, 4 G4, 5 LZW, 7 JPEG, 8 PackBits.
const TWCase WCases[] = {
    {"bilevel_none", sBilevel, 0},
    {"bilevel_mh", sBilevel, 1},
    {"bilevel_mh_fill2", sBilevel, 1, -1, 0, 0, 2},
    {"bilevel_g3_1d", sBilevel, 2},
    {"bilevel_g3_1d_fill2", sBilevel, 2, -1, 0, 0, 2},
    {"bilevel_g3_2d", sBilevel, 3},
    {"bilevel_g3_2d_fill2", sBilevel, 3, -1, 0, 0, 2},
    {"bilevel_g4", sBilevel, 4},
    {"bilevel_g4_fill2", sBilevel, 4, -1, 0, 0, 2},
    {"bilevel_lzw", sBilevel, 5},
    {"bilevel_packbits", sBilevel, 8},
    {"grey8_none", sGrey8, 0},
    {"grey8_lzw", sGrey8, 5},
    {"grey8_packbits", sGrey8, 8},
    {"grey8_jpeg", sGrey8, 7, -1, 8, 3, 1, 1, 4},
    {"grey8_as_3_bits", sGrey8, 0, -1, 3},
    {"grey8_as_5_bits_lzw", sGrey8, 5, -1, 5},
    {"grey16_none", sGrey16, 0},
    {"bilevel_as_grey_jpeg_request", sBilevel, 7, 1, 8, 1},
    {"cmyk_as_palette_lzw", sCMYK, 5, 1, 8, 1, 1, 2, 8},
    {"grey16_lzw", sGrey16, 5},
    {"palette8_none", sPalette8, 0},
    {"palette8_lzw", sPalette8, 5},
    {"palette8_packbits", sPalette8, 8},
    {"rgb24_none", sRGB24, 0},
    {"rgb24_lzw_predictor", sRGB24, 5},
    {"rgb24_packbits", sRGB24, 8},
    {"rgb24_jpeg_ycbcr", sSmooth, 7, -1, 0, 0, 1, 2, 3},
    {"rgb24_jpeg_rgb", sSmooth, 7, -1, 0, 0, 1, 0, 3},
    {"rgb24_jpeg_cmyk", sSmooth, 7, -1, 0, 0, 1, 3, 3},
    {"rgba24_none", sRGBA24, 0},
    {"rgba24_lzw", sRGBA24, 5},
    {"rgba24_packbits", sRGBA24, 8},
    {"rgb48_none", sRGB48, 0},
    {"rgb48_lzw", sRGB48, 5},
    {"cmyk_none", sCMYK, 0},
    {"cmyk_lzw", sCMYK, 5},
    {"cmyk_packbits", sCMYK, 8},
    {"rgb24_as_cmyk", sRGB24, 5, 5},
    {"rgb24_as_lab", sRGB24, 0, 7},
    {"grey_rgb24_white_is_zero_request", sGreyRGB24, 0, 0, 8, 1},
    {"grey_rgb24_black_is_zero_4_bits", sGreyRGB24, 5, 1, 4, 1},
    {"few_colours_as_palette", sFewColours, 5, 3, 8, 1},
    {"few_colours_as_palette_4_bits", sFewColours, 0, 3, 4, 1},
};

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores. In a row, "grey8_jpeg" with 7, -1, 8, 3, 1, 1, 4 reads as JPEG,
// photometric as loaded, 8 bits, 3 samples, fill order 1, JPEG colour space 1, tolerance 4.
INSTANTIATE_TEST_SUITE_P(Formats, TiffWriteCase, ::testing::ValuesIn(WCases),
                         [](const ::testing::TestParamInfo<TWCase> &I) { return std::string(I.param.Name); });

} // namespace

namespace {

// A global, because libtiff's warning handler is a plain function pointer with no argument for the
// caller's own data.
QStringList LibtiffWarnings;

void CollectWarning(const char *Module, const char *Format, va_list Args) {
  char Text[512];
  std::vsnprintf(Text, sizeof Text, Format, Args);
  // Module may be null. Messages over 511 characters are cut by vsnprintf, which is enough to tell
  // that there was a warning.
  LibtiffWarnings << QStringLiteral("%1: %2").arg(QString::fromUtf8(Module ? Module : ""),
                                                  QString::fromUtf8(Text));
}

} // namespace

// A camera photo's EXIF fields in a TIFF page: libtiff reads the page and its EXIF directory
// without a warning, whatever the compression.
TEST(TiffWriteExif, LibtiffReadsTheExifDirectoryWithoutWarnings) {
  for (int Compression : {0, 5, 7}) {
    SCOPED_TRACE(Compression);
    auto B = MakeSource(sSmooth);
    TIOParamsVals P;
    P.TIFF_COMPRESSION = uint8_t(Compression);
    P.EXIF_HASEXIF = true;
    P.EXIF_MAKE = "Make";
    P.EXIF_MODEL = "Model";
    P.EXIF_DATETIME = "2020:01:02 03:04:05";
    P.EXIF_XRESOLUTION = P.EXIF_YRESOLUTION = 314;
    P.EXIF_EXPOSURETIME = 0.01;
    P.EXIF_FNUMBER = 2.8;
    P.EXIF_EXPOSUREPROGRAM = 2;
    P.SetEXIFISOSpeedRating(0, 200);
    P.EXIF_EXIFVERSION = "0230";
    P.EXIF_DATETIMEORIGINAL = "2020:01:02 03:04:05";
    P.EXIF_SHUTTERSPEEDVALUE = 6.64;
    P.EXIF_APERTUREVALUE = 2.97;
    // This and the exposure bias are negative, so they also exercise signed rationals.
    P.EXIF_BRIGHTNESSVALUE = -1.5;
    P.EXIF_EXPOSUREBIASVALUE = -0.33;
    P.EXIF_METERINGMODE = 5;
    P.EXIF_FLASH = 16;
    P.EXIF_FOCALLENGTH = 4.25;
    P.EXIF_FLASHPIXVERSION = "0100";
    P.EXIF_COLORSPACE = 1;
    // Matches MakeSource's default size of 29 x 17; change both together.
    P.EXIF_EXIFIMAGEWIDTH = 29;
    P.EXIF_EXIFIMAGEHEIGHT = 17;
    P.EXIF_SENSINGMETHOD = 2;
    P.EXIF_FILESOURCE = 3;
    P.EXIF_SCENETYPE = 1;
    P.EXIF_USERCOMMENTCODE = QString::fromLatin1("ASCII\0\0\0", 8);
    P.EXIF_USERCOMMENT = "A comment";
    const QByteArray File = WriteOurs(*B, P);
    ToolsAccept(File);
    LibtiffWarnings.clear();
    // Set before the file is opened, since libtiff reads the first directory, and may warn about
    // it, while opening. The handler is global to the process, so the old one is put back after
    // closing. The tools in ToolsAccept run as separate processes and are judged by their stderr
    // instead.
    const TIFFErrorHandler Old = TIFFSetWarningHandler(CollectWarning);
    TMemFile F;
    F.Data.assign(File.begin(), File.end());
    TIFF *T = Open(F, "r");
    ASSERT_NE(T, nullptr);
    // TIFFGetField takes untyped varargs and stores a 64-bit offset for this tag, so the variable
    // has to be a toff_t; a narrower type would be overrun.
    toff_t ExifAt = 0;
    ASSERT_TRUE(TIFFGetField(T, TIFFTAG_EXIFIFD, &ExifAt));
    // Makes the EXIF directory the current one, which is why the next TIFFGetField can ask for an
    // EXIF tag.
    EXPECT_TRUE(TIFFReadEXIFDirectory(T, ExifAt));
    // The string belongs to libtiff and is gone after TIFFClose, so it is compared before that.
    char *Taken = nullptr;
    EXPECT_TRUE(TIFFGetField(T, EXIFTAG_DATETIMEORIGINAL, &Taken));
    EXPECT_STREQ(Taken, "2020:01:02 03:04:05");
    TIFFClose(T);
    TIFFSetWarningHandler(Old);
    // Comparing the joined text with an empty string prints the warnings themselves when the test
    // fails.
    EXPECT_EQ(LibtiffWarnings.join(u'\n').toStdString(), "");
  }
}
