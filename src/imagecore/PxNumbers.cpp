/*
 * Turns widths, bit masks, doubles and texts into values the image code can use directly, without
 * shared state apart from one constant lookup table. Bad input mostly yields a fixed result: a row
 * length of 0, a saturated integer or the caller's default. RaisePower hands integral exponents to
 * IntPower, and StrToFloatAnySep falls back on ParseDot.
 */
#include "PxNumbers.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <QLocale>

int64_t CalcRowLen(int64_t Width, int BitCount, int Align) {
  if (Width <= 0 || BitCount <= 0)
    return 0;
  // Rounds up to whole 32-bit units: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8 units,
  // so 32 bytes.
  if (Align == 32)
    return ((Width * BitCount + 31) / 32) * 4;
  if (Align <= 0)
    Align = 8;
  return ((Width * BitCount + Align - 1) / Align) * (Align / 8);
}

int VclPixelFormatBits(int Format) {
  static constexpr int Bits[8] = {0, 1, 4, 8, 15, 16, 24, 32};
  const int F = Format & 0x7F;
  return F >= 1 && F <= 7 ? Bits[F] : 0;
}

int64_t VclRowLen(int64_t Width, int Format) {
  return CalcRowLen(Width, VclPixelFormatBits(Format), 32);
}

int MaskBitWidth(uint32_t Mask) {
  if (Mask == 0)
    return 0;
  while ((Mask & 1) == 0)
    Mask >>= 1;
  int N = 0;
  while (Mask & 1) {
    ++N;
    Mask >>= 1;
  }
  return N;
}

int MaskTopBit(uint32_t Mask) {
  if (Mask == 0)
    return -1;
  int Top = 31;
  while ((Mask & (1u << Top)) == 0)
    --Top;
  // Mask & (Mask - 1) clears the lowest set bit, so 0 means a single bit. 0x0008 gives 3, while
  // 0xF800 has its top bit at 15 and gives 16.
  return (Mask & (Mask - 1)) == 0 ? Top : Top + 1;
}

void ReverseBitsInByte(uint8_t &B) {
  static const auto Table = [] {
    struct T {
      uint8_t V[256];
    } R{};
    for (int I = 0; I < 256; ++I) {
      uint8_t X = 0;
      for (int Bit = 0; Bit < 8; ++Bit)
        if (I & (1 << Bit))
          X = static_cast<uint8_t>(X | (0x80 >> Bit));
      R.V[I] = X;
    }
    return R;
  }();
  B = Table.V[B];
}

void ReverseBits32(uint32_t &V) {
  uint32_t R = 0;
  for (int I = 0; I < 32; ++I)
    if (V & (1u << I))
      R |= 0x80000000u >> I;
  V = R;
}

double IntPower(double Base, int Exponent) {
  // Widened to 64 bits because negating the smallest int would overflow.
  int64_t E = Exponent;
  const bool Negative = E < 0;
  if (Negative)
    E = -E;
  double Result = 1.0;
  double Square = Base;
  while (E > 0) {
    if (E & 1)
      Result *= Square;
    Square *= Square;
    E >>= 1;
  }
  return Negative ? 1.0 / Result : Result;
}

double RaisePower(double Base, double Exponent) {
  if (Exponent == 0.0)
    return 1.0;
  if (Base == 0.0 && Exponent > 0.0)
    return 0.0;
  // The magnitude limit keeps the cast to int defined. Other exponents go through the logarithm,
  // which makes a negative Base give NaN.
  if (std::trunc(Exponent) == Exponent && std::fabs(Exponent) <= 2147483647.0)
    return IntPower(Base, static_cast<int>(Exponent));
  return std::exp(Exponent * std::log(Base));
}

int FloorInt(double X) {
  if (std::isnan(X))
    return 0;
  const double F = std::floor(X);
  // Both limits are tested before the cast, since casting a double outside the int range is
  // undefined; infinities end here too.
  if (F <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  if (F >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  return static_cast<int>(F);
}

int32_t TruncToInt32(double Value) {
  if (std::isnan(Value))
    return 0;
  const double T = std::trunc(Value);
  if (T <= -2147483648.0)
    return std::numeric_limits<int32_t>::min();
  if (T >= 2147483647.0)
    return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(T);
}

QString FloatToDotText(double X) {
  return QLocale::c().toString(X, 'g', 15);
}

namespace {

bool ParseDot(QString Text, double &Value) {
  Text = Text.trimmed();
  const int Comma = Text.indexOf(QLatin1Char(','));
  if (Comma >= 0)
    Text[Comma] = QLatin1Char('.');
  // from_chars accepts a leading minus but no plus.
  if (Text.startsWith(QLatin1Char('+')))
    Text.remove(0, 1);
  const QByteArray Bytes = Text.toLatin1();
  if (Bytes.isEmpty())
    return false;
  const char *End = Bytes.constData() + Bytes.size();
  double V = 0;
  const auto R = std::from_chars(Bytes.constData(), End, V, std::chars_format::general);
  // The whole text must be consumed: in "1,2,3" only the first comma became a point, so parsing
  // stops at the second and fails.
  if (R.ec != std::errc() || R.ptr != End || !std::isfinite(V))
    return false;
  Value = V;
  return true;
}

} // namespace

double StrToFloatAnySep(const QString &Text, double Default) {
  QLocale L;
  // Without this, a locale that groups digits with commas would read "1,234" as 1234; now it is
  // refused there and ParseDot reads 1.234.
  L.setNumberOptions(QLocale::RejectGroupSeparator);
  bool Ok = false;
  const double V = L.toDouble(Text.trimmed(), &Ok);
  if (Ok && std::isfinite(V))
    return V;
  double D = 0;
  return ParseDot(Text, D) ? D : Default;
}
