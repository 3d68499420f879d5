#pragma once
// Per-pixel colour formulas shared by the pixel container, the renderers and the colour-run
// converter: the complemented CMYK of pxCMYK and the CIE L*a*b* byte encoding.

#include <cstdint>

#include "imagecore/PxDefs.h"

// pxCMYK value (bytes 255 - C, 255 - M, 255 - Y, 255 - K, first byte lowest) to a BGR pixel:
// red = c * k / 255, green = m * k / 255, blue = y * k / 255.
TPxPixelBGR24 CMYKToBGR(uint32_t CMYK);
// Red, green, blue packed as red * 65536 + green * 256 + blue to a pxCMYK value: k = max of the
// channels (1 when 0), bytes red * 255 / k, green * 255 / k, blue * 255 / k and k.
uint32_t BGRToCMYK(int32_t RGB);
// The same for a BGR pixel.
inline uint32_t PixelToCMYK(const TPxPixelBGR24 &P) {
  return BGRToCMYK((P.r << 16) | (P.g << 8) | P.b);
}

struct TPxLab {
  uint8_t L = 0;
  int8_t a = 0;
  int8_t b = 0;
};

// CIE L*a*b* of an sRGB colour (D65 white) as TIFF stores it: L* 0..100 scaled to 0..255, a*
// and b* as signed bytes. LabToRGB is its inverse (within rounding).
TPxLab RGBToLab(const TPxPixelBGR24 &Color);
TPxPixelBGR24 LabToRGB(const TPxLab &Lab);
