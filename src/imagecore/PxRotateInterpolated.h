#pragma once
// Rotation by inverse mapping about the centre with bilinear (Quality 1) or bicubic (Quality 2)
// sampling, onto a canvas just large enough for the image framed by 3 background pixels, that
// frame then trimmed (at least 1 x 1 remains). Other qualities leave the new canvas black.
// Positive angles turn counter-clockwise on screen. The bitmap's own alpha channel is not turned
// (it is cut or grown to the new size).

#include <cstdint>

#include "imagecore/PxDefs.h"
#include "platform/base/Colors.h"

class QObject;
class TPxBitmap;

// pxRGB24 only. Progress Trunc(j x 100 / TH) after each row of the untrimmed target.
void RotateInterpolated24(TPxBitmap *Bitmap, TColor BackgroundColor, int Quality, QObject *Sender,
                          const TPxProgressEvent &OnProgress, double Angle);
// One byte per pixel (px8Gray, px8Palette); no progress.
void RotateInterpolated8(TPxBitmap *Bitmap, uint8_t BackgroundByte, int Quality, double Angle);
