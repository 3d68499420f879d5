/*
 * Computes sizes, angles, lengths and areas from plain numbers and points, keeping no state
 * between calls. Area and outline length share a helper that cuts the flat point list at its
 * separators, then walk the edges of each piece, wrapping from the last point to the first. The
 * angle measure relies on the orientation test to choose between an angle and its complement to
 * 360. Coordinates are widened to double before subtracting, so large values cannot overflow.
 */
#include "controls/ImgVectMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "imagecore/PxMask.h"

TArrowhead ArrowheadSizes(int PenWidth, double Z) {
  const int W = std::max(1, PenWidth);
  int H, C, N;
  switch (W) {
  case 1: H = 3, C = 18, N = 15; break;
  case 2: H = 4, C = 19, N = 16; break;
  case 3: H = 6, C = 26, N = 22; break;
  case 4: H = 8, C = 33, N = 26; break;
  // Width 6 gives 9, 35 and 28 before zooming.
  default: H = W + 3, C = 2 * W + 23, N = 2 * W + 16; break;
  }
  return {int(std::trunc(H * Z)), int(std::trunc(C * Z)), int(std::trunc(N * Z))};
}

int ZoomedPenWidth(int PenWidth, double Z, bool ZoomWidth) {
  if (!ZoomWidth)
    return PenWidth;
  // The small subtraction keeps a product just above an integer through rounding error from going
  // up a whole pixel.
  return int(std::ceil(std::max(PenWidth * Z, 1.0) - 1e-9));
}

int CcwTest(const TPoint &A, const TPoint &B, const TPoint &C) {
  const double DX1 = double(B.X) - A.X, DY1 = double(B.Y) - A.Y;
  const double DX2 = double(C.X) - A.X, DY2 = double(C.Y) - A.Y;
  if (DX1 * DY2 > DY1 * DX2)
    return 1;
  if (DX1 * DY2 < DY1 * DX2)
    return -1;
  // From here the points are collinear: -1 when B and C lie on opposite sides of A, 1 when C is
  // farther out than B.
  if (DX1 * DX2 < 0 || DY1 * DY2 < 0)
    return -1;
  if (DX1 * DX1 + DY1 * DY1 < DX2 * DX2 + DY2 * DY2)
    return 1;
  return 0;
}

double AngleAtVertex(const TPoint &A, const TPoint &V, const TPoint &B) {
  auto Len = [](const TPoint &P, const TPoint &Q) {
    const double L = std::hypot(double(P.X) - Q.X, double(P.Y) - Q.Y);
    return L == 0 ? 1.0 : L;
  };
  const double SA = Len(A, V), SB = Len(B, V), SC = Len(A, B);
  // Clamped because rounding can push the quotient slightly past 1, where acos returns NaN.
  const double Cos = std::clamp((SA * SA + SB * SB - SC * SC) / (2 * SA * SB), -1.0, 1.0);
  double Deg = std::acos(Cos) * 180 / std::numbers::pi;
  // With V at (0,0) and A at (1,0), B at (0,-1) gives 90 and B at (0,1) gives 270.
  if (CcwTest(A, V, B) == -1)
    Deg = 360 - Deg;
  return Deg;
}

double DimensionLength(const TPoint &P1, const TPoint &P2, double UX, double UY) {
  // Both end pixels count: (0,0) to (2,3) spans 3 by 4, so the length is 5.
  const double DX = (std::abs(double(P2.X) - P1.X) + 1) * UX, DY = (std::abs(double(P2.Y) - P1.Y) + 1) * UY;
  return std::sqrt(DX * DX + DY * DY);
}

namespace {

// Splits the points into polygons at the separators.
std::vector<std::vector<TPoint>> Polygons(const std::vector<TPoint> &Points) {
  std::vector<std::vector<TPoint>> R(1);
  for (const TPoint &P : Points) {
    if (P.X == PxPolygonSeparator) {
      // Repeated or leading separators add no empty polygon, so callers may rely on each having a
      // point.
      if (!R.back().empty())
        R.emplace_back();
    } else {
      R.back().push_back(P);
    }
  }
  if (R.back().empty())
    R.pop_back();
  return R;
}

} // namespace

double PolygonsArea(const std::vector<TPoint> &Points, double UX, double UY) {
  size_t Count = 0;
  for (const TPoint &P : Points)
    Count += P.X != PxPolygonSeparator;
  if (Count < 3)
    return 0;
  double Sum = 0;
  for (const auto &Poly : Polygons(Points)) {
    double S = 0;
    for (size_t I = 0; I < Poly.size(); ++I) {
      const TPoint &A = Poly[I], &B = Poly[(I + 1) % Poly.size()];
      // Twice the signed area: a 4 by 3 rectangle sums to 24 or -24 by its direction. Polygons
      // running in opposite directions therefore subtract.
      S += (double(A.X) - B.X) * (double(A.Y) + B.Y);
    }
    Sum += S;
  }
  return std::abs(Sum) / 2 * UX * UY;
}

double PolygonsLength(const std::vector<TPoint> &Points, double UX, double UY, bool CloseLast) {
  const auto Polys = Polygons(Points);
  double Sum = 0;
  for (size_t K = 0; K < Polys.size(); ++K) {
    const auto &Poly = Polys[K];
    // Two points are not closed, or their line would count twice. The triangle (0,0), (3,0), (3,4)
    // measures 12 closed and 7 open.
    const bool Close = (K + 1 < Polys.size() || CloseLast) && Poly.size() > 2;
    const size_t N = Close ? Poly.size() : Poly.size() - 1;
    for (size_t I = 0; I < N && Poly.size() > 1; ++I) {
      const TPoint &A = Poly[I], &B = Poly[(I + 1) % Poly.size()];
      Sum += std::hypot((double(B.X) - A.X) * UX, (double(B.Y) - A.Y) * UY);
    }
  }
  return Sum;
}

QString FormatFixed(double Value, int Precision, int Digits) {
  if (!std::isfinite(Value))
    return QStringLiteral("0");
  Digits = std::clamp(Digits, 0, 18);
  // Precision caps the significant digits, as a fixed-point format does.
  const double Mag = Value == 0 ? 0 : std::floor(std::log10(std::abs(Value))) + 1;
  if (Precision > 0 && Mag + Digits > Precision)
    Digits = std::max(0, Precision - int(Mag));
  return QString::number(Value, 'f', Digits);
}
