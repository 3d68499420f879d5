// Bump map, lens, morphology and the magic wand.
#include <vector>

#include <gtest/gtest.h>

#include "OpsTestUtils.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxEffects.h"
#include "imagecore/PxMagicWand.h"
#include "imagecore/PxMask.h"

namespace {

// Consecutive equal points merged.
std::vector<TPoint> Merged(const std::vector<TPoint> &P) {
  std::vector<TPoint> M;
  for (const TPoint &Q : P)
    if (M.empty() || !(M.back() == Q))
      M.push_back(Q);
  if (M.size() > 1 && M.front() == M.back())
    M.pop_back();
  return M;
}

// An image of background colour 0 with the listed pixels in colour 1.
void MakeShape(TPxBitmap &B, int W, int H, const std::vector<TPoint> &Pixels) {
  MakeSolid(B, W, H, PxBGR(10, 10, 10));
  for (const TPoint &P : Pixels)
    *B.GetPixelRGB24Address(P.X, P.Y) = PxBGR(200, 50, 50);
}

} // namespace

TEST(BumpMap, OpacityAndTheLightTablesCentre) {
  TPxBitmap B;
  MakePhoto(B, 8, 6);
  auto Old = CopyOf(B);
  TImgProc P;
  P.SetAttachedBitmap(&B);
  P.BumpMapping(2, 2, 10, 10, 100, PxBGR(255, 255, 255));
  EXPECT_EQ(Rows(B), Rows(*Old));
  EXPECT_EQ(P.GetUndoCaption(0), "BumpMapping");
  P.BumpMapping(2, 2, 10, 10, 0, PxBGR(0, 0, 0));
  for (int X = 0; X < 8; ++X)
    EXPECT_EQ(B.GetPixelRGB24(X, 3), PxBGR(0, 0, 0));
  // A flat image under a white light at (3, 2): the table's centre (253, the mean of its
  // diagonal neighbours) there, 256 x (1 - 1/128) = 254 one step of 128 / Width to the right.
  TPxBitmap F;
  MakeSolid(F, 8, 6, PxBGR(90, 90, 90));
  P.SetAttachedBitmap(&F);
  P.BumpMapping(3, 2, 128, 128, 0, PxBGR(255, 255, 255));
  EXPECT_EQ(F.GetPixelRGB24(3, 2), PxBGR(253, 253, 253));
  EXPECT_EQ(F.GetPixelRGB24(4, 2), PxBGR(254, 254, 254));
  // Width 0: nothing (the entry is kept).
  auto Flat = CopyOf(F);
  P.BumpMapping(3, 2, 0, 10, 0, PxBGR(255, 255, 255));
  EXPECT_EQ(Rows(F), Rows(*Flat));
}

TEST(Lens, OnlyTheEllipseChanges) {
  for (auto [X, Y, W, H] : {std::tuple{10, 10, 10, 8}, std::tuple{1, 18, 12, 14}}) {
    TPxBitmap B;
    MakePhoto(B, 20, 20);
    auto Old = CopyOf(B);
    TImgProc P;
    P.SetAttachedBitmap(&B);
    P.Lens(X, Y, W, H, 1.7);
    // The rectangle cut at the edges, and its ellipse.
    const int X1 = std::clamp(X - W / 2, 0, 19), X2 = std::clamp(X + W / 2, 0, 19);
    const int Y1 = std::clamp(Y - H / 2, 0, 19), LH = std::clamp(Y + H / 2, 0, 19) - Y1, LW = X2 - X1;
    const double A = LH * 0.5, Bx = LW * 0.5;
    int Changed = 0;
    for (int R = 0; R < 20; ++R)
      for (int C = 0; C < 20; ++C) {
        const double U = C - X1 - Bx + 0.5, V = A - (R - Y1) - 0.5;
        const bool Inside =
            C >= X1 && C < X2 && R >= Y1 && R < Y1 + LH && A * A - A * A * U * U / (Bx * Bx) > V * V;
        const bool Same = B.GetPixelRGB24(C, R) == Old->GetPixelRGB24(C, R);
        if (!Inside) {
          EXPECT_TRUE(Same) << C << "," << R;
        } else {
          Changed += !Same;
        }
      }
    EXPECT_GT(Changed, 0);
  }
  // A refraction below 1 acts as 1.
  TPxBitmap L1, L2;
  MakePhoto(L1, 20, 20);
  MakePhoto(L2, 20, 20);
  LensBitmap(&L1, 9, 9, 12, 12, 0.3);
  LensBitmap(&L2, 9, 9, 12, 12, 1);
  EXPECT_EQ(Rows(L1), Rows(L2));
}

TEST(Morphology, ColourDilationTakesTheFirstBrightest) {
  // Two pixels of the same grey (100) but other colours: the first in row order wins.
  TPxBitmap B;
  MakeFrom(B, 4, 1, pxRGB24, {100, 100, 100, 0, 82, 200, 0, 0, 0, 0, 0, 0});
  ASSERT_EQ(PxGray8(200, 82, 0), 100);
  MorphologyRGB24(&B, 1, MorphDilate, 0, 0, 4, 1);
  EXPECT_EQ(PixelBytes(B), (std::vector<int>{100, 100, 100, 100, 100, 100, 0, 82, 200, 0, 0, 0}));
  // All black: nothing is brighter than 0, every pixel stays; erosion of white likewise.
  TPxBitmap K;
  MakeFrom(K, 3, 1, pxRGB24, {0, 0, 0, 1, 0, 0, 0, 0, 1});
  auto OldK = CopyOf(K);
  MorphologyRGB24(&K, 1, MorphDilate, 0, 0, 3, 1);
  EXPECT_EQ(Rows(K), Rows(*OldK));
  // Closing of a dark dot in a bright area fills it.
  TPxBitmap D;
  MakeSolid(D, 5, 5, PxBGR(200, 200, 200));
  *D.GetPixelRGB24Address(2, 2) = PxBGR(0, 0, 0);
  MorphologyRGB24(&D, 1, MorphClose, 0, 0, 5, 5);
  EXPECT_EQ(D.GetPixelRGB24(2, 2), PxBGR(200, 200, 200));
}

TEST(Morphology, ClosingCommand) {
  TPxBitmap B;
  MakePhoto(B, 9, 7);
  auto Old = CopyOf(B);
  TImgProc P;
  P.SetAttachedBitmap(&B);
  P.SetUndoLimit(10);
  P.Closing(0);
  EXPECT_EQ(Rows(B), Rows(*Old));
  EXPECT_EQ(P.GetUndoCaption(0), "Closing 0");
  TPxBitmap G;
  MakeDistinct(G, 5, 4, px16Gray);
  auto OldG = CopyOf(G);
  P.SetAttachedBitmap(&G);
  P.Closing(3);
  EXPECT_EQ(Rows(G), Rows(*OldG));
  EXPECT_EQ(P.GetUndoCaption(0), "Closing 3");
  // 1 bit: a black dot grows to 3 x 3; black within two pixels of an edge turns white.
  std::vector<int> V(12 * 10, 1);
  V[5 * 12 + 6] = 0;
  V[0] = V[1 * 12 + 10] = 0;
  TPxBitmap M;
  MakeFrom(M, 12, 10, px1Bit, V);
  P.SetAttachedBitmap(&M);
  P.Closing(3);
  for (int Y = 0; Y < 10; ++Y)
    for (int X = 0; X < 12; ++X)
      EXPECT_EQ(M.GetPixel1Bit(X, Y), !(X >= 5 && X <= 7 && Y >= 4 && Y <= 6)) << X << "," << Y;
  // A negative size used windows outside the image: now every pixel stays.
  TPxBitmap N;
  MakeFrom(N, 12, 10, px1Bit, V);
  auto OldN = CopyOf(N);
  P.SetAttachedBitmap(&N);
  P.Closing(-5);
  EXPECT_EQ(Rows(N), Rows(*OldN));
}

TEST(MagicWand, RegionsAndMasks) {
  // Two 4-connected pixels and one diagonal neighbour of the same colour.
  TPxBitmap B;
  MakeShape(B, 6, 5, {TPoint(1, 1), TPoint(2, 1), TPoint(3, 2)});
  TPxMask Mask;
  Mask.Allocate(6, 5, 1);
  MagicWandFillMask(&B, 1, 1, 1, &Mask, 0, false);
  EXPECT_TRUE(Mask.IsPixelSet(1, 1));
  EXPECT_TRUE(Mask.IsPixelSet(2, 1));
  EXPECT_FALSE(Mask.IsPixelSet(3, 2));
  EXPECT_EQ(std::vector<int>({Mask.X1(), Mask.Y1(), Mask.X2(), Mask.Y2()}), (std::vector<int>{1, 1, 2, 1}));
  // The global mode takes every matching pixel.
  Mask.Clear();
  MagicWandSelectColor(&B, 1, 1, 1, &Mask, 0);
  EXPECT_TRUE(Mask.IsPixelSet(3, 2));
  EXPECT_FALSE(Mask.IsPixelSet(0, 0));
  // Grow reaches one pixel beyond the region, within the image.
  Mask.Clear();
  MagicWandFillMask(&B, 1, 1, 1, &Mask, 0, true);
  EXPECT_TRUE(Mask.IsPixelSet(0, 0));
  EXPECT_TRUE(Mask.IsPixelSet(3, 2));
  EXPECT_FALSE(Mask.IsPixelSet(4, 1));
  // A tolerance takes near colours in.
  TPxBitmap T;
  MakeFrom(T, 3, 1, pxRGB24, {10, 10, 10, 14, 6, 12, 15, 10, 10});
  Mask.Allocate(3, 1, 1);
  MagicWandFillMask(&T, 0, 0, 1, &Mask, 4, false);
  EXPECT_TRUE(Mask.IsPixelSet(1, 0));
  EXPECT_FALSE(Mask.IsPixelSet(2, 0));
  // Outside the image: nothing.
  Mask.Clear();
  MagicWandFillMask(&B, 6, 0, 1, &Mask, 0, false);
  MagicWandSelectColor(&B, -1, 0, 1, &Mask, 0);
  EXPECT_TRUE(Mask.IsEmpty());
  EXPECT_TRUE(MagicWandOutline(&B, 0, 5, 0, false).empty());
}

TEST(MagicWand, OutlinesRunAlongPixelEdges) {
  TPxBitmap One;
  MakeShape(One, 5, 5, {TPoint(2, 3)});
  EXPECT_EQ(Merged(MagicWandOutline(&One, 2, 3, 0, false)),
            (std::vector<TPoint>{TPoint(2, 3), TPoint(3, 3), TPoint(3, 4), TPoint(2, 4)}));
  // An L: down column 1 from row 1 to 3, then along row 3 to column 3.
  TPxBitmap L;
  MakeShape(L, 6, 6, {TPoint(1, 1), TPoint(1, 2), TPoint(1, 3), TPoint(2, 3), TPoint(3, 3)});
  EXPECT_EQ(Merged(MagicWandOutline(&L, 1, 2, 0, false)),
            (std::vector<TPoint>{TPoint(1, 1), TPoint(2, 1), TPoint(2, 3), TPoint(4, 3), TPoint(4, 4),
                                 TPoint(1, 4)}));
  // Grow stays inside the region's bounding box: the L fills its box but for the far corner.
  EXPECT_EQ(Merged(MagicWandOutline(&L, 1, 2, 0, true)),
            (std::vector<TPoint>{TPoint(1, 1), TPoint(3, 1), TPoint(3, 2), TPoint(4, 2), TPoint(4, 4),
                                 TPoint(1, 4)}));
  EXPECT_EQ(AddPoint(TPoint(1, 2), TPoint(3, 5)), TPoint(4, 7));
  EXPECT_EQ(SubtractPoint(TPoint(1, 2), TPoint(3, 5)), TPoint(-2, -3));
}
