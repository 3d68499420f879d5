#pragma once
// The magic wand of the image view: from a clicked pixel, the 4-connected region of pixels whose
// red, green and blue each differ from the clicked pixel's by at most Tolerance (any pixel
// format, read as colours), as an outline along pixel edges, as pixels of a selection mask, or
// (SelectColor) every such pixel of the image. A click outside the image does nothing.
// Errors: EOutOfMemory.

#include <vector>

#include "platform/base/Types.h"

class TPxBitmap;
class TPxMask;

// The region's outline: corners of pixels in image coordinates (a pixel's right edge at its
// column + 1), one point per change of direction, clockwise from the top-left. Grow first
// widens the region by one pixel inside its bounding box. Empty outside the image.
std::vector<TPoint> MagicWandOutline(TPxBitmap *Bitmap, int X, int Y, int Tolerance, bool Grow);
// Mask := Value on the region (Grow: also on the 3 x 3 neighbours of its pixels, within the
// image).
void MagicWandFillMask(TPxBitmap *Bitmap, int X, int Y, int Value, TPxMask *Mask, int Tolerance, bool Grow);
// Mask := Value on every pixel of the image that matches pixel (X, Y), connected or not.
void MagicWandSelectColor(TPxBitmap *Bitmap, int X, int Y, int Value, TPxMask *Mask, int Tolerance);

inline TPoint AddPoint(const TPoint &A, const TPoint &B) {
  return TPoint(A.X + B.X, A.Y + B.Y);
}
inline TPoint SubtractPoint(const TPoint &A, const TPoint &B) {
  return TPoint(A.X - B.X, A.Y - B.Y);
}
