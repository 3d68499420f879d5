/*
 * Splits filter text into tokens and converts text constants to date values. Each ReadToken call
 * keeps the former token's kind in FPrevToken, moves past blanks and a comment, then sets FToken,
 * FTokenText and FTokenStart and leaves FPos just behind the token. This state sits in the base
 * class, where the expression parser finds it. Text that forms no token raises a database error.
 * ConvertTextToDate works apart from the scanner, on finished tree nodes.
 */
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

// Every code unit from 128 up counts as a letter, so names in other scripts need no brackets.
bool IsNameStart(QChar C) {
  const char16_t U = C.unicode();
  return (U >= u'A' && U <= u'Z') || (U >= u'a' && U <= u'z') || U == u'_' || U >= 128;
}

// Brackets and dots may continue a name but not start it as a name, so a[0] is one token while [a]
// is a bracketed name.
bool IsNameChar(QChar C) {
  const char16_t U = C.unicode();
  return IsNameStart(C) || (U >= u'0' && U <= u'9') || U == u'.' || U == u'[' || U == u']';
}

bool IsDigit(QChar C) {
  return C.unicode() >= u'0' && C.unicode() <= u'9';
}

// The program's own text forms, for texts the month/day/year parse does not take.
bool ParseIsoDateTime(const QString &S, TDateTime &V) {
  // The whole trimmed text has to match a form, so a date with a time never passes as a bare date.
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

// The node is changed only after a parse has succeeded; on false it is still the same text
// constant.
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
  // Clears the whole value so that no bytes of the former constant stay behind the new one. Dates
  // become day numbers, times milliseconds of the day and other types milliseconds as a double,
  // the same units FieldBufferText reads.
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
  // Blanks are the space and all control characters below it.
  while (Pos < N && FText[Pos].unicode() < 33)
    ++Pos;
  if (Pos + 1 < N && FText[Pos] == u'/' && FText[Pos + 1] == u'*') {
    const int Star = static_cast<int>(FText.indexOf(u'*', Pos + 2));
    if (Star < 0 || Star + 1 >= N || FText[Star + 1] != u'/')
      DatabaseErrorFmt(SInvalidFilterChar,
                       {Star >= 0 && Star + 1 < N ? QString(FText[Star + 1]) : QString()});
    Pos = Star + 2;
    while (Pos < N && FText[Pos].unicode() < 33)
      ++Pos;
  }
  return Pos;
}

QString TSyntaxParserBase::TokenName() const {
  return FToken == etEnd ? QStringLiteral("nothing") : QStringLiteral("'") + FTokenText + QStringLiteral("'");
}

// At the end of the text this gives etEnd with an empty FTokenText, and does so again on further
// calls.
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
    // A doubled quote stands for one quote inside the text: 'it''s' gives it's.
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
    // Only the first 256 characters are kept, but FPos has already passed the whole constant, so
    // scanning goes on behind its closing quote.
    FTokenText = S.left(MaxTextConstant);
    return;
  }
  if (C == u'[') {
    const int End = static_cast<int>(FText.indexOf(u']', FPos + 1));
    if (End < 0)
      DatabaseError(SUnterminatedFieldName);
    // The separate token kind keeps a bracketed word a name: [IN] does not become the IN operator.
    // Blanks inside the brackets are kept.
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
    // The two-character operators are tried first; otherwise <= would be read as < followed by =.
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
  // A minus is an operator only after something that can end an operand. In a-5 it follows a name
  // and is etMinus; in a=-5 it follows an operator and starts the number -5.
  const bool MinusIsOperator = FPrevToken == etName || FPrevToken == etBracketName ||
                               FPrevToken == etNumber || FPrevToken == etText || FPrevToken == etRParen;
  if (C == u'-' && MinusIsOperator) {
    Punct(etMinus, 1);
    return;
  }
  if (IsDigit(C) || C == u'-') {
    int P = FPos + 1;
    while (P < N) {
      const QChar D = FText[P];
      // A sign belongs to the number only directly after E or e, so 1.5E-3 is one token, while
      // 1E5-2 gives 1E5, a minus and 2.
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
    // LIKE and IN get token kinds of their own in any letter case; AND, OR, NOT, True and False
    // leave here as etName.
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

TField *TFilterParser::GetField(const QString &Name) {
  return FDataSet->FieldByName(Name);
}
