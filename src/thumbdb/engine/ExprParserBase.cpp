// TExprParserBase: the grammar of filter expressions and its type rules.

#include <cmath>
#include <cstring>

#include <QLocale>

#include "FilterParser.h"
#include "MiniDBConsts_p.h"
#include "MiniDBRoutines.h"
#include "ValueCompare.h"
#include "platform/base/data/DBError.h"
#include "platform/base/data/Field.h"

using namespace minidb;

// --- grammar

void TExprParserBase::Parse(const QString &Text) {
  FNodes.Clear();
  FText = Text;
  FPos = 0;
  FToken = etEnd;
  FPrevToken = etEnd;
  // A failed parse leaves no tree behind, whichever step raised the error, and Root is set only
  // once the whole text has passed.
  try {
    // Loads the first token. From here on each grammar method expects its first token in FToken
    // and leaves there the token after its own part.
    ReadToken();
    TExprNode *Root = ParseExpression();
    // ParseExpression stops at the first token it can't use, so for "A = 1 B" only this check
    // notices the leftover B.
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
  // With no tree, as before the first Parse or after a failed one, every record passes.
  if (!FNodes.Root)
    return true;
  FNodes.Root->Evaluate(Options);
  return FNodes.Root->AsBoolean();
}

// Keywords arrive as plain names, so a field called OR can still be reached as [OR], which is a
// different token.
bool TExprParserBase::IsWord(const char *Word) const {
  return FToken == etName && FTokenText.compare(QLatin1String(Word), Qt::CaseInsensitive) == 0;
}

TExprNode *TExprParserBase::MakeOperator(TExprOperator Op, TExprNode *L, TExprNode *R) {
  return FNodes.NewNode(enOperator, ftBoolean, R, L, Op);
}

// The lowest level of the grammar: operands come from ParseAnd, so A OR B AND C groups as A OR (B
// AND C). The loop makes chains group from the left.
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

// NOT covers one whole comparison and binds tighter than AND: NOT A = 1 AND B = 2 means (NOT (A =
// 1)) AND (B = 2). A second NOT directly after the first needs parentheses.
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

// Checks the operand types and also changes the tree: a text constant facing a date type is
// converted to that type, on either side, so that evaluation compares two date values. A text
// field or text expression against a date is refused. Booleans allow only equal and not equal.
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
    // Each item is checked as if written L = item, so every text constant in the list gets its own
    // date conversion.
    for (TExprNode *A : N->Args)
      CheckComparison(toEQ, L, A);
    return N;
  }
  // Without a comparison operator the operand passes through unchanged, which lets a lone boolean
  // field serve as a condition.
  default: return L;
  }
  ReadToken();
  TExprNode *R = ParseSum();
  if (Op == toLIKE) {
    // LIKE takes text on both sides and skips CheckComparison, so its pattern is never converted
    // to a date.
    if (!L->IsText() || !R->IsText())
      DatabaseError(STypeMismatch);
  } else {
    CheckComparison(Op, L, R);
  }
  return MakeOperator(Op, L, R);
}

// After "(" was read: expression { "," expression } ")", a "," before ")" allowed.
void TExprParserBase::ParseList(std::vector<TExprNode *> &Items, bool AllowEmpty) {
  // Lets a function have no arguments, as in GETDATE(). Items are full expressions, so the list
  // may hold nested calls and operators.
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

// Finds the result type of L Op R, or raises a type mismatch. It may convert a text constant
// operand to a date on the way, so call it once per operator and before the node is made.
TFieldType TExprParserBase::ArithmeticType(TExprOperator Op, TExprNode *L, TExprNode *R) {
  const bool RConstText = R->Kind == enConst && R->IsText();
  if (IsNumericFieldType(L->DataType)) {
    if (!IsNumericFieldType(R->DataType))
      DatabaseError(STypeMismatch);
    // Division is always floating, even between integers: 7 / 2 gives 3.5.
    if (Op == toDIV)
      return ftFloat;
    // The operand with the higher rank gives the result type, and on a tie the left one does:
    // ftInteger with ftLargeint gives ftLargeint.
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
    // Sixteen-bit results are widened, since 30000 + 30000 = 60000 would not fit a ftSmallint
    // node.
    if (T == ftSmallint || T == ftWord)
      T = ftInteger;
    return T;
  }
  if (L->IsText()) {
    if (Op == toADD && R->IsText())
      return ftString;
    // The conversion stands last because it changes the node, so it must run only when the other
    // conditions hold. The difference is in milliseconds.
    if (Op == toSUB && L->Kind == enConst && IsDateFieldType(R->DataType) && ConvertTextToDate(L, ftDateTime))
      return ftFloat;
    DatabaseError(STypeMismatch);
  }
  if (IsDateFieldType(L->DataType)) {
    if (Op == toSUB) {
      // Must come before the tests below, which look at the type R has after conversion.
      if (RConstText && !ConvertTextToDate(R, L->DataType))
        DatabaseError(STypeMismatch);
      // Date minus date is a count of days. Date minus a number is also typed ftInteger, a plain
      // day number, while date plus a number stays a date.
      if (L->DataType == ftDate && (R->DataType == ftDate || IsNumericFieldType(R->DataType)))
        return ftInteger;
      if (L->DataType == ftTime && (R->DataType == ftTime || IsNumericFieldType(R->DataType)))
        return ftInteger;
      // What remains involves ftDateTime or mixes ftDate with ftTime, and is held as milliseconds
      // in a ftFloat.
      if (IsDateFieldType(R->DataType) || IsNumericFieldType(R->DataType))
        return ftFloat;
    } else if (Op == toADD && IsNumericFieldType(R->DataType)) {
      return L->DataType;
    }
  }
  DatabaseError(STypeMismatch);
}

// Groups from the left, so 10 - 3 - 2 is (10 - 3) - 2 = 5. Operands come from ParseProduct, which
// makes 2 + 3 * 4 give 14.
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

// ArithmeticType accepts only numbers on both sides for these two operators.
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
    // Copied because ReadToken moves on to the next token while the name is still needed.
    const QString Name = FTokenText;
    const bool Bracketed = FToken == etBracketName;
    if (!Bracketed && IsFunctionName(Name)) {
      // Looks ahead without consuming anything: a function name not followed by "(" is treated as
      // a field, so a field called Year works without brackets.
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
      // The C locale keeps the decimal point the same whatever the user's regional settings are.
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
    // 'ab*' gives 2 and 'abc' gives -1. The "*" stays in Text.
    N->PartialLength = static_cast<int>(FTokenText.indexOf(u'*'));
    ReadToken();
    return N;
  }
  case etLParen: {
    // Parentheses start again at the lowest level and leave no node of their own; they only shape
    // the tree.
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

// Checks the arguments and sets DataType, which is ftUnknown until then; evaluation relies on
// both. The size is tested first in each condition, so a missing argument is never indexed.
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
    // Start and length must be literal integers: SUBSTRING(Name, 1 + 1, 2) is refused because 1 +
    // 1 is an operator node.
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
    // The clock is read once, during parsing, so all records are tested against the same moment
    // until the text is parsed again. DataType must be set before SetDouble, which would otherwise
    // store an integer.
    N->Kind = enConst;
    N->DataType = ftDateTime;
    N->SetDouble(DateTimeToMSecs(Now()));
    break;
  default: DatabaseError(STypeMismatch);
  }
}
