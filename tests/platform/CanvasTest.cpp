// Drawing on a platform bitmap through TCanvas.
#include <QImage>

#include <gtest/gtest.h>

#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/base/Exceptions.h"

namespace {

// A white 24-bit bitmap.
std::unique_ptr<TBitmap> White(int W, int H) {
  // A new bitmap's pixels are zero, which is black, hence the fill. The canvas keeps its white
  // brush, so a test that needs another colour sets it.
  auto B = std::make_unique<TBitmap>(W, H, pf24bit);
  B->Canvas()->Brush().Color = clWhite;
  B->Canvas()->FillRect(TRect(0, 0, W, H));
  return B;
}

} // namespace

// Right and bottom edges are left out, as is a line's end point. Each shape is checked at its last
// painted pixel and at the first one beyond it.
TEST(Canvas, RectanglesAndLinesExcludeTheirFarEdge) {
  auto B = White(10, 10);
  TCanvas *C = B->Canvas();
  C->Brush().Color = clRed;
  C->FillRect(TRect(1, 1, 3, 3));
  EXPECT_EQ(C->GetPixel(2, 2), TColor(clRed));
  EXPECT_EQ(C->GetPixel(3, 3), TColor(clWhite));
  C->Pen().Color = clBlue;
  C->MoveTo(0, 5);
  C->LineTo(4, 5);
  EXPECT_EQ(C->GetPixel(3, 5), TColor(clBlue));
  EXPECT_EQ(C->GetPixel(4, 5), TColor(clWhite));
  // The pen rests on the end point that was not painted, so a further LineTo would begin with that
  // pixel and leave no gap.
  EXPECT_EQ(C->PenPos(), TPoint(4, 5));
  C->Brush().Color = clLime;
  C->Rectangle(5, 0, 9, 4); // outline x 5..8, y 0..3; inside filled
  EXPECT_EQ(C->GetPixel(8, 3), TColor(clBlue));
  EXPECT_EQ(C->GetPixel(9, 3), TColor(clWhite));
  EXPECT_EQ(C->GetPixel(6, 1), TColor(clLime));
  // Outside the bitmap there is no colour to read, and -1 is returned in place of an error.
  EXPECT_EQ(C->GetPixel(-1, 0), TColor(-1));
}

TEST(Canvas, DashedPenAndRasterModes) {
  auto B = White(40, 3);
  TCanvas *C = B->Canvas();
  C->Pen().Color = clBlack;
  C->Pen().Style = psDash;
  C->MoveTo(0, 0);
  C->LineTo(40, 0);
  // A dash covers 18 pixels (0 to 17) and the gap 6 (18 to 23), so the next dash begins at 24.
  EXPECT_EQ(C->GetPixel(17, 0), TColor(clBlack));
  EXPECT_EQ(C->GetPixel(18, 0), TColor(clWhite));
  EXPECT_EQ(C->GetPixel(24, 0), TColor(clBlack));

  C->Pen().Style = psSolid;
  C->Pen().Mode = pmXor;
  C->Pen().Color = RGB(0x0F, 0xF0, 0x55);
  C->MoveTo(0, 1);
  C->LineTo(3, 1);
  // White XOR the pen, byte by byte: FF^0F = F0, FF^F0 = 0F, FF^55 = AA.
  EXPECT_EQ(C->GetPixel(0, 1), RGB(0xF0, 0x0F, 0xAA));
  C->MoveTo(0, 1);
  C->LineTo(3, 1); // twice restores
  EXPECT_EQ(C->GetPixel(0, 1), TColor(clWhite));
  // pmNot inverts what is there and ignores the pen's colour, which is still the one set for XOR:
  // white turns black.
  C->Pen().Mode = pmNot;
  C->MoveTo(0, 2);
  C->LineTo(2, 2);
  EXPECT_EQ(C->GetPixel(1, 2), TColor(clBlack));
}

TEST(Canvas, TextAndCopies) {
  auto B = White(120, 40);
  TCanvas *C = B->Canvas();
  C->Font().Color = clBlack;
  C->Brush().Color = clYellow;
  // Sizes depend on the fonts installed, so they are checked against loose lower bounds and the
  // measured values are used from here on.
  const int W = C->TextWidth("Hello"), H = C->TextHeight("Hello");
  EXPECT_GT(W, 10);
  EXPECT_GT(H, 5);
  C->TextOut(2, 3, "Hello");
  EXPECT_EQ(C->PenPos().X, 2 + W);
  EXPECT_EQ(C->GetPixel(2 + W - 1, 3), TColor(clYellow)); // the brush behind the text
  // Smoothed letter edges mix black with the yellow behind them, so a single pixel of pure black
  // anywhere in the text's box is enough.
  bool Ink = false;
  for (int Y = 3; Y < 3 + H; ++Y)
    for (int X = 2; X < 2 + W; ++X)
      Ink = Ink || C->GetPixel(X, Y) == TColor(clBlack);
  EXPECT_TRUE(Ink);

  auto Small = White(2, 2);
  Small->Canvas()->SetPixel(0, 0, clRed);
  // Every source pixel becomes a 2 x 2 block: the red one covers x 100 to 101, and 102 already
  // belongs to its white neighbour. The exact colours also show that the stretch does not blend.
  C->CopyRect(TRect(100, 0, 104, 4), Small->Canvas(), TRect(0, 0, 2, 2)); // stretched 2x
  EXPECT_EQ(C->GetPixel(101, 1), TColor(clRed));
  EXPECT_EQ(C->GetPixel(102, 1), TColor(clWhite));
  // Source and target are the same canvas here, so the copy must work while that bitmap is itself
  // being painted on.
  C->CopyRect(TRect(110, 0, 112, 2), C, TRect(100, 0, 102, 2)); // within one image
  EXPECT_EQ(C->GetPixel(111, 1), TColor(clRed));
}

TEST(Canvas, PaletteImagesCannotBePaintedButTakePixels) {
  TBitmap B(4, 4, pf8bit);
  // QPainter cannot paint on images with a colour table, so the fill is refused with an exception.
  // SetPixel still works, as it writes a table index.
  EXPECT_THROW(B.Canvas()->FillRect(TRect(0, 0, 2, 2)), EInvalidOperation);
  B.Canvas()->SetPixel(1, 1, RGB(200, 200, 200)); // nearest entry of the grey table
  EXPECT_EQ(B.ConstScanLine(1)[1], 200);
  TBitmap Mono(8, 1, pf1bit);
  Mono.Canvas()->SetPixel(3, 0, clWhite);
  // Pixel 3 is the fourth bit from the left, 0x80 >> 3 = 0x10, and white is index 1.
  EXPECT_EQ(Mono.ConstScanLine(0)[0], 0x10);
  TBitmap Empty;
  Empty.Canvas()->FillRect(TRect(0, 0, 5, 5)); // nothing to draw on: nothing happens
  EXPECT_TRUE(Empty.Empty());
}
