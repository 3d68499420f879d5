#pragma once
// Nearest-pixel rotation by inverse mapping about the centre, for 1-bit images and one byte per
// pixel (alpha channels of 1-bit images). Every multiple of 90 degrees is a lossless quarter
// turn (alpha channel along); other angles map each target pixel to the nearest source pixel on
// a canvas of Trunc(|W cos| + |H sin|) x Trunc(|W sin| + |H cos|) (at least 1 x 1), with sine
// and cosine truncated to 4 decimals. Positive angles turn counter-clockwise on screen. For
// other angles the bitmap's own alpha channel is not turned (cut or grown to the new size).

#include <cstdint>

#include "imagecore/PxDefs.h"

class QObject;
class TPxBitmap;

// px1Bit only; outside pixels white when WhiteBackground, else black. Progress
// Trunc(row x 100 / H') after each row.
void RotateMono(TPxBitmap *Bitmap, bool WhiteBackground, double Angle, QObject *Sender = nullptr,
                const TPxProgressEvent &OnProgress = {});
// px8Gray and px8Palette only; outside pixels BackgroundByte. No progress.
void RotateNearest8(TPxBitmap *Bitmap, uint8_t BackgroundByte, double Angle);
