// Text form to binary component stream.

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>

#include <QByteArray>

#include "ComponentStream.h"
#include "ComponentStream_p.h"
#include "ComponentText.h"
#include "Stream.h"

namespace {

// Kinds of token; tkChar is a single character that starts no other kind, such as "=", "[" or "<".
enum TToken { tkEOF, tkSymbol, tkString, tkInteger, tkFloat, tkChar };

[[noreturn]] void BadValue() {
  throw EParserError(QStringLiteral("Invalid property value"));
}
[[noreturn]] void BadFormat() {
  throw EParserError(QStringLiteral("Invalid stream format"));
}

// Recursive-descent converter with one token of lookahead. Each Convert method starts with Token
// on the first token of its construct and leaves it on the first token after it. Binary data goes
// to Out as the text is parsed, so an error can be raised after part of the object has been
// written.
class TTextToBinary {
public:
  TTextToBinary(const QByteArray &Text, TStream *Output) : Src(Text), Out(Output) {}

  void Convert() {
    NextToken();
    Out.WriteSignature();
    ConvertObject(0);
  }

private:
  // ---- tokens

  static bool IsIdentStart(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_'; }
  static bool IsDigit(char C) { return C >= '0' && C <= '9'; }
  // Past the end this gives a zero character, which is no digit, letter or quote, so the scanning
  // loops stop there without bounds checks of their own.
  char At(qsizetype I) const { return I < Src.size() ? Src[I] : '\0'; }

  // Reads the next token into Token and the field that belongs to its kind. Blanks, line ends and
  // other control characters before it are skipped, so line breaks and indentation carry no
  // meaning between tokens.
  void NextToken() {
    while (Pos < Src.size() && static_cast<uint8_t>(Src[Pos]) <= ' ')
      ++Pos;
    if (Pos >= Src.size()) {
      Token = tkEOF;
      return;
    }
    const char C = Src[Pos];
    if (IsIdentStart(C)) {
      const qsizetype Start = Pos;
      while (IsIdentStart(At(Pos)) || IsDigit(At(Pos)))
        ++Pos;
      Symbol = Src.mid(Start, Pos - Start);
      Token = tkSymbol;
    } else if (C == '\'' || C == '#') {
      ReadString();
    } else if (C == '-' || IsDigit(C)) {
      ReadNumber();
    } else {
      Ch = C;
      ++Pos;
      Token = tkChar;
    }
  }

  // Joins adjacent quoted runs and #codes into one string: 'It'#39's' gives It's, and so does
  // 'It''s'. A blank ends the token. Characters above 65535 need two codes, one for each UTF-16
  // half.
  void ReadString() {
    Str.clear();
    for (;;) {
      const char C = At(Pos);
      if (C == '#') {
        ++Pos;
        uint32_t Code = 0;
        const qsizetype Start = Pos;
        while (IsDigit(At(Pos))) {
          Code = Code * 10 + uint32_t(At(Pos) - '0');
          // Checked after every digit, so Code is at most 65535 before the next multiplication and
          // cannot wrap round.
          if (Code > 0xFFFF)
            BadValue();
          ++Pos;
        }
        if (Pos == Start)
          BadValue();
        Str.append(QChar(static_cast<char16_t>(Code)));
      } else if (C == '\'') {
        ++Pos;
        QByteArray Run;
        for (;;) {
          // A quoted run must close on its own line.
          if (Pos >= Src.size() || Src[Pos] == '\r' || Src[Pos] == '\n')
            BadValue();
          if (Src[Pos] == '\'') {
            ++Pos;
            // A doubled quote stands for one quote: the first is skipped here and the second is
            // appended below.
            if (At(Pos) != '\'')
              break;
          }
          Run.append(Src[Pos++]);
        }
        Str.append(DecodeText8(Run));
      } else {
        break;
      }
    }
    Token = tkString;
  }

  // Scans the extent of the number first, then converts it. A fraction, an exponent or a type
  // suffix makes it a float: 12 is an integer, while 12d is a float of type d.
  void ReadNumber() {
    const qsizetype Start = Pos;
    bool IsFloat = false;
    if (At(Pos) == '-')
      ++Pos;
    if (!IsDigit(At(Pos)))
      BadValue();
    while (IsDigit(At(Pos)))
      ++Pos;
    if (At(Pos) == '.') {
      IsFloat = true;
      ++Pos;
      while (IsDigit(At(Pos)))
        ++Pos;
    }
    if (At(Pos) == 'e' || At(Pos) == 'E') {
      IsFloat = true;
      ++Pos;
      if (At(Pos) == '+' || At(Pos) == '-')
        ++Pos;
      if (!IsDigit(At(Pos)))
        BadValue();
      while (IsDigit(At(Pos)))
        ++Pos;
    }
    const char *First = Src.constData() + Start;
    // Taken before the suffix is consumed, so that from_chars sees the digits alone and must use
    // them all.
    const char *Last = Src.constData() + Pos;
    FloatType = '\0';
    const char S = At(Pos);
    if (S == 's' || S == 'S' || S == 'c' || S == 'C' || S == 'd' || S == 'D') {
      IsFloat = true;
      FloatType = static_cast<char>(S | 0x20);
      ++Pos;
    }
    // A number may not run into a letter or digit: 12abc is refused rather than split into two
    // tokens.
    if (IsIdentStart(At(Pos)) || IsDigit(At(Pos)))
      BadValue();
    if (IsFloat) {
      const auto R = std::from_chars(First, Last, Float);
      if (R.ec != std::errc() || R.ptr != Last || !std::isfinite(Float))
        BadValue();
      Token = tkFloat;
    } else {
      // An integer outside the 64-bit range is reported through ec and refused, not wrapped.
      const auto R = std::from_chars(First, Last, Integer);
      if (R.ec != std::errc() || R.ptr != Last)
        BadValue();
      Token = tkInteger;
    }
  }

  // Ch keeps its old value when another kind of token follows, so Token has to be tested too.
  bool IsChar(char C) const { return Token == tkChar && Ch == C; }
  bool IsSymbol(const char *S) const {
    return Token == tkSymbol && SameIdent(QString::fromLatin1(Symbol), QString::fromLatin1(S));
  }

  // ---- grammar

  void ConvertObject(int Depth) {
    // Depth also counts lists and collections, which bounds the recursion whatever mixture the
    // text nests.
    if (Depth > MaxStreamNesting || !IsSymbol("object"))
      BadFormat();
    NextToken();
    if (Token != tkSymbol)
      BadFormat();
    QByteArray ClassName = Symbol, Name;
    NextToken();
    if (IsChar(':')) {
      NextToken();
      if (Token != tkSymbol)
        BadFormat();
      // With a colon the first identifier was the object's name and the class follows it; without
      // one the name is written empty.
      Name = ClassName;
      ClassName = Symbol;
      NextToken();
    }
    Out.WriteShortBytes(ClassName);
    Out.WriteShortBytes(Name);
    // Properties come before child objects. Once a child has been read, only another "object" or
    // the closing "end" is accepted. Each of the two sequences is closed by a zero byte.
    while (Token == tkSymbol && !IsSymbol("end") && !IsSymbol("object"))
      ConvertProperty(Depth);
    Out.WriteByte(0);
    while (IsSymbol("object"))
      ConvertObject(Depth + 1);
    Out.WriteByte(0);
    if (!IsSymbol("end"))
      BadFormat();
    NextToken();
  }

  void ConvertProperty(int Depth) {
    // Copied because the next identifier overwrites Symbol. Dotted parts are joined again, so
    // Font.Name is written as a single property name.
    QByteArray Name = Symbol;
    NextToken();
    while (IsChar('.')) {
      NextToken();
      if (Token != tkSymbol)
        BadFormat();
      Name += '.' + Symbol;
      NextToken();
    }
    if (!IsChar('='))
      BadFormat();
    NextToken();
    Out.WriteShortBytes(Name);
    ConvertValue(Depth);
  }

  // Single-token values break out to the NextToken at the end; strings and bracketed values
  // return, having already moved past their last token.
  void ConvertValue(int Depth) {
    switch (Token) {
    case tkInteger: Out.WriteInteger(Integer); break;
    case tkFloat: WriteFloat(); break;
    case tkString: {
      QString S = Str;
      NextToken();
      while (IsChar('+')) {
        NextToken();
        if (Token != tkString)
          BadValue();
        S += Str;
        NextToken();
      }
      if (S.isEmpty()) {
        // An empty text is stored as vaString with a zero length byte.
        Out.WriteValue(vaString);
        Out.WriteByte(0);
      } else {
        Out.WriteTextW(S);
      }
      return;
    }
    case tkSymbol:
      if (IsSymbol("False"))
        Out.WriteValue(vaFalse);
      else if (IsSymbol("True"))
        Out.WriteValue(vaTrue);
      else if (IsSymbol("nil"))
        Out.WriteValue(vaNil);
      else if (IsSymbol("Null"))
        Out.WriteValue(vaNull);
      else
        Out.WriteIdent(QString::fromLatin1(Symbol));
      break;
    case tkChar:
      switch (Ch) {
      case '[': ConvertSet(); return;
      case '(': ConvertList(Depth + 1); return;
      case '{': ConvertBinary(); return;
      case '<': ConvertCollection(Depth + 1); return;
      default: BadValue();
      }
    case tkEOF: BadValue();
    }
    NextToken();
  }

  void WriteFloat() {
    switch (FloatType) {
    case 's': {
      // Tested before narrowing, because a double beyond the range of float has no valid
      // conversion.
      if (std::fabs(Float) > FLT_MAX)
        BadValue();
      const float F = static_cast<float>(Float);
      int32_t Bits;
      std::memcpy(&Bits, &F, 4);
      Out.WriteValue(vaSingle);
      Out.WriteInt32(Bits);
      break;
    }
    case 'c': {
      // Currency is a 64-bit count of ten-thousandths: 12.34c is stored as 123400. The limit lies
      // just below 2^63, so the cast cannot overflow.
      const double Scaled = std::round(Float * 10000);
      if (!(std::fabs(Scaled) < 9.2e18))
        BadValue();
      Out.WriteValue(vaCurrency);
      Out.WriteInt64(static_cast<int64_t>(Scaled));
      break;
    }
    case 'd': {
      int64_t Bits;
      std::memcpy(&Bits, &Float, 8);
      Out.WriteValue(vaDate);
      Out.WriteInt64(Bits);
      break;
    }
    default: Out.WriteExtended(Float); break;
    }
  }

  // Writes each name as a short string and ends with a zero byte, which reads as an empty name; []
  // gives the end mark alone. A comma must be followed by another name.
  void ConvertSet() {
    Out.WriteValue(vaSet);
    NextToken();
    if (!IsChar(']')) {
      for (;;) {
        if (Token != tkSymbol)
          BadValue();
        Out.WriteShortBytes(Symbol);
        NextToken();
        if (IsChar(']'))
          break;
        if (!IsChar(','))
          BadValue();
        NextToken();
      }
    }
    Out.WriteByte(0);
    NextToken();
  }

  // List elements stand next to each other without commas, so a comma is refused as a value.
  void ConvertList(int Depth) {
    if (Depth > MaxStreamNesting)
      BadValue();
    Out.WriteValue(vaList);
    NextToken();
    while (!IsChar(')')) {
      if (Token == tkEOF)
        BadValue();
      ConvertValue(Depth);
    }
    Out.WriteByte(0);
    NextToken();
  }

  // Hex digits up to "}", read from the source directly: they are not tokens.
  void ConvertBinary() {
    // Pos already stands just behind the "{", since a tkChar token consumes one character.
    QByteArray Hex;
    for (;;) {
      if (Pos >= Src.size())
        BadValue();
      const char C = Src[Pos++];
      if (C == '}')
        break;
      if (static_cast<uint8_t>(C) <= ' ')
        continue;
      if (!std::isxdigit(static_cast<unsigned char>(C)))
        BadValue();
      Hex.append(C);
    }
    // Two digits make one byte, and blanks may stand anywhere between them.
    if (Hex.size() % 2 != 0)
      BadValue();
    const QByteArray Bytes = QByteArray::fromHex(Hex);
    Out.WriteValue(vaBinary);
    Out.WriteInt32(static_cast<int32_t>(Bytes.size()));
    Out.WriteBytes(Bytes);
    NextToken();
  }

  // Each item is an optional [number], a vaList mark, its properties and a zero byte; another zero
  // byte ends the collection. The number is written ahead of the mark.
  void ConvertCollection(int Depth) {
    if (Depth > MaxStreamNesting)
      BadValue();
    Out.WriteValue(vaCollection);
    NextToken();
    while (!IsChar('>')) {
      if (!IsSymbol("item"))
        BadValue();
      NextToken();
      if (IsChar('[')) {
        NextToken();
        if (Token != tkInteger)
          BadValue();
        Out.WriteInteger(Integer);
        NextToken();
        if (!IsChar(']'))
          BadValue();
        NextToken();
      }
      Out.WriteValue(vaList);
      while (!IsSymbol("end")) {
        if (Token != tkSymbol)
          BadValue();
        ConvertProperty(Depth);
      }
      Out.WriteByte(0);
      NextToken();
    }
    Out.WriteByte(0);
    NextToken();
  }

  // A reference, so the caller's buffer must outlive the converter.
  const QByteArray &Src;
  // Just behind the current token, where the next scan starts.
  qsizetype Pos = 0;
  TStreamOut Out;

  TToken Token = tkEOF;
  QByteArray Symbol;
  QString Str;
  int64_t Integer = 0;
  double Float = 0;
  char FloatType = '\0';
  char Ch = '\0';
};

} // namespace

// Takes all that remains of Input; a position beyond the end counts as empty text, which fails as
// an invalid format.
void ObjectTextToBinary(TStream *Input, TStream *Output) {
  const int64_t Count = Input->Size() - Input->Position();
  QByteArray Text(static_cast<qsizetype>(std::max<int64_t>(Count, 0)), Qt::Uninitialized);
  Input->ReadBuffer(Text.data(), Text.size());
  TTextToBinary(Text, Output).Convert();
}
