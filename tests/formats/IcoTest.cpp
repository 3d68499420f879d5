// Icon and cursor files against ImageMagick, the writer's defaults and the damaged entries.

#include <atomic>
#include <gtest/gtest.h>

#include "OracleFixture.h"
#include "formats/ico/icofilt.h"
#include "imagecore/PxMask.h"

using namespace oracle;

namespace {

// Our load of entry Index next to ImageMagick's: colours where the oracle is opaque, and our
// mask (255 without one) against its alpha.
void ExpectEntryMatches(const QString &File, int Index, bool Cursor, const char *What) {
  TImgIO IO;
  if (Cursor)
    IO.IOParams()->CUR_IMAGEINDEX = Index;
  else
    IO.IOParams()->ICO_IMAGEINDEX = Index;
  TPicture Ours = EngineLoad(File, nullptr, &IO);
  TPicture Theirs = MagickDecode(QString("%1[%2]").arg(File).arg(Index));
  for (size_t I = 0; I < Theirs.Px.size(); I += 4)
    if (Theirs.Px[I + 3] != 255)
      for (int C = 0; C < 3; ++C)
        Ours.Px[I + C] = Theirs.Px[I + C];
  ExpectClose(Ours, Theirs, 0, true, What);
}

} // namespace

TEST(Ico, ReadsWhatImageMagickWrites) {
  twtest::TempDir Dir;
  WritePAM(Dir.file("a.pam"), Pattern(48, 40, true), true);
  WritePAM(Dir.file("o.pam"), Pattern(32, 32), false);
  Tool(Convert, {Dir.file("a.pam"), "-define", "icon:auto-resize=256,32,16", Dir.file("multi.ico")});
  Tool(Convert, {Dir.file("o.pam"), "-colors", "16", "-type", "Palette", Dir.file("p16.ico")});
  Tool(Convert, {Dir.file("a.pam"), Dir.file("a.cur")});
  ExpectEntryMatches(Dir.file("multi.ico"), 0, false, "png entry");
  ExpectEntryMatches(Dir.file("multi.ico"), 1, false, "32-bit 32");
  ExpectEntryMatches(Dir.file("multi.ico"), 2, false, "32-bit 16");
  ExpectEntryMatches(Dir.file("p16.ico"), 0, false, "4-bit");
  ExpectEntryMatches(Dir.file("a.cur"), 0, true, "32-bit cursor");

  // The size and bit-count lists come from the directory; an index past it reads nothing.
  TImgIO IO;
  EngineLoad(Dir.file("multi.ico"), nullptr, &IO);
  EXPECT_EQ(IO.IOParams()->ICO_SIZES[1].Width, 32);
  EXPECT_EQ(IO.IOParams()->ICO_BITCOUNT[2], 32);
  IO.IOParams()->ICO_IMAGEINDEX = 7;
  bool Aborted = true;
  TPicture None = EngineLoad(Dir.file("multi.ico"), &Aborted, &IO);
  EXPECT_EQ(None.W, 0);
}

// Our writer at every bit count and odd sizes: ImageMagick reads each entry as we do.
TEST(Ico, WriterEntriesReadBackEverywhere) {
  twtest::TempDir Dir;
  TImgIO IO;
  TPxBitmap B;
  ToBitmap(Pattern(40, 30, true), B, true);
  IO.SetAttachedPxBitmap(&B);
  const int Bits[] = {1, 4, 8, 24, 32, 0};
  const TIcoSize Sizes[] = {{16, 16}, {33, 20}, {7, 9}, {48, 48}, {31, 31}, {32, 32}};
  for (int I = 0; I < 6; ++I) {
    IO.IOParams()->ICO_SIZES[I] = Sizes[I];
    IO.IOParams()->ICO_BITCOUNT[I] = Bits[I];
  }
  IO.SaveToFile(Dir.file("w.ico"));
  ASSERT_FALSE(IO.AbortFlag());
  EXPECT_FALSE(B.GetAlpha(0, 0) == 255 && B.GetAlpha(1, 0) == 255); // the bitmap keeps its alpha
  for (int I = 0; I < 6; ++I)
    ExpectEntryMatches(Dir.file("w.ico"), I, false, qPrintable(QString("entry %1").arg(I)));
}

TEST(Ico, DefaultIconAndOneBitBackground) {
  // The default: one 64 x 64 8-bit entry, palette entry 0 black for transparent pixels.
  TPxBitmap B;
  ToBitmap(Pattern(20, 20), B, true);
  B.SetAlpha(0, 0, 0);
  TIOParamsVals P;
  P.SetDefaultParams();
  TMemoryStream S;
  std::atomic<bool> Aborted = false;
  TIOProgressState Pr;
  Pr.Aborting = &Aborted;
  int Count = 0;
  while (Count < 16 && P.ICO_SIZES[Count].Width > 0)
    ++Count;
  WriteICOStream(&S, &B, P, P.ICO_BITCOUNT, P.ICO_SIZES, Count, Pr);
  ASSERT_FALSE(Aborted);
  const auto *D = static_cast<const uint8_t *>(S.Memory());
  EXPECT_EQ(D[4], 1);
  EXPECT_EQ(D[6], 64);
  EXPECT_EQ(D[7], 64);
  EXPECT_EQ(D[8], 255);
  const int Off = D[18] | D[19] << 8;
  EXPECT_EQ(D[Off + 14], 8);
  EXPECT_EQ(D[Off + 40] | D[Off + 41] | D[Off + 42], 0);
  const int Pixels = Off + 40 + 1024;
  EXPECT_EQ(D[Pixels + 63 * 64], 0); // top-left pixel, the last row stored

  // A 1-bit icon: a transparent pixel over white shows white, an inverting one black.
  auto Le = [](QByteArray &A, uint32_t V, int N) {
    for (int I = 0; I < N; ++I)
      A += char(V >> (8 * I));
  };
  QByteArray F;
  Le(F, 0, 2), Le(F, 1, 2), Le(F, 1, 2);
  F += QByteArray("\x02\x01\x02\x00", 4);
  Le(F, 0, 4), Le(F, 48, 4), Le(F, 22, 4);
  Le(F, 40, 4), Le(F, 2, 4), Le(F, 2, 4), Le(F, 1, 2), Le(F, 1, 2), F += QByteArray(24, 0);
  F += QByteArray("\0\0\0\0\xFF\xFF\xFF\0", 8);
  F += QByteArray("\x40\0\0\0", 4); // XOR: pixel 0 black, pixel 1 white
  F += QByteArray("\xC0\0\0\0", 4); // AND: both screen pixels
  TMemoryStream In;
  In.Write(F.constData(), F.size());
  In.SetPosition(0);
  TPxBitmap R;
  std::unique_ptr<TPxMask> Mask;
  P.SetDefaultParams();
  ReadICOStream(&In, &R, P, false, Mask, Pr, false);
  ASSERT_FALSE(Aborted);
  EXPECT_TRUE(R.GetPixel1Bit(0, 0));  // transparent: white
  EXPECT_FALSE(R.GetPixel1Bit(1, 0)); // inverting: black
  ASSERT_TRUE(Mask);
  EXPECT_EQ(Mask->GetPixel(0, 0), 0);
}

// A cursor whose pixels index past its colour count reads them black.
TEST(Ico, CursorIndexPastItsColours) {
  QByteArray F("\0\0\x02\0\x01\0", 6);
  F += QByteArray("\x02\x01\x02\x00\x00\x00\x00\x00", 8) + QByteArray("\x30\0\0\0\x16\0\0\0", 8);
  QByteArray H(40, 0);
  H[0] = 40, H[4] = 2, H[8] = 2, H[12] = 1, H[14] = 8;
  F += H + QByteArray("\x10\x20\x30\0\x40\x50\x60\0", 8);
  F += QByteArray("\x01\xC8\0\0", 4) + QByteArray(4, 0);
  TMemoryStream In;
  In.Write(F.constData(), F.size());
  In.SetPosition(0);
  TPxBitmap R;
  TIOParamsVals P;
  P.SetDefaultParams();
  std::unique_ptr<TPxMask> Mask;
  std::atomic<bool> Aborted = false;
  TIOProgressState Pr;
  Pr.Aborting = &Aborted;
  ReadCURStream(&In, &R, P, false, Mask, Pr, false);
  ASSERT_FALSE(Aborted);
  EXPECT_EQ(R.GetPixelAsRGB(0, 0).b, 0x40);
  EXPECT_EQ(R.GetPixelAsRGB(1, 0).b, 0);
}
