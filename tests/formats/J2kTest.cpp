// JPEG 2000 against OpenJPEG's own tools: lossless files both ways, the options text, and the
// files the readers refuse.

#include <atomic>
#include <gtest/gtest.h>

#include "OracleFixture.h"
#include <cmath>

#include <openjpeg.h>

#include "formats/j2000/pxj2000.h"

using namespace oracle;

// Passes JPEG 2000 files between the engine and OpenJPEG's tools and library, in both directions,
// and compares the decoded pixels. One side writes a file into a temporary folder and the other
// reads it, with exact equality asked for where the coding is lossless. For the lossy file and the
// CMYK file the reference is what opj_decompress makes of the same file. Refused input and refused
// settings show up through an abort flag, which the tests check instead of an exception.
TEST(J2k, LosslessBothWaysWithOpenJpegTools) {
  twtest::TempDir Dir;
  const TPicture Src = Pattern(41, 27);
  WritePAM(Dir.file("src.pam"), Src);
  Tool(Convert, {Dir.file("src.pam"), Dir.file("src.ppm")});
  Tool(Convert, {Dir.file("src.pam"), "-colorspace", "Gray", Dir.file("g.pgm")});
  // Four resolutions halve the picture three times, which 27 rows allow. The tool's default of six
  // needs a tile of at least 32 on each side, so without -n 4 the encoder would refuse this
  // picture.
  Tool("/usr/bin/opj_compress", {"-n", "4", "-i", Dir.file("src.ppm"), "-o", Dir.file("a.jp2")});
  Tool("/usr/bin/opj_compress", {"-n", "4", "-i", Dir.file("src.ppm"), "-o", Dir.file("a.j2k")});
  Tool("/usr/bin/opj_compress", {"-n", "4", "-i", Dir.file("g.pgm"), "-o", Dir.file("g.jp2")});
  ExpectClose(EngineLoad(Dir.file("a.jp2")), Src, 0, false, "jp2");
  ExpectClose(EngineLoad(Dir.file("a.j2k")), Src, 0, false, "j2k");
  // The reference is g.pgm and not Src, because the grey values are whatever the conversion tool
  // computed.
  ExpectClose(EngineLoad(Dir.file("g.jp2")), ParsePNM(twtest::ReadFile(Dir.file("g.pgm"))), 0, false, "grey");

  // 12-bit grey: 8-bit pixels from the top bits, BITSPERSAMPLE 12.
  ASSERT_TRUE(twtest::WriteFile(Dir.file("g12.pgm"), Tool("/usr/bin/pamdepth", {"4095", Dir.file("g.pgm")})));
  // pamdepth scales by 4095 / 255, so a grey of 200 becomes 3212, and its top 8 bits (3212 >> 4)
  // give 200 again.
  Tool("/usr/bin/opj_compress", {"-n", "4", "-i", Dir.file("g12.pgm"), "-o", Dir.file("g12.j2k")});
  TImgIO Twelve;
  ExpectClose(EngineLoad(Dir.file("g12.j2k"), nullptr, &Twelve), ParsePNM(twtest::ReadFile(Dir.file("g.pgm"))), 1,
              false, "12-bit");
  EXPECT_EQ(Twelve.IOParams()->BITSPERSAMPLE, 12);

  // Ours, lossless, decoded by opj_decompress.
  TPxBitmap B;
  ToBitmap(Src, B);
  for (const char *Name : {"ours.jp2", "ours.j2k"}) {
    TImgIO IO;
    IO.SetAttachedPxBitmap(&B);
    IO.SaveToFile(Dir.file(Name));
    ASSERT_FALSE(IO.AbortFlag()) << Name;
    const QString Out = Dir.file(QString(Name) + ".ppm");
    Tool("/usr/bin/opj_decompress", {"-i", Dir.file(Name), "-o", Out});
    ExpectClose(ParsePNM(twtest::ReadFile(Out)), Src, 0, false, Name);
    ExpectClose(EngineLoad(Dir.file(Name)), Src, 0, false, Name);
  }
  // Lossy at 1/20 with resolution-first progression still decodes everywhere alike.
  TImgIO IO;
  IO.SetAttachedPxBitmap(&B);
  IO.IOParams()->J2000_RATE = 0.05;
  IO.IOParams()->J2000_SCALABLEBY = 1;
  EXPECT_EQ(J2000OptionsText(*IO.IOParams()), "rate=0.05 prg=rlcp");
  // The rate and progression change here only to check the other text. Both are set back below, or
  // the size limit on lossy.jp2 would be tested on a lossless file.
  IO.IOParams()->J2000_RATE = 1.0;
  IO.IOParams()->J2000_SCALABLEBY = 0;
  EXPECT_EQ(J2000OptionsText(*IO.IOParams()), "rate=1 prg=lrcp");
  IO.IOParams()->J2000_RATE = 0.05;
  IO.IOParams()->J2000_SCALABLEBY = 1;
  IO.SaveToFile(Dir.file("lossy.jp2"));
  ASSERT_FALSE(IO.AbortFlag());
  Tool("/usr/bin/opj_decompress", {"-i", Dir.file("lossy.jp2"), "-o", Dir.file("lossy.ppm")});
  // Loss rules out a comparison with Src, so both decoders are held to the same result for the
  // same file.
  ExpectClose(EngineLoad(Dir.file("lossy.jp2")), ParsePNM(twtest::ReadFile(Dir.file("lossy.ppm"))), 0, false, "lossy");
  // The raw pixels take 41 * 27 * 3 = 3321 bytes, so the limit is 332. The rate of 1/20 aims at
  // about 166, which leaves room for the headers.
  EXPECT_LT(twtest::ReadFile(Dir.file("lossy.jp2")).size(), 41 * 27 * 3 / 10);

  // A colour space above 2 writes nothing and fails; the old file stays.
  IO.IOParams()->J2000_COLORSPACE = 3;
  // This targets the lossless file saved in the loop above. The rate is still 0.05, so an
  // overwrite would also show up as pixels that differ from Src.
  IO.SaveToFile(Dir.file("ours.jp2"));
  EXPECT_TRUE(IO.AbortFlag());
  ExpectClose(EngineLoad(Dir.file("ours.jp2")), Src, 0, false, "kept");
}

TEST(J2k, RefusedStreams) {
  // The three inputs are a JP2 signature box followed by zeros, a codestream start whose SIZ
  // segment has length 0, and bytes with no signature at all. The explicit sizes keep the zero
  // bytes in the arrays.
  for (const QByteArray &Bad : {QByteArray("\0\0\0\x0CjP  \r\n\x87\n\0\0\0\0", 16), QByteArray("\xFF\x4F\xFF\x51\0\0", 6),
                                QByteArray(12, 'x')}) {
    TMemoryStream S;
    S.Write(Bad.constData(), Bad.size());
    S.SetPosition(0);
    TPxBitmap B;
    TIOParamsVals P;
    std::atomic<bool> Aborted = false;
    TIOProgressState Pr;
    // The reader reports through this pointer, so the flag must outlive the call. It is a new one
    // for each input, so an earlier refusal can't pass for a later one.
    Pr.Aborting = &Aborted;
    ReadJPEG2000Stream(&S, &B, P, Pr, false);
    EXPECT_TRUE(Aborted);
  }
}

// A YCbCr image whose chroma is subsampled 2 x 2, made through OpenJPEG's API: it loads at
// full size, each chroma sample covering 2 x 2 pixels, converted by the YCbCr tables.
TEST(J2k, SubsampledYCbCr) {
  const int W = 6, H = 4;
  opj_image_cmptparm_t Cp[3] = {};
  for (int I = 0; I < 3; ++I) {
    Cp[I].dx = Cp[I].dy = I ? 2 : 1;
    Cp[I].w = I ? W / 2 : W;
    Cp[I].h = I ? H / 2 : H;
    Cp[I].prec = 8;
  }
  opj_image_t *Img = opj_image_create(3, Cp, OPJ_CLRSPC_SYCC);
  ASSERT_TRUE(Img);
  // opj_image_create leaves the image area at zero, so its far corner on the full-size grid has to
  // be set by hand.
  Img->x1 = W;
  Img->y1 = H;
  for (int I = 0; I < W * H; ++I)
    Img->comps[0].data[I] = 40 + 7 * I;
  // Six chroma samples, 3 x 2. Cb runs from 100 to 200 and Cr from 200 down to 125, so all stay
  // within 8 bits.
  for (int I = 0; I < W * H / 4; ++I) {
    Img->comps[1].data[I] = 100 + 20 * I; // Cb
    Img->comps[2].data[I] = 200 - 15 * I; // Cr
  }
  opj_cparameters_t P;
  opj_set_default_encoder_parameters(&P);
  P.numresolution = 2;
  P.tcp_numlayers = 1;
  // Rate 0 for the only layer means no truncation, which lets the test compute exact pixels. The
  // component transform stays off because it needs three planes of equal size.
  P.tcp_rates[0] = 0;
  P.cp_disto_alloc = 1;
  P.tcp_mct = 0;
  twtest::TempDir Dir;
  const QByteArray Path = Dir.file("ycc.jp2").toUtf8();
  opj_codec_t *C = opj_create_compress(OPJ_CODEC_JP2);
  opj_stream_t *S = opj_stream_create_default_file_stream(Path.constData(), OPJ_FALSE);
  const bool Ok = opj_setup_encoder(C, &P, Img) && opj_start_compress(C, Img, S) && opj_encode(C, S) &&
                  opj_end_compress(C, S);
  // Destroying the stream closes the file, so it must come before EngineLoad. It also comes before
  // the assertion, so that a failed encode still releases the stream and codec.
  opj_stream_destroy(S);
  opj_destroy_codec(C);
  ASSERT_TRUE(Ok);
  const TPicture Got = EngineLoad(Dir.file("ycc.jp2"));
  ASSERT_EQ(Got.W, W);
  ASSERT_EQ(Got.H, H);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      // Ci is the chroma sample covering the pixel: (5, 3) gives (3 / 2) * 3 + 5 / 2 = 5, the last
      // one.
      const int Yv = 40 + 7 * (Y * W + X), Ci = (Y / 2) * (W / 2) + X / 2;
      const int Cb = 100 + 20 * Ci - 128, Cr = 200 - 15 * Ci - 128;
      // The chroma part is rounded before luma is added, and the sum is clamped. At (0, 0) luma is
      // 40 and Cr is 72, giving 40 + 101 = 141 for red; Cb is -28, so blue is 40 - 50 = -10 and
      // becomes 0.
      const int R = std::clamp(Yv + int(std::lround(1.402f * Cr)), 0, 255);
      const int B = std::clamp(Yv + int(std::lround(1.772f * Cb)), 0, 255);
      EXPECT_EQ(Got.At(X, Y)[0], R) << X << "," << Y;
      EXPECT_EQ(Got.At(X, Y)[2], B) << X << "," << Y;
    }
  opj_image_destroy(Img);
}

// A 16-bit CMYK JPX (the colour box says CMYK) that opj_decompress writes as a CMYK TIFF: read
// as the TIFF reader reads that TIFF.
TEST(J2k, CmykJpxReadsAsItsCmykTiff) {
  twtest::TempDir Dir;
  const int W = 40, H = 30;
  QByteArray Raw;
  // Samples are written high byte first and all fit 16 bits; the largest is 39 * 1600 = 62400.
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      for (const int V : {X * 1600, Y * 2000, (X + Y) * 900, X * Y * 50})
        Raw.append(char(V >> 8 & 0xFF)).append(char(V & 0xFF));
  ASSERT_TRUE(twtest::WriteFile(Dir.file("c.raw"), Raw));
  Tool("/usr/bin/opj_compress",
       {"-n", "3", "-F", "40,30,4,16,u", "-i", Dir.file("c.raw"), "-o", Dir.file("c.jp2")});
  QByteArray Jpx = twtest::ReadFile(Dir.file("c.jp2"));
  // indexOf finds the box type, which follows a 4-byte length, so a real hit is above 0. In colr,
  // three one-byte fields come between the type and the enumerated colour space, hence + 7; in
  // ftyp the brand follows the type directly, hence + 4.
  const int Colr = Jpx.indexOf("colr"), Ftyp = Jpx.indexOf("ftyp");
  ASSERT_GT(Colr, 0);
  ASSERT_GT(Ftyp, 0);
  Jpx.replace(Colr + 7, 4, QByteArray("\0\0\0\x0C", 4)); // enumerated colour space 12: CMYK
  Jpx.replace(Ftyp + 4, 4, "jpx ");
  ASSERT_TRUE(twtest::WriteFile(Dir.file("c.jpx"), Jpx));
  Tool("/usr/bin/opj_decompress", {"-i", Dir.file("c.jpx"), "-o", Dir.file("c.tif")});
  // Shows that the patched colour box was honoured; otherwise the two loads below would agree
  // about something other than CMYK.
  ASSERT_TRUE(Tool("/usr/bin/tiffinfo", {Dir.file("c.tif")}).contains("separated"));
  const TPicture Got = EngineLoad(Dir.file("c.jpx")), Want = EngineLoad(Dir.file("c.tif"));
  ASSERT_EQ(Got.W, W);
  ASSERT_EQ(Got.H, H);
  ASSERT_EQ(Want.Px.size(), Got.Px.size());
  // Counting the samples that are off by more than 1 gives one failure message instead of
  // thousands.
  int Bad = 0;
  for (size_t I = 0; I < Got.Px.size(); ++I)
    Bad += std::abs(int(Got.Px[I]) - int(Want.Px[I])) > 1;
  EXPECT_EQ(Bad, 0);
}
