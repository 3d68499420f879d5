#pragma once
// The 80-bit extended-precision number of component streams (little-endian: 64-bit mantissa with
// an explicit integer bit, then sign and a 15-bit exponent biased by 16383) and double.

#include <array>
#include <cstdint>

using TExtended80 = std::array<uint8_t, 10>;

// Exact: every double has an extended form.
TExtended80 DoubleToExtended(double Value);
// Rounds to nearest; values beyond double's range become infinities or zeros, NaNs stay NaN.
double ExtendedToDouble(const TExtended80 &Bytes);
