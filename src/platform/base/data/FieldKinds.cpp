// The field kinds and the factory of field objects.

#include "Field.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <QLocale>

#include "DBError.h"
#include "DataSet.h"
#include "platform/base/DateTime.h"
#include "platform/base/Stream.h"

namespace {

// T must have the width the field is stored in, because GetData writes through an untyped pointer:
// a narrower T would be overrun, a wider one partly left at zero. A null field gives T{}, so 0 for
// numbers; callers that must tell null from 0 look at IsNull.
template <typename T> T ReadAs(TField *F, bool &IsNull) {
  T V{};
  IsNull = !F->GetData(&V);
  return IsNull ? T{} : V;
}

// Puts Text into the %s of Format and throws EConvertError. Being [[noreturn]], it ends the
// caller's failed check without a return there.
[[noreturn]] void ConvertError(const char *Format, const QString &Text) {
  throw EConvertError(FormatText(QString::fromLatin1(Format), {Text}));
}

// Reads with the C locale, so the user's regional settings have no influence. Blanks at the ends
// are dropped, so " 42 " gives 42; an empty text, "12.5" or a number beyond 64 bits raises.
int64_t TextToInt64(const QString &Text) {
  bool Ok = false;
  const qlonglong V = QLocale::c().toLongLong(Text.trimmed(), &Ok);
  if (!Ok)
    ConvertError("'%s' is not a valid integer value", Text);
  return V;
}

// The C locale fixes the dot as decimal point, so "1.5" parses the same under any user locale. An
// empty text raises, which is why TFloatField tests for it first.
double TextToFloat(const QString &Text) {
  bool Ok = false;
  const double V = QLocale::c().toDouble(Text.trimmed(), &Ok);
  if (!Ok)
    ConvertError("'%s' is not a valid floating point value", Text);
  return V;
}

} // namespace

// --- TStringField

QString TStringField::GetAsString() {
  // GetData is given no length, so the buffer has to be DataSize() bytes. The text ends at the
  // first zero byte or, without one, at the end of the buffer.
  QByteArray Buf(DataSize(), '\0');
  if (!GetData(Buf.data()))
    return {};
  return QString::fromUtf8(Buf.constData(),
                           static_cast<qsizetype>(qstrnlen(Buf.constData(), static_cast<uint>(Buf.size()))));
}

void TStringField::SetAsStringValue(const QString &Value) {
  QByteArray Buf(DataSize(), '\0');
  // The cut is made on the UTF-8 form, where "é" takes two bytes, and its result has to fit into
  // DataSize(). The zeros left after it end the text for GetAsString.
  const QByteArray Text = CutUtf8(Value.toUtf8(), Size());
  std::memcpy(Buf.data(), Text.constData(), static_cast<size_t>(Text.size()));
  SetData(Buf.constData());
}

int32_t TStringField::GetAsInteger() {
  const QString S = GetAsString();
  // A null field raises here, since its text is empty. "3000000000" parses as 64 bits but is then
  // refused, being above 2147483647.
  const int64_t V = TextToInt64(S);
  if (V < std::numeric_limits<int32_t>::min() || V > std::numeric_limits<int32_t>::max())
    ConvertError("'%s' is not a valid integer value", S);
  return static_cast<int32_t>(V);
}

bool TStringField::GetAsBoolean() {
  const QString S = GetAsString();
  // The first character alone decides: "Yes", "true" and "1" are true, while "No", an empty text
  // and null are false. Nothing is trimmed, so " T" is false.
  return !S.isEmpty() && QStringLiteral("YyTt1").contains(S[0]);
}

void TStringField::SetAsBooleanValue(bool Value) {
  // These letters read back correctly: GetAsBoolean has T in its list and not F.
  SetAsString(Value ? QStringLiteral("T") : QStringLiteral("F"));
}

double TStringField::GetAsFloat() {
  return TextToFloat(GetAsString());
}

void TStringField::SetAsFloatValue(double Value) {
  // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 is written as "0.3", not
  // "0.30000000000000004".
  SetAsString(QLocale::c().toString(Value, 'g', 15));
}

QVariant TStringField::GetAsVariant() {
  return GetAsString();
}

// --- TIntegerField

int32_t TIntegerField::GetAsInteger() {
  bool Null = false;
  // The read type follows the stored width. Reading a smallint of -1 into a zeroed 32-bit variable
  // would give 65535 on a little-endian machine.
  switch (DataType()) {
  case ftSmallint: return ReadAs<int16_t>(this, Null);
  case ftWord: return ReadAs<uint16_t>(this, Null);
  default: return ReadAs<int32_t>(this, Null);
  }
}

void TIntegerField::SetAsIntegerValue(int32_t Value) {
  // Has to run before the narrowing casts below, which would wrap silently: 40000 as int16_t
  // becomes -25536, and 70000 as uint16_t becomes 4464.
  auto RangeCheck = [&](int32_t Lo, int32_t Hi) {
    if (Value < Lo || Value > Hi)
      DatabaseErrorFmt(
          QStringLiteral("%d is not a valid value for field '%s'. The allowed range is %d to %d"),
          {QString::number(Value), FieldName(), QString::number(Lo), QString::number(Hi)});
  };
  switch (DataType()) {
  case ftSmallint: {
    RangeCheck(-32768, 32767);
    const int16_t V = static_cast<int16_t>(Value);
    SetData(&V);
    break;
  }
  case ftWord: {
    RangeCheck(0, 65535);
    const uint16_t V = static_cast<uint16_t>(Value);
    SetData(&V);
    break;
  }
  default: SetData(&Value); break;
  }
}

void TIntegerField::SetAsLargeIntValue(int64_t Value) {
  // Checks the 32-bit range before the cast and leaves narrower limits to SetAsIntegerValue: 40000
  // passes here but is refused there for ftSmallint.
  if (Value < std::numeric_limits<int32_t>::min() || Value > std::numeric_limits<int32_t>::max())
    DatabaseErrorFmt(QStringLiteral("%d is not a valid value for field '%s'. The allowed range is %d to %d"),
                     {QString::number(Value), FieldName(),
                      QString::number(std::numeric_limits<int32_t>::min()),
                      QString::number(std::numeric_limits<int32_t>::max())});
  SetAsIntegerValue(static_cast<int32_t>(Value));
}

QString TIntegerField::GetAsString() {
  return IsNull() ? QString() : QString::number(GetAsInteger());
}

void TIntegerField::SetAsStringValue(const QString &Value) {
  // Blank text stands for null, not 0, and has to be caught before TextToInt64, which would raise
  // on it.
  if (Value.trimmed().isEmpty())
    Clear();
  else
    SetAsLargeIntValue(TextToInt64(Value));
}

void TIntegerField::SetAsFloatValue(double Value) {
  // 9.2e18 lies just under 2^63 (about 9.223e18), so llround cannot overflow; NaN and infinities
  // are refused too. llround takes halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
  if (!std::isfinite(Value) || std::fabs(Value) > 9.2e18)
    AccessError("Float");
  SetAsLargeIntValue(std::llround(Value));
}

QVariant TIntegerField::GetAsVariant() {
  return GetAsInteger();
}

// --- TLargeintField

int64_t TLargeintField::GetAsLargeInt() {
  bool Null = false;
  return ReadAs<int64_t>(this, Null);
}

void TLargeintField::SetAsLargeIntValue(int64_t Value) {
  SetData(&Value);
}

int32_t TLargeintField::GetAsInteger() {
  const int64_t V = GetAsLargeInt();
  // Refuses instead of cutting off high bits, which would turn 4294967297 into 1.
  if (V < std::numeric_limits<int32_t>::min() || V > std::numeric_limits<int32_t>::max())
    AccessError("Integer");
  return static_cast<int32_t>(V);
}

void TLargeintField::SetAsStringValue(const QString &Value) {
  if (Value.trimmed().isEmpty())
    Clear();
  else
    SetAsLargeIntValue(TextToInt64(Value));
}

void TLargeintField::SetAsFloatValue(double Value) {
  // The same guard as in TIntegerField, but here no 32-bit check follows, so the full guarded
  // range can be stored.
  if (!std::isfinite(Value) || std::fabs(Value) > 9.2e18)
    AccessError("Float");
  SetAsLargeIntValue(std::llround(Value));
}

QVariant TLargeintField::GetAsVariant() {
  // Where int64_t is long, QVariant has no constructor of that exact type; qlonglong selects one
  // without ambiguity.
  return static_cast<qlonglong>(GetAsLargeInt());
}

// --- TBooleanField

bool TBooleanField::GetAsBoolean() {
  bool Null = false;
  // The stored form is 16 bits wide, so a C++ bool must not be passed to GetData. Any nonzero
  // value reads as true, while the setter writes 1.
  return ReadAs<int16_t>(this, Null) != 0;
}

void TBooleanField::SetAsBooleanValue(bool Value) {
  const int16_t V = Value ? 1 : 0;
  SetData(&V);
}

QString TBooleanField::GetAsString() {
  if (IsNull())
    return {};
  return GetAsBoolean() ? QStringLiteral("True") : QStringLiteral("False");
}

void TBooleanField::SetAsStringValue(const QString &Value) {
  const QString S = Value.trimmed();
  // Has to come first, because an empty text is a prefix of "True" and would set the field to
  // true. After it, a prefix in any case is enough: "t" and "TRU" are true, "f" is false, "yes"
  // raises.
  if (S.isEmpty())
    Clear();
  else if (QStringLiteral("True").startsWith(S, Qt::CaseInsensitive))
    SetAsBoolean(true);
  else if (QStringLiteral("False").startsWith(S, Qt::CaseInsensitive))
    SetAsBoolean(false);
  else
    ConvertError("'%s' is not a valid boolean value", Value);
}

QVariant TBooleanField::GetAsVariant() {
  return GetAsBoolean();
}

// --- TFloatField

double TFloatField::GetAsFloat() {
  bool Null = false;
  return ReadAs<double>(this, Null);
}

void TFloatField::SetAsFloatValue(double Value) {
  SetData(&Value);
}

int32_t TFloatField::GetAsInteger() {
  const double V = std::round(GetAsFloat());
  // Written as a negated range test so that NaN, for which both comparisons are false, is refused
  // as well.
  if (!(V >= std::numeric_limits<int32_t>::min() && V <= std::numeric_limits<int32_t>::max()))
    AccessError("Integer");
  return static_cast<int32_t>(V);
}

QString TFloatField::GetAsString() {
  return IsNull() ? QString() : QLocale::c().toString(GetAsFloat(), 'g', 15);
}

void TFloatField::SetAsStringValue(const QString &Value) {
  if (Value.trimmed().isEmpty())
    Clear();
  else
    SetAsFloat(TextToFloat(Value));
}

QVariant TFloatField::GetAsVariant() {
  return GetAsFloat();
}

// --- TDateTimeField

TDateTime TDateTimeField::GetAsDateTime() {
  TDateTime R = 0;
  bool Null = false;
  // Three stored forms: a 32-bit day number for ftDate, 32-bit milliseconds of the day for ftTime,
  // and a double of milliseconds otherwise. SetAsDateTimeValue writes the same forms, so the two
  // switches must change together.
  switch (DataType()) {
  case ftDate: DayNumberToDateTime(ReadAs<int32_t>(this, Null), R); break;
  case ftTime: {
    const int32_t Ms = ReadAs<int32_t>(this, Null);
    // A stored time outside 0 to 86399999 reads as 0.
    R = Ms >= 0 && Ms < 86400000 ? Ms / MSecsPerDay : 0;
    break;
  }
  default: MSecsToDateTime(ReadAs<double>(this, Null), R); break;
  }
  return R;
}

void TDateTimeField::SetAsDateTimeValue(TDateTime Value) {
  // The date kind keeps just the day and the time kind just the time of day, so the other half of
  // Value is lost on storing.
  switch (DataType()) {
  case ftDate: {
    const int32_t V = DateTimeToDayNumber(Value);
    SetData(&V);
    break;
  }
  case ftTime: {
    const int32_t V = DateTimeToMSecsOfDay(Value);
    SetData(&V);
    break;
  }
  default: {
    const double V = DateTimeToMSecs(Value);
    SetData(&V);
    break;
  }
  }
}

QString TDateTimeField::GetAsString() {
  if (IsNull())
    return {};
  const TDateTime V = GetAsDateTime();
  switch (DataType()) {
  case ftDate: return DateToStr(V);
  case ftTime: return TimeToStr(V);
  // A date and time without a fraction is exactly midnight and is shown as a date alone.
  // SetAsStringValue accepts that shorter form again.
  default: return std::trunc(V) == V ? DateToStr(V) : DateTimeToStr(V);
  }
}

void TDateTimeField::SetAsStringValue(const QString &Value) {
  const QString S = Value.trimmed();
  if (S.isEmpty()) {
    Clear();
    return;
  }
  // fromString has to match the whole text, so a date alone fails here and is taken by the second
  // format, and a time alone by the third.
  const QDateTime DT = QDateTime::fromString(S, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  if (DT.isValid()) {
    SetAsDateTime(QDateTimeToDateTime(DT));
    return;
  }
  const QDate D = QDate::fromString(S, QStringLiteral("yyyy-MM-dd"));
  if (D.isValid()) {
    SetAsDateTime(QDateTimeToDateTime(D.startOfDay()));
    return;
  }
  const QTime T = QTime::fromString(S, QStringLiteral("HH:mm:ss"));
  if (T.isValid()) {
    // A time alone becomes a fraction of a day with no date part: 12:00:00 is 43200000 of 86400000
    // ms, so 0.5.
    SetAsDateTime(T.msecsSinceStartOfDay() / MSecsPerDay);
    return;
  }
  ConvertError("'%s' is not a valid date and time", Value);
}

QVariant TDateTimeField::GetAsVariant() {
  const QDateTime DT = DateTimeToQDateTime(GetAsDateTime());
  switch (DataType()) {
  case ftDate: return DT.date();
  case ftTime: return DT.time();
  default: return DT;
  }
}

void TDateTimeField::SetVariantValue(const QVariant &Value) {
  // A QTime carries no date and is turned into a fraction of a day. A number is taken as a
  // TDateTime as it stands, so 1.5 means one and a half days; other types go to the base class.
  if (Value.typeId() == QMetaType::QTime)
    SetAsDateTime(Value.toTime().msecsSinceStartOfDay() / MSecsPerDay);
  else if (Value.typeId() == QMetaType::Double || Value.typeId() == QMetaType::Int)
    SetAsDateTime(Value.toDouble());
  else
    TField::SetVariantValue(Value);
}

// --- TBlobField

int64_t TBlobField::BlobSize() {
  auto S = DataSet()->CreateBlobStream(this, bmRead);
  return S->Size();
}

QByteArray TBlobField::AsBytes() {
  auto S = DataSet()->CreateBlobStream(this, bmRead);
  QByteArray R(static_cast<qsizetype>(S->Size()), '\0');
  // An empty blob skips the read and gives an empty array.
  if (!R.isEmpty())
    S->ReadBuffer(R.data(), R.size());
  return R;
}

void TBlobField::SetAsBytes(const QByteArray &Value) {
  auto S = DataSet()->CreateBlobStream(this, bmWrite);
  S->WriteBuffer(Value.constData(), Value.size());
}

void TBlobField::LoadFromStream(TStream *Stream) {
  auto S = DataSet()->CreateBlobStream(this, bmWrite);
  // Rewinds the source so that it is copied from its start, wherever the caller left it. With an
  // empty source the write stream has been opened but gets no bytes.
  Stream->SetPosition(0);
  const int64_t Size = Stream->Size();
  if (Size > 0)
    S->CopyFrom(Stream, Size);
}

void TBlobField::SaveToStream(TStream *Stream) {
  auto S = DataSet()->CreateBlobStream(this, bmRead);
  // The target is not rewound, unlike the source in LoadFromStream: the bytes go in at its current
  // position.
  const int64_t Size = S->Size();
  if (Size > 0)
    Stream->CopyFrom(S.get(), Size);
}

void TBlobField::SetVariantValue(const QVariant &Value) {
  // Bytes are stored raw; sending them through toString would decode them as text and could alter
  // them.
  if (Value.typeId() == QMetaType::QByteArray)
    SetAsBytes(Value.toByteArray());
  else
    SetAsString(Value.toString());
}

// --- factory

std::unique_ptr<TField> CreateFieldOfType(TFieldType DataType, int Size) {
  // Size matters to the string kinds alone. Classes that serve several types are given DataType so
  // that the object knows which one it is.
  switch (DataType) {
  case ftString:
  case ftFixedChar: return std::make_unique<TStringField>(Size, DataType);
  case ftSmallint: return std::make_unique<TSmallintField>();
  case ftInteger: return std::make_unique<TIntegerField>();
  case ftWord: return std::make_unique<TWordField>();
  case ftAutoInc: return std::make_unique<TAutoIncField>();
  case ftLargeint: return std::make_unique<TLargeintField>();
  case ftBoolean: return std::make_unique<TBooleanField>();
  case ftFloat: return std::make_unique<TFloatField>();
  case ftCurrency: return std::make_unique<TCurrencyField>();
  case ftDate: return std::make_unique<TDateField>();
  case ftTime: return std::make_unique<TTimeField>();
  case ftDateTime: return std::make_unique<TDateTimeField>();
  case ftMemo:
  case ftFmtMemo: return std::make_unique<TMemoField>(DataType);
  case ftGraphic: return std::make_unique<TGraphicField>();
  case ftBlob:
  case ftParadoxOle:
  case ftDBaseOle:
  case ftTypedBinary:
  case ftOraBlob:
  case ftOraClob: return std::make_unique<TBlobField>(DataType);
  default: break;
  }
  // Types without a field class, such as ftUnknown, end here. No return follows, so this call must
  // raise.
  DatabaseErrorFmt(QStringLiteral("Field type %s is not supported"), {FieldTypeName(DataType)});
}

QString FieldTypeName(TFieldType DataType) {
  // Indexed by the numeric value of TFieldType, so the order must follow that enumeration; a type
  // inserted there needs its name at the same place here.
  static const char *const Names[] = {
      "Unknown",    "String",     "Smallint", "Integer",     "Word",      "Boolean",
      "Float",      "Currency",   "BCD",      "Date",        "Time",      "DateTime",
      "Bytes",      "VarBytes",   "AutoInc",  "Blob",        "Memo",      "Graphic",
      "FmtMemo",    "ParadoxOle", "DBaseOle", "TypedBinary", "Cursor",    "FixedChar",
      "WideString", "Largeint",   "ADT",      "Array",       "Reference", "DataSet",
      "OraBlob",    "OraClob",    "Variant",  "Interface",   "IDispatch", "Guid"};
  const int I = static_cast<int>(DataType);
  return I >= 0 && I < static_cast<int>(std::size(Names)) ? QString::fromLatin1(Names[I])
                                                          : QStringLiteral("Unknown");
}
