#pragma once
// Running twbench from the tests, and the files it reads and writes: PAM bytes as decode writes
// them and a small uncompressed TIFF as input; the fixture of the twbench tests.

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include "ProcTestUtils.h"
#include "TestUtils.h"
#include "imagecore/PxBitmap.h"

inline QString Twbench() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/twbench");
}

inline int RunTwbench(const QStringList &Args, QByteArray *Err = nullptr) {
  QProcess P;
  P.start(Twbench(), Args);
  P.waitForFinished(60000);
  if (Err)
    *Err = P.readAllStandardError();
  return P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
}

// The PAM bytes decode writes for a pxRGB24 bitmap without alpha.
inline QByteArray Pam(TPxBitmap &B) {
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
inline QByteArray Tiff(TPxBitmap &B) {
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

// A 9 x 6 photo-like image S, written as Dir's in.tif; skipped when twbench is not built.
class TTwbenchTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!QFile::exists(Twbench()))
      GTEST_SKIP() << "twbench is built with the benchmarks";
    MakePhoto(S, 9, 6);
    twtest::WriteFile(Dir.file("in.tif"), Tiff(S));
  }

  twtest::TempDir Dir;
  TPxBitmap S;
};
