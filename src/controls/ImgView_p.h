#pragma once
// Internals shared by the TImgView units: the state of a mouse drag.

#include <vector>

#include "controls/ImgView.h"

struct TImgView::TDrag {
  enum TKind { dkNone, dkPan, dkSelect, dkEllipse, dkPolygon, dkSelectZoom, dkMove, dkGrip, dkNavigator, dkLayer };
  TKind Kind = dkNone;
  TMouseButton Button = mbLeft;
  int StartX = 0, StartY = 0;         // client point of the press
  int StartViewX = 0, StartViewY = 0; // view position at the press
  int BmpX = 0, BmpY = 0;             // bitmap point of the press
  int Grip = 0;                       // 1..8 clockwise from the top-left corner
  int Layer = 0, LayerX = 0, LayerY = 0; // the dragged layer and its position at the press
  TRect StartBox;                     // the selection's rectangle at the press
  std::vector<TPoint> StartPoints;    // and its outline
  std::vector<TPoint> Polygon;        // the free-hand points so far
};

// The bitmap's size (0 x 0 when empty).
int BitmapWidth(TPxBitmap *B);
int BitmapHeight(TPxBitmap *B);
