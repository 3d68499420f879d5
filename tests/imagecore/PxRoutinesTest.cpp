// Free routines of the image core: row lengths, bit masks, encoders, numbers, geometry, colour
// formulas and file helpers.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QLocale>

#include <gtest/gtest.h>

#include "TestUtils.h"
#include "imagecore/PxColorSpace.h"
#include "imagecore/PxEncoders.h"
#include "imagecore/PxGeometry.h"
#include "imagecore/PxNumbers.h"
#include "imagecore/PxSystem.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Stream.h"

namespace {

// Copies from the start of the stream's memory whatever its position, so output can be checked
// right after writing, without a rewind.
QByteArray StreamBytes(TMemoryStream &M) {
  return QByteArray(static_cast<const char *>(M.Memory()), static_cast<int>(M.Size()));
}

} // namespace

TEST(PxRoutines, RowLengthsAndBitFieldMasks) {
  EXPECT_EQ(CalcRowLen(1, 24), 4);
  // Rows are padded to a multiple of the third argument in bits, 32 by default: 3 pixels of 1 bit
  // still take 4 bytes, and 3 of 24 bits need 72 bits, padded to 96, or 12 bytes. With 8 there is
  // only padding to whole bytes.
  EXPECT_EQ(CalcRowLen(3, 1), 4);
  EXPECT_EQ(CalcRowLen(10, 16), 20);
  EXPECT_EQ(CalcRowLen(3, 24, 32), 12);
  EXPECT_EQ(CalcRowLen(10, 8, 8), 10);
  EXPECT_EQ(CalcRowLen(2000000000, 48), 12000000000LL); // 64-bit, no wrap
  EXPECT_EQ(VclRowLen(5, 6 | 0x80), 16);                // 24 bits, high bit ignored
  // 0xF800 gives 16, one more than the index of its highest bit, while the single bit 1 << 10
  // gives 10, its own index. An empty mask gives -1, so callers must check for it before shifting.
  EXPECT_EQ(MaskTopBit(0xF800), 16);
  EXPECT_EQ(MaskBitWidth(0xF800), 5);
  EXPECT_EQ(MaskTopBit(1u << 10), 10);
  EXPECT_EQ(MaskTopBit(0), -1);
  uint8_t B = 0x01;
  ReverseBitsInByte(B);
  EXPECT_EQ(B, 0x80);
  uint32_t V = 1;
  ReverseBits32(V);
  EXPECT_EQ(V, 0x80000000u);
  EXPECT_EQ(SwapDWordIf(0x11223344u, true), 0x44332211u);
}

TEST(PxRoutines, ASCII85AndRunLengthGoldens) {
  struct Case {
    QByteArray In, Out;
    int64_t Chars;
  };
  // The return value counts everything written, including the end mark and line break, while
  // Written counts only the encoded characters: four zero bytes give 5 and 1. The short form z is
  // for a whole group; a single zero byte becomes two characters.
  const Case Cases[] = {
      {QByteArray(4, '\0'), "z~>\r\n", 1},
      {QByteArray(1, '\0'), "!!~>\r\n", 2},
      {QByteArray("Man "), "9jqo^~>\r\n", 5},
  };
  for (const Case &C : Cases) {
    TMemoryStream M;
    int64_t Written = 0;
    const int64_t N =
        ASCII85EncodeBlock(reinterpret_cast<const uint8_t *>(C.In.constData()), C.In.size(), &M, Written);
    EXPECT_EQ(StreamBytes(M), C.Out);
    EXPECT_EQ(N, C.Out.size());
    EXPECT_EQ(Written, C.Chars);
  }
  // A line break once a line passes 74 characters: 16 groups of 5 make 80.
  TMemoryStream Long;
  int64_t W = 0;
  const QByteArray Ones(64, '\x01');
  ASCII85EncodeBlock(reinterpret_cast<const uint8_t *>(Ones.constData()), Ones.size(), &Long, W);
  // Fifteen groups make 75 characters, the first count above 74, so the break falls before the
  // sixteenth group. W stays at 80 because breaks are not counted.
  EXPECT_EQ(StreamBytes(Long).indexOf("\r\n"), 75);
  EXPECT_EQ(W, 80);

  // A length byte n up to 127 announces n + 1 literal bytes, one above 128 announces 257 - n
  // copies of the next byte, and 0x80 ends the data. 0xFE is thus 3 copies. The literals are split
  // because b and c are hex digits and would join the escape before them, and lengths are given
  // because the data can hold a zero byte.
  const struct {
    QByteArray In, Out;
  } Rle[] = {
      {QByteArray(3, 'b'), QByteArray("\xFE"
                                      "b"
                                      "\x80",
                                      3)},
      {QByteArray(), QByteArray("\x80", 1)},
      {QByteArray("abcc"), QByteArray("\x02"
                                      "abc"
                                      "\x00"
                                      "c"
                                      "\x80",
                                      7)}, // a literal takes the pair's first byte
  };
  for (const auto &C : Rle) {
    TMemoryStream M;
    EXPECT_EQ(RunLengthEncode(reinterpret_cast<const uint8_t *>(C.In.constData()), C.In.size(), &M),
              C.Out.size());
    EXPECT_EQ(StreamBytes(M), C.Out);
  }
  TMemoryStream Big; // 200 equal bytes: runs of 128 and 72
  const QByteArray Same(200, 'x');
  RunLengthEncode(reinterpret_cast<const uint8_t *>(Same.constData()), Same.size(), &Big);
  // 257 - 128 is 0x81 and 257 - 72 is 0xB9. One length byte cannot describe a run longer than 128.
  EXPECT_EQ(StreamBytes(Big), QByteArray("\x81x\xB9x\x80", 5));
}

TEST(PxRoutines, Base64) {
  const uint8_t In[3] = {77, 97, 0};
  char Out[4];
  Base64EncodeTriplet(In, Out, 2);
  EXPECT_EQ(QByteArray(Out, 4), "TWE=");
  TMemoryStream Src, Text;
  Src.WriteBuffer("Man i", 5);
  // Writing left the position at the end, and the encoder reads from the current position, so
  // without this step it would find nothing.
  Src.SetPosition(0);
  Base64EncodeStream(&Src, &Text, 4); // one group per line
  EXPECT_EQ(StreamBytes(Text), "TWFu\nIGk=\n");
}

TEST(PxRoutines, NumbersIgnoreTheLocale) {
  // Keeps the process-wide default locale so that it can be put back below; otherwise later tests
  // would run under the one set here.
  const QLocale Saved;
  // In German the comma is the decimal sign and the dot groups thousands, so a parser that
  // followed the locale could not read "1.5" as one and a half. The English locale below tests the
  // reverse.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_DOUBLE_EQ(StrToFloatAnySep("1.5", 0), 1.5);
  EXPECT_DOUBLE_EQ(StrToFloatAnySep("1,5", 0), 1.5);
  EXPECT_DOUBLE_EQ(StrToFloatAnySep(" -2,25 ", 0), -2.25);
  EXPECT_DOUBLE_EQ(StrToFloatAnySep("abc", 7), 7);
  EXPECT_DOUBLE_EQ(StrToFloatAnySep("", 7), 7);
  EXPECT_EQ(FloatToDotText(0.1), "0.1");
  EXPECT_EQ(FloatToDotText(1.0 / 3.0), "0.333333333333333");
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_DOUBLE_EQ(StrToFloatAnySep("1,5", 0), 1.5); // not a group separator
  QLocale::setDefault(Saved);

  EXPECT_DOUBLE_EQ(IntPower(2, -2), 0.25);
  EXPECT_DOUBLE_EQ(RaisePower(0, 3), 0);
  EXPECT_DOUBLE_EQ(RaisePower(5, 0), 1);
  EXPECT_NEAR(RaisePower(2, 0.5), std::sqrt(2.0), 1e-12);
  EXPECT_EQ(FloorInt(-1.5), -2);
  // A plain C++ cast of NaN or 1e20 to int is undefined, so the routine has to settle both itself:
  // NaN becomes 0 and too large a value becomes the int maximum.
  EXPECT_EQ(TruncToInt32(std::nan("")), 0);
  EXPECT_EQ(TruncToInt32(1e20), 2147483647);
}

TEST(PxRoutines, Geometry) {
  EXPECT_DOUBLE_EQ(ArcCosine(-1), M_PI);
  EXPECT_DOUBLE_EQ(ArcCosine(1), 0);
  EXPECT_DOUBLE_EQ(ArcCosine(0), M_PI / 2);
  // The first two points coincide, so that segment has no direction; the answer is 0 instead of
  // NaN. The next case shows that the angle is the change of direction: going straight on gives 0,
  // not pi.
  EXPECT_EQ(AngleBetweenSegments(1, 1, 1, 1, 5, 5), 0);
  EXPECT_NEAR(AngleBetweenSegments(0, 0, 1, 0, 2, 0), 0, 1e-12);
  EXPECT_NEAR(AngleBetweenSegments(0, 0, 1, 0, 1, 1), M_PI / 2, 1e-12);
  int W = 0, H = 0;
  FitKeepingAspect(4000, 3000, 160, 120, W, H);
  EXPECT_EQ(std::make_pair(W, H), std::make_pair(160, 120));
  // Small images are enlarged as well: 10 by 10 grows until the height of 50 stops it.
  FitKeepingAspect(10, 10, 100, 50, W, H);
  EXPECT_EQ(std::make_pair(W, H), std::make_pair(50, 50));
  FitKeepingAspect(3, 1000, 100, 10, W, H); // truncated, at least 1
  EXPECT_EQ(std::make_pair(W, H), std::make_pair(1, 10));

  // The true distance is 50000, yet the result is 1000000, the same value a polyline with a single
  // point gives. Treat it as far away, not as a length.
  EXPECT_EQ(DistanceToSegment(0, 0, 50000, 0, 60000, 0), 1000000);
  EXPECT_DOUBLE_EQ(DistanceToSegment(5, 3, 0, 0, 10, 0), 3);
  // The nearest point is the end (10, 0), not the endless line through the segment: offsets 3 and
  // 4 give 5, where the line alone would give 4.
  EXPECT_DOUBLE_EQ(DistanceToSegment(13, 4, 0, 0, 10, 0), 5);
  const TPoint Line[] = {{0, 0}, {10, 0}};
  EXPECT_DOUBLE_EQ(DistanceToPolyline(10, 3, Line, 2, 0, 0, 0, 0, 2.0, 1.0), 3); // mapped to (0,0)-(20,0)
  EXPECT_EQ(DistanceToPolyline(0, 0, Line, 1, 0, 0, 0, 0, 1, 1), 1000000);

  struct SnapCase {
    int X, Y, EX, EY;
  };
  // The point moves to the nearest of the horizontal, vertical and diagonal directions, and the
  // longer offset is kept: (50, 40) becomes (50, 50), not (40, 40).
  for (const SnapCase &C : {SnapCase{10, 100, 0, 100}, SnapCase{50, 40, 50, 50}, SnapCase{100, 10, 100, 0},
                            SnapCase{0, 20, 0, 20}}) {
    int X = C.X, Y = C.Y;
    SnapTo45Degrees(0, 0, X, Y);
    EXPECT_EQ(std::make_pair(X, Y), std::make_pair(C.EX, C.EY)) << C.X << "," << C.Y;
  }
  EXPECT_EQ(ClassifyBoxInRect(0, 0, 10, 10, 1, 1, 9, 9), 2);
  // This box passes right through with both ends outside, so testing its corners alone would
  // wrongly report no contact.
  EXPECT_EQ(ClassifyBoxInRect(0, 0, 10, 10, -5, 5, 15, 5), 1);
  EXPECT_EQ(ClassifyBoxInRect(0, 0, 10, 10, 20, 20, 30, 30), 0);
  // The first box has its corners in reverse order, 12 before 5, and must still count as
  // overlapping.
  EXPECT_EQ(BoxesOverlap(12, 12, 5, 5, 0, 0, 10, 10), 1);
  TPoint Curve[2];
  // Two points are taken at t = 0.5 and t = 1. The start point is not among them, so a caller
  // drawing the curve has to supply it.
  BezierPoints({0, 0}, {0, 10}, {10, 10}, {10, 0}, Curve, 2);
  EXPECT_EQ(Curve[0], TPoint(5, 8)); // t = 0.5: (5, 7.5) rounds half to even
  EXPECT_EQ(Curve[1], TPoint(10, 0));
}

TEST(PxRoutines, CMYKAndLabFormulas) {
  struct Case {
    TPxPixelBGR24 RGB;
    uint32_t CMYK;
  };
  // The lowest byte is cyan and the highest is black, and the scale is reversed: 255 means no ink,
  // so white is all ones. Black gets a k of 1, not 0.
  const Case Cases[] = {
      {PxBGR(0, 0, 0), 0x01000000u},   // bytes 0, 0, 0, 1
      {PxBGR(255, 0, 0), 0xFF0000FFu}, // bytes 255, 0, 0, 255
      {PxBGR(255, 255, 255), 0xFFFFFFFFu},
  };
  for (const Case &C : Cases) {
    EXPECT_EQ(PixelToCMYK(C.RGB), C.CMYK);
    EXPECT_EQ(CMYKToBGR(C.CMYK), C.RGB);
  }
  // Each colour is scaled by k / 255: 127 * 128 / 255 is 63.7, cut to 63, and 255 * 128 / 255 is
  // 128.
  EXPECT_EQ(CMYKToBGR(0x80FF7F00u), PxBGR(0, 63, 128)); // c 0, m 127, y 255, k 128
  // CIE L*a*b* (D65) as TIFF stores it: L* scaled to 0..255, a* and b* signed.
  const TPxLab Red = RGBToLab(PxBGR(255, 0, 0));
  // 53.24 * 255 / 100 is 135.8, stored as 136.
  EXPECT_EQ(Red.L, 136); // L* 53.24
  EXPECT_EQ(Red.a, 80);
  EXPECT_EQ(Red.b, 67);
  const TPxLab White = RGBToLab(PxBGR(255, 255, 255));
  EXPECT_EQ(White.L, 255);
  EXPECT_EQ(White.a, 0);
  EXPECT_EQ(White.b, 0);
  // The two are inverses within the rounding of the stored bytes: greys within a level; a level of
  // a* or b* moves a low channel by several levels.
  for (int V = 0; V < 256; V += 5) {
    const TPxLab Grey = RGBToLab(PxBGR(uint8_t(V), uint8_t(V), uint8_t(V)));
    EXPECT_EQ(Grey.a, 0);
    EXPECT_EQ(Grey.b, 0);
    EXPECT_LE(std::abs(LabToRGB(Grey).g - V), 1) << V;
  }
  // Holds the largest error of any channel over all 2197 colours, so a failure shows how far off
  // the conversion is but not for which colour.
  int Worst = 0;
  for (int R = 40; R <= 220; R += 15)
    for (int G = 40; G <= 220; G += 15)
      for (int B = 40; B <= 220; B += 15) {
        const TPxPixelBGR24 C = LabToRGB(RGBToLab(PxBGR(uint8_t(R), uint8_t(G), uint8_t(B))));
        Worst = std::max({Worst, std::abs(C.r - R), std::abs(C.g - G), std::abs(C.b - B)});
      }
  EXPECT_LE(Worst, 10);
}

TEST(PxRoutines, MessagesAndGuids) {
  // A trailing empty parameter leaves its placeholder in the text, but the empty first one below,
  // followed by a filled third, is replaced by nothing.
  EXPECT_EQ(ReplaceMessageParams("a %1% b %2% c", "X", ""), "a X b %2% c");
  EXPECT_EQ(ReplaceMessageParams("%1%%3%", "", "", "Z"), "Z");
  TGUID G;
  G.D1 = 0x6BDD1FC6;
  G.D2 = 0x810F;
  G.D3 = 0x11D0;
  const uint8_t D4[8] = {0xBE, 0xC7, 0x08, 0x00, 0x2B, 0xE2, 0x09, 0x2F};
  std::copy(D4, D4 + 8, G.D4);
  // D1 to D3 are printed as numbers and D4 byte by byte, with a dash after its second byte. Each
  // byte needs two digits, or 0x08 and 0x00 would shorten the text.
  EXPECT_EQ(GuidToText(G), "{6bdd1fc6-810f-11d0-bec7-08002be2092f}");
}

TEST(PxRoutines, FileSizesAreSixtyFourBit) {
  twtest::TempDir Dir;
  const QString Big = Dir.file("big");
  const int Fd = ::open(QFile::encodeName(Big).constData(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(Fd, 0);
  ASSERT_EQ(::ftruncate(Fd, 5LL << 30), 0); // sparse 5 GB: the low 32 bits alone read 1 GB
  ::close(Fd);
  EXPECT_EQ(GetFileSizeByName(Big), 5LL << 30);
  twtest::WriteFile(Dir.file("empty"), QByteArray());
  // An empty file gives 0, while a missing file and a folder both give -1, so callers can tell
  // empty from unavailable.
  EXPECT_EQ(GetFileSizeByName(Dir.file("empty")), 0);
  EXPECT_EQ(GetFileSizeByName(Dir.file("missing")), -1);
  EXPECT_EQ(GetFileSizeByName(Dir.path()), -1);
}

TEST(PxRoutines, TempNamesAreCreatedExclusively) {
  twtest::TempDir Dir;
  const QString A = MakeTempFileName("IMG", Dir.path());
  // The same folder with a trailing slash must work too, and still give a different name.
  const QString B = MakeTempFileName("IMG", Dir.path() + "/");
  ASSERT_FALSE(A.isEmpty());
  EXPECT_NE(A, B);
  EXPECT_TRUE(QFile::exists(A)); // reserved: another creator cannot take it
  EXPECT_TRUE(QFileInfo(A).fileName().contains(QRegularExpression("^IMG-[0-9A-F]{8}\\.tmp$")))
      << A.toStdString();
  struct stat St {};
  ASSERT_EQ(::stat(QFile::encodeName(A).constData(), &St), 0);
  EXPECT_EQ(St.st_mode & 0777, 0600u);
  // Failure is reported by an empty name, not by an exception, so callers have to test the result.
  EXPECT_TRUE(MakeTempFileName("IMG", Dir.file("missing")).isEmpty());
}

TEST(PxRoutines, Folders) {
  twtest::TempDir Dir;
  // Creates every missing level and accepts the trailing slash.
  CreateDirectoryPath(Dir.file("a/b/c/"));
  EXPECT_TRUE(DirectoryExists(Dir.file("a/b/c")));
  EXPECT_FALSE(DirectoryExists(Dir.file("a/x")));
  EXPECT_THROW(CreateDirectoryPath(""), EInvalidArgument);
  TMemoryStream M;
  bool Aborted = false;
  SafeStreamWrite(&M, Aborted, "abc", 3);
  EXPECT_FALSE(Aborted);
  EXPECT_GT(AvailablePhysicalMemory(), 0);
  // The figure is capped, so it still fits a signed 32-bit integer on machines with more memory.
  EXPECT_LE(AvailablePhysicalMemory(), 2000000000);
}
