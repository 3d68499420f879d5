#pragma once
// Alpha routines of the format writers: formats without alpha test for transparency and then
// flatten the image over their background colour.

#include "platform/base/Colors.h"

class TPxBitmap;

// True when a pxRGB24 bitmap has an alpha channel with a value other than 255 (every row is
// scanned).
bool AlphaHasTransparency(TPxBitmap *Bitmap);
// Blends a pxRGB24 image over Colour by its alpha (c = (c * a + k * (255 - a)) / 255, rounded:
// alpha 255 keeps the pixel, alpha 0 gives the colour), then removes the alpha channel (any
// format). Nothing without an alpha channel.
void FlattenAlphaOnColor(TPxBitmap *Bitmap, TColor Colour);
// The same blend under the name the border and image routines use.
inline void BlendAlphaOntoColor(TPxBitmap *Bitmap, TColor Colour) {
  FlattenAlphaOnColor(Bitmap, Colour);
}
// Makes the four corners transparent outside quarter curves (cubic Bezier curves of RadiusX +
// RadiusY points) of the given radii, then recomputes the alpha's Full flag. Nothing when the
// bitmap is empty or a radius is 0 or below. Any pixel format.
void CurveCorners(TPxBitmap *Bitmap, int RadiusX, int RadiusY);
