#pragma once
// Bits, bytes and numbers of the image core: row lengths, bit-field masks, byte order, powers
// and locale-proof number texts.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <QString>

// Bytes per row of Width pixels of BitCount bits, rows aligned to Align bits (32 for every
// bitmap, mask and cache). 64-bit so callers can refuse rows that do not fit 32 bits.
int64_t CalcRowLen(int64_t Width, int BitCount, int Align = 32);
// Bits per pixel of a platform pixel format value (1..7 give 1, 4, 8, 15, 16, 24, 32; the high
// bit of the value is ignored), 0 otherwise.
int VclPixelFormatBits(int Format);
int64_t VclRowLen(int64_t Width, int Format);

// Consecutive set bits from the lowest set bit (bit-field colour masks).
int MaskBitWidth(uint32_t Mask);
// -1 for 0; the index of a single set bit; with several, one above the highest set bit.
int MaskTopBit(uint32_t Mask);

void ReverseBitsInByte(uint8_t &B);
void ReverseBits32(uint32_t &V);
constexpr uint16_t SwapWord(uint16_t V) {
  return static_cast<uint16_t>((V >> 8) | (V << 8));
}
constexpr uint32_t SwapDWord(uint32_t V) {
  return (V >> 24) | ((V >> 8) & 0xFF00u) | ((V << 8) & 0xFF0000u) | (V << 24);
}
constexpr uint16_t SwapWordIf(uint16_t V, bool Swap) {
  return Swap ? SwapWord(V) : V;
}
constexpr uint32_t SwapDWordIf(uint32_t V, bool Swap) {
  return Swap ? SwapDWord(V) : V;
}

// Base to an integer power by repeated squaring; negative exponents give the reciprocal.
double IntPower(double Base, int Exponent);
// 1 for exponent 0, 0 for base 0 with a positive exponent, IntPower for integral exponents,
// else e^(Exponent * ln Base).
double RaisePower(double Base, double Exponent);
// 0 <= V <= 2^51 rounded to the nearest integer, ties to even, as std::nearbyint in the default
// rounding mode, without a library call: the sum has no bits left for a fraction.
inline double RoundHalfEvenSmall(double V) {
  constexpr double Shift = 6755399441055744.0; // 1.5 x 2^52
  return (V + Shift) - Shift;
}
// V rounded to the nearest integer, ties to even, and clamped to 0..255 (0 for NaN): a channel
// value. Clamping first rounds alike, 0 and 255 being integers.
inline uint8_t RoundByte(double V) {
  if (std::isnan(V))
    return 0;
  return static_cast<uint8_t>(RoundHalfEvenSmall(std::clamp(V, 0.0, 255.0)));
}
// The largest integer not above X (saturated to the 32-bit range).
int FloorInt(double X);

template <typename T> constexpr T IIf(bool Flag, const T &A, const T &B) {
  return Flag ? A : B;
}

// X with 15 significant digits and "." as the decimal point, whatever the locale.
QString FloatToDotText(double X);
// Text read as a number with the user's locale; when that fails, with "." as the decimal point
// (a "," read as "."); Default when neither works.
double StrToFloatAnySep(const QString &Text, double Default);

// Trunc of a double saturated to the 32-bit range (0 for NaN): colour values and fill values
// arrive as doubles.
int32_t TruncToInt32(double Value);
