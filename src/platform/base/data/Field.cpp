/*
 * Converts dates between TDateTime and the record-buffer forms, cuts UTF-8 text to a byte limit,
 * and gives TField its base behaviour. A variant is sorted by its type to one of the typed
 * setters, which subclasses override; values then pass through GetData and SetData to the owning
 * dataset. A typed accessor that a subclass does not override raises an error naming the field and
 * the type.
 */
#include "Field.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <QLocale>

#include "DBError.h"
#include "DataSet.h"
#include "platform/base/DateTime.h"
#include "platform/base/Stream.h"

// Truncates towards zero, because the fraction of a TDateTime is the time of day even for negative
// values: -1.25 is 06:00 on day -1 and gives 693593.
int32_t DateTimeToDayNumber(TDateTime Value) {
  return static_cast<int32_t>(std::trunc(Value)) + DateDelta;
}

int32_t DateTimeToMSecsOfDay(TDateTime Value) {
  const double Ms = std::round(std::fabs(Value - std::trunc(Value)) * MSecsPerDay);
  // A time that rounds up to a full day wraps to midnight, keeping the result below MSecsPerDay.
  return Ms >= MSecsPerDay ? 0 : static_cast<int32_t>(Ms);
}

double DateTimeToMSecs(TDateTime Value) {
  double Days = std::trunc(Value) + DateDelta;
  double Ms = std::round(std::fabs(Value - std::trunc(Value)) * MSecsPerDay);
  if (Ms >= MSecsPerDay) {
    Ms -= MSecsPerDay;
    Days += Value < 0 ? -1 : 1;
  }
  return Days * MSecsPerDay + Ms;
}

bool DayNumberToDateTime(int32_t Days, TDateTime &Value) {
  Value = 0;
  // Day 1 is the first valid day, so zero and negative numbers count as no date.
  if (Days <= 0 || Days > 3652059) // 9999-12-31
    return false;
  Value = static_cast<double>(Days) - DateDelta;
  return true;
}

bool MSecsToDateTime(double MSecs, TDateTime &Value) {
  Value = 0;
  // The lower bound is one whole day because day numbers start at 1. The upper bound is the first
  // millisecond after the last valid day. NaN and infinities are refused as well.
  if (!std::isfinite(MSecs) || MSecs < MSecsPerDay || MSecs >= 3652060.0 * MSecsPerDay)
    return false;
  const double Days = std::floor(MSecs / MSecsPerDay);
  const double Time = (MSecs - Days * MSecsPerDay) / MSecsPerDay;
  const double D = Days - DateDelta;
  // Before day zero the time is subtracted, since the fraction is read without its sign. Day
  // number 693593 with 21600000 ms gives D = -1 and Time = 0.25, so the value is -1.25.
  Value = D < 0 ? D - Time : D + Time;
  return true;
}

QByteArray CutUtf8(const QByteArray &Utf8, int MaxBytes) {
  if (MaxBytes < 0)
    MaxBytes = 0;
  if (Utf8.size() <= MaxBytes)
    return Utf8;
  // Cutting "aé" (61 C3 A9) to 2 bytes starts at A9, a continuation byte, steps back to C3 and
  // keeps only "a".
  int N = MaxBytes;
  // Step back over continuation bytes to the start of the character that does not fit.
  while (N > 0 && (static_cast<uint8_t>(Utf8[N]) & 0xC0) == 0x80)
    --N;
  return Utf8.left(N);
}

TField::TField(TFieldType DataType, int Size) : FDataType(DataType), FSize(Size) {}

int TField::DataSize() const {
  switch (FDataType) {
  case ftString:
  // One byte more than Size, for the terminating NUL.
  case ftFixedChar: return FSize + 1;
  case ftSmallint:
  case ftWord:
  case ftBoolean: return 2;
  case ftInteger:
  case ftAutoInc:
  case ftDate:
  case ftTime: return 4;
  case ftFloat:
  case ftCurrency:
  case ftDateTime:
  case ftLargeint: return 8;
  default: return 0;
  }
}

bool TField::IsNull() {
  return !GetData(nullptr);
}

void TField::Clear() {
  SetData(nullptr);
}

bool TField::GetData(void *Buffer) {
  // A field works only once it belongs to a dataset, as it holds no value itself.
  if (!FDataSet)
    DatabaseErrorFmt(QStringLiteral("Field '%s' has no dataset"), {FFieldName});
  return FDataSet->GetFieldData(this, Buffer);
}

void TField::SetData(const void *Buffer) {
  if (!FDataSet)
    DatabaseErrorFmt(QStringLiteral("Field '%s' has no dataset"), {FFieldName});
  FDataSet->SetFieldData(this, Buffer);
}

void TField::AccessError(const char *TypeName) {
  DatabaseErrorFmt(QStringLiteral("Cannot access field '%s' as type %s"),
                   {FFieldName, QString::fromLatin1(TypeName)});
}

QString TField::GetAsString() {
  AccessError("String");
}
void TField::SetAsStringValue(const QString &) {
  AccessError("String");
}
int32_t TField::GetAsInteger() {
  AccessError("Integer");
}
void TField::SetAsIntegerValue(int32_t) {
  AccessError("Integer");
}
void TField::SetAsLargeIntValue(int64_t Value) {
  // The range is checked before narrowing, so 2147483648 raises instead of wrapping to a negative
  // number. Fields that store 64-bit or text values override this.
  if (Value < std::numeric_limits<int32_t>::min() || Value > std::numeric_limits<int32_t>::max())
    AccessError("Largeint");
  SetAsIntegerValue(static_cast<int32_t>(Value));
}
bool TField::GetAsBoolean() {
  AccessError("Boolean");
}
void TField::SetAsBooleanValue(bool) {
  AccessError("Boolean");
}
double TField::GetAsFloat() {
  AccessError("Float");
}
void TField::SetAsFloatValue(double) {
  AccessError("Float");
}
TDateTime TField::GetAsDateTime() {
  AccessError("DateTime");
}
void TField::SetAsDateTimeValue(TDateTime) {
  AccessError("DateTime");
}
QVariant TField::GetAsVariant() {
  AccessError("Variant");
}

QVariant TField::AsVariant() {
  // Null is tested first, so GetAsVariant overrides are asked only when there is a value.
  return IsNull() ? QVariant() : GetAsVariant();
}

void TField::SetAsVariant(const QVariant &Value) {
  // A QVariant that has a type but is null clears the field too.
  if (!Value.isValid() || Value.isNull())
    Clear();
  else
    SetVariantValue(Value);
}

void TField::SetVariantValue(const QVariant &Value) {
  switch (Value.typeId()) {
  case QMetaType::Bool: SetAsBoolean(Value.toBool()); break;
  case QMetaType::Int:
  case QMetaType::Short:
  case QMetaType::UShort: SetAsInteger(Value.toInt()); break;
  // UInt takes the 64-bit route because a value such as 3000000000 does not fit an int32_t.
  case QMetaType::UInt:
  case QMetaType::LongLong:
  case QMetaType::ULongLong: SetAsLargeInt(Value.toLongLong()); break;
  case QMetaType::Double:
  case QMetaType::Float: SetAsFloat(Value.toDouble()); break;
  case QMetaType::QDateTime: SetAsDateTime(QDateTimeToDateTime(Value.toDateTime())); break;
  // A plain date is stored as the start of that day.
  case QMetaType::QDate: SetAsDateTime(QDateTimeToDateTime(Value.toDate().startOfDay())); break;
  // Every other type goes through its text form, so the field's own string conversion decides
  // whether it is accepted.
  default: SetAsString(Value.toString()); break;
  }
}
