// PNM and WBMP against netpbm and ImageMagick, the writers' forms and the damaged headers.

#include <atomic>
#include <gtest/gtest.h>

#include "OracleFixture.h"
#include "formats/pnm/pnmfilt.h"

using namespace oracle;

namespace {

QString Netpbm(const QString &Tool) {
  return "/usr/bin/" + Tool;
}

// Runs a netpbm filter from one file to another.
void Filter(const QString &Program, QStringList Args, const QString &In, const QString &Out) {
  Args << In;
  ASSERT_TRUE(twtest::WriteFile(Out, Tool(Netpbm(Program), Args)));
}

struct TRead {
  TPxBitmap B;
  TIOParamsVals P;
  std::atomic<bool> Aborted = false;
};

void ReadPnm(const QByteArray &File, TRead &R, bool Wbmp = false) {
  TMemoryStream S;
  S.Write(File.constData(), File.size());
  S.SetPosition(0);
  TIOProgressState Pr;
  Pr.Aborting = &R.Aborted;
  R.P.SetDefaultParams();
  if (Wbmp)
    ReadWBMPStream(&S, &R.B, R.P, false, Pr);
  else
    ReadPNMStream(&S, &R.B, R.P, false, Pr);
}

} // namespace

// Every form netpbm writes, plain and raw, several maxima: our decode equals ImageMagick's
// (samples reduced to 8 bits within 1).
TEST(Pnm, ReadsWhatNetpbmWrites) {
  twtest::TempDir Dir;
  WritePAM(Dir.file("src.pam"), Pattern(23, 11));
  Filter("pamtopnm", {}, Dir.file("src.pam"), Dir.file("p6.ppm"));
  Filter("ppmtopgm", {}, Dir.file("p6.ppm"), Dir.file("p5.pgm"));
  Filter("pgmtopbm", {"-threshold"}, Dir.file("p5.pgm"), Dir.file("p4.pbm"));
  Filter("pamdepth", {"15"}, Dir.file("p5.pgm"), Dir.file("p5max15.pgm"));
  Filter("pamdepth", {"1000"}, Dir.file("p5.pgm"), Dir.file("p5max1000.pgm"));
  Filter("pamdepth", {"65535"}, Dir.file("p6.ppm"), Dir.file("p6max65535.ppm"));
  Filter("pamdepth", {"100"}, Dir.file("p6.ppm"), Dir.file("p6max100.ppm"));
  Filter("pamdepth", {"4000"}, Dir.file("p6.ppm"), Dir.file("p6max4000.ppm"));
  for (const char *N : {"p6.ppm", "p5.pgm", "p4.pbm", "p5max15.pgm", "p6max4000.ppm"})
    Filter("pnmtoplainpnm", {}, Dir.file(N), Dir.file(QString("plain-") + N));
  for (const char *N : {"p6.ppm", "p5.pgm", "p4.pbm", "p5max15.pgm", "p5max1000.pgm", "p6max65535.ppm",
                        "p6max100.ppm", "p6max4000.ppm", "plain-p6.ppm", "plain-p5.pgm", "plain-p4.pbm",
                        "plain-p5max15.pgm", "plain-p6max4000.ppm"})
    ExpectClose(EngineLoad(Dir.file(N)), MagickDecode(Dir.file(N)), 1, false, N);

  // 16-bit RGB with the native format keeps its words.
  TImgIO IO;
  TPxBitmap B;
  IO.SetAttachedPxBitmap(&B);
  IO.SetNativePixelFormat(true);
  IO.LoadFromFile(Dir.file("p6max65535.ppm"));
  EXPECT_EQ(B.GetPixelFormat(), pxRGB48);
  EXPECT_EQ(IO.IOParams()->BITSPERSAMPLE, 16);
  EXPECT_EQ(B.GetPixelRGB48(0, 0).r, 257 * EngineLoad(Dir.file("p6.ppm")).At(0, 0)[0]);
}

// Each written form decodes in netpbm to what our reader reads back; comments go out and
// come back, P1 reads the same whatever separates its digits.
TEST(Pnm, WriterFormsAndComments) {
  twtest::TempDir Dir;
  TPxBitmap Src;
  ToBitmap(Pattern(19, 7), Src);
  const struct {
    int Bps, Spp;
    const char *Magic;
  } Cases[] = {{1, 1, "P4"}, {8, 1, "P5"}, {16, 3, "P6"}, {8, 3, "P6"}};
  for (const auto &C : Cases) {
    TImgIO IO;
    IO.SetAttachedPxBitmap(&Src);
    IO.IOParams()->BITSPERSAMPLE = C.Bps;
    IO.IOParams()->SAMPLESPERPIXEL = C.Spp;
    IO.IOParams()->PNM_COMMENTS.Add("made by  a test");
    const QString F = Dir.file(QString("w%1_%2.ppm").arg(C.Bps).arg(C.Spp));
    IO.SaveToFile(F);
    ASSERT_FALSE(IO.AbortFlag());
    const QByteArray Bytes = twtest::ReadFile(F);
    EXPECT_TRUE(Bytes.startsWith(QByteArray(C.Magic) + " \n# made by  a test\n")) << F.toStdString();
    ExpectClose(EngineLoad(F), MagickDecode(F), 0, false, C.Magic);
    if (C.Spp == 3)
      ExpectClose(EngineLoad(F), FromBitmap(Src), 0, false, "lossless");
    TRead R;
    ReadPnm(Bytes, R);
    ASSERT_EQ(R.P.PNM_COMMENTS.Count(), 1);
    EXPECT_EQ(R.P.PNM_COMMENTS[0], "made by  a test");
  }
  TRead A, B;
  ReadPnm("P1 # c\n3 2\n0 1 0\n1 1 0\n", A);
  ReadPnm("P1\n3\n2\n010110", B);
  ASSERT_FALSE(A.Aborted);
  EXPECT_EQ(FromBitmap(A.B).Px, FromBitmap(B.B).Px);
  EXPECT_TRUE(A.B.GetPixel1Bit(0, 0));
  EXPECT_FALSE(A.B.GetPixel1Bit(1, 0));
}

// Maximum 0, samples above the maximum, a size past the limit and truncated data.
TEST(Pnm, DamagedHeadersAndData) {
  for (const char *Bad : {"P5 2 2 0\n\1\1\1\1", "P7 2 2 255\n", "P6 2 2 70000\n", "P5 100000 100000 255\n\0",
                          "P6 300 300 255\n\1\2\3", "P2 0 3 255\n"}) {
    TRead R;
    ReadPnm(QByteArray(Bad, int(strlen(Bad) + 1)), R);
    EXPECT_TRUE(R.Aborted) << Bad;
  }
  TRead Clamp;
  ReadPnm("P2 2 1 100\n50 250\n", Clamp);
  ASSERT_FALSE(Clamp.Aborted);
  EXPECT_EQ(Clamp.B.GetPixelAsRGB(0, 0).r, 128);
  EXPECT_EQ(Clamp.B.GetPixelAsRGB(1, 0).r, 255);

  // A cut P6 shows the rows it holds.
  TRead Cut;
  ReadPnm(QByteArray("P6 2 4 255\n") + QByteArray(6 * 2, char(200)), Cut);
  ASSERT_FALSE(Cut.Aborted);
  EXPECT_EQ(Cut.B.GetPixelAsRGB(1, 1).r, 200);
  EXPECT_EQ(Cut.B.GetPixelAsRGB(1, 3).r, 0);
}

// WBMP: multi-byte sizes both ways against netpbm; sizes above 255 are written whole (a
// 301 x 157 image comes out 301 x 157).
TEST(Wbmp, MultiByteSizes) {
  twtest::TempDir Dir;
  WritePAM(Dir.file("src.pam"), Pattern(301, 157));
  Filter("ppmtopgm", {}, Dir.file("src.pam"), Dir.file("g.pgm"));
  Filter("pgmtopbm", {"-threshold"}, Dir.file("g.pgm"), Dir.file("b.pbm"));
  Filter("pbmtowbmp", {}, Dir.file("b.pbm"), Dir.file("b.wbmp"));
  TImgIO IO;
  TPxBitmap B;
  IO.SetAttachedPxBitmap(&B);
  IO.LoadFromFileFormat(Dir.file("b.wbmp"), ioWBMP);
  ASSERT_FALSE(IO.AbortFlag());
  ExpectClose(FromBitmap(B), EngineLoad(Dir.file("b.pbm")), 0, false, "wbmp 301");

  IO.SaveToFile(Dir.file("out.wbmp"));
  ASSERT_FALSE(IO.AbortFlag());
  const QByteArray Out = twtest::ReadFile(Dir.file("out.wbmp"));
  // 301 = 0x82 0x2D, 157 = 0x81 0x1D.
  EXPECT_EQ(Out.left(6), QByteArray("\0\0\x82\x2D\x81\x1D", 6));
  EXPECT_EQ(Out.size(), 6 + 157 * 38);
  const QByteArray Pbm = Tool(Netpbm("wbmptopbm"), {Dir.file("out.wbmp")});
  ASSERT_TRUE(twtest::WriteFile(Dir.file("back.pbm"), Pbm));
  const TPicture Back = EngineLoad(Dir.file("back.pbm"));
  ASSERT_EQ(Back.W, 301);
  ASSERT_EQ(Back.H, 157);
  ExpectClose(Back, FromBitmap(B), 0, false, "wbmp written");
}
