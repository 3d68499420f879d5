#include "ComponentStream.h"

#include <mutex>
#include <vector>

#include <QFile>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QStringDecoder>

#include "AnsiString.h"
#include "Colors.h"
#include "Component.h"
#include "ComponentStream_p.h"
#include "Extended.h"
#include "FontStyles.h"
#include "Stream.h"

// ---- class registry

namespace {

struct TRegisteredClass {
  const QMetaObject *Meta;
  TComponentCreator Create;
};

std::mutex GRegistryLock;
std::vector<TRegisteredClass> &Registry() {
  static std::vector<TRegisteredClass> R;
  return R;
}

} // namespace

void RegisterStreamClass(const QMetaObject *Meta, TComponentCreator Create) {
  std::lock_guard Lock(GRegistryLock);
  for (TRegisteredClass &C : Registry())
    if (C.Meta == Meta) {
      C.Create = Create;
      return;
    }
  Registry().push_back({Meta, Create});
}

const QMetaObject *FindStreamClass(const QString &ClassName) {
  std::lock_guard Lock(GRegistryLock);
  for (const TRegisteredClass &C : Registry())
    if (SameIdent(QLatin1StringView(C.Meta->className()), ClassName))
      return C.Meta;
  return nullptr;
}

// Used by the reader: a new object of a registered class, or nullptr.
TComponent *CreateStreamClass(const QString &ClassName) {
  TComponentCreator Create = nullptr;
  {
    std::lock_guard Lock(GRegistryLock);
    for (const TRegisteredClass &C : Registry())
      if (SameIdent(QLatin1StringView(C.Meta->className()), ClassName))
        Create = C.Create;
  }
  return Create ? Create() : nullptr;
}

// ---- errors and texts

void RaiseInvalidStream() {
  throw EReadError(QStringLiteral("Invalid stream format"));
}
void RaiseInvalidPropertyValue() {
  throw EReadError(QStringLiteral("Invalid property value"));
}
void RaiseReadError() {
  throw EReadError(QStringLiteral("Stream read error"));
}
void RaiseWrongStreamClass() {
  RaiseInvalidStream();
}

QString DecodeText8(const QByteArray &Bytes) {
  QStringDecoder Decoder(QStringConverter::Utf8,
                         QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
  QString S = Decoder.decode(Bytes);
  if (Decoder.hasError())
    return QString::fromLatin1(Bytes);
  return S;
}

namespace {
char16_t UpperAZ(char16_t C) {
  return C >= u'a' && C <= u'z' ? static_cast<char16_t>(C - 32) : C;
}
} // namespace

bool SameIdent(QStringView A, QStringView B) {
  if (A.size() != B.size())
    return false;
  for (qsizetype I = 0; I < A.size(); ++I)
    if (UpperAZ(A[I].unicode()) != UpperAZ(B[I].unicode()))
      return false;
  return true;
}

bool SameIdent(QLatin1StringView A, QStringView B) {
  if (A.size() != B.size())
    return false;
  for (qsizetype I = 0; I < A.size(); ++I)
    if (UpperAZ(static_cast<uint8_t>(A[I].toLatin1())) != UpperAZ(B[I].unicode()))
      return false;
  return true;
}

// ---- checked input

TStreamIn::TStreamIn(TStream *Stream) : FStream(Stream), FPos(Stream->Position()), FEnd(Stream->Size()) {}

void TStreamIn::Need(int64_t Count) const {
  if (Count < 0 || Count > Remaining())
    RaiseReadError();
}

uint8_t TStreamIn::ReadByte() {
  Need(1);
  uint8_t B = 0;
  FStream->ReadBuffer(&B, 1);
  ++FPos;
  return B;
}

uint8_t TStreamIn::PeekByte() {
  const uint8_t B = ReadByte();
  FStream->Seek(-1, soCurrent);
  --FPos;
  return B;
}

QByteArray TStreamIn::ReadBytes(int64_t Count) {
  Need(Count);
  QByteArray R(static_cast<qsizetype>(Count), Qt::Uninitialized);
  FStream->ReadBuffer(R.data(), Count);
  FPos += Count;
  return R;
}

int16_t TStreamIn::ReadInt16() {
  const QByteArray B = ReadBytes(2);
  return static_cast<int16_t>(uint8_t(B[0]) | (uint8_t(B[1]) << 8));
}

int32_t TStreamIn::ReadInt32() {
  const QByteArray B = ReadBytes(4);
  uint32_t V = 0;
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
  Need(int64_t(N) * Unit);
  return N;
}

QByteArray TStreamIn::ReadShortBytes() {
  return ReadBytes(ReadByte());
}

void TStreamIn::ReadSignature() {
  if (Remaining() < 4 || ReadBytes(4) != QByteArray(FilerSignature, 4))
    RaiseInvalidStream();
}

TValueType TStreamIn::ReadValue() {
  const uint8_t B = ReadByte();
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
  case vaInt8: return static_cast<int8_t>(ReadByte());
  case vaInt16: return ReadInt16();
  case vaInt32: return ReadInt32();
  case vaInt64: return ReadInt64();
  default: RaiseInvalidPropertyValue();
  }
}

QString TStreamIn::ReadTextData(TValueType Tag) {
  switch (Tag) {
  case vaString: return DecodeText8(ReadShortBytes());
  case vaLString: return DecodeText8(ReadBytes(ReadLength(1)));
  case vaUTF8String: return QString::fromUtf8(ReadBytes(ReadLength(1)));
  case vaWString: {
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
  if (Bytes.size() > 255)
    throw EWriteError(
        QStringLiteral("Name too long for a component stream: %1").arg(QString::fromUtf8(Bytes)));
  WriteByte(static_cast<uint8_t>(Bytes.size()));
  WriteBytes(Bytes);
}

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

void TStreamOut::WriteTextW(const QString &S) {
  if (S.toUtf8().size() < 2 * S.size()) {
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

// ---- colour names

namespace {
struct TColorName {
  int32_t Value;
  const char *Name;
};
constexpr int32_t Sys(int Index) {
  return static_cast<int32_t>(0x80000000u | unsigned(Index));
}
constexpr TColorName ColorNames[] = {
    {0x000000, "clBlack"},
    {0x000080, "clMaroon"},
    {0x008000, "clGreen"},
    {0x008080, "clOlive"},
    {0x800000, "clNavy"},
    {0x800080, "clPurple"},
    {0x808000, "clTeal"},
    {0x808080, "clGray"},
    {0xC0C0C0, "clSilver"},
    {0x0000FF, "clRed"},
    {0x00FF00, "clLime"},
    {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},
    {0xFF00FF, "clFuchsia"},
    {0xFFFF00, "clAqua"},
    {0xFFFFFF, "clWhite"},
    {0xC0DCC0, "clMoneyGreen"},
    {0xF0CAA6, "clSkyBlue"},
    {0xF0FBFF, "clCream"},
    {0xA4A0A0, "clMedGray"},
    {Sys(10), "clActiveBorder"},
    {Sys(2), "clActiveCaption"},
    {Sys(12), "clAppWorkSpace"},
    {Sys(1), "clBackground"},
    {Sys(15), "clBtnFace"},
    {Sys(20), "clBtnHighlight"},
    {Sys(16), "clBtnShadow"},
    {Sys(18), "clBtnText"},
    {Sys(9), "clCaptionText"},
    {0x20000000, "clDefault"},
    {Sys(27), "clGradientActiveCaption"},
    {Sys(28), "clGradientInactiveCaption"},
    {Sys(17), "clGrayText"},
    {Sys(13), "clHighlight"},
    {Sys(14), "clHighlightText"},
    {Sys(26), "clHotLight"},
    {Sys(11), "clInactiveBorder"},
    {Sys(3), "clInactiveCaption"},
    {Sys(19), "clInactiveCaptionText"},
    {Sys(24), "clInfoBk"},
    {Sys(23), "clInfoText"},
    {Sys(4), "clMenu"},
    {Sys(30), "clMenuBar"},
    {Sys(29), "clMenuHighlight"},
    {Sys(7), "clMenuText"},
    {0x1FFFFFFF, "clNone"},
    {Sys(0), "clScrollBar"},
    {Sys(21), "cl3DDkShadow"},
    {Sys(22), "cl3DLight"},
    {Sys(5), "clWindow"},
    {Sys(6), "clWindowFrame"},
    {Sys(8), "clWindowText"},
};
static_assert(std::size(ColorNames) == 52);
} // namespace

bool ColorToIdent(int32_t Color, QString &Ident) {
  for (const TColorName &C : ColorNames)
    if (C.Value == Color) {
      Ident = QString::fromLatin1(C.Name);
      return true;
    }
  return false;
}

bool IdentToColor(const QString &Ident, int32_t &Color) {
  for (const TColorName &C : ColorNames)
    if (SameIdent(QLatin1StringView(C.Name), Ident)) {
      Color = C.Value;
      return true;
    }
  return false;
}

// ---- files

void SaveComponentToFile(const QString &FileName, const TComponent *Instance) {
  TMemoryStream M;
  WriteComponent(&M, Instance);
  M.SaveToFile(FileName);
}

std::unique_ptr<TComponent> LoadComponentFromFile(const QString &FileName) {
  QFile F(FileName);
  if (!F.open(QIODevice::ReadOnly))
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, F.errorString()));
  if (F.size() > MaxComponentFileSize)
    throw EReadError(QStringLiteral("File \"%1\" is too large for an option file").arg(FileName));
  const QByteArray Data = F.read(MaxComponentFileSize + 1);
  if (F.error() != QFileDevice::NoError || Data.size() > MaxComponentFileSize)
    throw EReadError(QStringLiteral("Cannot read file \"%1\". %2").arg(FileName, F.errorString()));
  TMemoryStream M;
  M.WriteBuffer(Data.constData(), Data.size());
  M.SetPosition(0);
  return ReadComponent(&M);
}

// ---- property kinds

namespace {

bool FindEnum(const QMetaProperty &P, QMetaEnum &E) {
  const QMetaType T = P.metaType();
  if (T == QMetaType::fromType<TFontStyles>()) {
    E = QMetaEnum::fromType<TFontStyles>();
    return true;
  }
  if (P.isEnumType() && P.enumerator().isValid()) {
    E = P.enumerator();
    return true;
  }
  // A Q_ENUM of another class: look in the class that declares it.
  const QMetaObject *Scope = T.metaObject();
  if (!(T.flags() & QMetaType::IsEnumeration) || !Scope)
    return false;
  QByteArray Name = T.name();
  Name = Name.mid(Name.lastIndexOf(':') + 1);
  for (int I = 0; I < Scope->enumeratorCount(); ++I) {
    const QMetaEnum C = Scope->enumerator(I);
    if (Name == C.name() || Name == C.enumName()) {
      E = C;
      return true;
    }
  }
  return false;
}

} // namespace

int FirstStreamedProperty() {
  return QObject::staticMetaObject.propertyCount();
}

TPropKind PropertyKind(const QMetaProperty &Prop, QMetaEnum &Enum) {
  const QMetaType T = Prop.metaType();
  switch (T.id()) {
  case QMetaType::Int: return TPropKind::Integer;
  case QMetaType::Bool: return TPropKind::Boolean;
  case QMetaType::Double: return TPropKind::Float;
  case QMetaType::QString: return TPropKind::TextW;
  default: break;
  }
  if (T == QMetaType::fromType<AnsiString>())
    return TPropKind::Text8;
  if (T == QMetaType::fromType<TColor>())
    return TPropKind::Color;
  if (FindEnum(Prop, Enum))
    return Enum.isFlag() ? TPropKind::Set : TPropKind::Enum;
  if (T.flags() & QMetaType::PointerToQObject)
    return TPropKind::Reference;
  return TPropKind::Unsupported;
}
