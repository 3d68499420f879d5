// THistogramBox: counts through the attached engine (and its view's selection), drawing.
#include <gtest/gtest.h>

#include "ImgViewTestUtils.h"
#include "controls/HistogramBox.h"
#include "imagecore/ImgProc.h"
#include "platform/Bitmap.h"

namespace {

TEST(HistogramBox, CountsTheAttachedImageAndItsSelection) {
  twtest::TShownView S(100, 100);
  TPxBitmap &B = *S.View.PxBitmap();
  B.Allocate(10, 10, pxRGB24);
  B.Fill(0x0000FF); // red
  for (int X = 0; X < 10; ++X)
    *B.GetPixelRGB24Address(X, 0) = TPxPixelBGR24{0, 0, 0};
  S.View.Update();
  THistogramBox Box;
  Box.Update(); // nothing attached
  EXPECT_FALSE(Box.HasHistogram());
  Box.SetAttachedImageProc(S.View.Proc());
  Box.Update();
  ASSERT_TRUE(Box.HasHistogram());
  EXPECT_EQ(Box.Histogram()[255].R, 90u);
  EXPECT_EQ(Box.Histogram()[0].R, 10u);
  EXPECT_EQ(Box.Histogram()[0].B, 100u);
  S.View.Select(0, 0, 5, 1); // the black row only
  Box.Update();
  EXPECT_EQ(Box.Histogram()[0].R, 5u);
  EXPECT_EQ(Box.Histogram()[255].R, 0u);
  Box.SetAttachedImageProc(nullptr);
  EXPECT_FALSE(Box.HasHistogram());
}

TEST(HistogramBox, OtherPixelFormatsAreCountedAsColour) {
  TPxBitmap B;
  B.Allocate(4, 4, px8Gray);
  B.Fill(200);
  TImgProc P;
  P.SetAttachedBitmap(&B);
  THistogramBox Box;
  Box.SetAttachedImageProc(&P);
  Box.Update();
  EXPECT_EQ(Box.Histogram()[200].Gray, 16u);
  EXPECT_EQ(B.GetPixelFormat(), px8Gray); // the engine's image is left alone
}

TEST(HistogramBox, PaintToDrawsTheBarsIntoABitmap) {
  TPxBitmap B;
  B.Allocate(8, 8, pxRGB24);
  B.Fill(0x808080);
  TImgProc P;
  P.SetAttachedBitmap(&B);
  THistogramBox Box;
  Box.resize(171, 81);
  Box.SetChannels(hcGray);
  Box.Labels = hlNone;
  Box.ComponentBar = false;
  Box.SetAttachedImageProc(&P);
  Box.Update();
  TBitmap Out;
  Box.PaintTo(&Out, 3, 0);
  ASSERT_EQ(Out.Width(), 174);
  ASSERT_EQ(Out.Height(), 81);
  const QImage &I = Out.Image();
  // Level 128 is the only bar: full height at its column, background beside it.
  const int X = 3 + 4 + 128 * (171 - 8) / 256 + 1;
  EXPECT_NE(I.pixel(X, 40), qRgb(255, 255, 255));
  EXPECT_EQ(I.pixel(3 + 20, 40), qRgb(255, 255, 255));
}

} // namespace
