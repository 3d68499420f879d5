// JPEG 2000 against OpenJPEG's own tools: lossless files both ways, the options text, and the
// files the readers refuse.

#include <gtest/gtest.h>

#include "OracleFixture.h"
#include "formats/j2000/pxj2000.h"

using namespace oracle;

TEST(J2k, LosslessBothWaysWithOpenJpegTools) {
  twtest::TempDir Dir;
  const TPicture Src = Pattern(41, 27);
  WritePAM(Dir.file("src.pam"), Src);
  Tool(Convert, {Dir.file("src.pam"), Dir.file("src.ppm")});
  Tool(Convert, {Dir.file("src.pam"), "-colorspace", "Gray", Dir.file("g.pgm")});
  Tool("/usr/bin/opj_compress", {"-n", "4", "-i", Dir.file("src.ppm"), "-o", Dir.file("a.jp2")});
  Tool("/usr/bin/opj_compress", {"-n", "4", "-i", Dir.file("src.ppm"), "-o", Dir.file("a.j2k")});
  Tool("/usr/bin/opj_compress", {"-n", "4", "-i", Dir.file("g.pgm"), "-o", Dir.file("g.jp2")});
  ExpectClose(EngineLoad(Dir.file("a.jp2")), Src, 0, false, "jp2");
  ExpectClose(EngineLoad(Dir.file("a.j2k")), Src, 0, false, "j2k");
  ExpectClose(EngineLoad(Dir.file("g.jp2")), ParsePNM(twtest::ReadFile(Dir.file("g.pgm"))), 0, false, "grey");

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
  IO.IOParams()->J2000_RATE = 1.0;
  IO.IOParams()->J2000_SCALABLEBY = 0;
  EXPECT_EQ(J2000OptionsText(*IO.IOParams()), "rate=1 prg=lrcp");
  IO.IOParams()->J2000_RATE = 0.05;
  IO.IOParams()->J2000_SCALABLEBY = 1;
  IO.SaveToFile(Dir.file("lossy.jp2"));
  ASSERT_FALSE(IO.AbortFlag());
  Tool("/usr/bin/opj_decompress", {"-i", Dir.file("lossy.jp2"), "-o", Dir.file("lossy.ppm")});
  ExpectClose(EngineLoad(Dir.file("lossy.jp2")), ParsePNM(twtest::ReadFile(Dir.file("lossy.ppm"))), 0, false, "lossy");
  EXPECT_LT(twtest::ReadFile(Dir.file("lossy.jp2")).size(), 41 * 27 * 3 / 10);

  // A colour space above 2 writes nothing and fails; the old file stays.
  IO.IOParams()->J2000_COLORSPACE = 3;
  IO.SaveToFile(Dir.file("ours.jp2"));
  EXPECT_TRUE(IO.AbortFlag());
  ExpectClose(EngineLoad(Dir.file("ours.jp2")), Src, 0, false, "kept");
}

TEST(J2k, RefusedStreams) {
  for (const QByteArray &Bad : {QByteArray("\0\0\0\x0CjP  \r\n\x87\n\0\0\0\0", 16), QByteArray("\xFF\x4F\xFF\x51\0\0", 6),
                                QByteArray(12, 'x')}) {
    TMemoryStream S;
    S.Write(Bad.constData(), Bad.size());
    S.SetPosition(0);
    TPxBitmap B;
    TIOParamsVals P;
    bool Aborted = false;
    TIOProgressState Pr;
    Pr.Aborting = &Aborted;
    ReadJPEG2000Stream(&S, &B, P, Pr, false);
    EXPECT_TRUE(Aborted);
  }
}
