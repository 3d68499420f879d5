/*
 * Answers hit tests and layout questions about integer coordinates, without any shared state.
 * DistanceToPolyline maps its points to the screen and keeps the smallest DistanceToSegment, which
 * in turn chooses between an end point and the perpendicular distance. FarAway serves as the "no
 * hit" distance throughout. Distances and angles are computed in double, so that differences of
 * large coordinates do not overflow, and mapped or curve points return to integers through
 * RoundHalfEven.
 */
#include "PxGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "imagecore/PxNumbers.h"

namespace {
constexpr double FarAway = 1000000.0;
constexpr int EndPointLimit = 45000;

double EndPointDistance(int X, int Y, int PX, int PY) {
  // The limit applies to each axis, not to the distance: offsets of 40000 and 40000 still give
  // about 56569. The subtraction is done in 64 bits because an int difference could overflow.
  if (std::abs(static_cast<int64_t>(X) - PX) > EndPointLimit ||
      std::abs(static_cast<int64_t>(Y) - PY) > EndPointLimit)
    return FarAway;
  return PointDistance(X, Y, PX, PY);
}
} // namespace

int RoundHalfEven(double X) {
  if (std::isnan(X))
    return 0;
  // nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2 and 3.5
  // gives 4.
  return TruncToInt32(std::nearbyint(X));
}

// R must already hold a real point; starting from an all-zero rectangle would pull the origin into
// the bounds.
void ExtendBounds(TRect &R, int X, int Y) {
  R.Left = std::min(R.Left, X);
  R.Top = std::min(R.Top, Y);
  R.Right = std::max(R.Right, X);
  R.Bottom = std::max(R.Bottom, Y);
}

double ArcCosine(double X) {
  // X must lie within -1..1, otherwise the square root is NaN.
  return std::atan2(std::sqrt(1.0 - X * X), X);
}

double AngleBetweenSegments(int X1, int Y1, int X2, int Y2, int X3, int Y3) {
  const double UX = double(X2) - X1, UY = double(Y2) - Y1, VX = double(X3) - X2, VY = double(Y3) - Y2;
  const double LU = std::sqrt(UX * UX + UY * UY), LV = std::sqrt(VX * VX + VY * VY);
  if (LU == 0 || LV == 0)
    return 0;
  // This is the change of direction at the middle point: (0,0), (10,0), (10,10) gives C = 0 and so
  // pi / 2, while going straight on gives 0.
  const double C = (UX * VX + UY * VY) / (LU * LV);
  // Rounding can push C slightly above 1 for parallel segments; the test keeps NaN from coming out
  // of ArcCosine.
  return std::fabs(C) <= 1.0 ? ArcCosine(C) : 0.0;
}

void FitKeepingAspect(int Width, int Height, int MaxWidth, int MaxHeight, int &NewWidth, int &NewHeight) {
  if (Width == 0 || Height == 0)
    return;
  // The tighter side decides: 400 x 200 into 100 x 100 takes min(0.5, 0.25) and gives 100 x 50.
  const double S = std::min(double(MaxHeight) / Height, double(MaxWidth) / Width);
  NewWidth = std::max(1, TruncToInt32(Width * S));
  NewHeight = std::max(1, TruncToInt32(Height * S));
}

bool IsPointInRect(int X, int Y, int Left, int Top, int Right, int Bottom) {
  return Left <= X && X <= Right && Top <= Y && Y <= Bottom;
}

bool PointInNormalizedRect(int X, int Y, int X1, int Y1, int X2, int Y2) {
  return IsPointInRect(X, Y, std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2), std::max(Y1, Y2));
}

int BoxesOverlap(int X1, int Y1, int X2, int Y2, int Left, int Top, int Right, int Bottom) {
  const int BL = std::min(X1, X2), BR = std::max(X1, X2), BT = std::min(Y1, Y2), BB = std::max(Y1, Y2);
  // Two boxes meet when their ranges overlap on both axes; a shared edge counts.
  return BL <= Right && BR >= Left && BT <= Bottom && BB >= Top ? 1 : 0;
}

int ClassifyBoxInRect(int Left, int Top, int Right, int Bottom, int X1, int Y1, int X2, int Y2) {
  if (IsPointInRect(X1, Y1, Left, Top, Right, Bottom) && IsPointInRect(X2, Y2, Left, Top, Right, Bottom))
    return 2;
  // The two points may come in either order. With a rectangle 0..10 on both axes, the box
  // (-5,3)-(15,8) spans it in x with y inside and gives 1, while (5,5)-(15,15), which only covers
  // a corner, gives 0.
  const bool XStraddles = (X1 < Left && X2 > Right) || (X2 < Left && X1 > Right);
  const bool YStraddles = (Y1 < Top && Y2 > Bottom) || (Y2 < Top && Y1 > Bottom);
  const bool YInside = (Top <= Y1 && Y1 <= Bottom) || (Top <= Y2 && Y2 <= Bottom);
  const bool XInside = (Left <= X1 && X1 <= Right) || (Left <= X2 && X2 <= Right);
  if ((XStraddles && YInside) || (YStraddles && XInside) || (XStraddles && YStraddles))
    return 1;
  return 0;
}

double PointDistance(int X1, int Y1, int X2, int Y2) {
  const double DX = double(X2) - X1, DY = double(Y2) - Y1;
  return std::sqrt(DX * DX + DY * DY);
}

double DistanceToLine(int X, int Y, int X1, int Y1, int X2, int Y2) {
  const double DX = double(X2) - X1, DY = double(Y2) - Y1;
  const double L = std::sqrt(DX * DX + DY * DY);
  if (L == 0)
    return PointDistance(X, Y, X1, Y1);
  // The cross product divided by the length is the perpendicular distance to the endless line, not
  // to the segment.
  return std::fabs(DY * (double(X) - X1) - DX * (double(Y) - Y1)) / L;
}

double DistanceToSegment(int X, int Y, int X1, int Y1, int X2, int Y2) {
  if (X1 == X2 && Y1 == Y2)
    return EndPointDistance(X, Y, X1, Y1);
  const double DX = double(X2) - X1, DY = double(Y2) - Y1;
  // T is the position of the projection, 0 at the first end and 1 at the second. For (0,0)-(10,0)
  // and the point (15,5), T is 1.5, so the second end decides and the result is about 7.07. The
  // equal-points test above keeps the divisor from being zero.
  const double T = ((double(X) - X1) * DX + (double(Y) - Y1) * DY) / (DX * DX + DY * DY);
  if (T > 1)
    return EndPointDistance(X, Y, X2, Y2);
  if (T < 0)
    return EndPointDistance(X, Y, X1, Y1);
  const double D = DistanceToLine(X, Y, X1, Y1, X2, Y2);
  return std::isfinite(D) ? D : FarAway;
}

double DistanceToPolyline(int X, int Y, const TPoint *Points, int N, int OriginX, int OriginY, int OffsetX,
                          int OffsetY, double ZoomX, double ZoomY) {
  if (N <= 1 || !Points)
    return FarAway;
  // X and Y must be screen coordinates, because points are compared after zooming: 110 with origin
  // 100, zoom 2 and offset 5 becomes 25.
  auto Map = [&](const TPoint &P) {
    return TPoint(RoundHalfEven((double(P.X) - OriginX) * ZoomX + OffsetX),
                  RoundHalfEven((double(P.Y) - OriginY) * ZoomY + OffsetY));
  };
  double Best = FarAway;
  TPoint Prev = Map(Points[0]);
  for (int I = 1; I < N; ++I) {
    const TPoint Cur = Map(Points[I]);
    Best = std::min(Best, DistanceToSegment(X, Y, Prev.X, Prev.Y, Cur.X, Cur.Y));
    Prev = Cur;
  }
  return Best;
}

void SnapTo45Degrees(int AX, int AY, int &X, int &Y) {
  const int DX = std::abs(AX - X), DY = std::abs(AY - Y);
  // An axis that leads by more than 30 gives a straight line: from (0,0), (20,60) becomes (0,60).
  // Otherwise the shorter offset grows to the longer one, so (40,60) becomes (60,60); an offset of
  // zero has no direction to grow in and stays.
  if (DX + 30 < DY) {
    X = AX;
  } else if (DY < DX - 30) {
    Y = AY;
  } else if (DX < DY) {
    if (X > AX)
      X += DY - DX;
    else if (X < AX)
      X -= DY - DX;
  } else if (DY < DX) {
    if (Y > AY)
      Y += DX - DY;
    else if (Y < AY)
      Y -= DX - DY;
  }
}

void BezierPoints(const TPoint &P0, const TPoint &P1, const TPoint &P2, const TPoint &P3, TPoint *Points,
                  int N) {
  for (int I = 1; I <= N; ++I) {
    // At I = N, U is 0 and only P3 counts, so the curve ends exactly there. Points needs room for
    // N entries.
    const double T = double(I) / N, U = 1 - T;
    const double A = U * U * U, B = 3 * T * U * U, C = 3 * T * T * U, D = T * T * T;
    Points[I - 1] = TPoint(RoundHalfEven(A * P0.X + B * P1.X + C * P2.X + D * P3.X),
                           RoundHalfEven(A * P0.Y + B * P1.Y + C * P2.Y + D * P3.Y));
  }
}
