/*
 * Turns the progress of an effect into sizes, sizes into the rectangles or paths of its region,
 * and an effect number into its table entry. Bars, shreds and speckles are computed along an
 * abstract axis, and one helper runs them for the rows and then for the columns. Torn and speckled
 * edges draw from the caller's generator, so the order of the draws is part of the result. The
 * effect table is the only state kept between calls and is filled on the first lookup.
 */
#include "TransitionExtra.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "TransitionEffectsPixels.h"
#include "platform/base/RandomGenerator.h"

int MulDiv(int A, int B, int C) {
  if (C == 0)
    return -1;
  const int64_t N = int64_t(A) * B;
  const int64_t D = C;
  // Halves away from zero: add half the divisor in the direction of the quotient's sign.
  const int64_t Half = std::llabs(D) / 2;
  const bool Negative = (N < 0) != (D < 0);
  // Works on magnitudes because integer division truncates towards zero: -5 * 1 / 2 becomes (5 +
  // 1) / 2 = 3, and the sign is put back afterwards.
  const int64_t Q = (std::llabs(N) + Half) / std::llabs(D);
  return static_cast<int>(Negative ? -Q : Q);
}

// The longer side takes Percent and the shorter follows from the rounded result, which keeps the
// proportions: 800 x 600 at 50 gives w = 400, then h = 400 * 600 / 800 = 300.
TTransitionSizes CalcTransitionSizes(const TRect &R, int Step, int Percent) {
  TTransitionSizes S;
  S.W = R.Width();
  S.H = R.Height();
  if (S.W >= S.H) {
    S.w = MulDiv(S.W, Percent, 100);
    S.h = MulDiv(S.w, S.H, S.W);
    // Rounds to 0 on small frames, as with W = 10 and Step = 4, so code dividing by u must test it
    // first.
    S.u = MulDiv(S.W, Step, 90);
  } else {
    S.h = MulDiv(S.H, Percent, 100);
    S.w = MulDiv(S.h, S.W, S.H);
    S.u = MulDiv(S.H, Step, 90);
  }
  return S;
}

namespace {

// Collects the rectangles Build makes along the rows (Len W, Across H) and along the columns
// (Len H, Across W, coordinates exchanged back).
template <typename TBuild> std::vector<TRect> RowsAndColumns(const TRect &R, TBuild Build) {
  std::vector<TRect> Rects;
  Build(true, R.Width(), R.Height(), [&](int A1, int B1, int A2, int B2) {
    Rects.push_back({A1, B1, A2, B2});
  });
  // Along is vertical here: Add(0, 10, 30, 15) becomes Left 10, Top 0, Right 15, Bottom 30. Only
  // the size of R counts, so coordinates are relative to its corner.
  Build(false, R.Height(), R.Width(), [&](int A1, int B1, int A2, int B2) {
    Rects.push_back({B1, A1, B2, A2});
  });
  return Rects;
}

} // namespace

namespace {

// Bars along one axis: Len is the axis the bars run along (W for rows), Across the other; Add
// receives (start along, start across, end along, end across).
template <typename TAdd> void Bars(int A, int Kind, int Snap, int Len, int Across, TAdd Add) {
  if (Kind == 0)
    return;
  // A may run to twice Len. Up to Len alternate bars grow (kind 3 grows the gaps too, from the
  // other end); beyond it they are full, and kinds 1, 2, 4 and 5 fill the gaps by A - Len.
  if (A <= Len) {
    for (int Y = 0; Y < Across + 5; Y += 10) {
      if (Len < A + Snap)
        A = Len;
      switch (Kind) {
      case 1:
      case 5: Add(Len - A, Y, Len, Y + 5); break;
      case 2:
      case 4: Add(0, Y, A, Y + 5); break;
      case 3:
        Add(0, Y + 5, A, Y + 10);
        Add(Len - A, Y, Len, Y + 5);
        break;
      default: break;
      }
    }
  } else {
    for (int Y = 5; Y < Across + 5; Y += 10) {
      Add(0, Y - 5, Len, Y);
      // Kinds 1 and 2 fill the gaps from the side their first bars came from, 4 and 5 from the
      // opposite one. Len = 100 and A = 130 cover 70 to 100 or 0 to 30.
      if (Kind == 1 || Kind == 4)
        Add(2 * Len - A, Y, Len, Y + 5);
      else if (Kind == 2 || Kind == 5)
        Add(0, Y, A - Len, Y + 5);
    }
  }
}

} // namespace

std::vector<TRect> CreateBarsRegion(int RowExtent, int ColExtent, int RowKind, int ColKind, int Snap,
                                    const TRect &R) {
  return RowsAndColumns(R, [&](bool Rows, int Len, int Across, auto Add) {
    Bars(Rows ? RowExtent : ColExtent, Rows ? RowKind : ColKind, Snap, Len, Across, Add);
  });
}

namespace {

// r = Random(J) - Random(J), the first draw taken first.
int Jitter(TRandomGenerator &Random, int J) {
  // Two statements, because C++ leaves the evaluation order of the operands of a minus open and
  // the draws must stay in sequence.
  const int A = Random.Random(J);
  return A - Random.Random(J);
}

template <typename TAdd>
void Shreds(int w, int Kind, int Len, int Across, TRandomGenerator &Random, TAdd Add) {
  if (Kind == 0)
    return;
  const int J = w < Len ? Len / 7 : 0;
  // Bands are at least as thick as the step of 5, so no gap opens between them: Across = 23 gives
  // 8, each reaching 3 pixels into the next.
  const int Band = 5 + Across % 5;
  for (int Y = 0; Y < Across; Y += 5) {
    const int R = Jitter(Random, J);
    switch (Kind) {
    case 1: Add(Len - w + R, Y, Len, Y + Band); break;
    case 2: Add(0, Y, w + R, Y + Band); break;
    case 3: {
      const int R2 = Jitter(Random, J);
      Add((Len - w + R) / 2, Y, Len / 2, Y + Band);
      Add(Len / 2, Y, (Len + w + R2) / 2, Y + Band);
      break;
    }
    case 4: {
      const int R2 = Jitter(Random, J);
      Add(Len - (w + R) / 2, Y, Len, Y + Band);
      Add(0, Y, (w + R2) / 2, Y + Band);
      break;
    }
    default: break;
    }
  }
}

template <typename TAdd>
void Speckles(int w, int Kind, int Len, int Across, TRandomGenerator &Random, TAdd Add) {
  if (Kind == 0)
    return;
  const int E = w < Len ? Len / 10 : 0;
  // At least 2, so that the row step F / 2 is never 0 and the loop ends.
  const int F = std::max(E / 20, 2);
  const int N = E / F;
  const int T = ((3 * E) / F) / 4;
  for (int Y = 0; Y < Across; Y += F / 2) {
    if (Kind == 1)
      Add(Len - w, Y, Len, Y + F);
    else
      Add(0, Y, w, Y + F);
    for (int I = N; I >= 1; --I) {
      // A cell up to T steps from the edge stays when its draw is at most 1, a farther one only at
      // 0, which thins the fringe outwards.
      if ((I <= T ? 1 : 0) < Random.Random(I))
        continue;
      if (Kind == 1)
        Add(Len - w - I * F, Y, Len - w - I * F + F, Y + F);
      else
        Add(w + (I - 1) * F, Y, w + I * F, Y + F);
    }
  }
}

} // namespace

std::vector<TRect> CreateShredRegion(int w, int h, int RowKind, int ColKind, const TRect &R,
                                     TRandomGenerator &Random) {
  return RowsAndColumns(R, [&](bool Rows, int Len, int Across, auto Add) {
    Shreds(Rows ? w : h, Rows ? RowKind : ColKind, Len, Across, Random, Add);
  });
}

std::vector<TRect> CreateSpeckleRegion(int w, int h, int RowKind, int ColKind, const TRect &R,
                                       TRandomGenerator &Random) {
  return RowsAndColumns(R, [&](bool Rows, int Len, int Across, auto Add) {
    Speckles(Rows ? w : h, Rows ? RowKind : ColKind, Len, Across, Random, Add);
  });
}

QPainterPath PolygonRegion(const std::vector<TPoint> &Points) {
  QPainterPath Path;
  Path.setFillRule(Qt::WindingFill);
  if (Points.size() < 3)
    return Path;
  // One orientation for every polygon, so that a path of several is their union.
  double Area = 0;
  // Sums twice the signed area: (0,0), (10,0), (0,10) gives 100, the reverse order -100.
  // Overlapping polygons of opposite sign would cancel under winding fill and leave a hole.
  for (size_t I = 0; I < Points.size(); ++I) {
    const TPoint &A = Points[I], &B = Points[(I + 1) % Points.size()];
    Area += double(A.X) * B.Y - double(B.X) * A.Y;
  }
  QPolygon Poly;
  for (const TPoint &P : Points)
    Poly << QPoint(P.X, P.Y);
  if (Area < 0)
    std::reverse(Poly.begin(), Poly.end());
  Path.addPolygon(Poly);
  Path.closeSubpath();
  return Path;
}

QPainterPath CreateTriangleRegion(const TPoint &A, const TPoint &B, const TPoint &C) {
  return PolygonRegion({A, B, C});
}

void SinCos(double Angle, double &Sin, double &Cos) {
  Sin = std::sin(Angle);
  Cos = std::cos(Angle);
}

// The fan starts at Centre and takes its points from StartAngle on, each a Count-th of the turn
// further. A Count below 2 leaves fewer than three points and so an empty path.
QPainterPath CreatePieRegion(const TPoint &Centre, int Radius, int Count, double EndAngle,
                             double StartAngle) {
  std::vector<TPoint> Points{Centre};
  for (int K = 0; K < Count; ++K) {
    double S, C;
    SinCos(StartAngle + K * (EndAngle - StartAngle) / Count, S, C);
    Points.push_back(
        {Centre.X + int(std::nearbyint(Radius * C)), Centre.Y + int(std::nearbyint(Radius * S))});
  }
  return PolygonRegion(Points);
}

void RotatePoints(std::vector<TPoint> &Points, const TPoint &Centre, double Angle) {
  double S, C;
  SinCos(Angle, S, C);
  for (TPoint &P : Points) {
    // Both offsets are read before P is overwritten, since each new coordinate needs both. With Y
    // pointing down a positive Angle turns clockwise: around (10,10) a quarter turn takes (20,10)
    // to (10,20).
    const double DX = P.X - Centre.X, DY = P.Y - Centre.Y;
    P = {Centre.X + int(std::nearbyint(C * DX - S * DY)), Centre.Y + int(std::nearbyint(S * DX + C * DY))};
  }
}

void StretchMirrored(QImage &Frame, const TRect &Dest, const QImage &Src, const TRect &SrcRect,
                     bool Horizontal) {
  TRect S;
  if (!IntersectRect(S, SrcRect, Rect(0, 0, Src.width(), Src.height())))
    return;
  // Must come before the widening below, which would turn an empty 50 to 50 into 49 to 51 and draw
  // a sliver.
  if (IsRectEmpty(Dest))
    return;
  if (Horizontal)
    StretchRect(Frame, Rect(Dest.Left - 1, Dest.Top, Dest.Right + 1, Dest.Bottom), Src, S, true, false);
  else
    StretchRect(Frame, Rect(Dest.Left, Dest.Top - 1, Dest.Right, Dest.Bottom + 1), Src, S, false, true);
}

const TEffect *TransitionEffectEntry(int Number) {
  static const std::array<TEffect, 164> Table = [] {
    static const char *const Names[31] = {nullptr,
                                          "Cross Fade",
                                          "Fade Out",
                                          "Fade In",
                                          "Fade Out then In",
                                          "Wipe Left to Right",
                                          "Wipe Left to Right 2",
                                          "Wipe Right to Left",
                                          "Wipe Right to Left 2",
                                          "Wipe Top to Bottom",
                                          "Wipe Top to Bottom 2",
                                          "Wipe Bottom to Top",
                                          "Wipe Bottom to Top 2",
                                          "Slide from Top Left",
                                          "Slide from Top Right",
                                          "Slide from Bottom Left",
                                          "Slide from Bottom Right",
                                          "Push Left to Right",
                                          "Slide Out Left to Right",
                                          "Push Right to Left",
                                          "Slide Out Right to Left",
                                          "Push Top to Bottom",
                                          "Slide Out Top to Bottom",
                                          "Push Bottom to Top",
                                          "Slide Out Bottom to Top",
                                          "Random Points",
                                          "Random Boxes",
                                          "Wipe Out from Center",
                                          "Wipe In to Center",
                                          "Expand Out from Center",
                                          "Expand In to Center"};
    std::array<TEffect, 164> T{};
    for (int N = 1; N <= 30; ++N)
      T[size_t(N)] = {Names[N], nullptr};
    // Later tables replace earlier ones on a shared number, and a Number above 163 would write
    // past the array.
    for (const auto *Rows : {&XtraCopyRows(), &XtraClipRows(), &XtraShapeRows()})
      for (const TEffectRow &Row : *Rows)
        T[size_t(Row.Number)] = Row.Effect;
    return T;
  }();
  if (Number < 1 || Number > 163)
    return nullptr;
  // A non-null result does not promise a drawing procedure: 1 to 30 carry a name with a null one,
  // and a number without a row yields a value-initialised entry.
  return &Table[size_t(Number)];
}
