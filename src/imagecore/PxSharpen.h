#pragma once
// Unsharp masking against a local mean, over the rectangle X1..X2 - 1, Y1..Y2 - 1 of a pxRGB24
// bitmap (other formats: nothing). The mean of a pixel is the truncated mean of the
// Neighbourhood x Neighbourhood window around it (cut at the image edges) without the pixel's
// own row and column (0 when nothing is left); each channel becomes
// Clamp(Trunc((value - mean) x Intensity / 10 + value)). Every pixel reads unchanged neighbours.
// Progress Trunc(rows done * 100 / (rows + 0.5)) after each row, only when assigned.

#include "imagecore/PxDefs.h"

class QObject;
class TPxBitmap;

void SharpenRect(TPxBitmap *Bitmap, int X1, int Y1, int X2, int Y2, int Intensity, int Neighbourhood,
                 const TPxProgressEvent &Progress = {}, QObject *Sender = nullptr);
