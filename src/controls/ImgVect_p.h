#pragma once
// Internals of TImgVect's drawing: where and how one object is drawn.

#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPen>
#include <QRectF>

#include "controls/ImgVect.h"
#include "imagecore/PxDefs.h"

class QPainter;
class TPxBitmap;
class TPxTextEngine;

struct TVectDrawContext {
  TImgVect *View = nullptr;
  QImage *Target = nullptr; // what P paints on: the target, a work bitmap or an alpha mask
  bool OnView = false;      // bitmap to client mapping through the view
  double Z = 1;             // zoom factor times F
  int F = 1;                // supersampling
  int OX = 0, OY = 0;       // origin of Target in output coordinates
  bool AlphaPass = false;   // colours become the grey of the object's transparency
  bool Plain = false;       // plain renderer: polylines mask, pictures blend onto Target
  bool AntiAlias = false;
  bool FirstOfTwo = false;
  bool PaintTextBoxBack = true;
  bool Dragging = false; // pictures stretch without a filter
  TPxBitmap *Work = nullptr; // compositing: pictures stretch into it with their alpha
  TBitmap *PlainTarget = nullptr; // plain renderer: pictures blend onto it
  std::mutex *PictureLock = nullptr; // held while a picture is read, where several threads draw

  // Output coordinates of bitmap coordinates (on Target).
  int X(int BX) const;
  int Y(int BY) const;
  QColor Col(const TVectObject &O, TColor C) const;
  int PenWidth(const TVectObject &O) const;
  QPen Pen(const TVectObject &O, int Width) const;
};

// An object's composited contribution on the view (premultiplied, at its place in the back
// buffer), reused while its key (the record, the view's settings, the clipped area) holds.
struct TVectRenderCache {
  struct TEntry {
    TVectObject Record;
    QByteArray Params;
    QImage Image;
    QRect Placed;     // where it went on the back buffer
    QRectF ImageArea; // the bitmap area Image covers
    int Used = 0;
  };
  std::unordered_map<int, TEntry> Entries;
  int Generation = 0;
};

// An object whose cached image is missing or out of date, and what it is made from.
struct TVectCacheJob {
  int H;
  TVectDrawContext C;
  QRect Area, Est;
  QByteArray Key;
  QImage Image;
  bool HadImage = false; // an older image of it can stand in meanwhile
};

// Drawn at twice the size when anti-aliased: every kind whose edges are not axis-aligned.
bool VectSupersampled(const TVectObject &O);
// The work bitmap blended at W x H onto black and onto white: the difference is the coverage,
// the black result the premultiplied colour.
QImage VectPremultiplied(TPxBitmap &Work, int W, int H, TResampleFilter Filter);
// The area an object's composition covers on a TW x TH target (output pixels at F times the
// target's scale): what it touches (Est) with its shadow's margin, in whole target pixels.
QRect VectCompositionArea(const TVectObject &O, const QRect &Est, int F, int TW, int TH);

// Records that draw alike: every field but the drawing caches and the drag start.
bool SameDrawing(const TVectObject &A, const TVectObject &B);

// Draws O by the per-kind rules; false when nothing was drawn.
bool DrawVectObject(TVectDrawContext &C, QPainter &P, TVectObject &O, int Handle);
// The output box O may touch (margins for pens, heads and texts), before clipping.
QRect EstimateOutputBox(const TVectDrawContext &C, const TVectObject &O);
Qt::PenStyle QtPenStyle(uint8_t Style);
Qt::BrushStyle QtBrushStyle(uint8_t Style);
// The Qt font of a logical font at zoom Z; a height of 0 takes BoxHeight.
QFont QtFontOf(const TLogFont &F, double Z, int BoxHeight);
// A text box's font, colours, border and layout settings, for drawing it and for its editor.
void SetupTextBoxEngine(TPxTextEngine &E, const TVectObject &O, const TLogFont &LF, double Z);
TLogFont LogFontOf(const TFont &F);
// A polyline's vertices mapped from its PointsBox onto its box (bitmap pixels).
std::vector<TPoint> MappedPolylinePoints(const TVectObject &O);
// The grips of O on the view: grip number (1, 2, 4..9; angles 3) and client point.
std::vector<std::pair<int, QPoint>> VectGripPoints(const TImgVect *View, const TVectObject &O);
