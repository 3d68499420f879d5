#include "controls/TransitionExtra.h"

#include <vector>

#include <QImage>

#include <gtest/gtest.h>

#include "controls/TransitionEffectsPixels.h"
#include "platform/base/RandomGenerator.h"

namespace {

constexpr int FW = 90, FH = 60;
const QRgb Old = qRgb(10, 20, 30);
const QRgb New = qRgb(200, 150, 100);

QImage Filled(int W, int H, QRgb C) {
  QImage I(W, H, QImage::Format_RGB32);
  I.fill(C);
  return I;
}

// Calls the procedure of Effect once on a frame holding the old picture; old and new pictures
// are plain colours, so any smooth stretch keeps the new colour exact.
QImage DrawOnce(int Effect, int Percent, int W = FW, int H = FH, uint32_t Seed = 1) {
  const QImage Start = Filled(W, H, Old), End = Filled(W, H, New);
  QImage Frame = Start.copy();
  TRandomGenerator Random(Seed);
  TXtraCanvas C{Frame, Start, End, Random};
  const TEffect *Row = TransitionEffectEntry(Effect);
  if (Row && Row->Draw)
    Row->Draw(C, Percent, 1, Rect(0, 0, W, H));
  return Frame;
}

// The pixels taken from the new picture, as a mask.
std::vector<bool> NewArea(const QImage &Frame) {
  std::vector<bool> M;
  for (int Y = 0; Y < Frame.height(); ++Y)
    for (int X = 0; X < Frame.width(); ++X)
      M.push_back(Frame.pixel(X, Y) == New);
  return M;
}

std::vector<bool> RectsArea(const std::vector<TRect> &Rects, int W = FW, int H = FH) {
  std::vector<bool> M(size_t(W) * H, false);
  for (const TRect &R : Rects)
    for (int Y = std::max(R.Top, 0); Y < std::min(R.Bottom, H); ++Y)
      for (int X = std::max(R.Left, 0); X < std::min(R.Right, W); ++X)
        M[size_t(Y) * W + X] = true;
  return M;
}

int Count(const std::vector<bool> &M) {
  return int(std::count(M.begin(), M.end(), true));
}

// Rows (Vertical false) or columns of every 10-pixel pitch whose first half is new.
std::vector<TRect> Stripes(bool Vertical, int From = 0, int To = -1) {
  std::vector<TRect> R;
  const int Len = Vertical ? FW : FH;
  for (int K = 0; K < Len; K += 10)
    R.push_back(Vertical ? Rect(K, From, K + 5, To < 0 ? FH : To) : Rect(From, K, To < 0 ? FW : To, K + 5));
  return R;
}

std::vector<TRect> Concat(std::vector<TRect> A, const std::vector<TRect> &B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

// Bars from both sides half way: rows 0-5, 10-15, ... from the right, the others from the left.
std::vector<TRect> Rows89() {
  std::vector<TRect> R = Stripes(false, 45);
  for (int Y = 5; Y < FH; Y += 10)
    R.push_back(Rect(0, Y, 45, Y + 5));
  return R;
}

std::vector<TRect> Cols90() {
  std::vector<TRect> R = Stripes(true, 30);
  for (int X = 5; X < FW; X += 10)
    R.push_back(Rect(X, 0, X + 5, 30));
  return R;
}

const std::vector<TRect> All = {Rect(0, 0, FW, FH)};
const std::vector<TRect> None = {};

struct TAreaCase {
  int Effect;
  std::vector<TRect> At0, At50, At100;
};

// The new picture's area at Percent 0, 50 and 100 on a 90 x 60 frame (w x h = 45 x 30 at 50,
// u = 1), worked out from the effects' definitions.
const std::vector<TAreaCase> &AreaCases() {
  static const std::vector<TAreaCase> Cases = {
      {31, None, {Rect(0, 0, 45, 60)}, All},
      {32, None, {Rect(45, 0, 90, 60)}, All},
      {33, None, {Rect(0, 0, 90, 30)}, All},
      {34, None, {Rect(0, 30, 90, 60)}, All},
      {35, None, {Rect(0, 0, 45, 30)}, All},
      {36, None, {Rect(45, 0, 90, 30)}, All},
      {37, None, {Rect(0, 30, 45, 60)}, All},
      {38, None, {Rect(45, 30, 90, 60)}, All},
      {39, None, All, All},
      {40, None, All, All},
      {41, None, All, All},
      {42, None, All, All},
      {43, None, All, All},
      {44, None, All, All},
      {45, {Rect(0, 0, 1, 60), Rect(89, 0, 90, 60)}, {Rect(0, 0, 23, 60), Rect(67, 0, 90, 60)}, All},
      {46, {Rect(0, 0, 90, 1), Rect(0, 59, 90, 60)}, {Rect(0, 0, 90, 16), Rect(0, 44, 90, 60)}, All},
      {47, None, {Rect(0, 15, 90, 45)}, All},
      {48, None, {Rect(22, 0, 67, 60)}, All},
      {49, None, {Rect(0, 0, 45, 30)}, All},
      {50, None, {Rect(45, 0, 90, 30)}, All},
      {51, None, {Rect(0, 30, 45, 60)}, All},
      {52, None, {Rect(45, 30, 90, 60)}, All},
      {53, None, {Rect(0, 15, 90, 45)}, All},
      {54, {Rect(0, 0, 1, 60), Rect(89, 0, 90, 60)}, {Rect(0, 0, 23, 60), Rect(67, 0, 90, 60)}, All},
      {55, None, {Rect(22, 0, 67, 60)}, All},
      // With u = 1 the strip ahead of the edge is the whole rest of the picture.
      {56, All, All, All},
      {57, All, All, All},
      {58, All, All, All},
      {59, All, All, All},
      // The roll: mirrored strip one pixel past each end of (45, 54), then the unrolled part.
      {60, None, {Rect(0, 0, 55, 60)}, All},
      {61, None, {Rect(35, 0, 90, 60)}, All},
      {62, None, {Rect(0, 0, 90, 37)}, All},
      {63, None, {Rect(0, 23, 90, 60)}, All},
      {64, None, {Rect(0, 0, 45, 60)}, All},
      {65, None, {Rect(45, 0, 90, 60)}, All},
      {66, None, {Rect(0, 0, 90, 30)}, All},
      {67, None, {Rect(0, 30, 90, 60)}, All},
      {68, {Rect(0, 0, 90, 1), Rect(0, 59, 90, 60)}, {Rect(0, 0, 90, 16), Rect(0, 44, 90, 60)}, All},
      {69, None, All, All},
      {70, None, All, All},
      {71, None, All, All},
      {72, None, All, All},
      {73, None, All, All},
      {74,
       {Rect(0, 0, 1, 1), Rect(0, 59, 1, 60), Rect(89, 59, 90, 60), Rect(89, 0, 90, 1)},
       {Rect(0, 0, 23, 16), Rect(0, 44, 23, 60), Rect(67, 44, 90, 60), Rect(67, 0, 90, 16)},
       All},
      {75,
       {Rect(0, 0, 1, 1)},
       {Rect(0, 0, 23, 16), Rect(0, 45, 23, 60), Rect(68, 45, 90, 60), Rect(68, 0, 90, 16)},
       All},
      {76,
       {Rect(0, 0, 1, 31), Rect(44, 0, 90, 1)},
       {Rect(0, 0, 23, 31), Rect(44, 0, 90, 16), Rect(68, 29, 90, 60), Rect(0, 45, 46, 60)},
       All},
      {81, None, Stripes(false), All},
      {82, None, Stripes(false), All},
      {83, None, Stripes(true), All},
      {84, None, Stripes(true), All},
      {85, None, Stripes(false), All},
      {86, None, Stripes(false), All},
      {87, None, Stripes(true), All},
      {88, None, Stripes(true), All},
      // Alternate rows from each side, half way each; the same for columns.
      {89, None, Rows89(), All},
      {90, None, Cols90(), All},
      {117, None, Concat(Stripes(false), Stripes(true)), All},
      {118, None, Concat(Stripes(false), Stripes(true)), All},
      {119, None, Concat(Stripes(false), Stripes(true)), All},
      {120, None, Concat(Stripes(false), Stripes(true)), All},
      {121, None, Concat(Stripes(false), Stripes(true)), All},
      {122, None, Concat(Stripes(false), Stripes(true)), All},
      {123, None, Concat(Stripes(false), Stripes(true)), All},
      {124, None, Concat(Stripes(false), Stripes(true)), All},
      {125, None, Concat(Rows89(), Stripes(true, 0, 30)), All},
      {126, None, Concat(Rows89(), Stripes(true, 30)), All},
      {127, None, Concat(Stripes(false, 0, 45), Cols90()), All},
      {128, None, Concat(Rows89(), Cols90()), All},
      {129, None, Concat(Stripes(false, 45), Cols90()), All},
      {130, None, Concat(Stripes(false), Stripes(true)), All},
      {146, None, {Rect(45, 0, 90, 60)}, All},
      {147, None, {Rect(0, 0, 45, 60)}, All},
      {148, None, {Rect(0, 30, 90, 60)}, All},
      {149, None, {Rect(0, 0, 90, 30)}, All},
      {150, None, {Rect(45, 0, 90, 60)}, All},
      {151, None, {Rect(0, 0, 45, 60)}, All},
      {152, None, {Rect(0, 30, 90, 60)}, All},
      {153, None, {Rect(0, 0, 90, 30)}, All},
      {154, None, {Rect(0, 0, 90, 30)}, All},
      {155, None, {Rect(0, 0, 45, 60)}, All},
      {156, None, {Rect(0, 0, 22, 60), Rect(45, 0, 67, 60)}, All},
      {157, None, {Rect(68, 0, 90, 60), Rect(23, 0, 45, 60)}, All},
      {158, None, {Rect(0, 0, 90, 15), Rect(0, 30, 90, 45)}, All},
      {159, None, {Rect(0, 45, 90, 60), Rect(0, 15, 90, 30)}, All},
      {160, None, {Rect(0, 15, 90, 45), Rect(0, 0, 22, 60), Rect(45, 0, 67, 60)}, All},
      {161, None, {Rect(0, 15, 90, 45), Rect(68, 0, 90, 60), Rect(23, 0, 45, 60)}, All},
      {162, None, {Rect(23, 0, 67, 60), Rect(0, 0, 90, 15), Rect(0, 30, 90, 45)}, All},
      {163, None, {Rect(23, 0, 67, 60), Rect(0, 45, 90, 60), Rect(0, 15, 90, 30)}, All},
      {109, None, All, All},
  };
  return Cases;
}

struct TCountCase {
  int Effect;
  int At0, At50, At100;
};

// Curved and polygon regions: pixel counts of the new picture worked out at pixel centres.
const TCountCase CountCases[] = {
    {77, 0, 4636, 5400},  {78, 0, 4636, 5400},  {79, 0, 4538, 5400},  {80, 0, 4538, 5400},
    {110, 0, 2700, 5400}, {111, 0, 4246, 5400}, {112, 0, 4246, 5400}, {113, 0, 4246, 5400},
    {114, 0, 4626, 5400}, {115, 0, 4468, 5400}, {116, 0, 932, 5400},  {131, 0, 2700, 5400},
    {132, 0, 2700, 5400}, {133, 0, 2700, 5400}, {134, 0, 2700, 5400}, {135, 0, 2700, 5400},
    {136, 0, 2700, 5400}, {137, 0, 2677, 5376}, {138, 0, 2676, 5377}, {139, 0, 2700, 5400},
    {140, 0, 1320, 5400}, {141, 0, 3560, 5400},
};

} // namespace

TEST(TransitionExtra, TableHoldsEveryRowWithAProcedureFrom31) {
  for (int N = 1; N <= 163; ++N) {
    const TEffect *Row = TransitionEffectEntry(N);
    ASSERT_NE(Row, nullptr) << N;
    ASSERT_NE(Row->Name, nullptr) << N;
    EXPECT_EQ(Row->Draw != nullptr, N >= 31) << N;
  }
  EXPECT_EQ(TransitionEffectEntry(0), nullptr);
  EXPECT_EQ(TransitionEffectEntry(164), nullptr);
  EXPECT_STREQ(TransitionEffectEntry(1)->Name, "Cross Fade");
  EXPECT_STREQ(TransitionEffectEntry(31)->Name, "Expand from Left");
  EXPECT_STREQ(TransitionEffectEntry(130)->Name, "Crisscross Wipe from Bottom Left Top Right");
  EXPECT_STREQ(TransitionEffectEntry(163)->Name, "Rectangles from the Bottom");
}

TEST(TransitionExtra, MeasuresRoundHalvesAwayFromZeroAndTakeTheLongerSideFirst) {
  EXPECT_EQ(MulDiv(5, 1, 2), 3);
  EXPECT_EQ(MulDiv(-5, 1, 2), -3);
  EXPECT_EQ(MulDiv(7, 1, 3), 2);
  EXPECT_EQ(MulDiv(2000000000, 3, 4), 1500000000); // 64-bit product
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
  struct {
    int W, H, Percent, w, h, u;
  } Cases[] = {{90, 60, 50, 45, 30, 1},     {60, 90, 50, 30, 45, 1}, {90, 60, 33, 30, 20, 1},
               {1920, 1080, 1, 19, 11, 21}, {44, 10, 50, 22, 5, 0},  {45, 10, 100, 45, 10, 1}};
  for (const auto &C : Cases) {
    const TTransitionSizes S = CalcTransitionSizes(Rect(0, 0, C.W, C.H), 1, C.Percent);
    EXPECT_EQ(S.w, C.w) << C.W << "x" << C.H << " " << C.Percent;
    EXPECT_EQ(S.h, C.h) << C.W << "x" << C.H << " " << C.Percent;
    EXPECT_EQ(S.u, C.u) << C.W << "x" << C.H;
  }
}

TEST(TransitionExtra, AreaTakenFromTheNewPictureAt0_50_100) {
  for (const TAreaCase &C : AreaCases()) {
    const std::vector<TRect> *Expect[] = {&C.At0, &C.At50, &C.At100};
    const int Percents[] = {0, 50, 100};
    for (int I = 0; I < 3; ++I) {
      const std::vector<bool> Got = NewArea(DrawOnce(C.Effect, Percents[I]));
      const std::vector<bool> Want = RectsArea(*Expect[I]);
      EXPECT_TRUE(Got == Want) << "effect " << C.Effect << " at " << Percents[I] << "%: " << Count(Got)
                               << " new pixels, expected " << Count(Want);
    }
  }
}

TEST(TransitionExtra, CurvedAndPolygonRegionsCoverTheirArea) {
  for (const TCountCase &C : CountCases) {
    const int Percents[] = {0, 50, 100};
    const int Want[] = {C.At0, C.At50, C.At100};
    for (int I = 0; I < 3; ++I) {
      const int Got = Count(NewArea(DrawOnce(C.Effect, Percents[I])));
      // Edge pixels may fall either way; whole and empty frames are exact.
      const int Slack = (Want[I] == 0 || Want[I] == FW * FH) ? 0 : 40;
      EXPECT_NEAR(Got, Want[I], Slack) << "effect " << C.Effect << " at " << Percents[I] << "%";
    }
  }
}

TEST(TransitionExtra, ShapesSitWhereTheirDefinitionPutsThem) {
  // Diagonal wipe from the top left at 50 %: the triangle (0, 0), (90, 0), (0, 60).
  QImage F = DrawOnce(131, 50);
  EXPECT_EQ(F.pixel(2, 2), New);
  EXPECT_EQ(F.pixel(87, 57), Old);
  // Clockwise sweep at 25 %: from straight up to the right (the top-right quarter).
  F = DrawOnce(137, 25);
  EXPECT_EQ(F.pixel(70, 5), New);
  EXPECT_EQ(F.pixel(20, 5), Old);
  EXPECT_EQ(F.pixel(70, 55), Old);
  F = DrawOnce(138, 25);
  EXPECT_EQ(F.pixel(20, 5), New);
  EXPECT_EQ(F.pixel(70, 5), Old);
  // Circular wipe from the centre grows from the middle.
  F = DrawOnce(115, 20);
  EXPECT_EQ(F.pixel(45, 30), New);
  EXPECT_EQ(F.pixel(2, 2), Old);
  // Triangular shred at 50 % (one cell): the bottom-right quarter whole, the top-left empty.
  F = DrawOnce(110, 50);
  EXPECT_EQ(F.pixel(80, 50), New);
  EXPECT_EQ(F.pixel(46, 31), New);
  EXPECT_EQ(F.pixel(10, 10), Old);
  // ... and the one to the centre closes in on it.
  F = DrawOnce(116, 50);
  EXPECT_EQ(F.pixel(45, 30), Old);
  EXPECT_EQ(F.pixel(1, 1), New);
}

TEST(TransitionExtra, SweepsDrawNothingAtOnePercent) {
  EXPECT_EQ(Count(NewArea(DrawOnce(137, 1))), 0);
  EXPECT_EQ(Count(NewArea(DrawOnce(138, 1))), 0);
}

TEST(TransitionExtra, BarsGrowFromTheEmptyRowsAfterHalfWay) {
  // Extent 135 of 90: the first rows are full, the others 45 pixels in from the left.
  const std::vector<TRect> R = CreateBarsRegion(135, 0, 2, 0, 1, Rect(0, 0, FW, FH));
  const std::vector<bool> M = RectsArea(R);
  EXPECT_TRUE(M[2 * FW + 89]);  // row 2, full
  EXPECT_TRUE(M[7 * FW + 44]);  // row 7, started
  EXPECT_FALSE(M[7 * FW + 45]); // ... to 45
  // Kind 1 (from the right) the same mirrored.
  const std::vector<bool> M1 = RectsArea(CreateBarsRegion(135, 0, 1, 0, 1, Rect(0, 0, FW, FH)));
  EXPECT_TRUE(M1[7 * FW + 45]);
  EXPECT_FALSE(M1[7 * FW + 44]);
  // Kind 4 (left then right) finishes its second rows from the right; 5 from the left.
  const std::vector<bool> M4 = RectsArea(CreateBarsRegion(135, 0, 4, 0, 1, Rect(0, 0, FW, FH)));
  EXPECT_TRUE(M4[7 * FW + 89]);
  EXPECT_FALSE(M4[7 * FW + 0]);
  const std::vector<bool> M5 = RectsArea(CreateBarsRegion(135, 0, 5, 0, 1, Rect(0, 0, FW, FH)));
  EXPECT_TRUE(M5[7 * FW + 0]);
  EXPECT_FALSE(M5[7 * FW + 89]);
}

TEST(TransitionExtra, BarsSnapToFullWithinTheSnap) {
  const TRect Frame = Rect(0, 0, 180, 120);
  auto RightEdge = [](const std::vector<TRect> &R) { return R.front().Right; };
  EXPECT_EQ(RightEdge(CreateBarsRegion(179, 0, 2, 0, 2, Frame)), 180); // 180 < 179 + 2
  EXPECT_EQ(RightEdge(CreateBarsRegion(178, 0, 2, 0, 2, Frame)), 178);
  EXPECT_EQ(RightEdge(CreateBarsRegion(179, 0, 2, 0, 0, Frame)), 179); // no snap
  // Columns snap on the height.
  const std::vector<TRect> C = CreateBarsRegion(0, 119, 0, 2, 2, Frame);
  EXPECT_EQ(C.front().Bottom, 120);
}

TEST(TransitionExtra, CrisscrossIntersectionKeepsOnlyCrossings) {
  // At 25 % (w 23, h 15) the bars of 120 (from the bottom right) and of 117 (from the top
  // left) meet only where a column of one crosses a row of the other.
  const std::vector<bool> Got = NewArea(DrawOnce(130, 25));
  const TRect Frame = Rect(0, 0, FW, FH);
  std::vector<bool> A = RectsArea(CreateBarsRegion(46, 30, 1, 1, 1, Frame));
  std::vector<bool> B = RectsArea(CreateBarsRegion(46, 30, 2, 2, 1, Frame));
  int Both = 0;
  for (size_t I = 0; I < A.size(); ++I) {
    EXPECT_EQ(Got[I], A[I] && B[I]) << I % FW << "," << I / FW;
    Both += A[I] && B[I];
  }
  EXPECT_GT(Both, 0);
  EXPECT_LT(Both, Count(A));
  EXPECT_TRUE(Got[2 * FW + 62]); // top right: a row from the right crossing a column from the top
  EXPECT_FALSE(Got[2 * FW + 2]); // top left: rows from both reach no column there
}

TEST(TransitionExtra, ShredsAndSpecklesAtFullSizeArePlainBands) {
  TRandomGenerator Random(7);
  const TRect Frame = Rect(0, 0, FW, FH);
  for (int Kind = 1; Kind <= 4; ++Kind) {
    EXPECT_EQ(Count(RectsArea(CreateShredRegion(FW, FH, Kind, 0, Frame, Random))), FW * FH) << Kind;
    EXPECT_EQ(Count(RectsArea(CreateShredRegion(FW, FH, 0, Kind, Frame, Random))), FW * FH) << Kind;
    for (const TRect &R : CreateShredRegion(FW, FH, Kind, Kind, Frame, Random))
      EXPECT_TRUE(R.Left >= 0 && R.Top >= 0 && R.Right <= FW && R.Bottom <= FH) << Kind;
  }
  for (int Kind = 1; Kind <= 2; ++Kind) {
    EXPECT_EQ(Count(RectsArea(CreateSpeckleRegion(FW, FH, Kind, 0, Frame, Random))), FW * FH) << Kind;
    EXPECT_EQ(Count(RectsArea(CreateSpeckleRegion(FW, FH, 0, Kind, Frame, Random))), FW * FH) << Kind;
  }
  // The effects themselves at 100 %.
  for (int N = 91; N <= 108; ++N)
    EXPECT_EQ(Count(NewArea(DrawOnce(N, 100))), FW * FH) << N;
  for (int N = 142; N <= 145; ++N)
    EXPECT_EQ(Count(NewArea(DrawOnce(N, 100))), FW * FH) << N;
}

TEST(TransitionExtra, ShredsAndSpecklesRepeatWithTheSeedAndVaryWithout) {
  const TRect Frame = Rect(0, 0, 400, 300);
  auto Shreds = [&](uint32_t Seed) {
    TRandomGenerator R(Seed);
    return RectsArea(CreateShredRegion(200, 150, 3, 4, Frame, R), 400, 300);
  };
  auto Speckles = [&](uint32_t Seed) {
    TRandomGenerator R(Seed);
    return RectsArea(CreateSpeckleRegion(200, 150, 1, 2, Frame, R), 400, 300);
  };
  EXPECT_TRUE(Shreds(5) == Shreds(5));
  EXPECT_FALSE(Shreds(5) == Shreds(6));
  EXPECT_TRUE(Speckles(5) == Speckles(5));
  EXPECT_FALSE(Speckles(5) == Speckles(6));
  // Half way the jittered edge stays within a seventh of the width of the middle.
  TRandomGenerator R(9);
  for (const TRect &B : CreateShredRegion(200, 0, 2, 0, Frame, R))
    EXPECT_TRUE(B.Right > 200 - 400 / 7 && B.Right < 200 + 400 / 7) << B.Right;
  // Speckle cells lie beyond the solid edge, within a tenth of the width.
  TRandomGenerator R2(9);
  for (const TRect &B : CreateSpeckleRegion(200, 0, 2, 0, Frame, R2))
    EXPECT_TRUE(B.Left == 0 || (B.Left >= 200 && B.Right <= 200 + 40)) << B.Left << " " << B.Right;
}

TEST(TransitionExtra, PushesMoveTheFrameAsTheLastEventLeftIt) {
  const QImage Start = Filled(FW, FH, Old), End = Filled(FW, FH, New);
  QImage Frame = Start.copy();
  // A marker column in the old picture.
  for (int Y = 0; Y < FH; ++Y)
    Frame.setPixel(40, Y, qRgb(0, 255, 0));
  TRandomGenerator Random(1);
  TXtraCanvas C{Frame, Start, End, Random};
  const TEffect *Push = TransitionEffectEntry(146);
  Push->Draw(C, 10, 1, Rect(0, 0, FW, FH)); // w = 9
  EXPECT_EQ(Frame.pixel(31, 5), qRgb(0, 255, 0));
  EXPECT_EQ(Frame.pixel(80, 5), Old);
  EXPECT_EQ(Frame.pixel(81, 5), New);
  Push->Draw(C, 20, 1, Rect(0, 0, FW, FH)); // w = 18: everything moves 18 more
  EXPECT_EQ(Frame.pixel(13, 5), qRgb(0, 255, 0));
  EXPECT_EQ(Frame.pixel(62, 5), Old);
  // The strip of the new picture drawn before moved along with the frame.
  for (int X = 63; X < FW; ++X)
    EXPECT_EQ(Frame.pixel(X, 5), New) << X;
}

TEST(TransitionExtra, UnrollShowsTheNewPictureMirroredInTheRoll) {
  // New picture: a left-to-right ramp; at 50 % the roll (45, 54) shows columns 54..63 reversed.
  const QImage Start = Filled(FW, FH, Old);
  QImage End(FW, FH, QImage::Format_RGB32);
  for (int Y = 0; Y < FH; ++Y)
    for (int X = 0; X < FW; ++X)
      End.setPixel(X, Y, qRgb(X * 2, 0, 0));
  QImage Frame = Start.copy();
  TRandomGenerator Random(1);
  TXtraCanvas C{Frame, Start, End, Random};
  TransitionEffectEntry(60)->Draw(C, 50, 1, Rect(0, 0, FW, FH));
  EXPECT_EQ(qRed(Frame.pixel(10, 5)), 20); // unrolled part in place
  const int Left = qRed(Frame.pixel(46, 5)), Right = qRed(Frame.pixel(53, 5));
  EXPECT_GT(Left, Right); // reversed
  EXPECT_GE(Right, 2 * 54);
  EXPECT_LE(Left, 2 * 63);
}

TEST(TransitionExtra, TinyFramesDrawWithoutFailing) {
  // 30 x 20: u = 0, so the procedures that divide by u draw nothing of that part.
  for (int N = 31; N <= 163; ++N)
    for (int Percent : {0, 1, 50, 99, 100})
      DrawOnce(N, Percent, 30, 20);
  EXPECT_EQ(Count(NewArea(DrawOnce(109, 50, 30, 20))), 0);
  EXPECT_EQ(Count(NewArea(DrawOnce(154, 50, 30, 20))), 0);
  // Build-up: only the wipe (15, 0, 30, 20).
  EXPECT_EQ(Count(NewArea(DrawOnce(56, 50, 30, 20))), 15 * 20);
  // A wide strip: the blinds' pitch H div u is 0 there.
  for (int N : {154, 160, 161})
    DrawOnce(N, 50, 2000, 10);
  // One-pixel frames.
  for (int N = 31; N <= 163; ++N)
    DrawOnce(N, 50, 1, 1);
}

TEST(TransitionExtra, StretchMirrorsAndCopiesUnchanged) {
  QImage Src(4, 1, QImage::Format_RGB32);
  for (int X = 0; X < 4; ++X)
    Src.setPixel(X, 0, qRgb(X * 50, 0, 0));
  QImage Dst = Filled(4, 1, Old);
  StretchRect(Dst, Rect(0, 0, 4, 1), Src, Rect(0, 0, 4, 1), true);
  for (int X = 0; X < 4; ++X)
    EXPECT_EQ(qRed(Dst.pixel(X, 0)), (3 - X) * 50);
  // Equal sizes copy the pixels unchanged, cut by the destination's edges.
  Dst = Filled(4, 1, Old);
  StretchRect(Dst, Rect(-1, 0, 3, 1), Src, Rect(0, 0, 4, 1));
  EXPECT_EQ(qRed(Dst.pixel(0, 0)), 50);
  EXPECT_EQ(qRed(Dst.pixel(2, 0)), 150);
  EXPECT_EQ(Dst.pixel(3, 0), Old);
  // A doubled picture keeps its ends and lies between them.
  QImage Wide = Filled(8, 1, Old);
  StretchRect(Wide, Rect(0, 0, 8, 1), Src, Rect(0, 0, 4, 1));
  EXPECT_EQ(qRed(Wide.pixel(0, 0)), 0);
  EXPECT_EQ(qRed(Wide.pixel(7, 0)), 150);
  for (int X = 1; X < 8; ++X)
    EXPECT_GE(qRed(Wide.pixel(X, 0)), qRed(Wide.pixel(X - 1, 0)));
}

TEST(TransitionExtra, StretchBlendsRowsChannelByChannel) {
  // Six columns (four blended together, two alone) of rows with rising red and blue, falling green.
  QImage Src(6, 4, QImage::Format_RGB32);
  for (int Y = 0; Y < 4; ++Y)
    for (int X = 0; X < 6; ++X)
      Src.setPixel(X, Y, qRgb(Y * 60, 255 - Y * 60, Y * 30));
  QImage Dst = Filled(6, 8, Old);
  StretchRect(Dst, Rect(0, 0, 6, 8), Src, Rect(0, 0, 6, 4));
  EXPECT_EQ(Dst.pixel(0, 0), Src.pixel(0, 0));
  EXPECT_EQ(Dst.pixel(5, 7), Src.pixel(5, 3));
  for (int Y = 0; Y < 8; ++Y) {
    const QRgb P = Dst.pixel(0, Y);
    for (int X = 1; X < 6; ++X)
      EXPECT_EQ(Dst.pixel(X, Y), P) << X << "," << Y;
    EXPECT_NEAR(qBlue(P) * 2, qRed(P), 2) << Y;
    EXPECT_NEAR(qGreen(P), 255 - qRed(P), 1) << Y;
    if (Y > 0) {
      EXPECT_GE(qRed(P), qRed(Dst.pixel(0, Y - 1))) << Y;
    }
  }
}
