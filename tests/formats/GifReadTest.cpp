// The GIF reader of the I/O engine, checked frame by frame against giflib, and its handling of
// odd and broken files.

#include <gtest/gtest.h>

#include <atomic>

#include <QFile>

#include "GifFixture.h"
#include "TestUtils.h"
#include "formats/gif/giffilter.h"
#include "imagecore/FormatRegistry.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxMask.h"

using namespace giffix;

namespace {

// Feeds GIF bytes to ReadGIFStream and compares the result with a giflib decode of the same bytes,
// or with values worked out from hand-built files. Read wraps the bytes in a memory stream, sets
// the frame index and pixel format in the parameters, and leaves bitmap, mask, frame count and
// abort flag in a TRead. Read does not reset the TRead, so each call gets a fresh one. The last
// two tests also go through files on disk and TImgIO, which puts a frame over the one below it
// instead of returning it alone.
struct TRead {
  TIOParamsVals P;
  TPxBitmap B;
  std::unique_ptr<TPxMask> Mask;
  // The progress state holds a pointer to this flag, so it has to outlive the read.
  std::atomic<bool> Aborted{false};
  // Starts at a value no test expects, so an expected count of 0 shows that the reader stored it.
  int Count = -1;
};

void Read(TRead &R, const QByteArray &File, int Index, bool Native = false, bool ParamsOnly = false) {
  TMemoryStream S;
  S.WriteBuffer(File.constData(), File.size());
  // Writing leaves the position at the end of the stream; without the rewind the reader would find
  // no data.
  S.SetPosition(0);
  R.P.SetImageIndex(Index);
  R.P.NativePixelFormat = Native;
  TIOProgressState Pr;
  Pr.Aborting = &R.Aborted;
  ReadGIFStream(&S, &R.B, R.Count, false, R.Mask, ParamsOnly, Pr, R.P);
}

// Joins the lines with a bar, so that one comparison covers their number, order and text.
QString Lines(const TStringList &L) {
  QStringList R;
  for (int I = 0; I < L.Count(); ++I)
    R << L[I];
  return R.join('|');
}

TPxPixelBGR24 Bgr(const TRgb &C) {
  return PxBGR(C.R, C.G, C.B);
}

} // namespace

TEST(GifRead, EveryFrameEqualsGiflib) {
  const QByteArray File = EncodeGif(Animation());
  const TDecodedGif G = DecodeGif(File);
  ASSERT_EQ(G.Frames.size(), 7u);
  for (size_t I = 0; I < G.Frames.size(); ++I) {
    SCOPED_TRACE(testing::Message() << "frame " << I);
    const TDecodedFrame &F = G.Frames[I];
    // The native read keeps the palette indexes, the other one expands them to 24-bit colours;
    // both are held against the same giflib frame.
    TRead Native, Rgb;
    Read(Native, File, int(I), true);
    Read(Rgb, File, int(I));
    ASSERT_FALSE(Native.Aborted);
    ASSERT_FALSE(Rgb.Aborted);
    EXPECT_EQ(Native.Count, 7);
    EXPECT_EQ(Rgb.P.GIF_IMAGECOUNT, 7);
    EXPECT_EQ(Native.P.GIF_WINWIDTH, 200);
    EXPECT_EQ(Native.P.GIF_BACKGROUND, Bgr(G.Global[3]));
    EXPECT_EQ(Native.P.GIF_XPOS, F.Left);
    EXPECT_EQ(Native.P.GIF_YPOS, F.Top);
    EXPECT_EQ(Native.P.WIDTH, F.W);
    EXPECT_EQ(Native.P.HEIGHT, F.H);
    EXPECT_EQ(Native.P.GIF_INTERLACED, F.Interlace);
    // A frame without a control extension has to report 0 for delay and disposal, not the values
    // of an earlier frame.
    EXPECT_EQ(Native.P.GIF_DELAYTIME, F.HasGcb ? F.Gcb.DelayTime : 0);
    EXPECT_EQ(Native.P.GIF_DISPOSAL, F.HasGcb ? F.Gcb.DisposalMode : 0);
    EXPECT_FALSE(Native.P.GIF_TRANSPARENT); // the mask holds it now
    // The bit count is the base-2 logarithm of the table size: a 16-entry table must give 4, as 1
    // << 4 is 16.
    EXPECT_EQ(1 << Native.P.BITSPERSAMPLE, int(F.Table.size()));
    ASSERT_EQ(Native.P.COLORMAPCOUNT, int(F.Table.size()));
    ASSERT_EQ(Native.B.GetPixelFormat(), px8Palette);
    ASSERT_EQ(Rgb.B.GetPixelFormat(), pxRGB24);
    for (size_t C = 0; C < F.Table.size(); ++C) {
      EXPECT_EQ(Native.P.ColorMap()[C], Bgr(F.Table[C]));
      EXPECT_EQ(Native.B.GetPaletteColor(int(C)), Bgr(F.Table[C]));
    }
    // -1 stands for no transparent index. An 8-bit pixel index never equals it, so such a frame
    // counts as fully opaque below.
    const int Transparent = F.HasGcb ? F.Gcb.TransparentColor : -1;
    if (Transparent >= 0) {
      EXPECT_EQ(Rgb.P.GIF_TRANSPCOLOR, Bgr(F.Table[size_t(Transparent)]));
    }
    // Collects whether a pixel really uses the transparent index. A frame that declares one
    // without using it must come back with no mask.
    bool AnyTransparent = false;
    for (int Y = 0; Y < F.H; ++Y)
      for (int X = 0; X < F.W; ++X) {
        const uint8_t Index = F.Pixels[size_t(Y) * size_t(F.W) + size_t(X)];
        ASSERT_EQ(Native.B.GetPixel8(X, Y), Index) << X << "," << Y;
        ASSERT_EQ(Rgb.B.GetPixelRGB24(X, Y), Bgr(F.Table[Index]));
        AnyTransparent = AnyTransparent || Index == Transparent;
        if (Rgb.Mask) {
          ASSERT_EQ(Rgb.Mask->GetPixel(X, Y), Index == Transparent ? 0 : 255);
        }
      }
    EXPECT_EQ(Rgb.Mask != nullptr, AnyTransparent);
    EXPECT_EQ(Lines(Native.P.GIF_COMMENTS), "first comment|second|third");
  }
}

TEST(GifRead, ColourTablesAndPixelFormats) {
  // Black, white reads as px1Bit, every column of an odd width kept; white, black does not.
  TGifLayout S;
  // At one bit per pixel 13 columns fill one byte and 5 bits of the next, so a reader that handles
  // whole bytes alone would lose the last columns.
  S.W = 13, S.H = 3;
  S.Global = {{0, 0, 0}, {255, 255, 255}};
  TFrameLayout F;
  F.W = 13, F.H = 3, F.Pixels = Indexes(13, 3, 2, 5);
  S.Frames = {F};
  TRead Mono;
  Read(Mono, EncodeGif(S), 0);
  ASSERT_EQ(Mono.B.GetPixelFormat(), px1Bit);
  for (int Y = 0; Y < 3; ++Y)
    for (int X = 0; X < 13; ++X)
      EXPECT_EQ(Mono.B.GetPixel1Bit(X, Y), F.Pixels[size_t(Y * 13 + X)] == 1);
  // With the entries swapped index 1 means black, the reverse of px1Bit, so the frame is expected
  // as 24-bit, or as a palette bitmap when read natively.
  S.Global = {{255, 255, 255}, {0, 0, 0}};
  TRead Inverse, InverseNative;
  Read(Inverse, EncodeGif(S), 0);
  Read(InverseNative, EncodeGif(S), 0, true);
  EXPECT_EQ(Inverse.B.GetPixelFormat(), pxRGB24);
  EXPECT_EQ(InverseNative.B.GetPixelFormat(), px8Palette);

  // Background and transparent indexes past the table, and pixels past a two-entry table, show
  // entry 0; a frame without any table is grey.
  Bytes Lzw = ReferenceLzw({0, 1, 2, 3}, 2);
  QByteArray Odd = HandMade(4, 1, Lzw, 1);
  // The background index follows 6 bytes of signature and version, 4 of screen size and 1 of
  // flags, hence offset 11. The table has two entries, so 9 lies past it.
  Odd[11] = char(9); // background index
  TRead R;
  Read(R, Odd, 0);
  EXPECT_EQ(R.P.GIF_BACKGROUND, PxBGR(0, 0, 0));
  // Pixels 2 and 3 hold indexes 2 and 3, past the table, and fall back to black. Pixel 1 still
  // shows white, so the table itself is in use.
  EXPECT_EQ(R.B.GetPixelAsRGB(2, 0), PxBGR(0, 0, 0));
  EXPECT_EQ(R.B.GetPixelAsRGB(3, 0), PxBGR(0, 0, 0));
  EXPECT_EQ(R.B.GetPixelAsRGB(1, 0), PxBGR(255, 255, 255));
  TRead Grey;
  Read(Grey, HandMade(4, 1, Lzw, 0), 0);
  // Two bits give four greys spaced 255 / 3 = 85 apart: 0, 85, 170 and 255.
  EXPECT_EQ(Grey.P.BITSPERSAMPLE, 2);
  for (int X = 0; X < 4; ++X)
    EXPECT_EQ(Grey.B.GetPixelRGB24(X, 0), PxBGR(uint8_t(X * 85), uint8_t(X * 85), uint8_t(X * 85)));
}

TEST(GifRead, BlocksAndBrokenFiles) {
  const Bytes Lzw = ReferenceLzw({1, 2, 3, 0, 1, 2}, 2);
  const QByteArray Good = HandMade(3, 2, Lzw);
  // Comments: one line per non-empty sub-block, cut at a zero byte, over several extensions.
  QByteArray Commented = Good;
  // The offset skips the 13-byte header and a four-entry table of 12 bytes. The sub-blocks hold
  // "ab", "c" cut at its zero byte, one that starts with zero and gives no line, and "z" from a
  // second extension. The literal is split so that a hex escape does not swallow the letters after
  // it, and the length is given because of the zero bytes.
  Commented.insert(13 + 12, QByteArray("\x21\xFE\x02"
                                       "ab"
                                       "\x03"
                                       "c\0d"
                                       "\x02\0x"
                                       "\x00"
                                       "\x21\xFE\x01z\x00",
                                       18));
  // A control extension with a transparent index but the flag clear.
  QByteArray Flagless = Good;
  // The flags byte is 0, the delay 7 and the index 1. Pixel (0, 0) has index 1, so taking the
  // index without its flag would produce a mask, which the loop below rules out.
  Flagless.insert(13 + 12, QByteArray("\x21\xF9\x04\x00\x07\x00\x01\x00", 8));
  // The image descriptor starts at 13 + 12. Its width lies 5 bytes further, after the separator
  // and two 16-bit positions, and the height follows; the last two cases overwrite these fields.
  struct {
    const char *Name;
    QByteArray File;
    int Index;
    bool Aborted;
    // Count and Aborted are independent: a frame with a bad code size or size is still counted,
    // while a bad signature or a file that ends after the header gives 0.
    int Count;
  } Cases[] = {
      {"good", Good, 0, false, 1},
      {"any version digits", QByteArray(Good).replace(3, 3, "12x"), 0, false, 1},
      {"lower-case signature", QByteArray(Good).replace(0, 3, "gif"), 0, true, 0},
      {"index past the last frame", Good, 3, false, 1},
      {"comments", Commented, 0, false, 1},
      {"transparent index without the flag", Flagless, 0, false, 1},
      {"cut inside the data", Good.left(Good.size() - 4), 0, false, 1},
      {"cut after the header", Good.left(13), 0, true, 0},
      {"code size outside 2..9", HandMade(3, 2, ReferenceLzw({1, 2, 3, 0, 1, 2}, 10)), 0, true, 1},
      {"65535 x 65535 frame in a small file",
       QByteArray(Good).replace(13 + 12 + 5, 4, QByteArray("\xFF\xFF\xFF\xFF", 4)), 0, true, 1},
      {"zero-width frame", QByteArray(Good).replace(13 + 12 + 5, 2, QByteArray(2, '\0')), 0, true, 1},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    TRead R;
    Read(R, C.File, C.Index);
    EXPECT_EQ(R.Aborted, C.Aborted);
    EXPECT_EQ(R.Count, C.Count);
    if (!C.Aborted) {
      EXPECT_EQ(R.P.GIF_WINWIDTH, 3);
    }
    // An index past the last frame fills the parameters but no bitmap, so the pixel checks are for
    // frame 0.
    if (!C.Aborted && C.Index == 0) {
      EXPECT_EQ(R.B.GetWidth(), 3);
      EXPECT_EQ(R.Mask, nullptr);
      // Index 1 of the four greys. It has to be right in the cut file too, which lost the trailer,
      // the terminator and the last two data bytes.
      EXPECT_EQ(R.B.GetPixelRGB24(0, 0), PxBGR(85, 85, 85));
    }
  }
  TRead Version, Comments, Past;
  Read(Version, QByteArray(Good).replace(3, 3, "12x"), 0);
  EXPECT_EQ(Version.P.GIF_VERSION, "GIF12x");
  Read(Comments, Commented, 0);
  EXPECT_EQ(Lines(Comments.P.GIF_COMMENTS), "ab|c|z");
  Read(Past, Good, 3);
  EXPECT_TRUE(Past.B.IsEmpty());

  // Without any LZW decoder the read fails.
  const TGIFLZWDecompressorProc Saved = GIFLZWDecompressor;
  GIFLZWDecompressor = nullptr;
  TRead None;
  // The decoder can come from the parameters or from the global variable, so both are cleared.
  None.P.GIF_LZWDECODER = nullptr;
  Read(None, Good, 0);
  // Restored before the check, as the variable is shared with the other tests.
  GIFLZWDecompressor = Saved;
  EXPECT_TRUE(None.Aborted);
}

// Image data whole but the block terminator missing before the trailer: the trailer stands in
// for it, and the frame reads, counts and loads as with the terminator.
TEST(GifRead, MissingBlockTerminator) {
  const QByteArray Good = HandMade(3, 2, ReferenceLzw({1, 2, 3, 0, 1, 2}, 2));
  // Makes sure the file ends in terminator and trailer, so that the next line drops just the
  // terminator.
  ASSERT_TRUE(Good.endsWith(QByteArray("\x00\x3B", 2)));
  const QByteArray Cut = Good.left(Good.size() - 2) + '\x3B';
  TRead G, R;
  Read(G, Good, 0);
  Read(R, Cut, 0);
  ASSERT_FALSE(R.Aborted);
  EXPECT_EQ(R.Count, 1);
  for (int Y = 0; Y < 2; ++Y)
    for (int X = 0; X < 3; ++X)
      EXPECT_EQ(R.B.GetPixelRGB24(X, Y), G.B.GetPixelRGB24(X, Y));
  twtest::TempDir Dir;
  ASSERT_TRUE(twtest::WriteFile(Dir.file("cut.gif"), Cut));
  // Counting frames in a file is a separate call from reading them, so it has to accept the
  // missing terminator as well.
  EXPECT_EQ(GIFFrameCountOfFile(Dir.file("cut.gif")), 1);
  TImgIO IO;
  IO.LoadFromFile(Dir.file("cut.gif"));
  EXPECT_FALSE(IO.AbortFlag());
  EXPECT_EQ(IO.WorkBitmap()->GetWidth(), 3);
}

TEST(GifRead, ThroughTheEngine) {
  twtest::TempDir Dir;
  const QByteArray File = EncodeGif(Animation());
  ASSERT_TRUE(twtest::WriteFile(Dir.file("a.gif"), File));
  const TPxFileFormatEntry *E = FindFormatEntryByType(ioGIF);
  ASSERT_TRUE(E);
  EXPECT_TRUE(E->ReadFunction);
  EXPECT_TRUE(E->WriteFunction);
  EXPECT_EQ(GIFFrameCountOfFile(Dir.file("a.gif")), 7);

  // The engine shows frame 3 as the animation does: over frame 2, which fills the screen.
  TImgIO IO;
  IO.IOParams()->SetImageIndex(3);
  IO.LoadFromFile(Dir.file("a.gif"));
  ASSERT_FALSE(IO.AbortFlag());
  EXPECT_EQ(IO.IOParams()->FILETYPE, ioGIF);
  EXPECT_EQ(IO.WorkBitmap()->GetWidth(), 200);
  EXPECT_FALSE(IO.WorkBitmap()->HasAlphaChannel());
  const TDecodedGif G = DecodeGif(File);
  const TDecodedFrame &F = G.Frames[3], &Under = G.Frames[2];
  for (int X = 0; X < 9; ++X) {
    const uint8_t I = F.Pixels[size_t(X)];
    // Index 7 is the transparent one in frame 3. Its first pixel lies at screen position (1, 1),
    // and frame 2 is 200 wide, so the pixel below column X is X + 1 + 200: for X = 2 that is 203,
    // row 1, column 3.
    const TRgb C = I == 7 ? Under.Table[Under.Pixels[size_t(X) + 1 + 200]] : F.Table[I];
    EXPECT_EQ(IO.WorkBitmap()->GetPixelAsRGB(X + 1, 1), Bgr(C)) << X;
  }

  // Unlike ReadGIFStream, which leaves the bitmap empty for such an index, the engine falls back
  // to the last frame, yet the parameters keep the 9 that was asked for.
  IO.IOParams()->SetImageIndex(9);
  IO.LoadFromFile(Dir.file("a.gif"));
  EXPECT_FALSE(IO.AbortFlag()); // past the frames: the last one
  EXPECT_EQ(IO.IOParams()->GIF_IMAGEINDEX, 9);
  IO.ParamsFromFile(Dir.file("a.gif"));
  EXPECT_FALSE(IO.AbortFlag());
  EXPECT_EQ(IO.IOParams()->GIF_IMAGECOUNT, 7);
}
