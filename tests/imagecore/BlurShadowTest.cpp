// The Gaussian blur and the soft shadows.
#include <vector>

#include <gtest/gtest.h>

#include "OpsTestUtils.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxBlur.h"
#include "imagecore/PxSoftShadow.h"

TEST(Blur, Kernels) {
  const TPxGaussKernel Tiny = MakeGaussKernel(0.1);
  EXPECT_EQ(Tiny.Radius, 1);
  EXPECT_EQ(std::vector<uint32_t>({Tiny.At(-1), Tiny.At(0), Tiny.At(1)}),
            (std::vector<uint32_t>{0, 65536, 0}));
  // g(i) = exp(-i^2 / 2) over its sum, x 65536, rounded.
  const TPxGaussKernel One = MakeGaussKernel(1);
  EXPECT_EQ(One.Radius, 4);
  EXPECT_EQ(std::vector<uint32_t>({One.At(0), One.At(1), One.At(2), One.At(3), One.At(4)}),
            (std::vector<uint32_t>{26145, 15858, 3538, 290, 9}));
  EXPECT_EQ(MakeGaussKernel(2).Radius, 9);
}

TEST(Blur, ImpulseConstantAndTinyRadius) {
  TPxBitmap B;
  MakeFrom(B, 7, 1, px8Gray, {0, 0, 0, 255, 0, 0, 0});
  TImgProc P;
  P.SetAttachedBitmap(&B);
  P.Blur(1);
  EXPECT_EQ(PixelBytes(B), (std::vector<int>{1, 14, 62, 102, 62, 14, 1}));
  // A constant image stays constant, edges included.
  TPxBitmap C;
  MakeSolid(C, 9, 5, PxBGR(255, 1, 77));
  auto Old = CopyOf(C);
  BlurBitmap(&C, nullptr, {}, 20);
  EXPECT_EQ(Rows(C), Rows(*Old));
  // A tiny radius is the identity; radius 0 leaves the image but records the entry.
  TPxBitmap D;
  MakePhoto(D, 6, 5);
  auto OldD = CopyOf(D);
  P.SetAttachedBitmap(&D);
  P.Blur(0.1);
  EXPECT_EQ(Rows(D), Rows(*OldD));
  P.Blur(0);
  EXPECT_EQ(Rows(D), Rows(*OldD));
  EXPECT_EQ(P.GetUndoCaption(0), "Blur 0");
  P.Blur(2.5);
  EXPECT_EQ(P.GetUndoCaption(0), "Blur 2.5");
}

TEST(Blur, ProgressRowsThenColumns) {
  TPxBitmap B;
  MakePhoto(B, 6, 4);
  std::vector<int> Seen;
  BlurBitmap(
      &B, nullptr, [&Seen](QObject *, int Percent) { Seen.push_back(Percent); }, 1);
  // T = 100 / 10: rows 0..3 then columns 4..9.
  EXPECT_EQ(Seen, (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90}));
}

TEST(Blur, RectangleOnly) {
  TPxBitmap B;
  MakeBitmap(B, 8, 3, px8Gray);
  B.Fill(0);
  B.SetPixel8(4, 1, 255);
  BlurRect(&B, 3, 0, 5, 2, 1);
  EXPECT_EQ(B.GetPixel8(2, 1), 0);
  EXPECT_EQ(B.GetPixel8(6, 1), 0);
  EXPECT_GT(B.GetPixel8(3, 1), 0);
  EXPECT_LT(B.GetPixel8(4, 1), 255);
}

TEST(SoftShadow, OpaqueImageWithoutEnlargeShowsNothing) {
  TPxBitmap B;
  MakePhoto(B, 10, 8);
  auto Old = CopyOf(B);
  TImgProc P;
  P.SetAttachedBitmap(&B);
  P.AddSoftShadow(3, 2, 2, false, 0, 100, false);
  EXPECT_EQ(P.GetUndoCaption(0), "AddSoftShadow");
  EXPECT_EQ(Rows(B), Rows(*Old));
  ASSERT_TRUE(B.HasAlphaChannel());
  EXPECT_EQ(PixelBytes(*B.GetAlphaChannel()), std::vector<int>(80, 255));
}

TEST(SoftShadow, EnlargeGrowsByTheMarginInTotal) {
  TPxBitmap B;
  MakeSolid(B, 100, 100, PxBGR(9, 9, 9));
  TImgProc P;
  P.SetAttachedBitmap(&B);
  P.AddSoftShadow(4, 3, 3, true, 0x000000FF, 0, false);
  EXPECT_EQ(B.GetWidth(), 126); // m = 4 x 5 + 2 x 3
  EXPECT_EQ(B.GetHeight(), 126);
  // The content sits centred; outside it the shadow, lightened to white at intensity 0.
  EXPECT_EQ(B.GetPixelRGB24(63, 63), PxBGR(9, 9, 9));
  EXPECT_EQ(B.GetAlphaChannel()->GetPixel8(63, 63), 255);
  EXPECT_EQ(B.GetPixelRGB24(115, 115), PxBGR(255, 255, 255));
  EXPECT_GT(B.GetAlphaChannel()->GetPixel8(115, 115), 0);
  EXPECT_EQ(B.GetAlphaChannel()->GetPixel8(2, 2), 0);
}

TEST(SoftShadow, ShadowOnlyPaintsEverything) {
  TPxBitmap B;
  MakePhoto(B, 20, 20);
  TPxBitmap *A = B.GetAlphaChannel();
  A->Fill(0);
  A->FillRect(5, 5, 14, 14, 255);
  AddSoftShadowToBitmap(&B, 2, 1, 0, PxBGR(10, 20, 30), 0, false, true);
  for (int Y = 0; Y < 20; ++Y)
    for (int X = 0; X < 20; ++X)
      ASSERT_EQ(B.GetPixelRGB24(X, Y), PxBGR(10, 20, 30));
  // The alpha: the silhouette blurred and moved one pixel right.
  EXPECT_GT(A->GetPixel8(10, 10), 200);
  EXPECT_EQ(A->GetPixel8(0, 10), 0);
  EXPECT_GT(A->GetPixel8(15, 10), A->GetPixel8(4, 10));
}

TEST(SoftShadow, InRectMarginAndBlurPreset) {
  TPxBitmap B;
  MakeSolid(B, 30, 30, PxBGR(200, 200, 200));
  TPxBitmap *A = B.GetAlphaChannel();
  A->Fill(0);
  A->FillRect(10, 10, 14, 14, 255);
  // Radius 0 means 2 (margin 2 x 5 + 10 = 20) and blurs with the 3 x 3 "Blur" preset.
  EXPECT_EQ(AddSoftShadowInRect(&B, 10, 10, 14, 14, 0, 5, -1, 60, false), 20);
  // The blurred alpha moves by (5, -1); inside the block its own alpha wins.
  EXPECT_EQ(A->GetPixel8(12, 12), 255);
  EXPECT_EQ(B.GetPixelRGB24(12, 12), PxBGR(200, 200, 200));
  // (15, 11) shows the blur of (10, 12): 6 x 255 / 9.
  EXPECT_EQ(A->GetPixel8(15, 11), 170);
  EXPECT_EQ(B.GetPixelRGB24(15, 11), PxBGR(60, 60, 60));
  // (20, 11) shows (15, 12), next to the block: 3 x 255 / 9.
  EXPECT_EQ(A->GetPixel8(20, 11), 85);
  EXPECT_EQ(AddSoftShadowInRect(&B, 0, 0, 1, 1, 3, 2, -5, 0, false), 25);
  EXPECT_EQ(AddSoftShadowInRectTranslucent(&B, 0, 0, 1, 1, 0.5, 0, 0, 0), 2);
}

TEST(SoftShadow, TranslucentPaintsWhereTheOldAlphaWasLow) {
  TPxBitmap B;
  MakeSolid(B, 20, 20, PxBGR(200, 200, 200));
  TPxBitmap *A = B.GetAlphaChannel();
  A->Fill(50);
  A->FillRect(8, 8, 11, 11, 255);
  AddSoftShadowInRectTranslucent(&B, 8, 8, 11, 11, 1, 0, 0, 30);
  // Next to the block the blurred alpha differs from the old 50: grey with the new alpha.
  EXPECT_EQ(B.GetPixelRGB24(7, 9), PxBGR(30, 30, 30));
  EXPECT_GT(A->GetPixel8(7, 9), 50);
  // Beyond the blurred area the alpha stays 50 and so does the pixel.
  EXPECT_EQ(B.GetPixelRGB24(3, 3), PxBGR(200, 200, 200));
  EXPECT_EQ(A->GetPixel8(3, 3), 50);
  // Inside, the old alpha of 255 is not below 100.
  EXPECT_EQ(B.GetPixelRGB24(9, 9), PxBGR(200, 200, 200));
  EXPECT_EQ(A->GetPixel8(9, 9), 255);
}
