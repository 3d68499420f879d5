#pragma once
// Separable Gaussian blur with a 16-bit fixed-point kernel (weights summing to about 65536),
// edges clamped: out = (sum of weight x sample + 32768) shr 16, per channel. Blurs in place; a
// file-stored image is blurred through a memory copy. Errors: EOutOfMemory and the bitmaps' own
// I/O errors.

#include <cstdint>

#include "imagecore/PxDefs.h"

class QObject;
class TPxBitmap;

struct TPxGaussKernel {
  uint32_t Weights[201] = {}; // offsets -100 .. 100
  int Radius = 1;             // every weight beyond it is 0 (1 .. 100)
  uint32_t At(int Offset) const { return Weights[Offset + 100]; }
};
// g(i) = exp(-(i / Sigma)^2 / 2), w(i) = Round(g(i) x 65536 / sum of g); the radius shrinks from
// 100 while both outer weights are 0. Sigma above 0.
TPxGaussKernel MakeGaussKernel(double Sigma);

// A whole px8Gray or pxRGB24 bitmap, rows first, then columns (other formats and Radius <= 0:
// nothing). Progress with T = 100 / (W + H): Trunc(y T) after row y, Trunc((H + x) T) after
// column x.
void BlurBitmap(TPxBitmap *Bitmap, QObject *Sender, const TPxProgressEvent &OnProgress, double Radius);
// The rectangle X1..X2, Y1..Y2 (inclusive, clipped) of a px8Gray bitmap, its edges clamped to the
// rectangle (other formats and Radius <= 0: nothing).
void BlurRect(TPxBitmap *Bitmap, int X1, int Y1, int X2, int Y2, double Radius);
