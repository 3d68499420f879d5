// PCX and DCX against ImageMagick and netpbm, the writer's line ends and DCX tables, and the
// damaged headers and tables.

#include <atomic>
#include <gtest/gtest.h>

#include "OracleFixture.h"
#include "formats/pcx/pcxfilter.h"
#include "imagecore/PxCodecIO.h"

using namespace oracle;

namespace {

struct TRead {
  TPxBitmap B;
  TIOParamsVals P;
  std::atomic<bool> Aborted = false;
};

void ReadPcx(const QByteArray &File, TRead &R, bool Dcx = false) {
  TMemoryStream S;
  S.Write(File.constData(), File.size());
  S.SetPosition(0);
  TIOProgressState Pr;
  Pr.Aborting = &R.Aborted;
  if (Dcx)
    ReadDCXStream(&S, &R.B, R.P, false, Pr);
  else
    ReadPCXStream(&S, &R.B, R.P, false, Pr, File.size());
}

// A PCX header by hand.
QByteArray Header(int Bits, int Planes, int W, int H, int Bpl, int Encoding = 1) {
  QByteArray B(128, 0);
  B[0] = 10, B[1] = 5, B[2] = char(Encoding), B[3] = char(Bits);
  B[8] = char(W - 1), B[9] = char((W - 1) >> 8), B[10] = char(H - 1), B[11] = char((H - 1) >> 8);
  B[12] = 72, B[65] = char(Planes), B[66] = char(Bpl), B[68] = 1;
  return B;
}

} // namespace

TEST(Pcx, ReadsWhatTheToolsWrite) {
  twtest::TempDir Dir;
  WritePAM(Dir.file("src.pam"), Pattern(37, 21));
  Tool(Convert, {Dir.file("src.pam"), Dir.file("im24.pcx")});
  Tool(Convert, {Dir.file("src.pam"), "-colors", "200", "-type", "Palette", Dir.file("im8.pcx")});
  Tool(Convert, {Dir.file("src.pam"), "-monochrome", Dir.file("im1.pcx")});
  Tool(Convert, {Dir.file("src.pam"), "-colors", "16", Dir.file("q16.ppm")});
  const QString Ppmtopcx = "/usr/bin/ppmtopcx";
  ASSERT_TRUE(twtest::WriteFile(Dir.file("planes4.pcx"), Tool(Ppmtopcx, {Dir.file("q16.ppm")})));
  ASSERT_TRUE(twtest::WriteFile(Dir.file("packed4.pcx"), Tool(Ppmtopcx, {"-packed", Dir.file("q16.ppm")})));
  ASSERT_TRUE(twtest::WriteFile(Dir.file("np24.pcx"), Tool(Ppmtopcx, {"-24bit", Dir.file("src.pam")})));
  for (const char *N : {"im24.pcx", "im8.pcx", "im1.pcx", "planes4.pcx", "packed4.pcx", "np24.pcx"})
    ExpectClose(EngineLoad(Dir.file(N)), MagickDecode(Dir.file(N)), 0, false, N);

  TImgIO IO;
  EngineLoad(Dir.file("planes4.pcx"), nullptr, &IO);
  EXPECT_EQ(IO.IOParams()->BITSPERSAMPLE, 4);
  EXPECT_EQ(IO.IOParams()->SAMPLESPERPIXEL, 1);
}

// Every writer depth and both encodings decode in ImageMagick as in our reader; 24 bits keep
// the image; odd lines end with a 0 byte.
TEST(Pcx, WriterDepthsReadBackEverywhere) {
  twtest::TempDir Dir;
  TPxBitmap Src;
  ToBitmap(Pattern(25, 9), Src);
  const struct {
    int Bps, Spp, Compression;
  } Cases[] = {{1, 1, 1}, {4, 1, 1}, {8, 1, 1}, {8, 3, 1}, {8, 3, 0}, {8, 4, 1}};
  for (const auto &C : Cases) {
    TImgIO IO;
    IO.SetAttachedPxBitmap(&Src);
    IO.IOParams()->BITSPERSAMPLE = C.Bps;
    IO.IOParams()->SAMPLESPERPIXEL = C.Spp;
    IO.IOParams()->PCX_COMPRESSION = uint8_t(C.Compression);
    const QString F = Dir.file(QString("w%1_%2_%3.pcx").arg(C.Bps).arg(C.Spp).arg(C.Compression));
    IO.SaveToFile(F);
    ASSERT_FALSE(IO.AbortFlag());
    // ImageMagick shows set bits of 1-bit files black whatever the palette says: netpbm there.
    const TPicture Theirs = C.Bps == 1 ? ParsePNM(Tool("/usr/bin/pcxtoppm", {F})) : MagickDecode(F);
    ExpectClose(EngineLoad(F), Theirs, 0, false, qPrintable(F));
    if (C.Spp >= 3)
      ExpectClose(EngineLoad(F), FromBitmap(Src), 0, false, "24 bits");
  }
  // 1 bit, 9 pixels: 2 data bytes padded to 2; 17 pixels: 3 data bytes end with a 0 byte.
  TPxBitmap M(17, 1, px1Bit);
  M.Fill(1);
  TIOParamsVals P;
  P.SetDefaultParams();
  P.BITSPERSAMPLE = 1;
  TMemoryStream S;
  std::atomic<bool> Aborted = false;
  TIOProgressState Pr;
  Pr.Aborting = &Aborted;
  WritePCXStream(&S, &M, P, Pr);
  const QByteArray Out(static_cast<const char *>(S.Memory()), int(S.Size()));
  EXPECT_EQ(uint8_t(Out[66]), 4);
  EXPECT_EQ(Out.mid(128), QByteArray("\xC3\xFF\x00", 3));
}

TEST(Dcx, PagesTablesAndAppend) {
  twtest::TempDir Dir;
  TPxBitmap A, B;
  ToBitmap(Pattern(9, 5, false, 1), A);
  ToBitmap(Pattern(7, 3, false, 2), B);
  // Into an empty stream: one page, table [offset, 0, 0].
  TMemoryStream S;
  TIOParamsVals P;
  P.SetDefaultParams();
  P.DCX_IMAGEINDEX = 3;
  std::atomic<bool> Aborted = false;
  TIOProgressState Pr;
  Pr.Aborting = &Aborted;
  WriteDCXStream(&S, &A, P, Pr);
  ASSERT_FALSE(Aborted);
  const auto *D = static_cast<const uint8_t *>(S.Memory());
  EXPECT_EQ(GetLE32(D), 0x3ADE68B1u);
  EXPECT_EQ(GetLE32(D + 4), 16u);
  EXPECT_EQ(GetLE32(D + 8), 0u);
  EXPECT_EQ(GetLE32(D + 12), 0u);
  // Insert before page 0, then append past the end: pages B, A, B.
  P.DCX_IMAGEINDEX = 0;
  WriteDCXStream(&S, &B, P, Pr);
  P.DCX_IMAGEINDEX = 9;
  WriteDCXStream(&S, &B, P, Pr);
  ASSERT_FALSE(Aborted);
  S.SetPosition(0);
  EXPECT_EQ(DCXPageCountOfStream(&S), 3);
  const QByteArray File(static_cast<const char *>(S.Memory()), int(S.Size()));
  ASSERT_TRUE(twtest::WriteFile(Dir.file("three.dcx"), File));
  for (int Page = 0; Page < 3; ++Page) {
    TRead R;
    R.P.SetDefaultParams();
    R.P.DCX_IMAGEINDEX = Page;
    ReadPcx(File, R, true);
    ASSERT_FALSE(R.Aborted);
    ExpectClose(FromBitmap(R.B), FromBitmap(Page == 1 ? A : B), 0, false, "page");
    ExpectClose(FromBitmap(R.B), MagickDecode(Dir.file("three.dcx") + QString("[%1]").arg(Page)), 0, false, "im");
  }
  // An index past the pages reads the last and is stored back.
  TRead Last;
  Last.P.SetDefaultParams();
  Last.P.DCX_IMAGEINDEX = 7;
  ReadPcx(File, Last, true);
  EXPECT_EQ(Last.P.DCX_IMAGEINDEX, 2);
  EXPECT_EQ(Last.P.TIFF_IMAGEINDEX, 2);
}

TEST(Pcx, DamagedHeadersAndTables) {
  const QByteArray Magic("\xB1\x68\xDE\x3A", 4);
  auto Le32 = [](uint32_t V) { return QByteArray(reinterpret_cast<const char *>(&V), 4); };
  const struct {
    const char *Name;
    QByteArray File;
    bool Dcx;
  } Cases[] = {
      {"max below min", [] { QByteArray H = Header(8, 3, 4, 4, 4); H[8] = 0, H[9] = 0, H[4] = 5; return H + QByteArray(200, 0); }(), false},
      {"bytes per line short", Header(8, 3, 40, 2, 10) + QByteArray(400, 0), false},
      {"no palette room", Header(8, 1, 4, 2, 4) + QByteArray(100, 0), false},
      {"two planes of 8 bits", Header(8, 2, 4, 2, 4) + QByteArray(100, 0), false},
      {"encoding 2", Header(8, 3, 4, 2, 4, 2) + QByteArray(100, 0), false},
      {"empty table", Magic + Le32(0), true},
      {"offset inside the table", Magic + Le32(4) + Le32(0) + QByteArray(200, 0), true},
      {"page shorter than a header", Magic + Le32(12) + Le32(0) + QByteArray(20, 0), true},
  };
  for (const auto &C : Cases) {
    TRead R;
    R.P.SetDefaultParams();
    ReadPcx(C.File, R, C.Dcx);
    EXPECT_TRUE(R.Aborted) << C.Name;
  }
  // Runs across plane lines stay inside the row; data that ends early leaves the rest black.
  QByteArray Run = Header(8, 3, 2, 2, 2) + QByteArray("\xC5\x80\xC3\x40", 4);
  TRead R;
  R.P.SetDefaultParams();
  ReadPcx(Run, R);
  ASSERT_FALSE(R.Aborted);
  EXPECT_EQ(R.B.GetPixelAsRGB(0, 0).r, 0x80);
  EXPECT_EQ(R.B.GetPixelAsRGB(0, 0).b, 0x80);
  EXPECT_EQ(R.B.GetPixelAsRGB(1, 1).b, 0);
}
