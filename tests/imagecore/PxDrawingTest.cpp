// Canvas routines of the image core.
#include <gtest/gtest.h>

#include "imagecore/PxDrawing.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"

namespace {

// Gives a bitmap of one known colour, so a pixel that differs later must have been drawn. The
// canvas belongs to the bitmap, so the returned pointer has to outlive its use.
std::unique_ptr<TBitmap> Filled(int W, int H, TColor Colour) {
  auto B = std::make_unique<TBitmap>(W, H, pf24bit);
  B->Canvas()->Brush().Color = Colour;
  B->Canvas()->FillRect(TRect(0, 0, W, H));
  return B;
}

} // namespace

TEST(PxDrawing, ShadowFrameAndDots) {
  auto B = Filled(10, 10, clWhite);
  TCanvas *C = B->Canvas();
  DrawShadowFrame(C, 1, 1, 6, 6, clRed, clBlue);
  EXPECT_EQ(C->GetPixel(1, 3), TColor(clRed));   // left
  EXPECT_EQ(C->GetPixel(4, 1), TColor(clRed));   // top
  EXPECT_EQ(C->GetPixel(1, 6), TColor(clBlue));  // the bottom line starts at the corner
  EXPECT_EQ(C->GetPixel(6, 4), TColor(clBlue));  // right
  EXPECT_EQ(C->GetPixel(6, 1), TColor(clWhite)); // both lines stop short of the far corner
  DrawDotPixel(C, 8, 8, clLime);
  EXPECT_EQ(C->GetPixel(8, 8), TColor(clLime));
  EXPECT_EQ(C->GetPixel(9, 8), TColor(clWhite));
}

TEST(PxDrawing, TextBoxClampsAndSavesTheBackground) {
  auto B = Filled(200, 60, clGreen);
  TCanvas *C = B->Canvas();
  C->SetPixel(190, 50, clRed);
  TFont Font;
  Font.Color = clBlack;
  TBrush Brush;
  Brush.Color = clYellow;
  TBitmap Save;
  int X = 500, Y = -20;
  // X and Y are changed by the call to keep the box inside 200 x 60. For a text 20 pixels wide X
  // becomes 200 - 20 - 13 = 167, and the far frame at X + W + 11 falls on column 198, one short of
  // the last.
  DrawTextBox(C, X, Y, "Box", Font, Brush, &Save, 200, 60, clWhite, clGray);
  const int W = C->TextWidth("Box"), H = C->TextHeight("Box");
  EXPECT_EQ(X, 200 - W - 13);
  EXPECT_EQ(Y, 0);
  EXPECT_EQ(Save.Width(), W + 12);
  EXPECT_EQ(Save.PixelFormat(), pf24bit);
  EXPECT_EQ(Save.Canvas()->GetPixel(0, 0), TColor(clGreen));
  EXPECT_EQ(C->GetPixel(X + 6, Y + 6), TColor(clWhite));          // frame corner
  EXPECT_EQ(C->GetPixel(X + 8, Y + 8), TColor(clYellow));         // box inside
  EXPECT_EQ(C->GetPixel(X + W + 11, Y + H + 11), TColor(clGray)); // far frame
  EXPECT_EQ(C->GetPixel(X + 5, Y + 5), TColor(clGreen));          // margin untouched
}

TEST(PxDrawing, DropShadows) {
  auto B = Filled(20, 20, clWhite);
  TCanvas *C = B->Canvas();
  DrawShadowH(C, TRect(0, 10, 20, 16), RGB(200, 200, 200), 2);
  // The line nearest the image is the darkest; the far corner is cut.
  EXPECT_LT(GetRValue(C->GetPixel(0, 10)), GetRValue(C->GetPixel(0, 15)));
  EXPECT_EQ(C->GetPixel(19, 10), TColor(clWhite));
  EXPECT_NE(C->GetPixel(19, 15), TColor(clWhite));
  C->Brush().Color = clNavy;
  // The corner is expected in the brush's navy, not in the clBlack argument, so the brush must be
  // set before this call.
  DrawShadowV(C, TRect(0, 0, 3, 5), clBlack, 1);
  EXPECT_EQ(C->GetPixel(2, 4), TColor(clNavy));
  EXPECT_EQ(LogFontToStyles(nullptr), 0);
  TLogFont LF;
  // Weight 700 is the usual bold weight; the style flags are combined with a bitwise or, and a
  // null font gives no styles.
  LF.lfWeight = 700;
  LF.lfUnderline = 1;
  EXPECT_EQ(LogFontToStyles(&LF), fsBold | fsUnderline);
}
