// Rotation: the shear rotator, nearest-pixel rotation, the interpolating rotator, the crop after
// rotating, and the alpha channel.
#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include "OpsTestUtils.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxRotateInterpolated.h"
#include "imagecore/PxRotateNearest.h"
#include "imagecore/PxRotateShear.h"

namespace {

std::set<std::tuple<int, int, int>> Colours(TPxBitmap &B) {
  std::set<std::tuple<int, int, int>> S;
  for (int Y = 0; Y < B.GetHeight(); ++Y)
    for (int X = 0; X < B.GetWidth(); ++X) {
      const TPxPixelBGR24 C = B.GetPixelRGB24(X, Y);
      S.insert({C.r, C.g, C.b});
    }
  return S;
}

} // namespace

TEST(Rotate, ShearRotatorSizes) {
  for (bool AntiAlias : {false, true}) {
    TPxBitmap B;
    MakePhoto(B, 200, 100);
    TImgProc P;
    P.SetAttachedBitmap(&B);
    P.Rotate(10, AntiAlias, 0, -1);
    EXPECT_EQ(B.GetWidth(), 217);
    EXPECT_EQ(B.GetHeight(), 133);
    EXPECT_EQ(P.GetUndoCaption(0), "Rotate 10");
  }
  TPxBitmap B;
  MakePhoto(B, 200, 100);
  TImgProc P;
  P.SetAttachedBitmap(&B);
  P.Rotate(-10.25, false, 0, -1);
  EXPECT_EQ(P.GetUndoCaption(0), "Rotate -10.25");
}

TEST(Rotate, ShearBlend) {
  // With C = 0 the +2048 and halves to even: 101 -> 102, 100 -> 100.
  EXPECT_EQ(ShearBlend(7, 101, 0), 102);
  EXPECT_EQ(ShearBlend(7, 100, 0), 100);
  EXPECT_EQ(ShearBlend(200, 100, 2048), 150);
  EXPECT_EQ(ShearBlend(255, 0, -2048), 0);
  EXPECT_EQ(ShearBlend(0, 255, -2048), 255);
}

TEST(Rotate, WithoutAntiAliasOnlyCopies) {
  TPxBitmap B;
  MakePhoto(B, 30, 20);
  const auto Before = Colours(B);
  TImgProc P;
  P.SetAttachedBitmap(&B);
  P.SetBackground(0x00010203);
  P.Rotate(30, false, 0, -1);
  auto After = Colours(B);
  After.erase({3, 2, 1});
  for (const auto &C : After)
    EXPECT_TRUE(Before.count(C));
}

TEST(Rotate, AlphaTurnsAlongWithTransparentCorners) {
  for (int Quality : {0, 1, 2}) {
    TPxBitmap B;
    MakePhoto(B, 40, 30);
    B.GetAlphaChannel()->Fill(255);
    TImgProc P;
    P.SetAttachedBitmap(&B);
    P.Rotate(20, true, Quality, 0x00FF0000);
    ASSERT_TRUE(B.HasAlphaChannel());
    TPxBitmap *A = B.GetAlphaChannel();
    ASSERT_EQ(A->GetWidth(), B.GetWidth());
    ASSERT_EQ(A->GetHeight(), B.GetHeight());
    EXPECT_EQ(A->GetPixel8(0, 0), 0) << Quality;
    // Bicubic weights sum to 1 only up to rounding, and the sum is truncated.
    EXPECT_NEAR(B.GetPixelRGB24(0, 0).b, 255, Quality == 2 ? 1 : 0) << Quality;
    EXPECT_EQ(B.GetPixelRGB24(0, 0).r, 0) << Quality;
    EXPECT_EQ(A->GetPixel8(B.GetWidth() / 2, B.GetHeight() / 2), 255) << Quality;
  }
}

TEST(Rotate, OtherFormatsTurnOnlyByQuarterTurns) {
  // The shear rotator overran the rows of other formats.
  for (TPxPixelFormatId F : {px8Gray, px8Palette, px16Gray, px32f, pxCMYK, pxRGB48}) {
    TPxBitmap B;
    MakeDistinct(B, 6, 4, F);
    auto Old = CopyOf(B);
    TImgProc P;
    P.SetAttachedBitmap(&B);
    P.Rotate(30, true, 0, -1);
    P.RotateAndCrop(30, true, 0, -1);
    EXPECT_EQ(Rows(B), Rows(*Old)) << F;
    EXPECT_EQ(P.UndoCount(), 0) << F;
  }
}

TEST(RotateMono, HalfTurnAndGeneralPath) {
  TPxBitmap B;
  MakeDistinct(B, 10, 3, px1Bit);
  auto Old = CopyOf(B);
  RotateMono(&B, false, 180);
  ExpectMapped(
      *Old, B, 10, 3,
      [](int X, int Y, int &NX, int &NY) {
        NX = 9 - X;
        NY = 2 - Y;
      },
      "180");
  // 90.5 maps nearest pixels onto Trunc(|W cos| + |H sin|) x Trunc(|W sin| + |H cos|).
  TPxBitmap G;
  MakeDistinct(G, 10, 4, px1Bit);
  RotateMono(&G, true, 90.5);
  EXPECT_EQ(G.GetWidth(), 4);
  EXPECT_EQ(G.GetHeight(), 10);
}

TEST(RotateMono, FullTurnsAndOddQuartersAreLossless) {
  // 360, 450 and -270 took the nearest path, which doubles a column of even sizes.
  for (double Angle : {360.0, 450.0, -270.0, 720.0}) {
    const int Turns = static_cast<int>(Angle / 90) % 4;
    const TPixelMap Map = [Turns](int X, int Y, int &NX, int &NY) {
      NX = Turns == 0 ? X : Y;
      NY = Turns == 0 ? Y : 7 - X;
    };
    TPxBitmap B, A;
    MakeDistinct(B, 8, 4, px1Bit);
    MakeDistinct(A, 8, 4, px8Gray);
    auto OldB = CopyOf(B), OldA = CopyOf(A);
    RotateMono(&B, false, Angle);
    RotateNearest8(&A, 0, Angle);
    ExpectMapped(*OldB, B, Turns ? 4 : 8, Turns ? 8 : 4, Map, "mono");
    ExpectMapped(*OldA, A, Turns ? 4 : 8, Turns ? 8 : 4, Map, "bytes");
  }
}

TEST(Rotate, TinyImagesKeepAtLeastOnePixel) {
  for (int Quality : {0, 1, 2}) {
    TPxBitmap B;
    MakeFrom(B, 1, 1, pxRGB24, {9, 9, 9});
    TImgProc P;
    P.SetAttachedBitmap(&B);
    P.Rotate(1, true, Quality, -1);
    EXPECT_GE(B.GetWidth(), 1) << Quality;
    EXPECT_GE(B.GetHeight(), 1) << Quality;
  }
  TPxBitmap M;
  MakeFrom(M, 1, 1, px1Bit, {1});
  RotateMono(&M, false, 0.1);
  EXPECT_EQ(M.GetWidth(), 1);
  EXPECT_EQ(M.GetHeight(), 1);
  TPxBitmap A;
  MakeFrom(A, 1, 1, px8Gray, {7});
  RotateInterpolated8(&A, 0, 2, 1);
  EXPECT_EQ(A.GetWidth(), 1);
}

TEST(RotateInterpolated, Sizes45AndBackgroundCorners) {
  for (int Quality : {1, 2}) {
    TPxBitmap B;
    MakeSolid(B, 100, 100, PxBGR(200, 100, 50));
    RotateInterpolated24(&B, 0x00FF00FF, Quality, nullptr, {}, 45);
    EXPECT_EQ(B.GetWidth(), 142);
    EXPECT_EQ(B.GetHeight(), 142);
    EXPECT_EQ(B.GetPixelRGB24(0, 0), PxBGR(255, 0, 255));
    EXPECT_EQ(B.GetPixelRGB24(141, 141), PxBGR(255, 0, 255));
    EXPECT_EQ(B.GetPixelRGB24(71, 71), PxBGR(200, 100, 50));
  }
}

TEST(RotateAndCrop, CropsCentredInOneEntry) {
  TPxBitmap B;
  MakePhoto(B, 200, 100);
  auto Old = CopyOf(B);
  TImgProc P;
  P.SetAttachedBitmap(&B);
  P.SetUndoLimit(10);
  P.RotateAndCrop(10, true, 2, -1);
  EXPECT_EQ(B.GetWidth(), 188);
  EXPECT_EQ(B.GetHeight(), 67);
  ASSERT_EQ(P.UndoCount(), 1);
  EXPECT_EQ(P.GetUndoCaption(0), "RotateAndCrop");
  P.Undo();
  EXPECT_EQ(Rows(B), Rows(*Old));
  // Beyond atan(H / W) the image stays rotated and uncropped.
  P.RotateAndCrop(40, false, 0, -1);
  EXPECT_GT(B.GetWidth(), 200);
}

TEST(RotateInterpolated, BicubicOvershootBelowZeroTurnsPositive) {
  // A white column on black: where the bilinear 2 x 2 window sees only black, the bicubic window
  // can reach the column only through its negative outer weights; their sum shows as its
  // absolute value, not as 0.
  TPxBitmap Bilinear, Bicubic;
  for (TPxBitmap *B : {&Bilinear, &Bicubic}) {
    MakeSolid(*B, 20, 20, PxBGR(0, 0, 0));
    for (int Y = 0; Y < 20; ++Y)
      *B->GetPixelRGB24Address(10, Y) = PxBGR(255, 255, 255);
  }
  RotateInterpolated24(&Bilinear, 0, 1, nullptr, {}, 5);
  RotateInterpolated24(&Bicubic, 0, 2, nullptr, {}, 5);
  ASSERT_EQ(Bilinear.GetWidth(), Bicubic.GetWidth());
  int Halo = 0;
  for (int Y = 0; Y < Bicubic.GetHeight(); ++Y)
    for (int X = 0; X < Bicubic.GetWidth(); ++X)
      Halo += Bilinear.GetPixelRGB24(X, Y).g == 0 && Bicubic.GetPixelRGB24(X, Y).g > 0;
  EXPECT_GT(Halo, 10);
}

TEST(RotateInterpolated, AFlatInsideStaysExact) {
  // Weights that sum to 1 in floating point only nearly: an opaque white inside must stay 255,
  // alpha and colour, at every quality and several angles.
  for (const int Quality : {1, 2})
    for (const double Angle : {10.0, -10.0, 33.3, 170.0}) {
      SCOPED_TRACE(testing::Message() << "quality " << Quality << " angle " << Angle);
      TPxBitmap B;
      MakeSolid(B, 80, 60, PxBGR(255, 255, 255));
      B.GetAlphaChannel()->Fill(255);
      B.GetAlphaChannel()->SetFull(false);
      TImgProc P;
      P.SetAttachedBitmap(&B);
      P.Rotate(Angle, true, Quality, 0);
      ASSERT_TRUE(B.HasAlphaChannel());
      int Off = 0;
      const int CX = B.GetWidth() / 2, CY = B.GetHeight() / 2;
      for (int Y = CY - 20; Y <= CY + 20; ++Y)
        for (int X = CX - 20; X <= CX + 20; ++X)
          Off += B.GetAlpha(X, Y) != 255 || B.GetPixelRGB24(X, Y) != PxBGR(255, 255, 255);
      EXPECT_EQ(Off, 0);
    }
}
