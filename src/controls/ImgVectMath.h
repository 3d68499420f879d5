#pragma once
// Pure measures of the vector layer: arrowheads, zoomed pen widths, angles, lengths and areas,
// and the fixed-point texts of measurements.

#include <vector>

#include <QString>

#include "platform/base/Types.h"

struct TArrowhead {
  int HalfWidth = 0; // each side of the line
  int Corner = 0;    // the corners' distance back from the tip
  int Notch = 0;     // the notch's distance back from the tip
};
// By the stored pen width (below 1 counts as 1), each size times Z and truncated.
TArrowhead ArrowheadSizes(int PenWidth, double Z);
// With ZoomWidth the smallest integer not below max(PenWidth x Z, 1), else PenWidth.
int ZoomedPenWidth(int PenWidth, double Z, bool ZoomWidth);
// The standard counter-clockwise test of A, B, C: 1, -1 or 0.
int CcwTest(const TPoint &A, const TPoint &B, const TPoint &C);
// The angle at V between the arms to A and B in degrees (law of cosines, a side of length 0
// counts as 1); 360 minus it when CcwTest(A, V, B) is -1.
double AngleAtVertex(const TPoint &A, const TPoint &V, const TPoint &B);
// The length of the segment P1-P2 from its extents, each plus one, in units of UX x UY.
double DimensionLength(const TPoint &P1, const TPoint &P2, double UX, double UY);
// Polygons of the view's selection (points with X 1048575 separate them), each closed.
double PolygonsArea(const std::vector<TPoint> &Points, double UX, double UY);
// Outline length of the polygons; Open leaves the last polygon unclosed.
double PolygonsLength(const std::vector<TPoint> &Points, double UX, double UY, bool CloseLast);
// Value with Digits digits after the point (at most Precision significant digits), "." always.
QString FormatFixed(double Value, int Precision, int Digits);
