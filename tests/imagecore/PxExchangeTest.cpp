// Exchange of TPxBitmap with platform bitmaps, DIB bitmaps and masks; the DIB and work bitmaps.
#include <cstring>
#include <utility>

#include <QImage>

#include <gtest/gtest.h>

#include "PxTestUtils.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxDibbitmap.h"
#include "imagecore/PxMask.h"
#include "imagecore/PxWorkBitmap.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/base/Exceptions.h"

namespace {

// A 2 x 1 platform bitmap whose first pixel is Bytes (the rest zero).
std::unique_ptr<TBitmap> OnePixel(TPixelFormat Format, std::initializer_list<uint8_t> Bytes) {
  auto B = std::make_unique<TBitmap>(2, 1, Format);
  uint8_t *Row = B->ScanLine(0);
  // The whole row is cleared, padding included, before the given bytes go in, so the second pixel
  // is known to be zero and can be checked for black.
  std::memset(Row, 0, static_cast<size_t>(B->BytesPerLine()));
  std::copy(Bytes.begin(), Bytes.end(), Row);
  return B;
}

} // namespace

TEST(PxExchange, CopyFromPlatformFormats) {
  // The 16-bit pixels are stored low byte first: {0x00, 0xF8} is 0xF800, red 31 and nothing else.
  // Channels are shifted up without filling the low bits, so 5-bit 31 becomes 31 * 8 = 248 and
  // 6-bit 63 becomes 63 * 4 = 252.
  const struct {
    TPixelFormat Format;
    std::initializer_list<uint8_t> Bytes;
    TPxPixelFormatId Expected;
    TPxPixelBGR24 Pixel;
  } Cases[] = {
      {pf16bit, {0xFF, 0xFF}, pxRGB24, PxBGR(248, 252, 248)},
      {pf16bit, {0x00, 0xF8}, pxRGB24, PxBGR(248, 0, 0)},
      {pf15bit, {0xFF, 0x7F}, pxRGB24, PxBGR(248, 248, 248)},
      {pf15bit, {0x1F, 0x00}, pxRGB24, PxBGR(0, 0, 248)},
      {pf24bit, {0x30, 0x20, 0x10}, pxRGB24, PxBGR(0x10, 0x20, 0x30)},
      {pf32bit, {0x30, 0x20, 0x10, 0xFF}, pxRGB24, PxBGR(0x10, 0x20, 0x30)},
      {pf1bit, {0x80}, px1Bit, PxBGR(255, 255, 255)},
      {pf8bit, {200}, px8Palette, PxBGR(200, 200, 200)}, // the grey table a new 8-bit bitmap gets
  };
  for (const auto &C : Cases) {
    auto Bmp = OnePixel(C.Format, C.Bytes);
    TPxBitmap B;
    MakeBitmap(B, 1, 1, px8Gray);
    // The target starts with another size, another format and the full flag set, so Assign has to
    // replace all three.
    B.SetFull(true);
    B.Assign(Bmp.get());
    EXPECT_EQ(B.GetPixelFormat(), C.Expected) << int(C.Format);
    EXPECT_EQ(B.GetWidth(), 2);
    EXPECT_EQ(B.GetPixelAsRGB(0, 0), C.Pixel) << int(C.Format);
    EXPECT_EQ(B.GetPixelAsRGB(1, 0), PxBGR(0, 0, 0)) << int(C.Format);
    EXPECT_FALSE(B.Full());
  }
  // A 1-bit bitmap with a colour table becomes a palette image of indexes 0 and 1.
  auto Colour = OnePixel(pf1bit, {0x40});
  Colour->SetColorTable({qRgb(10, 20, 30), qRgb(40, 50, 60)});
  TPxBitmap P;
  P.Assign(Colour.get());
  EXPECT_EQ(P.GetPixelFormat(), px8Palette);
  EXPECT_EQ(P.GetPixel8(1, 0), 1);
  EXPECT_EQ(P.GetPixelAsRGB(0, 0), PxBGR(10, 20, 30));
  EXPECT_EQ(P.GetPixelAsRGB(1, 0), PxBGR(40, 50, 60));
  // Formats outside the table are not read.
  TBitmap Custom;
  Custom.SetImage(QImage(3, 3, QImage::Format_ARGB32));
  TPxBitmap Kept;
  MakeBitmap(Kept, 1, 1, px8Gray);
  Kept.Assign(&Custom);
  EXPECT_EQ(Kept.GetWidth(), 1);
}

TEST(PxExchange, CopyToPlatformBitmap) {
  TPxBitmap G;
  MakeBitmap(G, 2, 1, px16Gray);
  // Only the high byte survives: 0x1234 >> 8 = 0x12. The colour table has to map that index to the
  // same grey.
  G.SetPixel16(0, 0, 0x1234);
  TBitmap Out;
  G.CopyToTBitmap(&Out);
  EXPECT_EQ(Out.PixelFormat(), pf8bit);
  EXPECT_EQ(Out.ConstScanLine(0)[0], 0x12);
  EXPECT_EQ(Out.ColorTable().value(0x12), qRgb(0x12, 0x12, 0x12));

  TPxBitmap F;
  MakeBitmap(F, 3, 1, px32f);
  // 0.5 * 255 = 127.5 is truncated to 127, not rounded up.
  F.SetPixelFloat(0, 0, 0.5f);
  F.SetPixelFloat(1, 0, 2.0f); // out of range: clamped, not wrapped
  F.CopyToTBitmap(&Out);
  EXPECT_EQ(Out.ConstScanLine(0)[0], 127);
  EXPECT_EQ(Out.ConstScanLine(0)[1], 255);

  TPxBitmap M;
  MakeBitmap(M, 9, 2, px1Bit);
  M.SetPixel1Bit(8, 1, true);
  M.CopyToTBitmap(&Out);
  EXPECT_TRUE(Out.Monochrome());
  EXPECT_EQ(Out.Image().pixel(8, 1), qRgb(255, 255, 255));
  EXPECT_EQ(Out.Image().pixel(7, 1), qRgb(0, 0, 0));

  // Out still holds the 9-pixel-wide monochrome copy, which is what the width check relies on.
  // ADD_FAILURE, unlike FAIL, lets the loop go on to the second format.
  for (auto [Format, Text] : {std::pair{pxCMYK, "CMYK to TBitmap not supported"},
                              std::pair{pxRGB48, "RGB48 to TBitmap not supported"}}) {
    TPxBitmap B;
    MakeBitmap(B, 2, 2, Format);
    try {
      B.CopyToTBitmap(&Out);
      ADD_FAILURE() << Text;
    } catch (const EInvalidOperation &E) {
      EXPECT_EQ(E.Message(), Text);
    }
    EXPECT_EQ(Out.Width(), 9); // the target is left as it was
  }
}

TEST(PxExchange, EncapsulatedPlatformBitmapOfOtherDepthsIsReadAs24Bit) {
  for (TPixelFormat Format : {pf32bit, pf16bit, pf15bit, pfDevice}) {
    TBitmap Bmp(2, 1, Format);
    Bmp.Canvas()->SetPixel(0, 0, clRed);
    Bmp.Canvas()->SetPixel(1, 0, clLime);
    TPxBitmap B;
    // Wrapping converts the caller's own bitmap to pf24bit in place; its earlier depth is not
    // kept.
    B.EncapsulateTBitmap(&Bmp, true);
    EXPECT_EQ(B.GetPixelFormat(), pxRGB24);
    EXPECT_EQ(Bmp.PixelFormat(), pf24bit) << int(Format);
    EXPECT_EQ(B.GetRowLen(), Bmp.BytesPerLine());
    EXPECT_EQ(B.GetPixelAsRGB(0, 0), PxBGR(255, 0, 0)) << int(Format);
    EXPECT_EQ(B.GetPixelAsRGB(1, 0), PxBGR(0, 255, 0)) << int(Format);
  }
}

TEST(PxExchange, PlatformBitmapChangesAreFollowed) {
  TBitmap Bmp(3, 2, pf24bit);
  TPxBitmap B;
  B.EncapsulateTBitmap(&Bmp, true);
  B.SetAlpha(0, 0, 1);
  // A copy taken elsewhere shares the pixels: writes through the container must not reach it.
  const QImage Copy = std::as_const(Bmp).Image();
  B.GetPixelRGB24Address(0, 0)->r = 77;
  EXPECT_EQ(qRed(Copy.pixel(0, 0)), 0);
  EXPECT_EQ(B.GetPixelAsRGB(0, 0).r, 77);
  // Drawing on the canvas and resizing are noticed by the next read.
  Bmp.Canvas()->Brush().Color = clBlue;
  Bmp.Canvas()->FillRect(TRect(0, 0, 3, 2));
  EXPECT_EQ(B.GetPixelAsRGB(2, 1), PxBGR(0, 0, 255));
  Bmp.SetSize(5, 4);
  EXPECT_EQ(B.GetWidth(), 5);
  EXPECT_EQ(B.GetHeight(), 4);
  EXPECT_EQ(B.GetAlphaChannel()->GetWidth(), 5);
  EXPECT_EQ(B.GetAlpha(4, 3), 255); // a resized alpha channel starts opaque
  EXPECT_EQ(B.GetPixelAsRGB(2, 1), PxBGR(0, 0, 255));
  B.SetLocation(pxInMemory); // the borrowed bitmap stays the caller's
  EXPECT_EQ(Bmp.Width(), 5);
  EXPECT_EQ(B.GetPixelAsRGB(2, 1), PxBGR(0, 0, 255));
}

TEST(PxExchange, MasksBothWays) {
  TPxBitmap B;
  MakeBitmap(B, 10, 3, px1Bit);
  B.SetPixel1Bit(9, 2, true);
  TPxMask M;
  B.CopyToMask(&M);
  EXPECT_EQ(M.BitsPerPixel(), 1);
  EXPECT_TRUE(M.IsPixelSet(9, 2));
  EXPECT_FALSE(M.IsPixelSet(8, 2));
  // The only set pixel lies in the last column and row, so the box starts at 9 and its lower edge
  // is the inclusive row 2.
  EXPECT_EQ(M.X1(), 9); // the box describes the copied pixels
  EXPECT_EQ(M.Y2(), 2);

  TPxMask G;
  G.Allocate(4, 2, 8);
  G.SetPixel(1, 1, 200);
  TPxBitmap FromMask;
  FromMask.CopyFromMask(&G);
  EXPECT_EQ(FromMask.GetPixelFormat(), px8Gray);
  EXPECT_EQ(FromMask.GetPixel8(1, 1), 200);
  G.Fill(255);
  FromMask.CopyFromMask(&G);
  EXPECT_TRUE(FromMask.Full());
  // A null mask is ignored: both the pixels and the full flag from the previous copy stay.
  FromMask.CopyFromMask(nullptr);
  EXPECT_EQ(FromMask.GetPixel8(1, 1), 255);
  EXPECT_TRUE(FromMask.Full());

  TPxBitmap Rgb;
  MakeBitmap(Rgb, 2, 2, pxRGB24);
  // A pxRGB24 image does not convert to a mask, so G keeps its width of 4 instead of taking 2.
  Rgb.CopyToMask(&G);
  EXPECT_EQ(G.Width(), 4); // unchanged
}

TEST(PxExchange, DibBitmap) {
  TPxDibbitmap D;
  // This format is not accepted here, and the bitmap stays empty without an exception.
  D.Allocate(4, 4, px8Gray);
  EXPECT_EQ(D.GetWidth(), 0);
  D.Allocate(1, 1, pxRGB24);
  // One 24-bit pixel takes 3 bytes, padded to the 4-byte row alignment of a DIB; with one row the
  // image size is 4 too.
  EXPECT_EQ(D.GetRowLen(), 4);
  EXPECT_EQ(D.GetScanline(0), D.Image().constBits());
  EXPECT_EQ(D.BitmapInfo().Header.biBitCount, 24);
  EXPECT_EQ(D.BitmapInfo().Header.biSizeImage, 4u);
  TPxBitmap P;
  MakeBitmap(P, 2, 2, pxRGB24);
  // Assigning a TPxBitmap has no effect, so the width stays 1 rather than becoming 2.
  D.Assign(&P);
  EXPECT_EQ(D.GetWidth(), 1);

  TPxDibbitmap Mono;
  Mono.AllocateBits(10, 3, 1);
  Mono.Canvas()->Pen().Color = clWhite;
  Mono.Canvas()->MoveTo(0, 1);
  // LineTo leaves out its end point, so the end at 10 is needed to colour column 9, the last one.
  Mono.Canvas()->LineTo(10, 1);
  EXPECT_EQ(Mono.GetPixelFormat(), px1Bit);
  for (TPxStorageLocation L : {pxInMemory, pxTBitmap}) {
    TPxBitmap B;
    B.SetLocation(L);
    B.CopyFromDibBitmap(&Mono);
    EXPECT_EQ(B.GetPixelFormat(), px1Bit);
    EXPECT_TRUE(B.GetPixel1Bit(9, 1)) << L;
    EXPECT_FALSE(B.GetPixel1Bit(9, 2)) << L;
    TPxDibbitmap Empty;
    // An empty source leaves the earlier 10-pixel copy in place.
    B.CopyFromDibBitmap(&Empty);
    EXPECT_EQ(B.GetWidth(), 10);
  }
  TPxDibbitmap Copy;
  Copy.Assign(&Mono);
  // Ten 1-bit pixels fill two bytes; the padding after them is not compared.
  EXPECT_EQ(std::memcmp(Copy.GetScanline(1), Mono.GetScanline(1), 2), 0);
}

TEST(PxExchange, WorkBitmap) {
  TPxWorkBitmap Empty(0, 5, 8);
  EXPECT_EQ(Empty.RowLen(), 0);
  TPxWorkBitmap W(3, 2, 32);
  EXPECT_EQ(W.RowLen(), 12);
  *W.GetFloatAddress(1, 2) = 1.5f;
  // Row 1 is the last row and has the lowest address, so row 0 begins 12 bytes (3 pixels of 32
  // bits) after it.
  uint8_t *Block = W.GetScanline(1);
  EXPECT_EQ(W.GetScanline(0), Block + 12); // bottom-up
  // Allocating the same size and depth again must keep both the memory block and its contents, so
  // pointers taken earlier stay usable.
  W.Allocate(3, 2, 32);
  EXPECT_EQ(W.GetScanline(1), Block);
  EXPECT_FLOAT_EQ(*W.GetFloatAddress(1, 2), 1.5f);
  // Row comes first, then the byte offset: offset 8 is where float column 2 begins, since 2 * 4 =
  // 8.
  EXPECT_EQ(W.GetByteAddress(1, 8), Block + 8);
}
