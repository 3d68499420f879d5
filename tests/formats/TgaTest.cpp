// Targa against ImageMagick and netpbm, the writer's options, footer values and damaged files.

#include <atomic>
#include <gtest/gtest.h>

#include "OracleFixture.h"
#include "formats/tga/pxtgafil.h"
#include "imagecore/PxMask.h"

using namespace oracle;

namespace {

struct TRead {
  TPxBitmap B;
  TIOParamsVals P;
  std::unique_ptr<TPxMask> Mask;
  std::atomic<bool> Aborted = false;
};

void ReadTga(const QByteArray &File, TRead &R) {
  TMemoryStream S;
  S.Write(File.constData(), File.size());
  S.SetPosition(0);
  TIOProgressState Pr;
  Pr.Aborting = &R.Aborted;
  R.P.SetDefaultParams();
  ReadTGAStream(&S, &R.B, R.P, false, R.Mask, false, Pr);
}

QByteArray Header(int Type, int Depth, int W, int H, int Desc, int MapType = 0, int MapFirst = 0, int MapLen = 0,
                  int MapBits = 0) {
  QByteArray B(18, 0);
  B[1] = char(MapType), B[2] = char(Type), B[3] = char(MapFirst), B[4] = char(MapFirst >> 8);
  B[5] = char(MapLen), B[6] = char(MapLen >> 8), B[7] = char(MapBits);
  B[12] = char(W), B[14] = char(H), B[16] = char(Depth), B[17] = char(Desc);
  return B;
}

} // namespace

// ImageMagick keeps Targa rows as stored and tells their orientation apart: its decodes are
// compared auto-oriented.
TEST(Tga, ReadsWhatTheToolsWrite) {
  twtest::TempDir Dir;
  WritePAM(Dir.file("src.pam"), Pattern(33, 17));
  WritePAM(Dir.file("alpha.pam"), Pattern(33, 17, true), true);
  Tool(Convert, {Dir.file("src.pam"), "-compress", "RLE", Dir.file("rle24.tga")});
  Tool(Convert, {Dir.file("src.pam"), "-compress", "none", Dir.file("raw24.tga")});
  Tool(Convert, {Dir.file("alpha.pam"), Dir.file("alpha32.tga")});
  Tool(Convert, {Dir.file("src.pam"), "-colors", "100", "-type", "Palette", Dir.file("map8.tga")});
  Tool(Convert, {Dir.file("src.pam"), "-type", "Grayscale", "-compress", "RLE", Dir.file("grey8.tga")});
  for (const char *N : {"rle24.tga", "raw24.tga", "map8.tga", "grey8.tga"})
    ExpectClose(EngineLoad(Dir.file(N)), MagickDecode(Dir.file(N), {"-auto-orient"}), 0, false, N);
  ExpectClose(EngineLoad(Dir.file("alpha32.tga")), MagickDecode(Dir.file("alpha32.tga"), {"-auto-orient"}), 0, true,
              "alpha");
}

// The usual bottom-left origin (descriptor bit 5 clear): the first stored row is the bottom one,
// as netpbm and ImageMagick (auto-oriented) show it, for raw and run-length, 24, 32 and 8 bits.
TEST(Tga, BottomLeftOriginAsTheToolsShowIt) {
  twtest::TempDir Dir;
  const int W = 3, H = 4;
  QByteArray Px24, Px32, Grey, Rle24;
  for (int Y = 0; Y < H; ++Y) {
    Rle24 += char(0x80 | (W - 1)) + QByteArray(1, char(40 * Y)) + char(200 - 30 * Y) + char(10 + 60 * Y);
    for (int X = 0; X < W; ++X) {
      const char B = char(40 * Y + X), G = char(200 - 30 * Y), R = char(10 + 60 * Y + 5 * X);
      Px24 += QByteArray(1, B) + G + R;
      Px32 += QByteArray(1, B) + G + R + char(255);
      Grey += char(50 * Y + 7 * X);
    }
  }
  const struct {
    const char *Name;
    QByteArray File;
    int FirstGreen; // green of the first stored pixel
  } Cases[] = {{"raw24.tga", Header(2, 24, W, H, 0) + Px24, 200},
               {"rle24.tga", Header(10, 24, W, H, 0) + Rle24, 200},
               {"raw32.tga", Header(2, 32, W, H, 8) + Px32, 200},
               {"grey8.tga", Header(3, 8, W, H, 0) + Grey, 0}};
  for (const auto &C : Cases) {
    const QString F = Dir.file(C.Name);
    ASSERT_TRUE(twtest::WriteFile(F, C.File));
    const TPicture Ours = EngineLoad(F);
    ExpectClose(Ours, ParsePNM(Tool("tgatoppm", {F})), 0, false, C.Name);
    ExpectClose(Ours, MagickDecode(F, {"-auto-orient"}), 0, false, C.Name);
    EXPECT_EQ(Ours.At(0, H - 1)[1], C.FirstGreen) << C.Name; // the first stored row at the bottom
  }
}

// Origins, runs across rows, 16-bit pixels and the palette overflow, built by hand.
TEST(Tga, OriginsRunsAndPalette) {
  // Bottom-first, right-to-left, 24-bit run-length: one run packet of 3 pixels spans the two
  // rows of 2, then a raw packet.
  QByteArray F = Header(10, 24, 2, 2, 0x10) + QByteArray("\x82\x01\x02\x03\x00\x0A\x0B\x0C", 8);
  TRead R;
  ReadTga(F, R);
  ASSERT_FALSE(R.Aborted);
  EXPECT_EQ(R.B.GetPixelAsRGB(1, 1).b, 1);     // first stored pixel: bottom row, right end
  EXPECT_EQ(R.B.GetPixelAsRGB(0, 1).b, 1);
  EXPECT_EQ(R.B.GetPixelAsRGB(1, 0).b, 1);     // the run goes on into the next row
  EXPECT_EQ(R.B.GetPixelAsRGB(0, 0).b, 0x0A);
  EXPECT_EQ(R.P.TGA_GAMMA, 2.2);               // no footer: defaults
  EXPECT_EQ(R.P.TGA_ASPECTRATIO, 1.0);

  // 16-bit pixels scale by 8; a map starting at 250 with 10 entries keeps 250..255 only.
  TRead S;
  ReadTga(Header(2, 16, 1, 1, 0x20) + QByteArray("\x1F\x7C", 2), S);
  EXPECT_EQ(S.B.GetPixelAsRGB(0, 0).r, 0xF8);
  EXPECT_EQ(S.B.GetPixelAsRGB(0, 0).b, 0xF8);
  QByteArray Map;
  for (int I = 0; I < 10; ++I)
    Map += QByteArray(1, char(I)) + char(I) + char(I);
  TRead M;
  ReadTga(Header(1, 8, 2, 1, 0x20, 1, 250, 10, 24) + Map + QByteArray("\xFF\xFA", 2), M);
  ASSERT_FALSE(M.Aborted);
  EXPECT_EQ(M.B.GetPixelAsRGB(0, 0).r, 5);
  EXPECT_EQ(M.B.GetPixelAsRGB(1, 0).r, 0);

  for (const QByteArray &Bad : {Header(1, 4, 2, 1, 0) + QByteArray(4, 0), Header(11, 1, 8, 1, 0) + QByteArray(4, 0),
                                Header(2, 24, 200, 200, 0) + QByteArray(100, 0), Header(4, 24, 2, 2, 0)}) {
    TRead B;
    ReadTga(Bad, B);
    EXPECT_TRUE(B.Aborted);
  }
}

// Writer options read back in ImageMagick as in our reader; footer values round-trip; long
// texts are cut; transparency is flattened on white.
TEST(Tga, WriterOptionsAndFooter) {
  twtest::TempDir Dir;
  TPxBitmap Src;
  ToBitmap(Pattern(21, 11, true), Src, true);
  const struct {
    int Bps, Spp;
    bool Compressed, Gray;
  } Cases[] = {{8, 3, true, false}, {8, 3, false, false}, {8, 1, true, false}, {8, 1, false, true},
               {4, 1, true, false}, {1, 1, false, false}};
  for (const auto &C : Cases) {
    TImgIO IO;
    IO.SetAttachedPxBitmap(&Src);
    TIOParamsVals &P = *IO.IOParams();
    P.BITSPERSAMPLE = C.Bps;
    P.SAMPLESPERPIXEL = C.Spp;
    P.TGA_COMPRESSED = C.Compressed;
    P.TGA_GRAYLEVEL = C.Gray;
    P.TGA_DESCRIPTOR = QString(300, 'd');
    P.TGA_AUTHOR = QString(60, 'a');
    P.TGA_GAMMA = 1.8;
    const QString F = Dir.file(QString("w%1_%2_%3_%4.tga").arg(C.Bps).arg(C.Spp).arg(C.Compressed).arg(C.Gray));
    IO.SaveToFile(F);
    ASSERT_FALSE(IO.AbortFlag());
    if (C.Bps != 1) // ImageMagick reads no 1-bit Targa
      ExpectClose(EngineLoad(F), MagickDecode(F, {"-auto-orient"}), 0, false, qPrintable(F));
    TRead R;
    ReadTga(twtest::ReadFile(F), R);
    EXPECT_EQ(R.P.TGA_DESCRIPTOR.size(), 254);
    EXPECT_EQ(R.P.TGA_AUTHOR.size(), 40);
    EXPECT_DOUBLE_EQ(R.P.TGA_GAMMA, 1.8);
    EXPECT_FALSE(R.Mask);
  }
  EXPECT_TRUE(Src.HasAlphaChannel());
  // The default gamma 2.2 is stored 22000 / 10000.
  TPxBitmap Small(2, 2, pxRGB24);
  TImgIO Defaults;
  Defaults.SetAttachedPxBitmap(&Small);
  Defaults.SaveToFile(Dir.file("gamma.tga"));
  const QByteArray G = twtest::ReadFile(Dir.file("gamma.tga"));
  const int Ext = uint8_t(G[G.size() - 26]) | uint8_t(G[G.size() - 25]) << 8;
  EXPECT_EQ(uint8_t(G[Ext + 478]) | uint8_t(G[Ext + 479]) << 8, 22000);
  EXPECT_EQ(uint8_t(G[Ext + 480]) | uint8_t(G[Ext + 481]) << 8, 10000);
  TPxBitmap White(1, 1, pxRGB24);
  White.SetAlpha(0, 0, 0);
  TImgIO IO;
  IO.SetAttachedPxBitmap(&White);
  IO.SaveToFile(Dir.file("flat.tga"));
  EXPECT_EQ(EngineLoad(Dir.file("flat.tga")).At(0, 0)[0], 255);
}
