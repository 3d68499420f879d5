#pragma once
// Geometry of the image core and the draw board: bounds, angles, fitting, hit tests, distances,
// snapping and Bezier points. Rectangles here are inclusive (X1, Y1)-(X2, Y2) corners.

#include "platform/base/Types.h"

// Widens R (inclusive corners Left, Top, Right, Bottom) so that it contains (X, Y).
void ExtendBounds(TRect &R, int X, int Y);
// The arc cosine in radians as ArcTan2(sqrt(1 - X^2), X): 0 for 1, pi for -1.
double ArcCosine(double X);
// Angle between P1->P2 and P2->P3; 0 when either is a point.
double AngleBetweenSegments(int X1, int Y1, int X2, int Y2, int X3, int Y3);
// Largest size of the same aspect within MaxWidth x MaxHeight (truncated, at least 1; small
// images are enlarged); nothing when Width or Height is 0.
void FitKeepingAspect(int Width, int Height, int MaxWidth, int MaxHeight, int &NewWidth, int &NewHeight);

bool IsPointInRect(int X, int Y, int Left, int Top, int Right, int Bottom);
bool PointInNormalizedRect(int X, int Y, int X1, int Y1, int X2, int Y2);
// 1 when the box spanned by (X1, Y1) and (X2, Y2) meets the rectangle, else 0.
int BoxesOverlap(int X1, int Y1, int X2, int Y2, int Left, int Top, int Right, int Bottom);
// 2: both points inside; 1: the box crosses the rectangle; 0 otherwise.
int ClassifyBoxInRect(int Left, int Top, int Right, int Bottom, int X1, int Y1, int X2, int Y2);

double PointDistance(int X1, int Y1, int X2, int Y2);
double DistanceToLine(int X, int Y, int X1, int Y1, int X2, int Y2);
// Distance to the segment; 1000000 when an end point lies more than 45000 away in x or y.
double DistanceToSegment(int X, int Y, int X1, int Y1, int X2, int Y2);
// Smallest segment distance of the polyline mapped to the screen; 1000000 for fewer than 2 points.
double DistanceToPolyline(int X, int Y, const TPoint *Points, int N, int OriginX, int OriginY, int OffsetX,
                          int OffsetY, double ZoomX, double ZoomY);
// Snaps (X, Y) to a vertical, horizontal or 45-degree line from the anchor (AX, AY).
void SnapTo45Degrees(int AX, int AY, int &X, int &Y);
// N points of the cubic Bezier curve at t = 1/N .. 1 (the start point is not produced).
void BezierPoints(const TPoint &P0, const TPoint &P1, const TPoint &P2, const TPoint &P3, TPoint *Points,
                  int N);

// Round half to even, as the image core rounds.
int RoundHalfEven(double X);
