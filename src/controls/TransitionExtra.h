#pragma once
// The extra-effects table: the names of transition effects 1 to 163 and the drawing of 31 to 163.
// A drawing procedure paints, for a percentage of progress, the new picture (or parts of it) onto
// the frame the engine keeps, by stretching rectangles (copy procedures) or through a clip region
// built from rectangles, rounded rectangles or polygons (region procedures). Shreds and speckles
// draw from the given generator. User-interface thread only.

#include <cstdint>
#include <vector>

#include <QImage>
#include <QPainterPath>

#include "platform/base/Types.h"

class TRandomGenerator;

// What a procedure draws on: the frame (the previous frame, at the first call a copy of the old
// picture), the old picture (read by none), the new picture; all Format_RGB32 of the frame size.
struct TXtraCanvas {
  QImage &Frame;
  const QImage &Start;
  const QImage &End;
  TRandomGenerator &Random;
};

// Percent 0 to 100, Step 1, R the frame rectangle (0, 0, W, H).
using TXtraDraw = void (*)(TXtraCanvas &Canvas, int Percent, int Step, const TRect &R);

struct TEffect {
  const char *Name;
  TXtraDraw Draw; // nullptr for 1 to 30, which the engine draws itself
};

// Row Number (1 to 163) of the table; nullptr for any other number.
const TEffect *TransitionEffectEntry(int Number);

// A x B / C with a 64-bit product, rounded to nearest with halves away from zero; -1 when C is 0.
int MulDiv(int A, int B, int C);

// The measures of a frame at a percentage: W x H the frame, w x h the frame scaled by Percent
// (the longer side first), u the longer side x Step / 90 (0 for frames below 45 pixels).
struct TTransitionSizes {
  int W = 0, H = 0, w = 0, h = 0, u = 0;
};
TTransitionSizes CalcTransitionSizes(const TRect &R, int Step, int Percent);

// ---- Region builders over the frame R. Unions of rectangles are lists of rectangles; polygons
// are paths with the winding fill.

// Row bars 5 pixels high on a 10-pixel pitch of extent RowExtent and kind RowKind (1 from the
// right, 2 from the left, 3 alternately from both sides, 4 left then right, 5 right then left,
// 0 none), and column bars likewise from the bottom, top, both ends...; a bar within Snap pixels
// of its full length is full.
std::vector<TRect> CreateBarsRegion(int RowExtent, int ColExtent, int RowKind, int ColKind, int Snap,
                                    const TRect &R);
// Jittered 5-pixel bands reaching w across (rows) and h down (columns): kind 1 from the right or
// bottom, 2 from the left or top, 3 out from the centre line, 4 in to it, 0 none.
std::vector<TRect> CreateShredRegion(int w, int h, int RowKind, int ColKind, const TRect &R,
                                     TRandomGenerator &Random);
// Solid bands reaching w (rows) or h (columns) with random cells beyond their edge: kind 1 from
// the right or bottom, any other non-zero kind from the left or top.
std::vector<TRect> CreateSpeckleRegion(int w, int h, int RowKind, int ColKind, const TRect &R,
                                       TRandomGenerator &Random);
QPainterPath CreateTriangleRegion(const TPoint &A, const TPoint &B, const TPoint &C);
// The polygon of Centre and Count rim points from StartAngle in steps of (EndAngle - StartAngle)
// / Count; angles in radians, growing clockwise on screen.
QPainterPath CreatePieRegion(const TPoint &Centre, int Radius, int Count, double EndAngle, double StartAngle);
// Turns Points about Centre by Angle (radians, clockwise on screen), rounding to pixels.
void RotatePoints(std::vector<TPoint> &Points, const TPoint &Centre, double Angle);
void SinCos(double Angle, double &Sin, double &Cos);
// A polygon region of Points.
QPainterPath PolygonRegion(const std::vector<TPoint> &Points);

// Stretches SrcRect of Src, first cut to Src's bounds, into Dest of Frame flipped left to right
// (Horizontal) or top to bottom; the flipped destination reaches one pixel past Dest's left (top)
// and right (bottom) edges, as the platform's mirrored stretch does.
void StretchMirrored(QImage &Frame, const TRect &Dest, const QImage &Src, const TRect &SrcRect,
                     bool Horizontal);

// The rows of the table, by the procedure files: {number, row}.
struct TEffectRow {
  int Number;
  TEffect Effect;
};
const std::vector<TEffectRow> &XtraCopyRows();
const std::vector<TEffectRow> &XtraClipRows();
const std::vector<TEffectRow> &XtraShapeRows();
