#pragma once
// Primitives of the binary component stream, shared by the reader, the writer and the text form.
// Layout: all numbers little-endian; a short string is a length byte and that many bytes; a value
// is a tag byte (TValueType) and its data.

#include <cstdint>

#include <QByteArray>
#include <QString>

class TStream;

enum TValueType : uint8_t {
  vaNull = 0,
  vaList = 1,
  vaInt8 = 2,
  vaInt16 = 3,
  vaInt32 = 4,
  vaExtended = 5,
  vaString = 6,
  vaIdent = 7,
  vaFalse = 8,
  vaTrue = 9,
  vaBinary = 10,
  vaSet = 11,
  vaLString = 12,
  vaNil = 13,
  vaCollection = 14,
  vaSingle = 15,
  vaCurrency = 16,
  vaDate = 17,
  vaWString = 18,
  vaInt64 = 19,
  vaUTF8String = 20
};
constexpr uint8_t vaLast = vaUTF8String;

constexpr char FilerSignature[4] = {'T', 'P', 'F', '0'};

[[noreturn]] void RaiseInvalidStream();        // "Invalid stream format"
[[noreturn]] void RaiseInvalidPropertyValue(); // "Invalid property value"
[[noreturn]] void RaiseReadError();            // "Stream read error"

// UTF-8 when the bytes are valid UTF-8, else Latin-1 (8-bit texts may come from elsewhere).
QString DecodeText8(const QByteArray &Bytes);
// A-Z case ignored; other characters compare exactly.
bool SameIdent(QStringView A, QStringView B);
bool SameIdent(QLatin1StringView A, QStringView B);

// Checked reads: a length is compared with the bytes that remain before anything is allocated.
class TStreamIn {
public:
  explicit TStreamIn(TStream *Stream);

  int64_t Remaining() const { return FEnd - FPos; }
  uint8_t ReadByte();
  uint8_t PeekByte();
  int16_t ReadInt16();
  int32_t ReadInt32();
  int64_t ReadInt64();
  QByteArray ReadBytes(int64_t Count);
  // A 32-bit length that must not be negative; Unit bytes per element must remain.
  int32_t ReadLength(int Unit);
  QByteArray ReadShortBytes();
  QString ReadShortStr() { return DecodeText8(ReadShortBytes()); }
  // An object name: one character per byte (Latin-1), so that writing it gives the same bytes.
  QString ReadName() { return QString::fromLatin1(ReadShortBytes()); }
  void ReadSignature();
  // A tag byte; tags above 20 raise "Invalid property value".
  TValueType ReadValue();
  TValueType NextValue();
  bool EndOfList() { return PeekByte() == vaNull; }
  // Reads the data of an integer tag (2, 3, 4, 19).
  int64_t ReadIntegerData(TValueType Tag);
  // Reads the data of a text tag (6, 12, 18, 20).
  QString ReadTextData(TValueType Tag);
  double ReadExtendedData();

private:
  void Need(int64_t Count) const;

  TStream *FStream;
  int64_t FPos;
  int64_t FEnd;
};

class TStreamOut {
public:
  explicit TStreamOut(TStream *Stream) : FStream(Stream) {}

  void WriteBytes(const void *Data, int64_t Count);
  void WriteBytes(const QByteArray &Data) { WriteBytes(Data.constData(), Data.size()); }
  void WriteByte(uint8_t B) { WriteBytes(&B, 1); }
  void WriteValue(TValueType Tag) { WriteByte(Tag); }
  void WriteInt16(int16_t V);
  void WriteInt32(int32_t V);
  void WriteInt64(int64_t V);
  // A short string: raises EWriteError above 255 bytes.
  void WriteShortBytes(const QByteArray &Bytes);
  void WriteShortStr(const QString &S) { WriteShortBytes(S.toUtf8()); }
  // An object name as ReadName reads it; a name beyond Latin-1 (set in code) as UTF-8.
  void WriteName(const QString &S);
  void WriteSignature() { WriteBytes(FilerSignature, 4); }
  // The smallest of tags 2, 3, 4 (19 beyond 32 bits).
  void WriteInteger(int64_t V);
  void WriteExtended(double V);
  void WriteIdent(const QString &S);
  // 8-bit text: tag 6 or 12 when pure ASCII, else tag 20 with the UTF-8 bytes.
  void WriteText8(const QString &S);
  // UTF-16 text: as 8-bit text when its UTF-8 form is shorter than twice its length, else tag 18.
  void WriteTextW(const QString &S);

private:
  TStream *FStream;
};

class QMetaProperty;
class QMetaEnum;

// How a property's C++ type is streamed.
enum class TPropKind { Integer, Boolean, Float, TextW, Text8, Color, Set, Enum, Reference, Unsupported };
// Enum receives the enumerator of Set and Enum properties.
TPropKind PropertyKind(const QMetaProperty &Prop, QMetaEnum &Enum);
// The first property index of streamed classes: QObject's own are skipped.
int FirstStreamedProperty();
