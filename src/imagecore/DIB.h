#pragma once
// Packed device-independent bitmaps (a 40-byte BITMAPINFOHEADER, a colour table, pixel rows or
// YUV data), the image block of the clipboard, as byte buffers.
// Reading checks every size, count and offset against the block (64-bit arithmetic) before
// anything is written; a block that does not hold what its header claims leaves the bitmap as
// it was.

#include <cstdint>

#include <QByteArray>

class TPxBitmap;
class TPxDibbitmap;

// Size of the file header of a .bmp file ("BM", file size, two reserved words, pixel offset).
constexpr int BitmapFileHeaderSize = 14;

// The block of the rectangle X1..X2 - 1, Y1..Y2 - 1 (Y2 = 0: the height, X2 = 0: the width;
// clipped to the image) at 1 bit (px1Bit), 8 bits (px8Gray with a grey table, px8Palette) or 24
// bits (every other format, converted): header, colour table, rows bottom-up, 4 spare zero
// bytes. ScreenPixelsPerInch 1..999 gives the resolution fields (pixels per metre), else 0.
QByteArray BitmapToDIB(TPxBitmap *Bitmap, int X1, int Y1, int Y2, int X2, int ScreenPixelsPerInch);

// Decodes a block into Bitmap: px1Bit for 1 bit per pixel, else pxRGB24. Uncompressed 1, 4, 8,
// 16, 24 and 32 bits, bit fields (16 and 32 bits) and the YUV codes I420, IYUV, YV12, YVU9,
// YUY2, YUNV, YVYU, UYVY, UYNV, cyuv, IYU1, IYU2, Y41P, Y211 and CLJR; rows bottom-up, or
// top-down for a negative height. PixelData (PixelLength bytes), when given, holds the pixels in
// place of what follows the header and colour table. Returns biBitCount (0 when Length cannot
// hold a header); Decoded tells whether the bitmap was filled (false for run-length and unknown
// layouts and for blocks too short for their header's claims).
int DIBToBitmap(const uint8_t *Block, int64_t Length, TPxBitmap *Bitmap, bool *Decoded = nullptr,
                const uint8_t *PixelData = nullptr, int64_t PixelLength = 0);
// One row of Width pixels of 1, 4, 8, 16, 24 or 32 bits (Source) as B, G, R bytes (Dest).
// Indexes look up Table (EntrySize bytes B, G, R per entry; black past TableEntries); 16-bit
// pixels take the three channel masks (red, green, blue), as do 32-bit pixels when a mask is set
// (else B, G, R and a dropped fourth byte).
struct TDIBRowLayout {
  int Bits = 0;
  const uint8_t *Table = nullptr;
  int64_t TableEntries = 0;
  int EntrySize = 4;
  uint32_t Masks[3] = {};
};
void DecodeDIBRow(const TDIBRowLayout &L, const uint8_t *Source, uint8_t *Dest, int Width);
// The bits of Value under a channel mask as 8 bits: wider fields keep their top 8 bits, narrower
// ones repeat their bits to fill 8 (5 bits: v << 3 | v >> 2); 0 for an empty mask.
uint8_t DIBMaskField(uint32_t Value, uint32_t Mask);

// The same into a TPxDibbitmap: 1 bit per pixel for 1-bit blocks, else 24.
int DIBToDibBitmap(const uint8_t *Block, int64_t Length, TPxDibbitmap *DibBitmap, bool *Decoded = nullptr,
                   const uint8_t *PixelData = nullptr, int64_t PixelLength = 0);

// A .bmp file (file header + block) as the clipboard's "image/bmp" carries it; nothing when the
// block is shorter than a header.
QByteArray DIBToBMPFile(const QByteArray &Block);
// Decodes a .bmp file through DIBToBitmap, taking the pixels at its pixel offset (which must lie
// after the header and colour table and inside the file). False, Bitmap untouched, otherwise.
bool BMPFileToBitmap(const QByteArray &File, TPxBitmap *Bitmap);
