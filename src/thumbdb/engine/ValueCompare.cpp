/*
 * Compares two values in their stored forms and reads stored bytes as numbers. CompareStoredValues
 * tries text, Boolean, date, floating point and integer in that order, and for the text, Boolean
 * and floating-point cases one side's type is enough to decide how both are read.
 */
#include "ValueCompare.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "MiniDBRoutines.h"
#include "MiniDBTypes.h"

namespace {

// Values may lie at unaligned addresses inside a record buffer, so they are copied out rather than
// read through a cast pointer.
template <typename T> T Load(const void *P) {
  T V;
  std::memcpy(&V, P, sizeof V);
  return V;
}

template <typename T> int Sign(T A, T B) {
  return A < B ? -1 : B < A ? 1 : 0;
}

// A stored double as a whole number: NaN gives 0, values past the range stop at its ends.
int64_t TruncToInt64(double V) {
  if (std::isnan(V))
    return 0;
  // The largest int64_t has no exact double, so the test is against 2^63 itself; casting a value
  // outside the range would be undefined.
  if (V >= 0x1p63)
    return std::numeric_limits<int64_t>::max();
  if (V < -0x1p63)
    return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(V);
}

} // namespace

bool IsTextFieldType(int T) {
  return T == ftString || T == ftFixedChar || T == ftWideString || T == ftGuid || IsBlobType(T);
}

bool IsIntegerFieldType(int T) {
  return T == ftSmallint || T == ftInteger || T == ftWord || T == ftAutoInc;
}

bool IsNumericFieldType(int T) {
  return IsIntegerFieldType(T) || T == ftLargeint || T == ftFloat || T == ftCurrency;
}

bool IsDateFieldType(int T) {
  return T == ftDate || T == ftTime || T == ftDateTime;
}

int64_t StoredAsInt64(TFieldType Type, const void *Data) {
  switch (Type) {
  case ftSmallint: return Load<int16_t>(Data);
  case ftWord: return Load<uint16_t>(Data);
  case ftInteger:
  case ftAutoInc:
  case ftDate:
  case ftTime: return Load<int32_t>(Data);
  case ftLargeint: return Load<int64_t>(Data);
  case ftBoolean: return Load<uint8_t>(Data) != 0 ? 1 : 0;
  case ftFloat:
  case ftCurrency:
  case ftDateTime: return TruncToInt64(Load<double>(Data));
  default: return 0;
  }
}

double StoredAsDouble(TFieldType Type, const void *Data) {
  switch (Type) {
  case ftFloat:
  case ftCurrency:
  case ftDateTime: return Load<double>(Data);
  default: return static_cast<double>(StoredAsInt64(Type, Data));
  }
}

int CompareStoredValues(const TStoredValue &L, const TStoredValue &R, bool CaseInsensitive,
                        int PartialLength) {
  // A side without Text counts as an empty string, also when it is of another type.
  if (IsTextFieldType(L.Type) || IsTextFieldType(R.Type)) {
    static const QString Empty;
    const QString &A = L.Text ? *L.Text : Empty;
    const QString &B = R.Text ? *R.Text : Empty;
    return CompareLocaleText(A, B, PartialLength >= 0, CaseInsensitive, PartialLength);
  }
  if (L.Type == ftBoolean || R.Type == ftBoolean)
    return Sign(StoredAsInt64(L.Type, L.Data), StoredAsInt64(R.Type, R.Data));
  if (IsDateFieldType(L.Type) && IsDateFieldType(R.Type)) {
    auto Ms = [](const TStoredValue &V) {
      // Brings a day number to milliseconds: day 2 becomes 172800000 and equals an ftDateTime
      // holding that number.
      return V.Type == ftDate ? Load<int32_t>(V.Data) * 86400000.0 : StoredAsDouble(V.Type, V.Data);
    };
    if (L.Type == R.Type)
      return L.Type == ftDateTime ? Sign(Load<double>(L.Data), Load<double>(R.Data))
                                  : Sign(Load<int32_t>(L.Data), Load<int32_t>(R.Data));
    return Sign(Ms(L), Ms(R));
  }
  const bool Floats = L.Type == ftFloat || L.Type == ftCurrency || L.Type == ftDateTime ||
                      R.Type == ftFloat || R.Type == ftCurrency || R.Type == ftDateTime;
  // As doubles, integers beyond 2^53 may lose their last digits. Two integer types skip this
  // branch and compare exactly.
  if (Floats)
    return Sign(StoredAsDouble(L.Type, L.Data), StoredAsDouble(R.Type, R.Data));
  return Sign(StoredAsInt64(L.Type, L.Data), StoredAsInt64(R.Type, R.Data));
}
