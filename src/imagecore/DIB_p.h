#pragma once
// YUV layouts of device-independent bitmaps (four-character codes in biCompression).

#include <cstdint>

class TPxBitmap;

constexpr uint32_t FourCC(char A, char B, char C, char D) {
  return uint32_t(uint8_t(A)) | uint32_t(uint8_t(B)) << 8 | uint32_t(uint8_t(C)) << 16 |
         uint32_t(uint8_t(D)) << 24;
}

// Bytes a W x H image of the code takes; -1 for an unknown code or a size the layout cannot hold
// (planar chroma needs at least one sample per axis).
int64_t YUVRequiredBytes(uint32_t Code, int W, int H);
// Decodes into a pxRGB24 Bitmap of W x H; Data holds YUVRequiredBytes bytes.
void DecodeYUV(uint32_t Code, const uint8_t *Data, int W, int H, TPxBitmap *Bitmap);
