// twbench's resample and render commands give what the engines give in process.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include "ProcTestUtils.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/Resample.h"

namespace {

QString Twbench() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/twbench");
}

int RunTwbench(const QStringList &Args, QByteArray *Err = nullptr) {
  QProcess P;
  P.start(Twbench(), Args);
  P.waitForFinished(60000);
  if (Err)
    *Err = P.readAllStandardError();
  return P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
}

// The PAM bytes decode writes for a pxRGB24 bitmap without alpha.
QByteArray Pam(TPxBitmap &B) {
  QByteArray Out = QStringLiteral("P7\nWIDTH %1\nHEIGHT %2\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n")
                       .arg(B.GetWidth())
                       .arg(B.GetHeight())
                       .toLatin1();
  for (int Y = 0; Y < B.GetHeight(); ++Y)
    for (int X = 0; X < B.GetWidth(); ++X) {
      const TPxPixelBGR24 P = B.GetPixelRGB24(X, Y);
      Out.append(char(P.r)).append(char(P.g)).append(char(P.b));
    }
  return Out;
}

// A little-endian, uncompressed RGB TIFF of B (pxRGB24), one strip.
QByteArray Tiff(TPxBitmap &B) {
  const int W = B.GetWidth(), H = B.GetHeight();
  QByteArray Pixels;
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      const TPxPixelBGR24 P = B.GetPixelRGB24(X, Y);
      Pixels.append(char(P.r)).append(char(P.g)).append(char(P.b));
    }
  QByteArray T("II*\0", 4);
  auto U16 = [&T](int V) { T.append(char(V & 255)).append(char(V >> 8)); };
  auto U32 = [&T, &U16](int V) {
    U16(V & 0xFFFF);
    U16(V >> 16);
  };
  const int Entries = 9, IfdSize = 2 + Entries * 12 + 4;
  const int BitsAt = 8 + IfdSize, PixelsAt = BitsAt + 6;
  U32(8);
  U16(Entries);
  auto Entry = [&](int Tag, int Type, int Count, int Value) {
    U16(Tag);
    U16(Type);
    U32(Count);
    if (Type == 3 && Count == 1) {
      U16(Value);
      U16(0);
    } else {
      U32(Value);
    }
  };
  Entry(256, 3, 1, W);
  Entry(257, 3, 1, H);
  Entry(258, 3, 3, BitsAt);
  Entry(259, 3, 1, 1);
  Entry(262, 3, 1, 2);
  Entry(273, 4, 1, PixelsAt);
  Entry(277, 3, 1, 3);
  Entry(278, 3, 1, H);
  Entry(279, 4, 1, int(Pixels.size()));
  U32(0);
  U16(8);
  U16(8);
  U16(8);
  return T + Pixels;
}

} // namespace

TEST(TwbenchProc, ResampleAndRender) {
  if (!QFile::exists(Twbench()))
    GTEST_SKIP() << "twbench is built with the benchmarks";
  twtest::TempDir Dir;
  TPxBitmap S;
  MakePhoto(S, 9, 6);
  twtest::WriteFile(Dir.file("in.tif"), Tiff(S));

  TPxBitmap R;
  MakeBitmap(R, 4, 3, pxRGB24);
  ResampleRGB24(&S, &R, rfLanczos3);
  QByteArray Err;
  ASSERT_EQ(RunTwbench({"resample", Dir.file("in.tif"), "4", "3", "Lanczos3", Dir.file("r.pam")}, &Err), 0)
      << Err.data();
  EXPECT_EQ(twtest::ReadFile(Dir.file("r.pam")), Pam(R));
  EXPECT_TRUE(Err.contains("resample:"));

  // 200 % into a 10 x 8 buffer: the centred 5 x 4 part of the image, drawn at (0, 0).
  TPxBitmap Buffer;
  MakeBitmap(Buffer, 10, 8, pxRGB24);
  TPxRowTable Rows;
  TPxLookup XL, YL;
  S.RenderToTPxBitmap(&Buffer, Rows, XL, YL, nullptr, 0, 0, 10, 8, 2, 1, 5, 4, true, true, 255, rfHermite,
                      true, 0);
  ASSERT_EQ(RunTwbench({"render", Dir.file("in.tif"), "10", "8", "200", "hermite", Dir.file("v.pam")}, &Err),
            0)
      << Err.data();
  EXPECT_EQ(twtest::ReadFile(Dir.file("v.pam")), Pam(Buffer));

  for (const QStringList &Bad :
       {QStringList{"resample", Dir.file("in.tif"), "0", "3", "none", Dir.file("x.pam")},
        QStringList{"resample", Dir.file("in.tif"), "3", "3", "blur", Dir.file("x.pam")},
        QStringList{"render", Dir.file("in.tif"), "3", "3", "-5", "none", Dir.file("x.pam")},
        QStringList{"render", Dir.file("in.tif"), "3", "3", "fit", Dir.file("x.pam")}})
    EXPECT_EQ(RunTwbench(Bad), 2) << Bad.join(' ').toStdString();
  EXPECT_EQ(RunTwbench({"resample", Dir.file("missing.tif"), "3", "3", "none", Dir.file("x.pam")}), 1);
  EXPECT_FALSE(QFile::exists(Dir.file("x.pam")));
}
