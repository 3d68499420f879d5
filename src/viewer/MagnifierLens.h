#pragma once
// The lens's arithmetic, free of widgets: the scale of its source image, the block one paint
// copies and the copy itself.

#include <cmath>

class QPainter;
class TPxBitmap;

// The lens's rounding: to the nearest integer, halves to even.
inline int LensRound(double V) {
  return static_cast<int>(std::lrint(V));
}

// The scale of the magnifier's source for a Width x Height image: 1 from 6,000,000 pixels or
// with factor 1, 1.5 from 3,000,000, else the factor; 1.5 becomes 1 when the view shows the
// image at 66.67 % (Zoom) or less.
double MagnifierScale(int Width, int Height, double Factor, double Zoom);

// The block a paint copies, unstretched, from the source scaled by Scale into the box.
struct TLensBlock {
  int SrcX = 0, SrcY = 0, DstX = 0, DstY = 0, Width = 0, Height = 0;
};

// BoxW x BoxH: the paint box; (BX, BY): the bitmap point under the lens's anchor;
// ImageW x ImageH: the unscaled image; FX, FY: the anchor (0.5 for a fixed lens, the mouse's
// relative position in the view for the full-view lens, FullView set).
TLensBlock MagnifierLensBlock(double Scale, int BoxW, int BoxH, int BX, int BY, int ImageW, int ImageH,
                              bool FullView, double FX, double FY);

// Draws Block of Source (any pixel format) at its destination, unstretched; the block is first
// clipped to the source.
void PaintLensBlock(QPainter &Painter, TPxBitmap *Source, TLensBlock Block);
