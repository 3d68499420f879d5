/*
 * Reduces a 24-bit picture to a small palette by cutting its colour histogram into boxes. The
 * constructor does all the work: it counts the pixels, splits the box of largest error until
 * enough boxes exist or none can be split, writes the boxes into the cell map and fills the
 * palette. SplitBox tries the three axes through SplitAxis, which recounts the halves from the
 * shared histogram. Refine needs the finished cell map for its second pass over the pixels.
 */
#include "PxBoxQuantizer_p.h"

#include <algorithm>

#include "imagecore/PxBitmap.h"
#include "imagecore/PxGeometry.h"

namespace {

// Score of an axis that cannot be split; a split must score below it.
constexpr double FailedAxis = 17523.6;

} // namespace

TPxBoxQuantizer::TPxBoxQuantizer(TPxBitmap *Source, int MaxColors, TPxPixelBGR24 *Palette)
    : FSource(Source), FHistogram(32768, 0), FBoxes(MaxBoxes), FCellMap(32768, 0),
      FMaxColors(std::clamp(MaxColors, 1, MaxBoxes)) {
  FWidth = Source ? Source->GetWidth() : 0;
  FHeight = Source ? Source->GetHeight() : 0;
  FPixelCount = static_cast<int64_t>(FWidth) * FHeight;
  // The size fields must be set by now: the count walks FWidth x FHeight, and Statistics divides
  // by FPixelCount.
  BuildHistogram();

  TBox &First = FBoxes[0];
  for (int C = 0; C < 3; ++C) {
    First.Lo[C] = 0;
    First.Hi[C] = 32;
  }
  First.Count = FPixelCount;
  Statistics(First);

  int K = 1;
  // Each pass either adds a box or zeroes one box's error, so the loop ends; a box that cannot be
  // split is not picked again and the others get their turn.
  while (K < FMaxColors) {
    int Pick = -1;
    double Largest = 0;
    for (int I = 0; I < K; ++I)
      if (FBoxes[I].Error > Largest) {
        Largest = FBoxes[I].Error;
        Pick = I;
      }
    if (Pick < 0)
      break;
    if (SplitBox(Pick, K))
      ++K;
    else
      FBoxes[Pick].Error = 0;
  }
  FBoxCount = K;

  // The boxes do not overlap, so a cell gets at most one index. Cells outside the shrunken boxes
  // hold no pixels and keep index 0.
  for (int I = 0; I < K; ++I) {
    const TBox &B = FBoxes[I];
    for (int R = B.Lo[0]; R < B.Hi[0]; ++R)
      for (int G = B.Lo[1]; G < B.Hi[1]; ++G)
        for (int Bl = B.Lo[2]; Bl < B.Hi[2]; ++Bl)
          FCellMap[R * 1024 + G * 32 + Bl] = static_cast<uint8_t>(I);
  }
  if (Palette) {
    for (int I = 0; I < K; ++I) {
      const TBox &B = FBoxes[I];
      // Means are in 5-bit cell units; the shift scales them back, so 12 becomes 96 and the
      // maximum 31 becomes 248.
      Palette[I] = PxBGR(static_cast<uint8_t>(RoundHalfEven(B.Mean[0]) << 3),
                         static_cast<uint8_t>(RoundHalfEven(B.Mean[1]) << 3),
                         static_cast<uint8_t>(RoundHalfEven(B.Mean[2]) << 3));
    }
    if (Source && Source->GetPixelFormat() == pxRGB24 && FPixelCount > 1)
      Refine(Palette);
  }
}

void TPxBoxQuantizer::BuildHistogram() {
  TBox &First = FBoxes[0];
  if (!FSource || FSource->GetPixelFormat() != pxRGB24)
    return;
  TPxAccessScope Scope(FSource, pxaRead);
  for (int Y = 0; Y < FHeight; ++Y) {
    const uint8_t *P = FSource->GetScanline(Y);
    for (int X = 0; X < FWidth; ++X, P += 3) {
      const int B = P[0] >> 3, G = P[1] >> 3, R = P[2] >> 3;
      // Bytes 8, 16, 255 (blue, green, red) give cells 1, 2, 31 and index 31 * 1024 + 2 * 32 + 1 =
      // 31809.
      ++FHistogram[R * 1024 + G * 32 + B];
      ++First.Hist[0][R];
      ++First.Hist[1][G];
      ++First.Hist[2][B];
    }
  }
}

void TPxBoxQuantizer::Statistics(TBox &B) const {
  if (B.Count == 0) {
    B.Error = 0;
    return;
  }
  const double N = static_cast<double>(B.Count);
  double E = 0;
  for (int C = 0; C < 3; ++C) {
    double S1 = 0, S2 = 0;
    for (int V = B.Lo[C]; V < B.Hi[C]; ++V) {
      const double H = static_cast<double>(B.Hist[C][V]);
      S1 += V * H;
      S2 += static_cast<double>(V) * V * H;
    }
    B.Mean[C] = S1 / N;
    // Sum of squared distances from the mean: two pixels at 10 and 14 have S2 = 296 and mean 12,
    // so 296 - 144 * 2 = 8.
    E += S2 - B.Mean[C] * B.Mean[C] * N;
  }
  // Dividing by the whole picture's pixels, not the box's, weights the error by population, so
  // errors can be compared and added across boxes.
  B.Error = E / static_cast<double>(FPixelCount);
}

// Fits the bounds to the occupied values, which keeps the cell loops short. Hist must be recounted
// first; an axis without pixels ends as 31..32.
void TPxBoxQuantizer::Shrink(TBox &B) const {
  for (int C = 0; C < 3; ++C) {
    int Lo = 0, Hi = 31;
    while (Lo < 31 && B.Hist[C][Lo] == 0)
      ++Lo;
    while (Hi > Lo && B.Hist[C][Hi] == 0)
      --Hi;
    B.Lo[C] = Lo;
    B.Hi[C] = Hi + 1;
  }
}

bool TPxBoxQuantizer::SplitAxis(const TBox &B, int Axis, TBox &Lower, TBox &Upper) const {
  const int Lo = B.Lo[Axis], Hi = B.Hi[Axis];
  if (Lo + 1 >= Hi)
    return false;
  const double M = B.Mean[Axis];
  const int64_t *H = B.Hist[Axis];
  const int64_t N = B.Count;
  // Cuts are tried only between the midpoints on either side of the mean: Lo 0, Hi 32 and mean 10
  // give 5 to 21.
  const int Start = RoundHalfEven((Lo + M) / 2);
  // Values from Hi on are empty in this box; the cut never needs to look past Hi - 1.
  const int End = std::min(RoundHalfEven((M + Hi) / 2), Hi - 1);
  int64_t S = 0;
  for (int V = Lo; V < Start; ++V)
    S += H[V];
  double T = 0, Best = -1;
  int Cut = Start;
  int64_t LowerCount = N;
  for (int E = Start; E <= End; ++E) {
    S += H[E];
    // Stops before N - S reaches 0, which would divide by zero and leave the upper half empty.
    if (S == N)
      break;
    T += static_cast<double>(H[E]) * E / static_cast<double>(N);
    const double Score = static_cast<double>(S) / static_cast<double>(N - S) * (M - T) * (M - T);
    if (Score > Best) {
      Best = Score;
      Cut = E;
      LowerCount = S;
    }
  }
  if (LowerCount == 0 || N - LowerCount == 0)
    return false;

  Lower = B;
  Upper = B;
  Lower.Hi[Axis] = Cut + 1;
  Upper.Lo[Axis] = Cut + 1;
  Lower.Count = LowerCount;
  Upper.Count = N - LowerCount;
  for (auto &Row : Lower.Hist)
    std::fill(std::begin(Row), std::end(Row), 0);
  // The cut changes the histograms of the other two axes as well, so the lower half is recounted
  // from the cells; the upper half is then the difference.
  for (int R = Lower.Lo[0]; R < Lower.Hi[0]; ++R)
    for (int G = Lower.Lo[1]; G < Lower.Hi[1]; ++G)
      for (int Bl = Lower.Lo[2]; Bl < Lower.Hi[2]; ++Bl) {
        const uint32_t Count = FHistogram[R * 1024 + G * 32 + Bl];
        if (Count == 0)
          continue;
        Lower.Hist[0][R] += Count;
        Lower.Hist[1][G] += Count;
        Lower.Hist[2][Bl] += Count;
      }
  for (int C = 0; C < 3; ++C)
    for (int V = 0; V < 32; ++V)
      Upper.Hist[C][V] = B.Hist[C][V] - Lower.Hist[C][V];
  Shrink(Lower);
  Shrink(Upper);
  Statistics(Lower);
  Statistics(Upper);
  return true;
}

bool TPxBoxQuantizer::SplitBox(int Index, int NewIndex) {
  double BestScore = FailedAxis;
  TBox BestLower, BestUpper;
  for (int Axis = 0; Axis < 3; ++Axis) {
    TBox Lower, Upper;
    if (!SplitAxis(FBoxes[Index], Axis, Lower, Upper))
      continue;
    const double Score = Lower.Error + Upper.Error;
    if (Score < BestScore) {
      BestScore = Score;
      BestLower = Lower;
      BestUpper = Upper;
    }
  }
  if (BestScore >= FailedAxis)
    return false;
  FBoxes[Index] = BestLower;
  FBoxes[NewIndex] = BestUpper;
  return true;
}

// Averages the full bytes instead of the 5-bit cells: pixels 100, 101 and 103 share cell 12, which
// alone would give 96, while their mean gives 101.
void TPxBoxQuantizer::Refine(TPxPixelBGR24 *Palette) {
  int64_t Count[MaxBoxes] = {}, SumR[MaxBoxes] = {}, SumG[MaxBoxes] = {}, SumB[MaxBoxes] = {};
  int Highest = -1;
  TPxAccessScope Scope(FSource, pxaRead);
  for (int Y = 0; Y < FHeight; ++Y) {
    const uint8_t *P = FSource->GetScanline(Y);
    for (int X = 0; X < FWidth; ++X, P += 3) {
      const int I = FCellMap[(P[2] >> 3) * 1024 + (P[1] >> 3) * 32 + (P[0] >> 3)];
      ++Count[I];
      SumB[I] += P[0];
      SumG[I] += P[1];
      SumR[I] += P[2];
      Highest = std::max(Highest, I);
    }
  }
  for (int I = 0; I <= Highest; ++I) {
    if (Count[I] == 0)
      continue;
    const double N = static_cast<double>(Count[I]);
    Palette[I] = PxBGR(static_cast<uint8_t>(RoundHalfEven(SumR[I] / N)),
                       static_cast<uint8_t>(RoundHalfEven(SumG[I] / N)),
                       static_cast<uint8_t>(RoundHalfEven(SumB[I] / N)));
  }
}
