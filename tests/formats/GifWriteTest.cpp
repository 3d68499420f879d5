// The GIF writer: what giflib reads back from its files, the transparent and two-colour tables,
// comments, and failed writes that leave the old file whole.

#include <gtest/gtest.h>

#include <atomic>

#include <QDir>

#include "GifFixture.h"
#include "TestUtils.h"
#include "formats/gif/giffilter.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/Exceptions.h"

using namespace giffix;

namespace {

// Writes bitmaps as GIF and checks the bytes, mostly by decoding them with giflib and, where the
// layout matters, at fixed offsets. A test fills a TPxBitmap and a TIOParamsVals, and WriteGif
// runs WriteGIFStream into memory and hands back the bytes and, on request, the abort flag.
// ExpectSameColours then compares colours rather than indexes, because the order of the table is
// up to the writer. The last test goes through WriteGIFFile and TImgIO with encoders that throw or
// are absent, and looks at the file on disk.
QByteArray WriteGif(TPxBitmap &B, TIOParamsVals &P, bool *Aborted = nullptr) {
  TMemoryStream S;
  std::atomic<bool> A{false};
  TIOProgressState Pr;
  Pr.Aborting = &A;
  WriteGIFStream(&S, &B, P, Pr);
  if (Aborted)
    *Aborted = A;
  return StreamBytes(S);
}

// A W x H pxRGB24 picture of N colours.
void Picture(TPxBitmap &B, int W, int H, int N) {
  B.Allocate(W, H, pxRGB24);
  const Bytes I = Indexes(W, H, N, N);
  const TTable T = Colours(N, 3);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      const TRgb C = T[I[size_t(Y * W + X)]];
      *B.GetPixelRGB24Address(X, Y) = PxBGR(C.R, C.G, C.B);
    }
}

TRgb RgbOf(const TPxPixelBGR24 &C) {
  return {C.r, C.g, C.b};
}

// Every pixel of the file's one frame in the colour of the bitmap.
void ExpectSameColours(const QByteArray &File, TPxBitmap &B) {
  const TDecodedGif G = DecodeGif(File);
  // A failed ASSERT leaves this helper but not the test that called it; here it keeps Frames[0]
  // from being read when there is no frame.
  ASSERT_EQ(G.Frames.size(), 1u);
  const TDecodedFrame &F = G.Frames[0];
  ASSERT_EQ(F.W, B.GetWidth());
  ASSERT_EQ(F.H, B.GetHeight());
  for (int Y = 0; Y < F.H; ++Y)
    for (int X = 0; X < F.W; ++X)
      ASSERT_EQ(F.Table[F.Pixels[size_t(Y * F.W + X)]], RgbOf(B.GetPixelAsRGB(X, Y))) << X << "," << Y;
}

} // namespace

TEST(GifWrite, GiflibReadsEveryPixelFormat) {
  struct {
    const char *Name;
    TPxPixelFormatId Format;
    int Bits;
    bool Interlaced;
    // Follows the bit count, not the colours in use: 6 bits give 1 << 6 = 64 entries for 37
    // colours. 16 bits are held to 8, so 256.
    int TableSize;
  } Cases[] = {{"24-bit, 37 colours", pxRGB24, 8, false, 256},
               {"24-bit interlaced", pxRGB24, 6, true, 64},
               {"palette", px8Palette, 4, false, 16},
               {"1-bit", px1Bit, 1, false, 2},
               {"grey", px8Gray, 8, false, 256},
               {"48-bit", pxRGB48, 8, false, 256},
               {"bits per sample 16 is 8", pxRGB24, 16, false, 256}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    TPxBitmap B;
    Picture(B, 23, 17, 37);
    if (C.Format == px8Palette) {
      // Indexes past the 16-entry table take their nearest colour: entries 16.. repeat 0..
      B.Allocate(23, 17, px8Palette);
      // The 16 colours repeat through the 256 palette entries, so index 37 has the colour of entry
      // 37 % 16 = 5 and an exact match exists in the smaller table.
      const TTable T = Colours(16, 2);
      for (int I = 0; I < 256; ++I)
        B.SetPaletteColor(I, PxBGR(T[size_t(I % 16)].R, T[size_t(I % 16)].G, T[size_t(I % 16)].B));
      const Bytes Px = Indexes(23, 17, 256, 4);
      for (int Y = 0; Y < 17; ++Y)
        for (int X = 0; X < 23; ++X)
          B.SetPixel8(X, Y, Px[size_t(Y * 23 + X)]);
    } else if (C.Format == pxRGB48) {
      B.SetPixelFormat(pxRGB48);
    } else if (C.Format != pxRGB24) {
      // The conversion comes before the write, so what grey or 1-bit loses here is not charged to
      // the writer: its file is compared with the converted bitmap.
      B.SetPixelFormat(C.Format);
    }
    TIOParamsVals P;
    P.BITSPERSAMPLE = C.Bits;
    P.GIF_INTERLACED = C.Interlaced;
    // Starts as true, so the check below also shows that WriteGif stored its result.
    bool Aborted = true;
    const QByteArray File = WriteGif(B, P, &Aborted);
    EXPECT_FALSE(Aborted);
    EXPECT_EQ(B.GetPixelFormat(), C.Format); // the caller's bitmap is not changed
    EXPECT_TRUE(File.startsWith("GIF89a"));
    const TDecodedGif G = DecodeGif(File);
    EXPECT_EQ(int(G.Global.size()), C.TableSize);
    EXPECT_EQ(G.Frames[0].Interlace, C.Interlaced);
    // Nothing here asks for transparency or a delay, so no control extension may appear.
    EXPECT_FALSE(G.Frames[0].HasGcb);
    ExpectSameColours(File, B);
  }
}

TEST(GifWrite, AlphaReservesTheLastEntry) {
  TPxBitmap B;
  // 300 colours are more than the 255 entries left beside the reserved one, so this test checks
  // where transparency falls and not the exact colours.
  Picture(B, 40, 30, 300);
  // Row 5 mixes alpha 0 and 128, and the last loop expects the whole row as transparent:
  // half-transparent pixels count as such too.
  for (int X = 0; X < 40; ++X)
    B.SetAlpha(X, 5, X % 3 == 0 ? 0 : 128);
  TIOParamsVals P;
  P.BITSPERSAMPLE = 8;
  P.GIF_DELAYTIME = 7;
  const QByteArray File = WriteGif(B, P);
  // The writer reports the transparency it found in the caller's parameters.
  EXPECT_TRUE(P.GIF_TRANSPARENT);
  // 256 entries (flags 0xF7), then the control extension: flags 0x09, delay 7, index 255.
  EXPECT_EQ(uint8_t(File[10]), 0xF7);
  // The extension follows the 13-byte header and 256 * 3 = 768 bytes of table. Flags 0x09 are
  // disposal 2 shifted left by two, 8, plus the transparency bit, 1.
  EXPECT_EQ(File.mid(13 + 768, 8), QByteArray("\x21\xF9\x04\x09\x07\x00\xFF\x00", 8));
  const TDecodedGif G = DecodeGif(File);
  const TDecodedFrame &F = G.Frames[0];
  EXPECT_EQ(F.Gcb.TransparentColor, 255);
  // Checked both ways: row 5 has index 255 throughout, and no opaque pixel may take the reserved
  // entry.
  for (int Y = 0; Y < 30; ++Y)
    for (int X = 0; X < 40; ++X)
      ASSERT_EQ(F.Pixels[size_t(Y * 40 + X)] == 255, Y == 5) << X << "," << Y;
}

TEST(GifWrite, TwoColourFiles) {
  // Red and blue with one bit per sample: those two colours, darker (blue) first.
  TPxBitmap B(9, 2, pxRGB24);
  for (int X = 0; X < 9; ++X) {
    *B.GetPixelRGB24Address(X, 0) = X % 2 ? PxBGR(255, 0, 0) : PxBGR(0, 0, 255);
    *B.GetPixelRGB24Address(X, 1) = PxBGR(255, 0, 0);
  }
  TIOParamsVals P;
  P.BITSPERSAMPLE = 1;
  QByteArray File = WriteGif(B, P);
  TDecodedGif G = DecodeGif(File);
  EXPECT_EQ(G.Global, (TTable{{0, 0, 255}, {255, 0, 0}}));
  ExpectSameColours(File, B);
  // A 1-bit picture, or one of more colours, is black and white.
  B.SetPixelFormat(px1Bit);
  EXPECT_EQ(DecodeGif(WriteGif(B, P)).Global, (TTable{{0, 0, 0}, {255, 255, 255}}));
  // After the 1-bit step the bitmap holds black and white at most; the three colours added here
  // take it past two, so the black and white table is expected again.
  B.SetPixelFormat(pxRGB24);
  *B.GetPixelRGB24Address(0, 0) = PxBGR(0, 200, 0);
  *B.GetPixelRGB24Address(1, 0) = PxBGR(200, 0, 0);
  *B.GetPixelRGB24Address(2, 0) = PxBGR(0, 0, 200);
  EXPECT_EQ(DecodeGif(WriteGif(B, P)).Global, (TTable{{0, 0, 0}, {255, 255, 255}}));
  // With transparency the two colours take a second bit, so that the reserved last entry is
  // not the second colour.
  TPxBitmap Alpha(9, 2, pxRGB24);
  for (int X = 0; X < 9; ++X)
    for (int Y = 0; Y < 2; ++Y)
      *Alpha.GetPixelRGB24Address(X, Y) = (X + Y) % 2 ? PxBGR(255, 0, 0) : PxBGR(0, 0, 255);
  Alpha.SetAlpha(4, 1, 0);
  G = DecodeGif(WriteGif(Alpha, P));
  // P asks for one bit, but the table has 1 << 2 = 4 entries. Entry 3 is reserved, which leaves
  // room for blue and red.
  ASSERT_EQ(G.Global.size(), 4u);
  EXPECT_EQ(G.Frames[0].Gcb.TransparentColor, 3);
  for (int Y = 0; Y < 2; ++Y)
    for (int X = 0; X < 9; ++X) {
      const uint8_t Index = G.Frames[0].Pixels[size_t(Y * 9 + X)];
      // The transparent pixel carries the reserved index, so its red is not looked up in the
      // table.
      if (X == 4 && Y == 1) {
        EXPECT_EQ(Index, 3);
      } else {
        EXPECT_EQ(G.Global[Index], RgbOf(Alpha.GetPixelRGB24(X, Y)));
      }
    }
}

TEST(GifWrite, HeaderFieldsAndComments) {
  TPxBitmap B;
  Picture(B, 8, 8, 6);
  // Taken from the picture itself, so the colour is sure to be in the table and the background
  // index can be checked through it.
  const TPxPixelBGR24 Third = B.GetPixelRGB24(2, 0);
  TIOParamsVals P;
  P.BITSPERSAMPLE = 3;
  P.GIF_VERSION = "GIF87a";
  P.GIF_BACKGROUND = Third;
  // A transparent colour alone must not switch transparency on: the control extension below is
  // expected to have no transparent index.
  P.GIF_TRANSPCOLOR = Third;
  P.GIF_RATIO = 18298; // a control extension without transparency
  P.GIF_XPOS = 3;
  P.GIF_DELAYTIME = 20;
  // The length of a sub-block is one byte, at most 255, so 300 characters have to be split.
  P.GIF_COMMENTS.Add(QString(300, 'c'));
  P.GIF_COMMENTS.Add("short");
  const QByteArray File = WriteGif(B, P);
  EXPECT_TRUE(File.startsWith("GIF87a"));
  const TDecodedGif G = DecodeGif(File);
  EXPECT_EQ(G.Global[size_t(G.Background)], RgbOf(Third));
  ASSERT_TRUE(G.Frames[0].HasGcb);
  EXPECT_EQ(G.Frames[0].Gcb.TransparentColor, -1);
  EXPECT_EQ(G.Frames[0].Gcb.DisposalMode, 2);
  EXPECT_EQ(G.Frames[0].Gcb.DelayTime, 20);
  EXPECT_EQ(G.Frames[0].Left, 3);
  // One comment extension: the long line as 255 + 45 bytes, then the short one.
  const int C = File.indexOf("\x21\xFE");
  ASSERT_GT(C, 0);
  // C + 2 is the first length byte, after the two introducer bytes. Its 255 characters start at C
  // + 3, so the second length byte is at C + 3 + 255.
  EXPECT_EQ(uint8_t(File[C + 2]), 255);
  EXPECT_EQ(uint8_t(File[C + 3 + 255]), 45);
  // What remains is the short line with its length, the terminator and the trailer, which shows
  // that the comments come last in the file.
  EXPECT_EQ(File.mid(C + 3 + 255 + 1 + 45), QByteArray("\x05short\x00\x3B", 8));
}

TEST(GifWrite, SizesAFileCannotHoldFail) {
  // GIF stores width and height in 16 bits, so 65535 is the limit.
  TPxBitmap Wide(70000, 1, pxRGB24);
  TIOParamsVals P;
  bool Aborted = false;
  // Empty, not just short: the size has to be refused before a header goes out.
  EXPECT_TRUE(WriteGif(Wide, P, &Aborted).isEmpty());
  EXPECT_TRUE(Aborted);
}

TEST(GifWrite, FailedWritesLeaveTheFileWhole) {
  twtest::TempDir Dir;
  const QString Name = Dir.file("a.gif");
  // Not a GIF, so even a partial rewrite would show.
  const QByteArray Old("old file");
  ASSERT_TRUE(twtest::WriteFile(Name, Old));
  TPxBitmap B;
  Picture(B, 8, 8, 6);
  TIOParamsVals P;
  std::atomic<bool> Aborted{false};
  TIOProgressState Pr;
  Pr.Aborting = &Aborted;
  // An encoder whose stream fails, and no encoder at all.
  P.GIF_LZWENCODER = [](TStream *, int, int, int, uint8_t *, bool) { throw EWriteError("disk full"); };
  EXPECT_THROW(WriteGIFFile(Name, &B, P, Pr), EWriteError);
  EXPECT_EQ(twtest::ReadFile(Name), Old);
  const TGIFLZWCompressorProc Saved = GIFLZWCompressor;
  GIFLZWCompressor = nullptr;
  // The throwing encoder has to go as well as the global one, or it would be called again.
  P.GIF_LZWENCODER = nullptr;
  // A missing encoder is reported through the abort flag, without an exception.
  WriteGIFFile(Name, &B, P, Pr);
  // Put back before the save through TImgIO further down, which has no encoder of its own and
  // depends on this one.
  GIFLZWCompressor = Saved;
  EXPECT_TRUE(Aborted);
  EXPECT_EQ(twtest::ReadFile(Name), Old);
  // Counts hidden files too, so a leftover temporary file from either failed write would be found.
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

  TImgIO IO;
  IO.WorkBitmap()->Assign(&B);
  IO.IOParams()->GIF_LZWENCODER = [](TStream *, int, int, int, uint8_t *, bool) {
    throw EWriteError("disk full");
  };
  EXPECT_THROW(IO.SaveToFileGIF(Name), EWriteError);
  // Through the engine a failed save does both: the exception reaches the caller and the abort
  // flag is set.
  EXPECT_TRUE(IO.AbortFlag());
  EXPECT_EQ(twtest::ReadFile(Name), Old);
  IO.IOParams()->GIF_LZWENCODER = nullptr;
  // The same object must be usable after the failure: this save clears the flag and replaces the
  // old file.
  IO.SaveToFile(Name);
  EXPECT_FALSE(IO.AbortFlag());
  ExpectSameColours(twtest::ReadFile(Name), B);
}
