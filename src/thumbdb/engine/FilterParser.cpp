#include "FilterParser.h"

#include <cmath>
#include <cstring>

#include <QLocale>

#include "MiniDBConsts_p.h"
#include "MiniDBRoutines.h"
#include "ValueCompare.h"
#include "platform/base/data/DBError.h"
#include "platform/base/data/DataSet.h"

using namespace minidb;

namespace {

constexpr int MaxTextConstant = 256;

bool IsNameStart(QChar C) {
  const char16_t U = C.unicode();
  return (U >= u'A' && U <= u'Z') || (U >= u'a' && U <= u'z') || U == u'_' || U >= 128;
}

bool IsNameChar(QChar C) {
  const char16_t U = C.unicode();
  return IsNameStart(C) || (U >= u'0' && U <= u'9') || U == u'.' || U == u'[' || U == u']';
}

bool IsDigit(QChar C) { return C.unicode() >= u'0' && C.unicode() <= u'9'; }

// The program's own text forms, for texts the month/day/year parse does not take.
bool ParseIsoDateTime(const QString &S, TDateTime &V) {
  for (const char *F : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
    const QDateTime D = QDateTime::fromString(S.trimmed(), QLatin1String(F));
    if (D.isValid()) {
      V = QDateTimeToDateTime(D);
      return true;
    }
  }
  return false;
}

} // namespace

bool ConvertTextToDate(TExprNode *Node, TFieldType DateType) {
  const QString &S = Node->Text;
  TDateTime V = 0;
  bool Ok;
  if (DateType == ftDate)
    Ok = TryParseDate(S, V) || TryParseDateTime(S, V);
  else if (DateType == ftTime)
    Ok = TryParseTime(S, V) || TryParseDateTime(S, V);
  else
    Ok = TryParseDateTime(S, V);
  if (!Ok)
    Ok = ParseIsoDateTime(S, V);
  if (!Ok)
    return false;
  Node->DataType = DateType;
  Node->PartialLength = -1;
  std::memset(Node->Value, 0, sizeof Node->Value);
  if (DateType == ftDate)
    Node->SetInt64(DateTimeToDayNumber(V));
  else if (DateType == ftTime)
    Node->SetInt64(DateTimeToMSecsOfDay(V));
  else
    Node->SetDouble(DateTimeToMSecs(V));
  return true;
}

// --- tokens

int TSyntaxParserBase::SkipBlanks(int Pos) {
  const int N = static_cast<int>(FText.size());
  while (Pos < N && FText[Pos].unicode() < 33)
    ++Pos;
  if (Pos + 1 < N && FText[Pos] == u'/' && FText[Pos + 1] == u'*') {
    const int Star = static_cast<int>(FText.indexOf(u'*', Pos + 2));
    if (Star < 0 || Star + 1 >= N || FText[Star + 1] != u'/')
      DatabaseErrorFmt(SInvalidFilterChar, {Star >= 0 && Star + 1 < N ? QString(FText[Star + 1]) : QString()});
    Pos = Star + 2;
    while (Pos < N && FText[Pos].unicode() < 33)
      ++Pos;
  }
  return Pos;
}

QString TSyntaxParserBase::TokenName() const {
  return FToken == etEnd ? QStringLiteral("nothing") : QStringLiteral("'") + FTokenText + QStringLiteral("'");
}

void TFilterParser::ReadToken() {
  FPrevToken = FToken;
  FPos = SkipBlanks(FPos);
  FTokenStart = FPos;
  FTokenText.clear();
  const int N = static_cast<int>(FText.size());
  if (FPos >= N) {
    FToken = etEnd;
    return;
  }
  const QChar C = FText[FPos];
  auto Punct = [&](TExprToken T, int Len) {
    FToken = T;
    FTokenText = FText.mid(FPos, Len);
    FPos += Len;
  };
  if (C == u'\'') {
    QString S;
    int P = FPos + 1;
    for (;;) {
      if (P >= N)
        DatabaseError(SUnterminatedString);
      if (FText[P] == u'\'') {
        if (P + 1 < N && FText[P + 1] == u'\'') {
          S += u'\'';
          P += 2;
          continue;
        }
        break;
      }
      S += FText[P++];
    }
    FPos = P + 1;
    FToken = etText;
    FTokenText = S.left(MaxTextConstant);
    return;
  }
  if (C == u'[') {
    const int End = static_cast<int>(FText.indexOf(u']', FPos + 1));
    if (End < 0)
      DatabaseError(SUnterminatedFieldName);
    FToken = etBracketName;
    FTokenText = FText.mid(FPos + 1, End - FPos - 1);
    FPos = End + 1;
    return;
  }
  switch (C.unicode()) {
  case u'(': Punct(etLParen, 1); return;
  case u')': Punct(etRParen, 1); return;
  case u',': Punct(etComma, 1); return;
  case u'+': Punct(etPlus, 1); return;
  case u'*': Punct(etMul, 1); return;
  case u'/': Punct(etDiv, 1); return;
  case u'=': Punct(etEQ, 1); return;
  case u'<':
    if (FPos + 1 < N && FText[FPos + 1] == u'=')
      Punct(etLE, 2);
    else if (FPos + 1 < N && FText[FPos + 1] == u'>')
      Punct(etNE, 2);
    else
      Punct(etLT, 1);
    return;
  case u'>':
    if (FPos + 1 < N && FText[FPos + 1] == u'=')
      Punct(etGE, 2);
    else
      Punct(etGT, 1);
    return;
  default: break;
  }
  const bool MinusIsOperator = FPrevToken == etName || FPrevToken == etBracketName || FPrevToken == etNumber ||
                               FPrevToken == etText || FPrevToken == etRParen;
  if (C == u'-' && MinusIsOperator) {
    Punct(etMinus, 1);
    return;
  }
  if (IsDigit(C) || C == u'-') {
    int P = FPos + 1;
    while (P < N) {
      const QChar D = FText[P];
      if (IsDigit(D) || D == u'E' || D == u'e' || D == u'.')
        ++P;
      else if ((D == u'+' || D == u'-') && (FText[P - 1] == u'E' || FText[P - 1] == u'e'))
        ++P;
      else
        break;
    }
    FToken = etNumber;
    FTokenText = FText.mid(FPos, P - FPos);
    FPos = P;
    return;
  }
  if (IsNameStart(C)) {
    int P = FPos + 1;
    while (P < N && IsNameChar(FText[P]))
      ++P;
    FTokenText = FText.mid(FPos, P - FPos);
    FPos = P;
    if (FTokenText.compare(QLatin1String("LIKE"), Qt::CaseInsensitive) == 0)
      FToken = etLike;
    else if (FTokenText.compare(QLatin1String("IN"), Qt::CaseInsensitive) == 0)
      FToken = etIn;
    else
      FToken = etName;
    return;
  }
  DatabaseErrorFmt(SInvalidFilterChar, {QString(C)});
}

TField *TFilterParser::GetField(const QString &Name) { return FDataSet->FieldByName(Name); }

// --- grammar

void TExprParserBase::Parse(const QString &Text) {
  FNodes.Clear();
  FText = Text;
  FPos = 0;
  FToken = etEnd;
  FPrevToken = etEnd;
  try {
    ReadToken();
    TExprNode *Root = ParseExpression();
    CheckEnd();
    if (Root->DataType != ftBoolean)
      DatabaseError(STypeMismatch);
    FNodes.Root = Root;
  } catch (...) {
    FNodes.Clear();
    throw;
  }
}

void TExprParserBase::CheckEnd() {
  if (FToken != etEnd)
    DatabaseError(SFilterTerminated);
}

bool TExprParserBase::Evaluate(int Options) {
  FOptions = Options;
  if (!FNodes.Root)
    return true;
  FNodes.Root->Evaluate(Options);
  return FNodes.Root->AsBoolean();
}

bool TExprParserBase::IsWord(const char *Word) const {
  return FToken == etName && FTokenText.compare(QLatin1String(Word), Qt::CaseInsensitive) == 0;
}

TExprNode *TExprParserBase::MakeOperator(TExprOperator Op, TExprNode *L, TExprNode *R) {
  return FNodes.NewNode(enOperator, ftBoolean, R, L, Op);
}

TExprNode *TExprParserBase::ParseExpression() {
  TExprNode *L = ParseAnd();
  while (IsWord("OR")) {
    ReadToken();
    TExprNode *R = ParseAnd();
    if (L->DataType != ftBoolean || R->DataType != ftBoolean)
      DatabaseError(STypeMismatch);
    L = MakeOperator(toOR, L, R);
  }
  return L;
}

TExprNode *TExprParserBase::ParseAnd() {
  TExprNode *L = ParseNot();
  while (IsWord("AND")) {
    ReadToken();
    TExprNode *R = ParseNot();
    if (L->DataType != ftBoolean || R->DataType != ftBoolean)
      DatabaseError(STypeMismatch);
    L = MakeOperator(toAND, L, R);
  }
  return L;
}

TExprNode *TExprParserBase::ParseNot() {
  if (IsWord("NOT")) {
    ReadToken();
    TExprNode *L = ParseComparison();
    if (L->DataType != ftBoolean)
      DatabaseError(STypeMismatch);
    return MakeOperator(toNOT, L, nullptr);
  }
  return ParseComparison();
}

void TExprParserBase::CheckComparison(TExprOperator Op, TExprNode *L, TExprNode *R) {
  const bool LConstText = L->Kind == enConst && L->IsText();
  const bool RConstText = R->Kind == enConst && R->IsText();
  if (IsNumericFieldType(L->DataType)) {
    if (!IsNumericFieldType(R->DataType))
      DatabaseError(STypeMismatch);
  } else if (IsDateFieldType(L->DataType)) {
    if (!IsDateFieldType(R->DataType) && !(RConstText && ConvertTextToDate(R, L->DataType)))
      DatabaseError(STypeMismatch);
  } else if (L->IsText()) {
    if (IsDateFieldType(R->DataType) && LConstText) {
      if (!ConvertTextToDate(L, R->DataType))
        DatabaseError(STypeMismatch);
    } else if (!R->IsText()) {
      DatabaseError(STypeMismatch);
    }
  } else if (L->DataType == ftBoolean) {
    if (R->DataType != ftBoolean || (Op != toEQ && Op != toNE))
      DatabaseError(STypeMismatch);
  } else {
    DatabaseError(STypeMismatch);
  }
}

TExprNode *TExprParserBase::ParseComparison() {
  TExprNode *L = ParseSum();
  TExprOperator Op = toNone;
  switch (FToken) {
  case etEQ: Op = toEQ; break;
  case etNE: Op = toNE; break;
  case etGE: Op = toGE; break;
  case etLE: Op = toLE; break;
  case etGT: Op = toGT; break;
  case etLT: Op = toLT; break;
  case etLike: Op = toLIKE; break;
  case etIn: {
    ReadToken();
    if (FToken != etLParen)
      DatabaseErrorFmt(SOpenParenExpected, {TokenName()});
    ReadToken();
    if (FToken == etRParen)
      DatabaseError(SEmptyInList);
    TExprNode *N = FNodes.NewNode(enOperator, ftBoolean, nullptr, L, toIN);
    ParseList(N->Args, false);
    for (TExprNode *A : N->Args)
      CheckComparison(toEQ, L, A);
    return N;
  }
  default: return L;
  }
  ReadToken();
  TExprNode *R = ParseSum();
  if (Op == toLIKE) {
    if (!L->IsText() || !R->IsText())
      DatabaseError(STypeMismatch);
  } else {
    CheckComparison(Op, L, R);
  }
  return MakeOperator(Op, L, R);
}

// After "(" was read: expression { "," expression } ")", a "," before ")" allowed.
void TExprParserBase::ParseList(std::vector<TExprNode *> &Items, bool AllowEmpty) {
  if (AllowEmpty && FToken == etRParen) {
    ReadToken();
    return;
  }
  for (;;) {
    Items.push_back(ParseExpression());
    if (FToken == etRParen)
      break;
    if (FToken == etEnd)
      DatabaseErrorFmt(SCloseParenExpected, {TokenName()});
    if (FToken != etComma)
      DatabaseErrorFmt(SCloseParenOrCommaExpected, {TokenName()});
    ReadToken();
    if (FToken == etRParen)
      break;
  }
  ReadToken();
}

TFieldType TExprParserBase::ArithmeticType(TExprOperator Op, TExprNode *L, TExprNode *R) {
  const bool RConstText = R->Kind == enConst && R->IsText();
  if (IsNumericFieldType(L->DataType)) {
    if (!IsNumericFieldType(R->DataType))
      DatabaseError(STypeMismatch);
    if (Op == toDIV)
      return ftFloat;
    auto Rank = [](TFieldType T) {
      switch (T) {
      case ftSmallint: return 0;
      case ftWord: return 1;
      case ftInteger:
      case ftAutoInc: return 2;
      case ftLargeint: return 3;
      case ftFloat: return 4;
      default: return 5;
      }
    };
    TFieldType T = Rank(R->DataType) > Rank(L->DataType) ? R->DataType : L->DataType;
    if (T == ftSmallint || T == ftWord)
      T = ftInteger;
    return T;
  }
  if (L->IsText()) {
    if (Op == toADD && R->IsText())
      return ftString;
    if (Op == toSUB && L->Kind == enConst && IsDateFieldType(R->DataType) && ConvertTextToDate(L, ftDateTime))
      return ftFloat;
    DatabaseError(STypeMismatch);
  }
  if (IsDateFieldType(L->DataType)) {
    if (Op == toSUB) {
      if (RConstText && !ConvertTextToDate(R, L->DataType))
        DatabaseError(STypeMismatch);
      if (L->DataType == ftDate && (R->DataType == ftDate || IsNumericFieldType(R->DataType)))
        return ftInteger;
      if (L->DataType == ftTime && (R->DataType == ftTime || IsNumericFieldType(R->DataType)))
        return ftInteger;
      if (IsDateFieldType(R->DataType) || IsNumericFieldType(R->DataType))
        return ftFloat;
    } else if (Op == toADD && IsNumericFieldType(R->DataType)) {
      return L->DataType;
    }
  }
  DatabaseError(STypeMismatch);
}

TExprNode *TExprParserBase::ParseSum() {
  TExprNode *L = ParseProduct();
  while (FToken == etPlus || FToken == etMinus) {
    const TExprOperator Op = FToken == etPlus ? toADD : toSUB;
    ReadToken();
    TExprNode *R = ParseProduct();
    const TFieldType T = ArithmeticType(Op, L, R);
    L = FNodes.NewNode(enOperator, T, R, L, Op);
  }
  return L;
}

TExprNode *TExprParserBase::ParseProduct() {
  TExprNode *L = ParsePrimary();
  while (FToken == etMul || FToken == etDiv) {
    const TExprOperator Op = FToken == etMul ? toMUL : toDIV;
    ReadToken();
    TExprNode *R = ParsePrimary();
    const TFieldType T = ArithmeticType(Op, L, R);
    L = FNodes.NewNode(enOperator, T, R, L, Op);
  }
  return L;
}

TExprNode *TExprParserBase::ParsePrimary() {
  switch (FToken) {
  case etName:
  case etBracketName: {
    const QString Name = FTokenText;
    const bool Bracketed = FToken == etBracketName;
    if (!Bracketed && IsFunctionName(Name)) {
      const int Next = SkipBlanks(FPos);
      if (Next < FText.size() && FText[Next] == u'(') {
        ReadToken(); // the "("
        ReadToken();
        return ParseFunction(Name);
      }
    }
    ReadToken();
    const bool IsTrue = Name.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    if (!Bracketed && (IsTrue || Name.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)) {
      TExprNode *N = FNodes.NewNode(enConst, ftBoolean);
      N->SetBoolean(IsTrue);
      return N;
    }
    TField *F = GetField(Name);
    TExprNode *N = FNodes.NewNode(enField, F->DataType());
    N->Name = Name;
    N->Field = F;
    N->BlobField = F->IsBlob();
    return N;
  }
  case etNumber: {
    const QString T = FTokenText;
    TExprNode *N;
    if (IsIntegerConstant(T)) {
      N = FNodes.NewNode(enConst, ftInteger);
      N->SetInt64(T.toInt());
    } else {
      bool Ok = false;
      const double V = QLocale::c().toDouble(T, &Ok);
      if (!Ok)
        throw EConvertError(FormatText(QStringLiteral("'%s' is not a valid floating point value"), {T}));
      N = FNodes.NewNode(enConst, ftFloat);
      N->SetDouble(V);
    }
    ReadToken();
    return N;
  }
  case etText: {
    TExprNode *N = FNodes.NewNode(enConst, ftString);
    N->Text = FTokenText;
    N->PartialLength = static_cast<int>(FTokenText.indexOf(u'*'));
    ReadToken();
    return N;
  }
  case etLParen: {
    ReadToken();
    TExprNode *N = ParseExpression();
    if (FToken != etRParen)
      DatabaseErrorFmt(SCloseParenExpected, {TokenName()});
    ReadToken();
    return N;
  }
  default: DatabaseErrorFmt(SExpressionExpected, {TokenName()});
  }
}

TExprNode *TExprParserBase::ParseFunction(const QString &Name) {
  TExprNode *N = FNodes.NewNode(enFunc, ftUnknown);
  N->Name = Name;
  N->Function = FilterFunctionCode(Name);
  ParseList(N->Args, true);
  CheckFunction(N);
  return N;
}

void TExprParserBase::CheckFunction(TExprNode *N) {
  const auto &A = N->Args;
  auto Need = [&](bool Ok) {
    if (!Ok)
      DatabaseError(STypeMismatch);
  };
  switch (N->Function) {
  case fnUpper:
  case fnLower:
  case fnTrim:
  case fnTrimLeft:
  case fnTrimRight:
    Need(A.size() == 1 && A[0]->IsText());
    N->DataType = ftString;
    break;
  case fnSubstring:
    Need(A.size() == 3 && A[0]->IsText() && A[1]->Kind == enConst && IsIntegerFieldType(A[1]->DataType) &&
         A[2]->Kind == enConst && IsIntegerFieldType(A[2]->DataType));
    N->DataType = ftString;
    break;
  case fnYear:
  case fnMonth:
  case fnDay:
    Need(A.size() == 1 && (A[0]->DataType == ftDate || A[0]->DataType == ftDateTime));
    N->DataType = ftInteger;
    break;
  case fnHour:
  case fnMinute:
  case fnSecond:
    Need(A.size() == 1 && (A[0]->DataType == ftTime || A[0]->DataType == ftDateTime));
    N->DataType = ftInteger;
    break;
  case fnGetDate:
    Need(A.empty());
    N->Kind = enConst;
    N->DataType = ftDateTime;
    N->SetDouble(DateTimeToMSecs(Now()));
    break;
  default: DatabaseError(STypeMismatch);
  }
}
