/*
 * Evaluates the expression tree of a filter against the current record. Evaluate works from the
 * root down: an operator or function first evaluates its operands, then stores its own result in
 * Text (text types) or in the eight bytes of Value (other types), where the parent node reads it.
 * DataType fixes how those bytes are written and read, so it must be set before a value is stored.
 * Nodes point to each other with raw pointers, while the TExprNodes list owns them until Clear or
 * its own destruction.
 */
#include "ExprNodes.h"

#include <cmath>
#include <cstring>

#include "MiniDBRoutines.h"
#include "ValueCompare.h"
#include "platform/base/data/Field.h"

namespace {

constexpr double MsPerDay = 86400000.0;

// Casting a double outside the int64_t range is undefined in C++, so large values are clamped
// first; 9.2e18 lies just below INT64_MAX. NaN and infinities give 0, and the fraction is dropped
// toward zero: -2.7 gives -2.
int64_t Trunc64(double V) {
  if (!std::isfinite(V))
    return 0;
  if (V > 9.2e18)
    return INT64_MAX;
  if (V < -9.2e18)
    return INT64_MIN;
  return static_cast<int64_t>(std::trunc(V));
}

// Milliseconds of a date-typed or numeric node value, for the mixed date arithmetic.
double AsMSecs(const TExprNode *N) {
  if (N->DataType == ftDate)
    return N->AsInt64() * MsPerDay;
  return N->AsDouble();
}

// Brings the three stored date forms to one TDateTime. A ftTime value becomes a fraction of a day:
// 43200000 ms / 86400000 = 0.5, which is noon.
TDateTime NodeDateTime(const TExprNode *N) {
  TDateTime R = 0;
  if (N->DataType == ftDate)
    DayNumberToDateTime(static_cast<int32_t>(N->AsInt64()), R);
  else if (N->DataType == ftTime)
    R = N->AsInt64() / MsPerDay;
  else
    MSecsToDateTime(N->AsDouble(), R);
  return R;
}

// Strips every character below code 33, so control characters go as well as spaces, but a no-break
// space stays. Text made only of such characters gives an empty string.
QString TrimBelow33(const QString &S, bool Left, bool Right) {
  qsizetype B = 0, E = S.size();
  if (Left)
    while (B < E && S[B].unicode() < 33)
      ++B;
  if (Right)
    while (E > B && S[E - 1].unicode() < 33)
      --E;
  return S.mid(B, E - B);
}

// Changes only the letters a-z and A-Z; an accented letter stays as it is, whatever the locale.
QString AsciiCase(const QString &S, bool Upper) {
  QString R = S;
  for (QChar &C : R) {
    const char16_t U = C.unicode();
    if (Upper && U >= u'a' && U <= u'z')
      C = QChar(static_cast<char16_t>(U - 32));
    else if (!Upper && U >= u'A' && U <= u'Z')
      C = QChar(static_cast<char16_t>(U + 32));
  }
  return R;
}

} // namespace

// The order of Names must follow TExprFunction, because the index plus one is cast to the enum:
// "SUBSTRING" at index 2 gives 3, fnSubstring. A new name also needs the loop bound raised.
TExprFunction FilterFunctionCode(const QString &Name) {
  static const char *const Names[] = {"UPPER",     "LOWER",  "SUBSTRING", "TRIM", "TRIMLEFT",
                                      "TRIMRIGHT", "YEAR",   "MONTH",     "DAY",  "HOUR",
                                      "MINUTE",    "SECOND", "GETDATE"};
  for (int I = 0; I < 13; ++I)
    if (Name.compare(QLatin1String(Names[I]), Qt::CaseInsensitive) == 0)
      return static_cast<TExprFunction>(I + 1);
  return fnNone;
}

bool TExprNode::IsText() const {
  return IsTextFieldType(DataType);
}

int64_t TExprNode::AsInt64() const {
  return StoredAsInt64(DataType, Data());
}

double TExprNode::AsDouble() const {
  return StoredAsDouble(DataType, Data());
}

// Stores V in the width of DataType and zeroes the unused bytes. Values too wide keep their low
// bits: 70000 in a ftSmallint node becomes 4464. SetInt64 and SetDouble call each other for types
// they don't store themselves, so both must list the same floating types or the calls would never
// end.
void TExprNode::SetInt64(int64_t V) {
  std::memset(Value, 0, sizeof Value);
  switch (DataType) {
  case ftSmallint: {
    const auto X = static_cast<int16_t>(V);
    std::memcpy(Value, &X, 2);
    break;
  }
  case ftWord: {
    const auto X = static_cast<uint16_t>(V);
    std::memcpy(Value, &X, 2);
    break;
  }
  case ftLargeint: std::memcpy(Value, &V, 8); break;
  case ftFloat:
  case ftCurrency:
  case ftDateTime: SetDouble(static_cast<double>(V)); break;
  case ftBoolean: Value[0] = V != 0; break;
  default: {
    const auto X = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(V)));
    std::memcpy(Value, &X, 4);
    break;
  }
  }
}

void TExprNode::SetDouble(double V) {
  if (DataType == ftFloat || DataType == ftCurrency || DataType == ftDateTime)
    std::memcpy(Value, &V, 8);
  else
    SetInt64(Trunc64(V));
}

void TExprNode::Evaluate(int Options) {
  switch (Kind) {
  case enField: EvaluateField(); break;
  case enConst: break;
  case enFunc: EvaluateFunction(); break;
  case enOperator: EvaluateOperator(Options); break;
  }
}

void TExprNode::EvaluateField() {
  // These fields are fetched again on each evaluation and leave FieldData null, so Data() goes on
  // pointing at Value.
  if (BlobField || Field->Calculated()) {
    if (IsText()) {
      Text = Field->AsString();
    } else {
      std::memset(Value, 0, sizeof Value);
      Field->GetData(Value);
    }
    return;
  }
  // The address is looked up once and kept, so the record buffer must stay in place while the tree
  // lives. Non-text fields need nothing more, since Data() reads the buffer directly; text must be
  // decoded anew for each record.
  if (!FieldData && Owner->Locator)
    FieldData = Owner->Locator(Field);
  if (IsText() && FieldData) {
    const auto *C = reinterpret_cast<const char *>(FieldData);
    // The length stops at the first NUL or at DataSize, so a value that fills its field without a
    // terminator isn't read past the end.
    Text = QString::fromUtf8(C, static_cast<qsizetype>(qstrnlen(C, static_cast<uint>(Field->DataSize()))));
  }
}

void TExprNode::EvaluateFunction() {
  for (TExprNode *A : Args)
    A->Evaluate(0);
  switch (Function) {
  case fnUpper: Text = AsciiCase(Args[0]->Text, true); break;
  case fnLower: Text = AsciiCase(Args[0]->Text, false); break;
  case fnTrim: Text = TrimBelow33(Args[0]->Text, true, true); break;
  case fnTrimLeft: Text = TrimBelow33(Args[0]->Text, true, false); break;
  case fnTrimRight: Text = TrimBelow33(Args[0]->Text, false, true); break;
  case fnSubstring: {
    const QString &S = Args[0]->Text;
    const int64_t Start = Args[1]->AsInt64(), Len = Args[2]->AsInt64();
    // Start counts from 1: SUBSTRING('abcdef', 2, 3) takes mid(1, 3), "bcd". A length that runs
    // past the end is cut there.
    if (Start < 1 || Start > S.size() || Len <= 0)
      Text.clear();
    else
      Text =
          S.mid(static_cast<qsizetype>(Start - 1), static_cast<qsizetype>(std::min<int64_t>(Len, S.size())));
    break;
  }
  case fnYear:
  case fnMonth:
  case fnDay: {
    int Y, M, D;
    DecodeDate(NodeDateTime(Args[0]), Y, M, D);
    SetInt64(Function == fnYear ? Y : Function == fnMonth ? M : D);
    break;
  }
  case fnHour:
  case fnMinute:
  case fnSecond: {
    // Both forms end as milliseconds since midnight. For 45296000 the hour is 45296000 / 3600000 =
    // 12, the minute 754 % 60 = 34 and the second 45296 % 60 = 56.
    const double Ms = Args[0]->DataType == ftTime ? static_cast<double>(Args[0]->AsInt64())
                                                  : std::fmod(Args[0]->AsDouble(), MsPerDay);
    const int64_t T = Trunc64(Ms);
    SetInt64(Function == fnHour ? T / 3600000 : Function == fnMinute ? T / 60000 % 60 : T / 1000 % 60);
    break;
  }
  // GETDATE needs no case, because the parser turns its node into a constant.
  default: break;
  }
}

int TExprNode::Compare(TExprNode *L, TExprNode *R, int Options) {
  const bool CaseInsensitive = Options & 1;
  int Partial = -1;
  // Only a text constant on the right can ask for a partial match: 'ab*' gives 2. Option bit 2
  // turns this off, and bit 1 ignores case.
  if (!(Options & 2) && R->Kind == enConst && R->IsText() && R->PartialLength >= 0)
    Partial = R->PartialLength;
  TStoredValue A{L->DataType, L->Data(), L->IsText() ? &L->Text : nullptr};
  TStoredValue B{R->DataType, R->Data(), R->IsText() ? &R->Text : nullptr};
  return CompareStoredValues(A, B, CaseInsensitive, Partial);
}

bool TExprNode::Equal(TExprNode *L, TExprNode *R, int Options) {
  return Compare(L, R, Options) == 0;
}

void TExprNode::EvaluateOperator(int Options) {
  switch (Operator) {
  // AND, OR, NOT and IN return before the common code below, which evaluates Right
  // unconditionally; NOT and IN have no Right. AND and OR skip the right side once the left
  // decides, and the comma operator makes sure it is evaluated before it is read.
  case toAND:
    Left->Evaluate(Options);
    SetBoolean(Left->AsBoolean() && (Right->Evaluate(Options), Right->AsBoolean()));
    return;
  case toOR:
    Left->Evaluate(Options);
    SetBoolean(Left->AsBoolean() || (Right->Evaluate(Options), Right->AsBoolean()));
    return;
  case toNOT:
    Left->Evaluate(Options);
    SetBoolean(!Left->AsBoolean());
    return;
  case toIN: {
    Left->Evaluate(Options);
    bool Found = false;
    for (TExprNode *A : Args) {
      A->Evaluate(Options);
      if (!Found && Equal(Left, A, Options))
        Found = true;
    }
    SetBoolean(Found);
    return;
  }
  default: break;
  }
  Left->Evaluate(Options);
  Right->Evaluate(Options);
  TExprNode *L = Left, *R = Right;
  switch (Operator) {
  case toEQ: SetBoolean(Compare(L, R, Options) == 0); return;
  case toNE: SetBoolean(Compare(L, R, Options) != 0); return;
  case toGT: SetBoolean(Compare(L, R, Options) > 0); return;
  case toLT: SetBoolean(Compare(L, R, Options) < 0); return;
  case toGE: SetBoolean(Compare(L, R, Options) >= 0); return;
  case toLE: SetBoolean(Compare(L, R, Options) <= 0); return;
  case toLIKE: SetBoolean(MatchLikePattern(L->Text, R->Text, !(Options & 1))); return;
  default: break;
  }
  // Arithmetic.
  if (DataType == ftString) {
    Text = L->Text + R->Text;
    return;
  }
  if (IsDateFieldType(L->DataType) || IsDateFieldType(R->DataType) || L->IsText()) {
    const bool Sub = Operator == toSUB;
    if (L->DataType == ftDateTime && IsNumericFieldType(R->DataType)) {
      // A number added to a ftDateTime counts whole days: 1.9 becomes 1 day, or 86400000 ms.
      const double Days = static_cast<double>(Trunc64(R->AsDouble())) * MsPerDay;
      SetDouble(Sub ? L->AsDouble() - Days : L->AsDouble() + Days);
    } else if ((L->DataType == ftDate || L->DataType == ftTime) && IsNumericFieldType(R->DataType)) {
      // The number is in the unit of the left side: days for ftDate, milliseconds for ftTime.
      const int64_t N = Trunc64(R->AsDouble());
      SetInt64(Sub ? L->AsInt64() - N : L->AsInt64() + N);
    } else if (L->DataType == R->DataType && (L->DataType == ftDate || L->DataType == ftTime)) {
      SetInt64(L->AsInt64() - R->AsInt64());
    } else {
      // Mixed date types are subtracted in milliseconds, with day numbers scaled up by AsMSecs.
      SetDouble(AsMSecs(L) - AsMSecs(R));
    }
    return;
  }
  if (Operator == toDIV) {
    SetDouble(L->AsDouble() / R->AsDouble());
    return;
  }
  if (DataType == ftFloat || DataType == ftCurrency) {
    const double A = L->AsDouble(), B = R->AsDouble();
    SetDouble(Operator == toADD ? A + B : Operator == toSUB ? A - B : A * B);
    return;
  }
  // Unsigned arithmetic wraps where signed overflow would be undefined. SetInt64 then cuts to the
  // node's width, so 2147483647 + 1 in a ftInteger node gives -2147483648.
  const uint64_t A = static_cast<uint64_t>(L->AsInt64()), B = static_cast<uint64_t>(R->AsInt64());
  const uint64_t V = Operator == toADD ? A + B : Operator == toSUB ? A - B : A * B;
  SetInt64(static_cast<int64_t>(V));
}

// Right comes before Left in the parameters. Nodes are separate heap objects, so pointers to them
// stay valid when the vector grows.
TExprNode *TExprNodes::NewNode(TExprNodeKind Kind, TFieldType DataType, TExprNode *Right, TExprNode *Left,
                               TExprOperator Operator) {
  auto N = std::make_unique<TExprNode>();
  N->Owner = this;
  N->Kind = Kind;
  N->DataType = DataType;
  N->Right = Right;
  N->Left = Left;
  N->Operator = Operator;
  N->Next = FNodes.empty() ? nullptr : FNodes.back().get();
  FNodes.push_back(std::move(N));
  return FNodes.back().get();
}

void TExprNodes::Clear() {
  FNodes.clear();
  Root = nullptr;
}
