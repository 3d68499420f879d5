// Edge detection, its tracing stage, and the skew of scanned pages.
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "OpsTestUtils.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxEdgeDetect.h"

namespace {

// The tracing as a recursion, marks as they stand before the rejected ones are cleared.
struct TRecursiveTrace {
  const std::vector<float> &G;
  int W, H;
  double Low;
  int Thin;
  std::vector<uint8_t> Marks;

  bool Trace(int R, int C, int Level) {
    if (R < 0 || R >= H || C < 0 || C >= W)
      return false;
    uint8_t &M = Marks[size_t(R) * W + C];
    const float V = G[size_t(R) * W + C];
    if (M != 0 || V == 0)
      return false;
    M = V > Low ? 1 : 255;
    static const int DR[8] = {0, 0, 1, 1, 1, -1, -1, -1}, DC[8] = {1, -1, 1, 0, -1, -1, 0, 1};
    bool Found = false;
    for (int K = 0; K < 8 && !Found; ++K)
      Found = Trace(R + DR[K], C + DC[K], Level + 1);
    if (Found && Level > 0 && Thin > 0 && Level % Thin != 0)
      M = 255;
    return true;
  }
};

std::vector<uint8_t> RecursiveMarks(const std::vector<float> &G, int W, int H, double High, double Low,
                                    int Thin) {
  TRecursiveTrace T{G, W, H, Low, Thin, std::vector<uint8_t>(G.size(), 0)};
  for (int R = 25; R < H - 25; ++R)
    for (int C = 25; C < W - 25; ++C)
      if (G[size_t(R) * W + C] > High)
        T.Trace(R, C, 0);
  for (uint8_t &M : T.Marks)
    if (M == 255)
      M = 0;
  return T.Marks;
}

// A white page with dark lines two pixels thick, 40 pixels short of the page's width (lines
// shorter than about 600 pixels do not tell 0.1 degree apart).
void MakePage(TPxBitmap &B, int W, int H, TPxPixelFormatId F) {
  MakeBitmap(B, W, H, F);
  B.Fill(F == px1Bit ? 1 : 0x00FFFFFF);
  for (int Y = 20; Y < H - 20; Y += 16)
    B.FillRect(20, Y, W - 21, Y + 1, 0);
}

} // namespace

TEST(EdgeTrace, ExplicitStackEqualsTheRecursion) {
  std::mt19937 Random(11);
  // 40 x 40 planes inside the 25-pixel frame: 90 x 90.
  constexpr int W = 90, H = 90;
  for (int Round = 0; Round < 12; ++Round) {
    std::vector<float> G(size_t(W) * H, 0);
    std::uniform_real_distribution<float> Value(-5, 20);
    std::bernoulli_distribution Zero(0.35);
    for (int R = 25; R < 65; ++R)
      for (int C = 25; C < 65; ++C)
        G[size_t(R) * W + C] = Zero(Random) ? 0 : Value(Random);
    const double High = 8 + Round % 4, Low = Round % 2 ? High : High / 2;
    const int Thin = Round % 3 == 0 ? 0 : Round % 3 + 1;
    std::vector<uint8_t> Marks(G.size());
    TraceEdgeMarks(G.data(), W, H, High, Low, Thin, Marks.data());
    EXPECT_EQ(Marks, RecursiveMarks(G, W, H, High, Low, Thin)) << Round;
  }
}

TEST(EdgeTrace, HysteresisAndThinning) {
  constexpr int W = 60, H = 60;
  std::vector<float> G(size_t(W) * H, 0);
  // A chain along row 30: strong, weak, weak, strong, strong, strong.
  const float Chain[6] = {10, 6, 6, 10, 10, 10};
  for (int I = 0; I < 6; ++I)
    G[size_t(30) * W + 30 + I] = Chain[I];
  std::vector<uint8_t> M(G.size());
  auto Row = [&] { return std::vector<int>(M.begin() + 30 * W + 30, M.begin() + 30 * W + 36); };
  TraceEdgeMarks(G.data(), W, H, 8, 8, 0, M.data()); // no hysteresis: low = high
  EXPECT_EQ(Row(), (std::vector<int>{1, 0, 0, 1, 1, 1}));
  TraceEdgeMarks(G.data(), W, H, 8, 4, 0, M.data());
  EXPECT_EQ(Row(), (std::vector<int>{1, 1, 1, 1, 1, 1}));
  // Thin factor 2: odd levels that continue the chain go.
  TraceEdgeMarks(G.data(), W, H, 8, 4, 2, M.data());
  EXPECT_EQ(Row(), (std::vector<int>{1, 0, 1, 0, 1, 1}));
}

TEST(EdgeDetect, WrappedBorderAndWhiteFrame) {
  // Left half white, right half black: edges on the dark side of the middle and of the seam
  // where the picture wraps around.
  TPxBitmap B;
  MakeBitmap(B, 40, 30, pxRGB24);
  B.Fill(0x00FFFFFF);
  B.FillRect(20, 0, 39, 29, 0);
  TImgProc P;
  P.SetAttachedBitmap(&B);
  P.EdgeDetect(7, 0, 0.99, 0.9, true);
  ASSERT_EQ(B.GetPixelFormat(), px1Bit);
  EXPECT_EQ(P.GetUndoCaption(0), "EdgeDetect");
  int Middle = 0, Wrapped = 0;
  for (int Y = 0; Y < 30; ++Y) {
    EXPECT_TRUE(B.GetPixel1Bit(0, Y));
    for (int X = 17; X <= 22; ++X)
      Middle += !B.GetPixel1Bit(X, Y);
    for (int X : {1, 2, 37, 38, 39})
      Wrapped += !B.GetPixel1Bit(X, Y);
  }
  for (int X = 0; X < 40; ++X)
    EXPECT_TRUE(B.GetPixel1Bit(X, 29));
  EXPECT_GT(Middle, 20);
  EXPECT_GT(Wrapped, 20);
  // Only pxRGB24 images are mapped.
  P.ClearUndo();
  P.EdgeDetect(7, 0, 0.99, 0.9, true);
  EXPECT_EQ(P.UndoCount(), 0);
}

TEST(Skew, HorizontalLinesAndTurnedPages) {
  TPxBitmap B;
  MakePage(B, 700, 300, px1Bit);
  TImgProc P;
  P.SetAttachedBitmap(&B);
  P.SetBackground(0x00FFFFFF);
  EXPECT_EQ(P.DetectSkewAngle(0, 15, 0.1, false), 0);
  EXPECT_EQ(P.UndoCount(), 0);
  double Measured[2];
  for (int I = 0; I < 2; ++I) {
    MakePage(B, 700, 300, px1Bit);
    P.Rotate(I ? -3 : 3, false, 0, -1);
    Measured[I] = P.DetectSkewAngle(0, 15, 0.1, false);
    EXPECT_NEAR(std::fabs(Measured[I]), 3, 0.2) << I;
  }
  EXPECT_LT(Measured[0] * Measured[1], 0);
  // The scan board's call: a colour page reduced to 300 pixels (coarser) and edge-mapped.
  TPxBitmap C;
  MakePage(C, 400, 260, pxRGB24);
  P.SetAttachedBitmap(&C);
  P.SetBackground(0x00FFFFFF);
  P.Rotate(3, true, 2, -1);
  const double Reduced = P.DetectSkewAngle(300, 15, 0.1, true);
  EXPECT_NEAR(std::fabs(Reduced), 3, 0.4);
  EXPECT_GT(Reduced * Measured[0], 0);
}

TEST(Skew, PrecisionsRangesAndEmptyPages) {
  TPxBitmap B;
  MakePage(B, 200, 120, px1Bit);
  TImgProc P;
  P.SetAttachedBitmap(&B);
  P.SetBackground(0x00FFFFFF);
  P.Rotate(3, false, 0, -1);
  EXPECT_EQ(P.DetectSkewAngle(0, 15, 0.05, false), 0);
  EXPECT_EQ(P.DetectSkewAngle(0, 15, 1.5, false), 0);
  EXPECT_EQ(P.DetectSkewAngle(0, 181, 0.1, false), 0);
  // 0.25 counts as 0.2: five steps per degree.
  const double Fifths = P.DetectSkewAngle(0, 15, 0.25, false) * 5;
  EXPECT_NEAR(Fifths, std::nearbyint(Fifths), 1e-9);
  // Range 15 at 0.1 votes from -7.5 to +7.3: a page turned by 10 degrees finds an end.
  P.Rotate(7, false, 0, -1);
  const double End = P.DetectSkewAngle(0, 15, 0.1, false);
  EXPECT_TRUE(std::fabs(End - 7.3) < 1e-9 || std::fabs(End + 7.5) < 1e-9) << End;
  // A wide range on a small page votes outside the accumulator: one corner's vote at 45 degrees
  // fell into the previous row's last column and made the peak there (-45). Dropped, the two
  // corners meet at 36 degrees.
  std::vector<int> Corners(120, 1);
  Corners[0] = Corners[119] = 0;
  TPxBitmap Small;
  MakeFrom(Small, 12, 10, px1Bit, Corners);
  P.SetAttachedBitmap(&Small);
  EXPECT_EQ(P.DetectSkewAngle(0, 90, 1, false), 36);
  // No black pixel: no vote, -90.
  TPxBitmap White;
  MakeFrom(White, 16, 8, px1Bit, std::vector<int>(128, 1));
  P.SetAttachedBitmap(&White);
  EXPECT_EQ(P.DetectSkewAngle(0, 15, 0.1, false), -90);
  // Other formats: 0.
  TPxBitmap G;
  MakeDistinct(G, 8, 8, px8Gray);
  P.SetAttachedBitmap(&G);
  EXPECT_EQ(P.DetectSkewAngle(0, 15, 0.1, false), 0);
}

// The first neighbour with sign 0 (below, right, above, left) decides by its own difference; a
// later neighbour whose test would pass does not make the pixel an edge.
TEST(EdgeDetect, FirstZeroNeighbourDecides) {
  struct Case {
    bool Below, Right, Above, Left;
    double DRow, DCol;
    bool Crossing;
  };
  const Case Cases[] = {
      {true, false, false, false, 1, 0, true},  {true, true, false, false, -1, 1, false},
      {true, false, true, false, -1, 0, false}, {false, true, false, false, 0, 1, true},
      {false, true, false, true, 0, -1, false}, {false, true, true, false, -1, 0, false},
      {false, false, true, false, -1, 0, true}, {false, false, true, true, 1, -1, false},
      {false, false, false, true, 0, -1, true}, {false, false, false, false, 1, 1, false},
      {false, false, false, true, 0, 1, false},
  };
  for (const Case &C : Cases)
    EXPECT_EQ(IsZeroCrossing(C.Below, C.Right, C.Above, C.Left, C.DRow, C.DCol), C.Crossing)
        << C.Below << C.Right << C.Above << C.Left << " " << C.DRow << " " << C.DCol;
}
