#pragma once
// Row-level conversions shared by the format writers and the pixel container: rows between bit
// depths, 1-bit rows widened to 24-bit, bit inversion and red/blue byte order.

#include <cstdint>

#include "imagecore/PxDefs.h"

class TBitmap;
class TPxBitmap;
class TPxQuantizer;

// Converts one row of Count pixels from SourceBits to DestBits per pixel and returns the bytes
// written ((Count + 7) div 8 for 1 bit, (Count + 1) div 2 for 4, Count for 8, 3 * Count for 24).
// Pairs: equal depths (1, 4, 8, 24) copy; 1 -> 4, 1 -> 8, 4 -> 8 widen the index; 1, 4, 8 -> 24
// take Palette's entry (black for an index outside its PaletteCount entries); 8 -> 1 makes a set
// bit of every non-zero byte; 24 -> 4 and 24 -> 8 take Quantizer->RGBIndex; 32 -> 24 drops the
// fourth byte. Packed destinations are cleared first, so a reused row buffer holds nothing of an
// earlier row. Any other pair (or 24 -> 4/8 without a quantizer) writes nothing and returns 0.
int ConvertScanline(const uint8_t *Source, uint8_t *Destination, int SourceBits, TPxQuantizer *Quantizer,
                    int PaletteCount, const TPxPixelBGR24 *Palette, int Count, int DestBits);

// Count pixels of a 1-bit row (most significant bit first) as 3-byte pixels: 0, 0, 0 for a clear
// bit, 255, 255, 255 for a set one.
void ExpandBitsToRGB24(const uint8_t *Source, uint8_t *Destination, int Count);
// A px1Bit Source into Target, allocated at the same size as pxRGB24. Other formats: nothing.
void ExpandMonoBitmap(TPxBitmap *Source, TPxBitmap *Target);
// The same for platform bitmaps: Target becomes 1 x 1 at 24 bits, then Source's size. A Source
// that is not 1-bit: nothing.
void ExpandMonoTBitmap(TBitmap *Source, TBitmap *Target);
// Every bit of every row (alignment bytes included) inverted.
void InvertBitmapBits(TPxBitmap *Bitmap);

// Exchange the first and third byte of Count 3-byte pixels (RGB to BGR and back).
void SwapRedBlue(uint8_t *Pixels, int Count);
void SwapRedBlueRecords(TPxPixelBGR24 *Pixels, int Count);
// Copies Count 3-byte pixels from Source to Destination, swapping the first and third bytes.
void CopySwapRedBlue(uint8_t *Destination, const uint8_t *Source, int Count);
