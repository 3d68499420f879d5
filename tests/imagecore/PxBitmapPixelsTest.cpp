// Pixel access, filling, rectangle copies, size changes and assignment of TPxBitmap.
#include <cstring>

#include <gtest/gtest.h>

#include "PxTestUtils.h"
#include "imagecore/PxAlpha.h"
#include "imagecore/PxBitRows.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/Colors.h"

// Exercises the pixel level of TPxBitmap on small images whose results can be worked out by hand.
// MakeBitmap sets size, format and, through an optional last argument, the threshold that decides
// between memory and temporary file; the tests then write through one route and read single
// pixels, raw rows or file bytes back. Steps within a test build on each other, so reordering them
// changes the expected values. Pixels just inside and just outside each filled or copied area are
// compared, which shows clipping errors of a single column or row.
TEST(PxBitmapPixels, FillFillRectAndReadBackPerFormat) {
  // Filled and InRect are separate because Fill and FillRect convert the number differently: for
  // px32f, 0.5 gives grey 127 through Fill but 0 through FillRect.
  struct Case {
    TPxPixelFormatId Format;
    double Fill;
    TPxPixelBGR24 Filled;
    bool Full;
    double RectValue;
    TPxPixelBGR24 InRect;
  };
  // PxBGR takes red first, while a fill number for the colour formats has red in its low byte:
  // 0x0080FF reads back as red 255, green 128, blue 0. In px1Bit a nonzero value such as 7 sets
  // the bit.
  const Case Cases[] = {
      {px1Bit, 1, PxBGR(255, 255, 255), true, 0, PxBGR(0, 0, 0)},
      {px1Bit, 0, PxBGR(0, 0, 0), false, 7, PxBGR(255, 255, 255)},
      {px8Gray, 255, PxBGR(255, 255, 255), true, 300.9, PxBGR(44, 44, 44)}, // low byte of 300
      {px8Gray, 511, PxBGR(255, 255, 255), false, 0, PxBGR(0, 0, 0)},       // Full only for exactly 255
      {px16Gray, 65535, PxBGR(255, 255, 255), true, 0x1234, PxBGR(0x12, 0x12, 0x12)},
      {pxRGB24, 0x0080FF, PxBGR(255, 128, 0), false, 0xFFFFFF, PxBGR(255, 255, 255)},
      {pxRGB24, 0xFFFFFF, PxBGR(255, 255, 255), true, 0x0000FF, PxBGR(255, 0, 0)},
      {px32f, 0.5, PxBGR(127, 127, 127), false, 0.5, PxBGR(0, 0, 0)}, // FillRect truncates to 0
      {px32f, 1.0, PxBGR(255, 255, 255), true, 1.7, PxBGR(255, 255, 255)},
      {pxCMYK, 0x0000FF, PxBGR(255, 0, 0), false, 0x00FF00, PxBGR(0, 255, 0)},
      {pxCMYK, 0xFFFFFF, PxBGR(255, 255, 255), true, 0, PxBGR(0, 0, 0)},
      {pxRGB48, 0xFFFFFF, PxBGR(255, 255, 255), true, 0x804020, PxBGR(0x20, 0x40, 0x80)},
  };
  for (const Case &C : Cases) {
    TPxBitmap B;
    MakeBitmap(B, 12, 10, C.Format);
    B.Fill(C.Fill);
    EXPECT_EQ(B.GetPixelAsRGB(11, 9), C.Filled) << int(C.Format) << " " << C.Fill;
    EXPECT_EQ(B.Full(), C.Full) << int(C.Format) << " " << C.Fill;
    // The third and fourth arguments are the last column and row, both included, not a width and
    // height. Hence column 3 is filled and column 4 is not.
    B.FillRect(-5, 2, 3, 100, C.RectValue); // clipped to x 0..3, y 2..9
    EXPECT_EQ(B.GetPixelAsRGB(0, 2), C.InRect) << int(C.Format);
    EXPECT_EQ(B.GetPixelAsRGB(3, 9), C.InRect) << int(C.Format);
    EXPECT_EQ(B.GetPixelAsRGB(4, 2), C.Filled) << int(C.Format);
    EXPECT_EQ(B.GetPixelAsRGB(0, 1), C.Filled) << int(C.Format);
    EXPECT_EQ(B.Full(), C.Full); // FillRect leaves Full alone
  }
  // Reading the float itself is needed here, since the 8-bit view turns 0.5 into 127 and cannot
  // show whether the exact value was stored.
  TPxBitmap F;
  MakeBitmap(F, 2, 2, px32f);
  F.Fill(0.5);
  EXPECT_FLOAT_EQ(F.GetPixelFloat(1, 1), 0.5f);
  F.FillRect(0, 0, 9, 9, 0.5);
  EXPECT_FLOAT_EQ(F.GetPixelFloat(1, 1), 0.0f);
  TPxBitmap W;
  MakeBitmap(W, 2, 2, pxRGB48);
  W.Fill(0xFFFFFF);
  EXPECT_EQ(W.GetPixelRGB48(1, 0), (TPxPixelRGB48{65535, 65535, 65535}));
  // A single channel one step below the maximum must end the Full state, although the 8-bit view
  // of such a pixel can still look white.
  W.SetPixelRGB48(0, 0, TPxPixelRGB48{65535, 65535, 65534});
  EXPECT_FALSE(W.Full());
  TPxBitmap S; // a system colour resolves before filling
  MakeBitmap(S, 1, 1, pxRGB24);
  S.Fill(clWindow);
  const int32_t Window = ColorToRGB(clWindow);
  EXPECT_EQ(S.GetPixelAsRGB(0, 0), PxBGR(GetRValue(Window), GetGValue(Window), GetBValue(Window)));
}

TEST(PxBitmapPixels, FillOfAFileStoredImage) {
  TempFolderScope Tmp;
  TPxBitmap B;
  MakeBitmap(B, 5, 4, pxRGB24, 0);
  // Without this check the test could pass on an image that had fallen back to memory, and the
  // file path would go untested.
  ASSERT_EQ(B.Location(), pxTempFile);
  B.Fill(0x030201);
  B.FillRect(1, 1, 1, 1, 0);
  EXPECT_EQ(B.GetPixelAsRGB(4, 3), PxBGR(1, 2, 3));
  EXPECT_EQ(B.GetPixelAsRGB(1, 1), PxBGR(0, 0, 0));
  EXPECT_EQ(B.GetPixelAsRGB(2, 1), PxBGR(1, 2, 3));
}

TEST(PxBitmapPixels, CopyRectToClipsAndCopiesOnlyMatchingPairs) {
  TPxBitmap Src, Dst;
  MakeBitmap(Src, 20, 4, px8Gray);
  for (int X = 0; X < 20; ++X)
    for (int Y = 0; Y < 4; ++Y)
      Src.SetPixel8(X, Y, static_cast<uint8_t>(X + 10 * Y));
  MakeBitmap(Dst, 10, 4, px8Gray);
  Dst.Fill(200);
  Src.CopyRectTo(&Dst, 2, 0, -5, 1, 10, 10);
  // From source x 7 to destination column 0, five columns fewer; height cut to what fits.
  EXPECT_EQ(Dst.GetPixel8(0, 1), 7);
  // Destination row 1 took source row 0, so row 3 took source row 2. Column 4 took source column 7
  // + 4 = 11, which gives 11 + 10 * 2 = 31.
  EXPECT_EQ(Dst.GetPixel8(4, 3), 11 + 20);
  EXPECT_EQ(Dst.GetPixel8(5, 1), 200);
  EXPECT_EQ(Dst.GetPixel8(0, 0), 200);

  const struct {
    TPxPixelFormatId S, D;
  } Nothing[] = {{px8Gray, pxRGB24}, {pxRGB24, px8Gray}, {px8Gray, px1Bit}, {pxRGB24, pxRGB48}};
  // Unsupported format pairs are ignored without an exception. B starts as zeros and A is filled,
  // so a nonzero byte in B would mean that pixels were copied.
  for (const auto &P : Nothing) {
    TPxBitmap A, B;
    MakeBitmap(A, 3, 3, P.S);
    A.Fill(0xFFFFFF);
    MakeBitmap(B, 3, 3, P.D);
    B.CopyRectTo(&A, 0, 0, 0, 0, 3, 3);
    A.CopyRectTo(&B, 0, 0, 0, 0, 3, 3);
    EXPECT_TRUE(BitmapIsAllZero(&B)) << int(P.S) << "->" << int(P.D);
  }

  TPxBitmap Mono, Rgb;
  MakeBitmap(Mono, 3, 1, px1Bit);
  Mono.SetPixel1Bit(1, 0, true);
  MakeBitmap(Rgb, 3, 1, pxRGB24);
  // The grey background differs from both results, so the black pixel at column 0 proves that
  // clear bits are written too, not skipped.
  Rgb.Fill(0x808080);
  Mono.CopyRectTo(&Rgb, 0, 0, 0, 0, 3, 1);
  EXPECT_EQ(Rgb.GetPixelAsRGB(0, 0), PxBGR(0, 0, 0));
  EXPECT_EQ(Rgb.GetPixelAsRGB(1, 0), PxBGR(255, 255, 255));
}

TEST(PxBitmapPixels, OneBitRunsLeaveNeighbouringBitsAlone) {
  TPxBitmap Src, Dst;
  MakeBitmap(Src, 40, 1, px1Bit);
  Src.Fill(0);
  MakeBitmap(Dst, 40, 1, px1Bit);
  Dst.Fill(1);
  for (int X = 3; X < 40; X += 2)
    Src.SetPixel1Bit(X, 0, true);
  Src.CopyRectTo(&Dst, 3, 0, 5, 0, 21, 1); // unaligned on both sides, spanning whole bytes
  for (int X = 0; X < 40; ++X) {
    // Columns 5..25 receive source columns 3..23, where odd columns are set: X = 5 reads column 3
    // and is white, X = 6 reads column 4 and is black. Outside that run the ones from Fill must
    // survive.
    const bool Want = X < 5 || X >= 26 ? true : ((X - 5 + 3) % 2 == 1);
    EXPECT_EQ(Dst.GetPixel1Bit(X, 0), Want) << X;
  }
  // The routine itself: runs at every source and destination phase.
  const uint8_t Source[4] = {0xA5, 0x3C, 0xF0, 0x0F};
  // The longest run ends before bit 7 + 17 = 24, within both four-byte arrays, so no case here is
  // cut short.
  for (int SB = 0; SB < 8; ++SB)
    for (int DB = 0; DB < 8; ++DB)
      for (int N : {1, 7, 8, 9, 17}) {
        // Bit 0 is the high bit of the first byte, so 0x55 has its odd positions set. The
        // alternating pattern reveals neighbours that were set as well as ones that were cleared.
        uint8_t Dest[4] = {0x55, 0x55, 0x55, 0x55};
        CopyBitRun(Dest, Source, DB, 4, N, SB);
        for (int I = 0; I < 32; ++I) {
          const bool Inside = I >= DB && I < DB + N;
          const bool Want = Inside ? IsBitSet(Source, SB + I - DB) : (I % 2 == 1);
          ASSERT_EQ(IsBitSet(Dest, I), Want) << SB << " " << DB << " " << N << " bit " << I;
        }
      }
  uint8_t Guard[2] = {0, 0};
  // Bits 12..15 are all that fits, so four of the ten bits are copied. The first four of 0xA5 are
  // 1010, and they land in the low half of the second byte.
  CopyBitRun(Guard, Source, 12, 2, 10, 0); // cut to the destination's 2 bytes
  EXPECT_EQ(Guard[1], 0x0A);
  CopyBitRun(Guard, Source, -1, 2, 4, 0);
  EXPECT_EQ(Guard[0], 0);
}

TEST(PxBitmapPixels, ResizeCanvasCentresAndFillsAlpha) {
  TPxBitmap B;
  MakeBitmap(B, 100, 100, pxRGB24);
  B.Fill(0x0000FF);
  B.SetAlpha(0, 0, 10);
  // The 100 new columns are split evenly, so old column 0 moves to 50 and old column 99 to 149.
  // The alpha channel has to shift by the same amount, or transparency would no longer match its
  // pixels.
  B.ResizeCanvas(200, 100, 0xFFFFFF, 255, 1, 1);
  ASSERT_EQ(B.GetWidth(), 200);
  EXPECT_EQ(B.GetPixelAsRGB(49, 50), PxBGR(255, 255, 255));
  EXPECT_EQ(B.GetPixelAsRGB(50, 50), PxBGR(255, 0, 0));
  EXPECT_EQ(B.GetPixelAsRGB(149, 99), PxBGR(255, 0, 0));
  EXPECT_EQ(B.GetPixelAsRGB(150, 0), PxBGR(255, 255, 255));
  EXPECT_EQ(B.GetAlphaChannel()->GetWidth(), 200);
  EXPECT_EQ(B.GetAlpha(50, 0), 10);
  EXPECT_EQ(B.GetAlpha(0, 0), 255);
  EXPECT_EQ(B.GetAlpha(199, 99), 255);
  // Shrinking with alignment 2 keeps the right part.
  B.ResizeCanvas(60, 100, 0, 0, 2, 0);
  EXPECT_EQ(B.GetPixelAsRGB(0, 0), PxBGR(255, 0, 0)); // was column 140
  EXPECT_EQ(B.GetPixelAsRGB(10, 0), PxBGR(255, 255, 255));
}

TEST(PxBitmapPixels, SetWidthAndHeightKeepTheTopLeft) {
  TempFolderScope Tmp;
  // The first threshold keeps the image in memory and the second puts it in a file; resizing must
  // give the same pixels either way.
  for (int64_t Threshold : {int64_t(1) << 30, int64_t(0)}) {
    TPxBitmap B;
    MakeBitmap(B, 4, 4, px8Gray, Threshold);
    for (int Y = 0; Y < 4; ++Y)
      for (int X = 0; X < 4; ++X)
        B.SetPixel8(X, Y, static_cast<uint8_t>(10 * Y + X));
    B.SetHeight(2);
    EXPECT_EQ(B.GetPixel8(3, 1), 13);
    B.SetHeight(5);
    EXPECT_EQ(B.GetHeight(), 5);
    EXPECT_EQ(B.GetPixel8(0, 0), 0);
    EXPECT_EQ(B.GetPixel8(2, 1), 12);
    B.SetWidth(2);
    EXPECT_EQ(B.GetPixel8(1, 1), 11);
    // Rows are padded to a multiple of four bytes, so two 8-bit pixels still take 4.
    EXPECT_EQ(B.GetRowLen(), 4);
  }
}

TEST(PxBitmapPixels, AssignCopiesFilesWholeAndClearsFull) {
  TempFolderScope Tmp;
  TPxBitmap A, B;
  MakeBitmap(A, 7, 5, pxRGB24, 0);
  FillPattern(A, 3);
  A.SetAlpha(6, 4, 1);
  // The flag is set by hand on a patterned image, so the later check on B shows that Assign clears
  // Full instead of copying it.
  A.SetFull(true);
  MakeBitmap(B, 2, 2, pxRGB24, 0);
  B.Assign(&A);
  ASSERT_EQ(B.Location(), pxTempFile);
  EXPECT_EQ(twtest::ReadFile(B.TempFileName()), twtest::ReadFile(A.TempFileName()));
  EXPECT_EQ(Rows(B), Rows(A));
  EXPECT_FALSE(B.Full());
  EXPECT_EQ(B.GetAlpha(6, 4), 1);
  EXPECT_TRUE(SameBitmapPixels(&A, &B));
  // An alpha channel on one side only makes them differ; a source without one removes it.
  TPxBitmap C;
  MakeBitmap(C, 7, 5, pxRGB24);
  C.Assign(&A);
  C.RemoveAlphaChannel();
  EXPECT_FALSE(SameBitmapPixels(&A, &C));
  B.Assign(&C);
  EXPECT_FALSE(B.HasAlphaChannel());
}

TEST(PxBitmapPixels, AssignImageKeepsTheOwnAlphaChannel) {
  TPxBitmap A, B;
  MakeBitmap(A, 4, 4, px8Gray);
  A.Fill(9);
  A.SetAlpha(0, 0, 3);
  MakeBitmap(B, 2, 2, px8Gray);
  B.SetAlpha(1, 1, 5);
  B.SetBlackWhiteConversion(0);
  // Size and pixels come from A, but B keeps its alpha: the 5 at (1, 1) stays, the 3 that A has at
  // (0, 0) is not taken, and the added area is opaque.
  B.AssignImage(&A);
  EXPECT_EQ(B.GetPixel8(3, 3), 9);
  EXPECT_EQ(B.GetAlpha(1, 1), 5);
  EXPECT_EQ(B.GetAlpha(0, 0), 255);
  EXPECT_EQ(B.GetAlphaChannel()->GetWidth(), 4); // the kept channel covers the new size
  EXPECT_EQ(B.GetAlpha(3, 3), 255);
  EXPECT_EQ(B.BlackWhiteConversion(), 0);
}

TEST(PxBitmapPixels, MoveRectAndMaxAlpha) {
  TPxBitmap B;
  MakeBitmap(B, 4, 1, px8Gray);
  for (int X = 0; X < 4; ++X)
    B.SetPixel8(X, 0, static_cast<uint8_t>(X + 1));
  // Columns 0..1 move to column 2 and the vacated ones get the last argument, 0: 1 2 3 4 becomes 0
  // 0 1 2.
  B.MoveRect(0, 0, 1, 0, 2, 0, 0);
  EXPECT_EQ(Rows(B)[0].left(4), QByteArray("\0\0\x01\x02", 4));
  TPxBitmap C;
  MakeBitmap(C, 4, 1, px8Gray);
  B.SetAlpha(0, 0, 100);
  B.SetAlpha(1, 0, 20);
  C.SetAlpha(0, 0, 50);
  C.SetAlpha(1, 0, 60);
  // Each side wins once: max(100, 50) keeps the moved value, max(20, 60) keeps the one already
  // there.
  B.MaxAlphaRectTo(&C, 0, 0, 0, 0, 2, 1);
  EXPECT_EQ(C.GetAlpha(0, 0), 100);
  EXPECT_EQ(C.GetAlpha(1, 0), 60);
}

TEST(PxBitmapPixels, TransparencyScanCoversEveryRow) {
  TPxBitmap B;
  MakeBitmap(B, 3, 4, pxRGB24);
  B.Fill(0x0000FF);
  EXPECT_FALSE(AlphaHasTransparency(&B));
  // Called for its side effect: it creates a channel of 255s, which must not count as
  // transparency.
  B.GetAlphaChannel();
  EXPECT_FALSE(AlphaHasTransparency(&B));
  B.SetAlpha(2, 1, 254); // only in row 1
  EXPECT_TRUE(AlphaHasTransparency(&B));
  B.SetAlpha(0, 0, 0);
  B.SetAlpha(1, 0, 128);
  // Red with alpha 128 over green gives red 255 * 128 / 255 = 128 and green 255 * 127 / 255 = 127.
  // Alpha 0 leaves pure background, and the channel is dropped since it has been worked into the
  // pixels.
  FlattenAlphaOnColor(&B, 0x00FF00);
  EXPECT_FALSE(B.HasAlphaChannel());
  EXPECT_EQ(B.GetPixelAsRGB(0, 0), PxBGR(0, 255, 0));
  // (c * a + k * (255 - a)) / 255 rounded; an opaque pixel stays exactly as it was.
  EXPECT_EQ(B.GetPixelAsRGB(1, 0), PxBGR(128, 127, 0));
  EXPECT_EQ(B.GetPixelAsRGB(2, 2), PxBGR(255, 0, 0));
  EXPECT_FALSE(BitmapIsGray(&B));
}
