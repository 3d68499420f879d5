/*
 * Converts a binary component stream to indented text from the tags alone, without looking up any
 * class, so unregistered classes convert too. Objects, properties and values call each other along
 * the nesting of the stream, sharing one input cursor, one output buffer and one indentation
 * level. Each list consumes the 00 that ends it. Depth is passed by value and limits recursion,
 * while Nesting only sets the indentation.
 */
#include "ComponentText.h"

#include <charconv>
#include <cstring>

#include <QByteArray>

#include "ComponentStream.h"
#include "ComponentStream_p.h"
#include "Stream.h"

namespace {

// Up to 15 significant digits, "." whatever the locale, exponents as in 1.5E-5.
QByteArray FormatStreamFloat(double Value) {
  char Buf[64];
  // to_chars writes no terminating zero, so the length comes from R.ptr.
  const auto R = std::to_chars(Buf, Buf + sizeof(Buf), Value, std::chars_format::general, 15);
  QByteArray S(Buf, static_cast<qsizetype>(R.ptr - Buf));
  // "1.5e-05" -> "1.5E-5", "1e+20" -> "1E20"
  const qsizetype E = S.indexOf('e');
  if (E >= 0) {
    QByteArray Mant = S.left(E);
    QByteArray Exp = S.mid(E + 1);
    bool Neg = false;
    if (!Exp.isEmpty() && (Exp[0] == '+' || Exp[0] == '-')) {
      Neg = Exp[0] == '-';
      Exp.remove(0, 1);
    }
    // Keeps the last digit, so an exponent never becomes empty.
    while (Exp.size() > 1 && Exp[0] == '0')
      Exp.remove(0, 1);
    S = Mant + 'E' + (Neg ? "-" : "") + Exp;
  }
  return S;
}

constexpr int LineLength = 64;

class TBinaryToText {
public:
  explicit TBinaryToText(TStream *Input) : In(Input) {}

  QByteArray Convert() {
    In.ReadSignature();
    ConvertObject(0);
    return Out;
  }

private:
  void WriteIndent() { Out.append(QByteArray(Nesting * 2, ' ')); }
  void NewLine() {
    Out.append("\r\n");
    WriteIndent();
  }
  // Raises the caller's own copy of the depth, so the values inside it count one level deeper and
  // nothing has to be undone on return.
  void Enter(int &Depth) {
    if (++Depth > MaxStreamNesting)
      RaiseInvalidStream();
  }

  void ConvertObject(int Depth) {
    if (Depth > MaxStreamNesting)
      RaiseInvalidStream();
    // Names are copied as raw bytes, not decoded, so the text keeps the encoding they have in the
    // stream.
    const QByteArray ClassName = In.ReadShortBytes();
    const QByteArray Name = In.ReadShortBytes();
    WriteIndent();
    Out.append("object ");
    if (!Name.isEmpty())
      Out.append(Name + ": ");
    Out.append(ClassName + "\r\n");
    ++Nesting;
    while (!In.EndOfList())
      ConvertProperty(Depth);
    In.ReadByte();
    while (!In.EndOfList())
      ConvertObject(Depth + 1);
    In.ReadByte();
    --Nesting;
    WriteIndent();
    Out.append("end\r\n");
  }

  void ConvertProperty(int Depth) {
    WriteIndent();
    Out.append(In.ReadShortBytes() + " = ");
    ConvertValue(Depth);
    Out.append("\r\n");
  }

  void ConvertValue(int Depth) {
    const TValueType Tag = In.ReadValue();
    switch (Tag) {
    case vaList: {
      Enter(Depth);
      Out.append('(');
      ++Nesting;
      // Each element gets its own line and the bracket follows the last one directly; an empty
      // list gives "()".
      while (!In.EndOfList()) {
        NewLine();
        ConvertValue(Depth);
      }
      In.ReadByte();
      --Nesting;
      Out.append(')');
      break;
    }
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64: Out.append(QByteArray::number(static_cast<qlonglong>(In.ReadIntegerData(Tag)))); break;
    case vaExtended: Out.append(FormatStreamFloat(In.ReadExtendedData())); break;
    case vaSingle: {
      const int32_t Bits = In.ReadInt32();
      float F;
      // Copying the bits reads them as a float without breaking aliasing rules. The suffixes s, c
      // and d keep the number's stream type visible in the text.
      std::memcpy(&F, &Bits, 4);
      Out.append(FormatStreamFloat(F) + 's');
      break;
    }
    // Stored as a whole number of ten-thousandths: 12345 becomes 1.2345c.
    case vaCurrency: Out.append(FormatStreamFloat(static_cast<double>(In.ReadInt64()) / 10000) + 'c'); break;
    case vaDate: {
      const int64_t Bits = In.ReadInt64();
      double D;
      std::memcpy(&D, &Bits, 8);
      Out.append(FormatStreamFloat(D) + 'd');
      break;
    }
    case vaString:
    case vaLString:
    case vaWString:
    case vaUTF8String: ConvertText(In.ReadTextData(Tag)); break;
    case vaIdent: Out.append(In.ReadShortBytes()); break;
    case vaFalse: Out.append("False"); break;
    case vaTrue: Out.append("True"); break;
    case vaNil: Out.append("nil"); break;
    case vaNull: Out.append("Null"); break;
    case vaBinary: ConvertBinary(); break;
    case vaSet: {
      Out.append('[');
      for (int I = 0;; ++I) {
        const QByteArray S = In.ReadShortBytes();
        // The empty name is the set's terminator and is already consumed here, so no ReadByte
        // follows.
        if (S.isEmpty())
          break;
        if (I > 0)
          Out.append(", ");
        Out.append(S);
      }
      Out.append(']');
      break;
    }
    case vaCollection: ConvertCollection(Depth); break;
    }
  }

  void ConvertCollection(int Depth) {
    Enter(Depth);
    Out.append('<');
    ++Nesting;
    while (!In.EndOfList()) {
      NewLine();
      Out.append("item");
      // Only peeks, so ConvertValue can still read the tag. An item may carry an integer in front,
      // shown as "item [3]"; after it the property list must open with vaList.
      const TValueType Next = In.NextValue();
      if (Next == vaInt8 || Next == vaInt16 || Next == vaInt32) {
        Out.append(" [");
        ConvertValue(Depth);
        Out.append(']');
      }
      if (In.ReadValue() != vaList)
        RaiseInvalidStream();
      Out.append("\r\n");
      ++Nesting;
      while (!In.EndOfList())
        ConvertProperty(Depth);
      In.ReadByte();
      --Nesting;
      WriteIndent();
      Out.append("end");
    }
    In.ReadByte();
    --Nesting;
    Out.append('>');
  }

  void ConvertBinary() {
    int32_t Count = In.ReadLength(1);
    ++Nesting;
    Out.append('{');
    while (Count > 0) {
      NewLine();
      // 32 bytes make 64 hex digits a line: 70 bytes give lines of 32, 32 and 6 bytes.
      const int32_t N = Count >= 32 ? 32 : Count;
      Out.append(In.ReadBytes(N).toHex().toUpper());
      Count -= N;
    }
    Out.append('}');
    --Nesting;
  }

  // Runs of printable ASCII between apostrophes, everything else as #code; 64 characters a line.
  void ConvertText(const QString &S) {
    const qsizetype L = S.size();
    // The loop below looks at S[0] before testing any length, so empty text has to leave here.
    if (L == 0) {
      Out.append("''");
      return;
    }
    auto Plain = [](char16_t C) { return C >= u' ' && C != u'\'' && C <= 127; };
    ++Nesting;
    if (L > LineLength)
      NewLine();
    qsizetype I = 0, K = 0;
    do {
      bool LineBreak = false;
      if (Plain(S[I].unicode())) {
        const qsizetype J = I;
        do
          ++I;
        while (I < L && Plain(S[I].unicode()) && I - K < LineLength);
        // 100 letters give a run of 64, then " +" and a second line with the other 36.
        LineBreak = I - K >= LineLength;
        Out.append('\'');
        Out.append(S.mid(J, I - J).toLatin1());
        Out.append('\'');
      } else {
        Out.append('#');
        // Works on UTF-16 units, so U+1F600 comes out as #55357#56832.
        Out.append(QByteArray::number(S[I].unicode()));
        ++I;
        LineBreak = I - K >= LineLength;
      }
      // The I < L test avoids a dangling " +" when the text ends exactly at the limit, as with 128
      // letters.
      if (LineBreak && I < L) {
        Out.append(" +");
        NewLine();
        K = I;
      }
    } while (I < L);
    --Nesting;
  }

  TStreamIn In;
  QByteArray Out;
  int Nesting = 0;
};

} // namespace

void ObjectBinaryToText(TStream *Input, TStream *Output) {
  // The whole text is built first, so a malformed input raises before anything reaches Output.
  const QByteArray Text = TBinaryToText(Input).Convert();
  Output->WriteBuffer(Text.constData(), Text.size());
}
