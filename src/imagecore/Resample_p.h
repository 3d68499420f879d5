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
