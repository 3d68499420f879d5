#pragma once
// Helpers shared by the resampling units.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "imagecore/PxBitRows.h"
#include "imagecore/PxDefs.h"

class QObject;
class TPxBitmap;

// The part of a source bitmap a resampler reads in place: columns X .. X + W - 1 of rows
// Y .. Y + H - 1, resampled as a W x H image of its own (edges reflect and clamp inside it, as
// for a copy of the part).
struct TSourcePart {
  TPxBitmap *Bitmap = nullptr;
  int X = 0, Y = 0, W = 0, H = 0;
};
TSourcePart WholeImage(TPxBitmap *Bitmap);

// The resamplers on parts; source formats and filters as their whole-image forms (Resample.h).
void ResampleRGB24Part(const TSourcePart &Source, TPxBitmap *Dest, TResampleFilter Filter, QObject *Sender,
                       const TPxProgressEvent &OnProgress);
void Resample1BitPart(const TSourcePart &Source, TPxBitmap *Dest, TResampleFilter Filter);
void ResampleGray8Part(const TSourcePart &Source, TPxBitmap *Dest, TResampleFilter Filter);
// The fast linear path of a px8Gray, pxRGB24 or px1Bit part into a Dest of DestFormat (1-bit
// into grey pxRGB24, through BoxReduce1BitPart when reducing both ways); a part of Dest's size is
// assigned to Dest instead, whatever its format.
void FastResamplePart(const TSourcePart &Source, TPxBitmap *Dest, TPxPixelFormatId DestFormat,
                      QObject *Sender, const TPxProgressEvent &OnProgress);
void AreaResamplePart(const TSourcePart &Source, TPxBitmap *Dest, bool Cubic, QObject *Sender,
                      const TPxProgressEvent &OnProgress);
void ProjectResamplePart(const TSourcePart &Source, TPxBitmap *Dest, bool WhiteOnBlack, QObject *Sender,
                         const TPxProgressEvent &OnProgress);
// A pxRGB24 part reduced by whole blocks of KX x KY pixels into Dest, allocated here at
// ceil(W / KX) x ceil(H / KY): each pixel the rounded mean of its block (the right and bottom
// blocks may be narrower).
void BoxReduceRGB24Part(const TSourcePart &Source, int KX, int KY, TPxBitmap *Dest);
// X1..X2, Y1..Y2 inclusive, inside the part and clamped to it.
void BoxReduce1BitPart(const TSourcePart &Source, int X1, int Y1, int X2, int Y2, TPxBitmap *Dest);

inline uint8_t ClampByte(int V) {
  return static_cast<uint8_t>(std::clamp(V, 0, 255));
}

// Sum / Divisor (C++ division, toward zero) clamped to 0..255, without dividing where the
// divisor allows (0 < Divisor < 2^16): the sum clamped to 0 .. 255 * Divisor is below 2^24, so it,
// the divisor and every product of a quotient and the divisor are exact floats; the float
// quotient is then off by at most one, and the exact remainder says which way. The loop over a
// fixed number of sums becomes vector code. Other divisors divide.
class TByteDivider {
public:
  explicit TByteDivider(int32_t Divisor = 1)
      : FDivisor(Divisor), FLimit(Divisor > 0 && Divisor < 65536 ? 255 * Divisor : 0), FFloat(float(Divisor)),
        FReciprocal(1.0f / float(Divisor)) {}
  uint8_t operator()(int32_t Sum) const {
    if (!FLimit)
      return static_cast<uint8_t>(std::clamp(Sum / FDivisor, 0, 255));
    return Quotient(Sum);
  }
  // Out[I] = (*this)(Sums[I]) for I < Count (a constant count gives vector code).
  template <int Count>
  [[gnu::always_inline]] void Run(const int32_t *__restrict Sums, uint8_t *__restrict Out) const {
    if (!FLimit) {
      for (int I = 0; I < Count; ++I)
        Out[I] = (*this)(Sums[I]);
      return;
    }
    // The members as locals: stores to Out could otherwise change them for all the compiler knows.
    const int32_t Limit = FLimit;
    const float Divisor = FFloat, Reciprocal = FReciprocal;
    for (int I = 0; I < Count; ++I)
      Out[I] = Quotient(Sums[I], Limit, Divisor, Reciprocal);
  }

private:
  [[gnu::always_inline]] static uint8_t Quotient(int32_t Sum, int32_t Limit, float Divisor,
                                                 float Reciprocal) {
    const float F = float(std::min(std::max(Sum, 0), Limit));
    const int32_t Q = int32_t(F * Reciprocal);
    const float Rest = F - float(Q) * Divisor;
    const int32_t Up = Rest >= Divisor ? 1 : 0;
    const int32_t Down = Rest < 0.0f ? 1 : 0;
    return static_cast<uint8_t>(Q + Up - Down);
  }
  uint8_t Quotient(int32_t Sum) const { return Quotient(Sum, FLimit, FFloat, FReciprocal); }

  int32_t FDivisor;
  int32_t FLimit;
  float FFloat;
  float FReciprocal;
};

inline void ReportProgress(const TPxProgressEvent &OnProgress, QObject *Sender, int Percent) {
  if (OnProgress)
    OnProgress(Sender, Percent);
}

// Count bits of a 1-bit row from bit First as bytes 255 (set) and 0 (clear).
inline void ExpandBitsToBytes(const uint8_t *Row, int First, uint8_t *Out, int Count) {
  for (int X = 0; X < Count; ++X)
    Out[X] = IsBitSet(Row, First + X) ? 255 : 0;
}

// Fixed-point interpolation with a 17-bit fraction F: the value between A and B, always
// between them (the shift floors).
inline int Interpolate17(int A, int B, int F) {
  return A + (((B - A) * F) >> 17);
}
