#pragma once
// Hue, saturation and lightness of blue-green-red pixels, all three as reals 0..1.

#include "imagecore/PxDefs.h"

void RGBToHSL(const TPxPixelBGR24 &Color, double &H, double &S, double &L);
// H is wrapped by +-1 once, S and L clamped to 0..1; channels rounded half to even.
TPxPixelBGR24 HSLToRGBPixel(double H, double S, double L);
