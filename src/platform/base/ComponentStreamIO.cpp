// Checked reads and plain writes of component stream primitives.

#include <algorithm>
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "ComponentStream_p.h"
#include "Exceptions.h"
#include "Extended.h"
#include "Stream.h"

// ---- checked input

TStreamIn::TStreamIn(TStream *Stream) : FStream(Stream), FPos(Stream->Position()), FEnd(Stream->Size()) {}

// A negative count would pass the second test, so it needs its own. The end was taken at
// construction: bytes appended to the stream later aren't seen.
void TStreamIn::Need(int64_t Count) const {
  if (Count < 0 || Count > Remaining())
    RaiseReadError();
}

// FPos follows the stream's own position by hand, so nothing else may move the stream while this
// reader is in use.
uint8_t TStreamIn::ReadByte() {
  Need(1);
  uint8_t B = 0;
  FStream->ReadBuffer(&B, 1);
  ++FPos;
  return B;
}

// Steps both the stream and FPos back. At the end of the data it raises instead of returning 0, so
// a truncated list is never taken for a finished one.
uint8_t TStreamIn::PeekByte() {
  const uint8_t B = ReadByte();
  FStream->Seek(-1, soCurrent);
  --FPos;
  return B;
}

// The buffer can start uninitialized because ReadBuffer fills all of it.
QByteArray TStreamIn::ReadBytes(int64_t Count) {
  Need(Count);
  QByteArray R(static_cast<qsizetype>(Count), Qt::Uninitialized);
  FStream->ReadBuffer(R.data(), Count);
  FPos += Count;
  return R;
}

// The uint8_t casts stop a signed char from spreading its sign into the other byte: FE FF gives
// 0xFFFE, which is -2.
int16_t TStreamIn::ReadInt16() {
  const QByteArray B = ReadBytes(2);
  return static_cast<int16_t>(uint8_t(B[0]) | (uint8_t(B[1]) << 8));
}

int32_t TStreamIn::ReadInt32() {
  const QByteArray B = ReadBytes(4);
  uint32_t V = 0;
  // Goes from the most significant byte down, so the result doesn't depend on the machine's byte
  // order: 2C 01 00 00 gives 300.
  for (int I = 3; I >= 0; --I)
    V = (V << 8) | uint8_t(B[I]);
  return static_cast<int32_t>(V);
}

int64_t TStreamIn::ReadInt64() {
  const QByteArray B = ReadBytes(8);
  uint64_t V = 0;
  for (int I = 7; I >= 0; --I)
    V = (V << 8) | uint8_t(B[I]);
  return static_cast<int64_t>(V);
}

int32_t TStreamIn::ReadLength(int Unit) {
  const int32_t N = ReadInt32();
  // Multiplied as 64 bits, because a large N times 2 overflows an int32. A negative N stays
  // negative and is refused by Need. The elements themselves aren't consumed here.
  Need(int64_t(N) * Unit);
  return N;
}

QByteArray TStreamIn::ReadShortBytes() {
  return ReadBytes(ReadByte());
}

void TStreamIn::ReadSignature() {
  // The length is tested first so that a stream shorter than four bytes reports a format error and
  // not a read error.
  if (Remaining() < 4 || ReadBytes(4) != QByteArray(FilerSignature, 4))
    RaiseInvalidStream();
}

TValueType TStreamIn::ReadValue() {
  const uint8_t B = ReadByte();
  // The tags run from 0 to vaLast without gaps, so whatever passes this test is a named
  // enumerator.
  if (B > vaLast)
    RaiseInvalidPropertyValue();
  return static_cast<TValueType>(B);
}

TValueType TStreamIn::NextValue() {
  const uint8_t B = PeekByte();
  if (B > vaLast)
    RaiseInvalidPropertyValue();
  return static_cast<TValueType>(B);
}

int64_t TStreamIn::ReadIntegerData(TValueType Tag) {
  switch (Tag) {
  // The cast through int8_t extends the sign: byte FF gives -1, not 255.
  case vaInt8: return static_cast<int8_t>(ReadByte());
  case vaInt16: return ReadInt16();
  case vaInt32: return ReadInt32();
  case vaInt64: return ReadInt64();
  default: RaiseInvalidPropertyValue();
  }
}

// The two 8-bit tags fall back to Latin-1 when the bytes aren't UTF-8. vaUTF8String doesn't:
// invalid sequences there become replacement characters.
QString TStreamIn::ReadTextData(TValueType Tag) {
  switch (Tag) {
  case vaString: return DecodeText8(ReadShortBytes());
  case vaLString: return DecodeText8(ReadBytes(ReadLength(1)));
  case vaUTF8String: return QString::fromUtf8(ReadBytes(ReadLength(1)));
  case vaWString: {
    // N counts UTF-16 units, not bytes. Units are copied unchecked, so lone surrogates survive.
    const int32_t N = ReadLength(2);
    const QByteArray B = ReadBytes(int64_t(N) * 2);
    QString S(N, Qt::Uninitialized);
    for (int32_t I = 0; I < N; ++I)
      S[I] = QChar(static_cast<char16_t>(uint8_t(B[2 * I]) | (uint8_t(B[2 * I + 1]) << 8)));
    return S;
  }
  default: RaiseInvalidPropertyValue();
  }
}

double TStreamIn::ReadExtendedData() {
  const QByteArray B = ReadBytes(10);
  TExtended80 E{};
  for (size_t I = 0; I < E.size(); ++I)
    E[I] = static_cast<uint8_t>(B[static_cast<qsizetype>(I)]);
  return ExtendedToDouble(E);
}

// ---- output

void TStreamOut::WriteBytes(const void *Data, int64_t Count) {
  FStream->WriteBuffer(Data, Count);
}

// The shift works on the unsigned value, so negative numbers keep their bit pattern: -2 is written
// as FE FF.
void TStreamOut::WriteInt16(int16_t V) {
  const uint8_t B[2] = {uint8_t(V), uint8_t(uint16_t(V) >> 8)};
  WriteBytes(B, 2);
}

void TStreamOut::WriteInt32(int32_t V) {
  uint8_t B[4];
  for (int I = 0; I < 4; ++I)
    B[I] = uint8_t(uint32_t(V) >> (8 * I));
  WriteBytes(B, 4);
}

void TStreamOut::WriteInt64(int64_t V) {
  uint8_t B[8];
  for (int I = 0; I < 8; ++I)
    B[I] = uint8_t(uint64_t(V) >> (8 * I));
  WriteBytes(B, 8);
}

void TStreamOut::WriteShortBytes(const QByteArray &Bytes) {
  // The length has to fit in one byte. Checking before the first write keeps a half-written string
  // out of the stream.
  if (Bytes.size() > 255)
    throw EWriteError(
        QStringLiteral("Name too long for a component stream: %1").arg(QString::fromUtf8(Bytes)));
  WriteByte(static_cast<uint8_t>(Bytes.size()));
  WriteBytes(Bytes);
}

void TStreamOut::WriteName(const QString &S) {
  // One character above U+00FF switches the whole name to UTF-8; U+00E9 alone is still the single
  // byte E9.
  const bool Latin1 = std::all_of(S.cbegin(), S.cend(), [](QChar C) { return C.unicode() <= 0xFF; });
  WriteShortBytes(Latin1 ? S.toLatin1() : S.toUtf8());
}

// Tries the narrowest range first: -128 fits vaInt8 as byte 80, while 128 already takes vaInt16.
void TStreamOut::WriteInteger(int64_t V) {
  if (V >= -128 && V <= 127) {
    WriteValue(vaInt8);
    WriteByte(static_cast<uint8_t>(V));
  } else if (V >= -32768 && V <= 32767) {
    WriteValue(vaInt16);
    WriteInt16(static_cast<int16_t>(V));
  } else if (V >= INT32_MIN && V <= INT32_MAX) {
    WriteValue(vaInt32);
    WriteInt32(static_cast<int32_t>(V));
  } else {
    WriteValue(vaInt64);
    WriteInt64(V);
  }
}

void TStreamOut::WriteExtended(double V) {
  WriteValue(vaExtended);
  const TExtended80 E = DoubleToExtended(V);
  WriteBytes(E.data(), static_cast<int64_t>(E.size()));
}

void TStreamOut::WriteIdent(const QString &S) {
  WriteValue(vaIdent);
  WriteShortStr(S);
}

void TStreamOut::WriteText8(const QString &S) {
  const QByteArray U = S.toUtf8();
  // In valid text every character above U+007F takes more UTF-8 bytes than UTF-16 units, so equal
  // sizes mean plain ASCII. 255 such characters still use vaString, 256 need vaLString.
  const bool Ascii = U.size() == S.size();
  if (!Ascii) {
    WriteValue(vaUTF8String);
    WriteInt32(static_cast<int32_t>(U.size()));
  } else if (U.size() <= 255) {
    WriteValue(vaString);
    WriteByte(static_cast<uint8_t>(U.size()));
  } else {
    WriteValue(vaLString);
    WriteInt32(static_cast<int32_t>(U.size()));
  }
  WriteBytes(U);
}

// Four ASCII letters need 4 bytes against 8 and go out as 8-bit text. Four Cyrillic letters need 8
// against 8 and stay UTF-16, and so does an empty text, since 0 is not less than 0.
void TStreamOut::WriteTextW(const QString &S) {
  // Lone surrogates have no UTF-8 form: such text stays UTF-16.
  if (S.isValidUtf16() && S.toUtf8().size() < 2 * S.size()) {
    WriteText8(S);
    return;
  }
  WriteValue(vaWString);
  WriteInt32(static_cast<int32_t>(S.size()));
  QByteArray B(S.size() * 2, Qt::Uninitialized);
  for (qsizetype I = 0; I < S.size(); ++I) {
    B[2 * I] = static_cast<char>(S[I].unicode() & 0xFF);
    B[2 * I + 1] = static_cast<char>(S[I].unicode() >> 8);
  }
  WriteBytes(B);
}
