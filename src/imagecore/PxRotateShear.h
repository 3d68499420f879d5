#pragma once
// The three-shear rotator: quarter turns bring the angle into -45..45 degrees, then rows, columns
// and rows again are sheared with 12-bit fixed-point weights (AntiAlias) or copied, onto a
// canvas that grows to hold the result; new area in the background. Positive angles turn
// counter-clockwise as seen on screen. The bitmap's own alpha channel is not turned (it is cut or
// grown to the new size). Progress after each row or column (Trunc(done x 100 / (H + W1 + H2)))
// when assigned.

#include <cstdint>

#include "imagecore/PxDefs.h"

class QObject;
class TPxBitmap;

// pxRGB24; a px1Bit bitmap goes to RotateMono (white background when red, green and blue of
// Background are all non-zero); other formats: nothing.
void RotateShear24(TPxBitmap *Bitmap, bool AntiAlias, const TPxPixelBGR24 &Background, double Angle,
                   QObject *Sender = nullptr, const TPxProgressEvent &OnProgress = {});
// The same for one byte per pixel (px8Gray, px8Palette); other formats: nothing.
void RotateShear8(TPxBitmap *Bitmap, bool AntiAlias, uint8_t Background, double Angle,
                  QObject *Sender = nullptr, const TPxProgressEvent &OnProgress = {});
// One channel of the shears' blend: clamp(Round((P x C + Q x (4096 - C) + 2048) / 4096)), halves
// to even.
uint8_t ShearBlend(int P, int Q, int C);
