#pragma once
// Shared helpers of the TPxBitmap implementation files.

#include <cstdint>
#include <cstring>

#include "imagecore/PxBitRows.h"
#include "imagecore/PxDefs.h"

// Bytes per pixel of the byte-addressed formats (0 for px1Bit and pxNoFormat).
constexpr int PxBytesPerPixel(TPxPixelFormatId Format) {
  switch (Format) {
  case px8Palette:
  case px8Gray: return 1;
  case px16Gray: return 2;
  case pxRGB24: return 3;
  case px32f:
  case pxCMYK: return 4;
  case pxRGB48: return 6;
  default: return 0;
  }
}

enum TPixelFormat : uint8_t;
// Depth of a platform bitmap holding px1Bit, px8Palette, px8Gray or pxRGB24 pixels.
TPixelFormat TBitmapFormatOf(TPxPixelFormatId Format);

// Unaligned loads and stores of pixel values inside rows.
template <typename T> inline T PxLoad(const uint8_t *P) {
  T V;
  std::memcpy(&V, P, sizeof(T));
  return V;
}
template <typename T> inline void PxStore(uint8_t *P, const T &V) {
  std::memcpy(P, &V, sizeof(T));
}
