#pragma once
// Bit-row and platform-bitmap row routines shared by the pixel container, the masks and the
// format writers. Bits are numbered from the most significant bit of byte 0.

#include <cstdint>
#include <memory>

class TBitmap;
class TPxBitmap;

inline bool IsBitSet(const uint8_t *Row, int64_t N) {
  return (Row[N >> 3] & (0x80 >> (N & 7))) != 0;
}
inline void WriteBit(uint8_t *Row, int64_t N, bool Value) {
  const uint8_t M = static_cast<uint8_t>(0x80 >> (N & 7));
  Row[N >> 3] = static_cast<uint8_t>(Value ? (Row[N >> 3] | M) : (Row[N >> 3] & ~M));
}

// Copies Count bits from bit SourceBit of Source to bit DestBit of Destination, leaving the
// destination bits around the run as they were. Nothing for Count < 1 or a negative offset; the
// run is cut to the DestSize bytes of Destination.
void CopyBitRun(uint8_t *Destination, const uint8_t *Source, int64_t DestBit, int64_t DestSize, int64_t Count,
                int64_t SourceBit);

// Target takes Source's size, pixel format, colour table and rows; an empty Source leaves Target
// 1 x 1 in Source's format.
void CopyBitmapScanlines(TBitmap *Source, TBitmap *Target);
std::unique_ptr<TBitmap> CopyTBitmap(TBitmap *Source);

// Same size, alpha channel on both or neither, identical rows and alpha rows.
bool SameBitmapPixels(TPxBitmap *A, TPxBitmap *B);
