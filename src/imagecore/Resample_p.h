#pragma once
// Helpers shared by the resampling units.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "imagecore/PxBitRows.h"
#include "imagecore/PxDefs.h"

class QObject;

inline uint8_t ClampByte(int V) {
  return static_cast<uint8_t>(std::clamp(V, 0, 255));
}

// Sum / Divisor (C++ division, toward zero) clamped to 0..255, by a multiply and a shift where
// the divisor allows: for 0 < Sum < 255 * Divisor, with Divisor below 2^16, the 40-bit
// reciprocal rounded up gives the exact quotient (the error Sum * Divisor / 2^40 stays under one
// step of 1 / Divisor). Other divisors divide.
class TByteDivider {
public:
  explicit TByteDivider(int32_t Divisor = 1)
      : FDivisor(Divisor), FLimit(Divisor > 0 && Divisor < 65536 ? 255 * Divisor : 0),
        FMagic(FLimit ? (uint64_t(1) << 40) / uint64_t(Divisor) + 1 : 0) {}
  uint8_t operator()(int32_t Sum) const {
    if (!FLimit)
      return static_cast<uint8_t>(std::clamp(Sum / FDivisor, 0, 255));
    if (Sum <= 0)
      return 0;
    if (Sum >= FLimit)
      return 255;
    return static_cast<uint8_t>((uint64_t(Sum) * FMagic) >> 40);
  }

private:
  int32_t FDivisor;
  int32_t FLimit;
  uint64_t FMagic;
};

inline void ReportProgress(const TPxProgressEvent &OnProgress, QObject *Sender, int Percent) {
  if (OnProgress)
    OnProgress(Sender, Percent);
}

// A 1-bit row as bytes 255 (set) and 0 (clear).
inline void ExpandBitsToBytes(const uint8_t *Row, uint8_t *Out, int Count) {
  for (int X = 0; X < Count; ++X)
    Out[X] = IsBitSet(Row, X) ? 255 : 0;
}

// Fixed-point interpolation with a 17-bit fraction F: the value between A and B, always
// between them (the shift floors).
inline int Interpolate17(int A, int B, int F) {
  return A + (((B - A) * F) >> 17);
}
