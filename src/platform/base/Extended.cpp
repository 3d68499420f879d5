/*
 * Converts doubles to and from the ten-byte extended format: eight mantissa bytes, lowest first,
 * then two bytes of sign and exponent. Unlike a double, the mantissa stores its leading 1 bit.
 * Widening keeps finite values exact; narrowing rounds.
 */
#include "Extended.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {
constexpr int ExtBias = 16383;
constexpr int DblBias = 1023;
} // namespace

TExtended80 DoubleToExtended(double Value) {
  const uint64_t Bits = std::bit_cast<uint64_t>(Value);
  const bool Negative = (Bits >> 63) != 0;
  const int Exp = static_cast<int>((Bits >> 52) & 0x7FF);
  uint64_t Frac = Bits & ((uint64_t(1) << 52) - 1);
  uint64_t Mantissa = 0;
  int ExtExp = 0;
  if (Exp == 0x7FF) {
    ExtExp = 0x7FFF;
    Mantissa = (uint64_t(1) << 63) | (Frac << 11);
  } else if (Exp != 0) {
    // Only the bias changes: 1.0 has exponent 1023 here and 16383 in extended.
    ExtExp = Exp - DblBias + ExtBias;
    Mantissa = (uint64_t(1) << 63) | (Frac << 11);
  } else if (Frac != 0) {
    // Subnormal double: normalise, extended has the range for it.
    const int Shift = std::countl_zero(Frac);
    // Moves the highest set bit to bit 63 and lowers the exponent to match: Frac 1 shifts by 63
    // and gives 15309, which is 2^-1074.
    Mantissa = Frac << Shift;
    ExtExp = 1 - DblBias + ExtBias - (Shift - 11);
  }
  TExtended80 R{};
  for (int I = 0; I < 8; ++I)
    R[static_cast<size_t>(I)] = static_cast<uint8_t>(Mantissa >> (8 * I));
  const uint16_t SignExp = static_cast<uint16_t>((Negative ? 0x8000 : 0) | ExtExp);
  R[8] = static_cast<uint8_t>(SignExp & 0xFF);
  R[9] = static_cast<uint8_t>(SignExp >> 8);
  return R;
}

double ExtendedToDouble(const TExtended80 &Bytes) {
  uint64_t Mantissa = 0;
  for (int I = 7; I >= 0; --I)
    Mantissa = (Mantissa << 8) | Bytes[static_cast<size_t>(I)];
  const int SignExp = Bytes[8] | (Bytes[9] << 8);
  const bool Negative = (SignExp & 0x8000) != 0;
  const int Exp = SignExp & 0x7FFF;
  double R;
  if (Exp == 0x7FFF) {
    // Shifts out the leading bit; a remaining fraction means NaN.
    const bool IsNaN = (Mantissa << 1) != 0;
    R = IsNaN ? std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::infinity();
  } else if (Mantissa == 0) {
    R = 0.0;
  } else {
    // Value = Mantissa * 2^(Exp - bias - 63); exponent 0 is the denormal scale of exponent 1.
    const int Scale = (Exp == 0 ? 1 : Exp) - ExtBias - 63;
    // The cast rounds to 53 bits, and ldexp gives infinity for values too large.
    R = std::ldexp(static_cast<double>(Mantissa), Scale);
  }
  return Negative ? -R : R;
}
