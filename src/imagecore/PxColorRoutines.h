#pragma once
// Small colour routines shared by the format writers and the processing engine: the grey level
// of a colour and the detection of two-colour images.

#include <cstdint>
#include <memory>

#include "imagecore/PxDefs.h"

class TPxBitmap;

// Grey of a colour packed red << 16 | green << 8 | blue: (R * 21 + G * 71 + B * 8) div 100.
int PixelToGray(uint32_t Colour);

// A px1Bit copy of an image that holds exactly two colours, bit 0 for the darker one (Colour1)
// and bit 1 for the other (Colour2); equal greys keep the order of appearance. None for images
// of one colour or of more than two. Any pixel format.
std::unique_ptr<TPxBitmap> TwoColorBitmapToMono(TPxBitmap *Bitmap, TPxPixelBGR24 &Colour1,
                                                TPxPixelBGR24 &Colour2);
