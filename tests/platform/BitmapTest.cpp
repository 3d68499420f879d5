// The platform bitmap over QImage.
#include <cstring>

#include <QImage>

#include <gtest/gtest.h>

#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/base/Exceptions.h"

// The format is set while the bitmap has no pixels and must take effect once it gets a size. It is
// then read back by name, by QImage format and by row length.
TEST(Bitmap, PixelFormatsMapToQImageFormats) {
  const struct {
    TPixelFormat Set, Read;
    QImage::Format Format;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and so 16, 5 of
    // 16 bits take 10 and so 12.
    int Bytes; // per row of 5 pixels
  } Cases[] = {
      {pf1bit, pf1bit, QImage::Format_Mono, 4},      {pf8bit, pf8bit, QImage::Format_Indexed8, 8},
      {pf15bit, pf15bit, QImage::Format_RGB555, 12}, {pf16bit, pf16bit, QImage::Format_RGB16, 12},
      {pf24bit, pf24bit, QImage::Format_BGR888, 16}, {pf32bit, pf32bit, QImage::Format_RGB32, 20},
      {pfDevice, pf32bit, QImage::Format_RGB32, 20},
  };
  for (const auto &C : Cases) {
    TBitmap B;
    B.SetPixelFormat(C.Set);
    B.SetSize(5, 2);
    EXPECT_EQ(B.PixelFormat(), C.Read);
    EXPECT_EQ(B.Image().format(), C.Format);
    EXPECT_EQ(B.BytesPerLine(), C.Bytes);
  }
  TBitmap Custom;
  // ARGB32 has no name of its own among the formats and reads as pfCustom. The refused change to
  // pf4bit must leave the bitmap as it was.
  Custom.SetImage(QImage(2, 2, QImage::Format_ARGB32));
  EXPECT_EQ(Custom.PixelFormat(), pfCustom);
  EXPECT_THROW(Custom.SetPixelFormat(pf4bit), EInvalidOperation);
  EXPECT_EQ(Custom.PixelFormat(), pfCustom);
  TBitmap Empty;
  EXPECT_TRUE(Empty.Empty());
  Empty.SetPixelFormat(pf1bit);
  EXPECT_EQ(Empty.PixelFormat(), pf1bit); // remembered until it has pixels
}

TEST(Bitmap, MonoTableIsBlackThenWhite) {
  TBitmap B(9, 1, pf1bit);
  EXPECT_TRUE(B.Monochrome());
  EXPECT_EQ(B.ColorTable(), MonoColorTable());
  // Converting keeps the look: white pixels become bit 1.
  TBitmap C(3, 1, pf24bit);
  // Three bytes a pixel: pixel 1 is bytes 3 to 5, pixel 2 starts at byte 6.
  uint8_t *Row = C.ScanLine(0);
  std::memset(Row + 3, 255, 3); // pixel 1 white
  Row[6] = 100;                 // pixel 2 dark
  C.SetPixelFormat(pf1bit);
  EXPECT_TRUE(C.Monochrome());
  // The leftmost pixel is the highest bit, so black, white, black is 010, or 0x40. The mask drops
  // the five bits beyond the width of 3.
  EXPECT_EQ(C.ConstScanLine(0)[0] & 0xE0, 0x40);
  // A colour table that reads the other way round is normalised by SetMonochrome.
  TBitmap D(8, 1, pf1bit);
  // With the table reversed below, 0x0F means four white pixels, then four black. Under the normal
  // table the same look needs the bits inverted, 0xF0.
  D.ScanLine(0)[0] = 0x0F;
  D.SetColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  EXPECT_FALSE(D.Monochrome());
  D.SetMonochrome(true);
  EXPECT_TRUE(D.Monochrome());
  EXPECT_EQ(D.ConstScanLine(0)[0], 0xF0);
}

// Width and height change one after the other, and each change has to keep what still fits. The 33
// in column 2 is cut off, new rows are zero, and the colour table and format survive, the format
// even at size 0 x 0.
TEST(Bitmap, ResizingKeepsTheTopLeftPixels) {
  TBitmap B(3, 3, pf8bit);
  B.ScanLine(0)[0] = 11;
  B.ScanLine(1)[1] = 22;
  B.ScanLine(2)[2] = 33;
  const QList<QRgb> Table = B.ColorTable();
  B.SetWidth(2);
  B.SetHeight(5);
  EXPECT_EQ(B.ConstScanLine(0)[0], 11);
  EXPECT_EQ(B.ConstScanLine(1)[1], 22);
  EXPECT_EQ(B.ConstScanLine(4)[0], 0);
  EXPECT_EQ(B.ColorTable(), Table);
  B.SetSize(0, 0);
  EXPECT_TRUE(B.Empty());
  EXPECT_EQ(B.PixelFormat(), pf8bit);
}

TEST(Bitmap, RowsAreTheBitmapsOwn) {
  TBitmap B(2, 2, pf24bit);
  // A QImage copy shares its pixels until one side writes, so ScanLine must detach before it hands
  // out a writable row.
  const QImage Copy = B.Image();
  B.ScanLine(0)[0] = 7; // detaches from the copy
  EXPECT_EQ(Copy.constScanLine(0)[0], 0);
  // Rows end the canvas's painting.
  B.Canvas()->Brush().Color = clWhite;
  B.Canvas()->FillRect(TRect(0, 0, 1, 1));
  EXPECT_TRUE(B.Painting());
  // Asking for the row finishes the open painting first, so the white pixel is already in the
  // bytes read.
  EXPECT_EQ(B.ScanLine(0)[0], 255);
  EXPECT_FALSE(B.Painting());

  TBitmap A;
  A.Assign(&B);
  // Written after Assign: row 1 was still zero when A took its copy, and must stay zero there.
  B.ScanLine(1)[0] = 9;
  EXPECT_EQ(A.ConstScanLine(1)[0], 0); // a deep copy
  EXPECT_EQ(A.PixelFormat(), pf24bit);
}
