/*
 * Turns a tree of PDF objects into file text. A container writes its own brackets and calls Write
 * on its elements, so one call on the outer object emits everything below it, while references
 * stop at a number. Each Write first notes the stream position, and the text helpers take care of
 * numbers, strings and names. Containers free their elements when destroyed, so an element that is
 * not Shared may sit in one container at most.
 */
#include "formats/pdf/PxPDFObjects.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/base/Stream.h"

namespace {

void Put(TStream *S, const QByteArray &Text) {
  if (!Text.isEmpty())
    S->WriteBuffer(Text.constData(), Text.size());
}

void Put(TStream *S, const char *Text) {
  S->WriteBuffer(Text, static_cast<int64_t>(std::strlen(Text)));
}

void FreeOwned(TPxPDFObject *O) {
  if (O && !O->Shared)
    delete O;
}

} // namespace

// Whole numbers are written without a decimal point: 3.0 gives 3 and 0.5 gives 0.5. The limit
// 9.0e15 lies below 2^53, so the cast to an integer is exact. Infinity and NaN have no PDF form
// and become 0.
QByteArray PDFNumberText(double Value) {
  if (std::isfinite(Value) && Value == std::trunc(Value) && std::fabs(Value) < 9.0e15)
    return QByteArray::number(static_cast<qlonglong>(Value));
  if (!std::isfinite(Value))
    return QByteArrayLiteral("0");
  // Shortest round-trip text in fixed notation (PDF has no exponents).
  char Buf[400];
  // Even the smallest doubles need fewer than 400 characters this way, so the buffer suffices.
  // to_chars adds no terminator, hence the length taken from R.ptr.
  const auto R = std::to_chars(Buf, Buf + sizeof Buf, Value, std::chars_format::fixed);
  return QByteArray(Buf, static_cast<int>(R.ptr - Buf));
}

// a(b) becomes (a\(b\)). A raw carriage return would be read back as a line feed, so it is
// escaped; other bytes, including 0 and those above 127, pass unchanged.
QByteArray PDFEscapedString(const QByteArray &Value) {
  QByteArray Out;
  Out.reserve(Value.size() + 2);
  Out += '(';
  for (const char C : Value) {
    switch (C) {
    case '\b': Out += "\\b"; break;
    case '\t': Out += "\\t"; break;
    case '\n': Out += "\\n"; break;
    case '\f': Out += "\\f"; break;
    case '\r': Out += "\\r"; break;
    case '(': Out += "\\("; break;
    case ')': Out += "\\)"; break;
    case '\\': Out += "\\\\"; break;
    default: Out += C;
    }
  }
  Out += ')';
  return Out;
}

QByteArray PDFEscapedName(const QByteArray &Value) {
  static const char Hex[] = "0123456789ABCDEF";
  QByteArray Out("/");
  // A space is written as #20, so "A B" gives /A#20B. The range test comes first and catches a 0
  // byte, which strchr would otherwise match as its terminator.
  for (const char C : Value) {
    const auto B = static_cast<uint8_t>(C);
    // Delimiters and "#" too, so any byte string stays one name.
    if (B < 0x21 || B > 0x7E || std::strchr("#()<>[]{}/%", C)) {
      Out += '#';
      Out += Hex[B >> 4];
      Out += Hex[B & 15];
    } else {
      Out += C;
    }
  }
  return Out;
}

void TPxPDFRefObject::Write(TStream *Stream) {
  Position = Stream->Position();
  Put(Stream, QByteArray::number(RefNumber) + ' ' + QByteArray::number(Generation) + " R");
}

void TPxPDFBooleanObject::Write(TStream *Stream) {
  Position = Stream->Position();
  Put(Stream, Value ? "true" : "false");
}

void TPxPDFNumericObject::Write(TStream *Stream) {
  Position = Stream->Position();
  Put(Stream, PDFNumberText(Value));
}

void TPxPDFStringObject::Write(TStream *Stream) {
  Position = Stream->Position();
  Put(Stream, PDFEscapedString(Value));
}

void TPxPDFNameObject::Write(TStream *Stream) {
  Position = Stream->Position();
  Put(Stream, PDFEscapedName(Value));
}

TPxPDFArrayObject::~TPxPDFArrayObject() {
  for (TPxPDFObject *O : Items)
    FreeOwned(O);
}

void TPxPDFArrayObject::Write(TStream *Stream) {
  Position = Stream->Position();
  Put(Stream, "[");
  for (TPxPDFObject *O : Items) {
    O->Write(Stream);
    Put(Stream, " ");
  }
  Put(Stream, "]");
}

TPxPDFDictionaryObject::~TPxPDFDictionaryObject() {
  for (auto &E : Items)
    FreeOwned(E.second);
}

void TPxPDFDictionaryObject::Insert(int Index, const QByteArray &Key, TPxPDFObject *Value) {
  // An index out of range appends instead of failing.
  if (Index < 0 || Index > static_cast<int>(Items.size()))
    Index = static_cast<int>(Items.size());
  Items.insert(Items.begin() + Index, {Key, Value});
}

TPxPDFObject *TPxPDFDictionaryObject::Find(const QByteArray &Key) const {
  // Keys are not checked for duplicates when added; the first match wins here.
  for (const auto &E : Items)
    if (E.first == Key)
      return E.second;
  return nullptr;
}

void TPxPDFDictionaryObject::Write(TStream *Stream) {
  Position = Stream->Position();
  Put(Stream, "<< ");
  for (auto &E : Items) {
    // Keys go out without PDFEscapedName, so they must already be valid PDF names.
    Put(Stream, "/");
    Put(Stream, E.first);
    Put(Stream, " ");
    E.second->Write(Stream);
    Put(Stream, "\n");
  }
  Put(Stream, ">>");
}

TPxPDFStreamObject::TPxPDFStreamObject() {
  Dictionary.Add("Length", new TPxPDFNumericObject(0));
}

void TPxPDFStreamObject::Write(TStream *Stream) {
  Position = Stream->Position();
  // Length is looked up by key because entries may have been inserted in front of it.
  if (auto *L = dynamic_cast<TPxPDFNumericObject *>(Dictionary.Find("Length")))
    L->Value = static_cast<double>(Data.size());
  Dictionary.Write(Stream);
  // The line breaks around the data are not part of Length.
  Put(Stream, "\nstream\n");
  Put(Stream, Data);
  Put(Stream, "\nendstream");
}
