/*
 * Holds the registry of classes that a stream may create, along with helpers for errors, text
 * decoding, identifier comparison, colour names, files and property kinds. A class has to be
 * registered before a stream naming it is read, since the reader creates objects only through the
 * registry. Saving and loading both go through a memory stream, which separates file errors from
 * format errors. PropertyKind maps a property's C++ type to the way it is streamed and turns to
 * FindEnum for sets and enums.
 */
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
#include "FontStyles.h"
#include "Stream.h"

// ---- class registry

namespace {

// Registration compares Meta by address, lookup by class name. Only the pointer is stored, so the
// meta-object must outlive the registry, as a staticMetaObject does.
struct TRegisteredClass {
  const QMetaObject *Meta;
  TComponentCreator Create;
};

// Registry() itself doesn't lock: hold this mutex for as long as the returned reference is in use.
std::mutex GRegistryLock;
// Built on first call, so classes can be registered from static initialisers of other source files
// in whatever order those run.
std::vector<TRegisteredClass> &Registry() {
  static std::vector<TRegisteredClass> R;
  return R;
}

// The class registered under that name (A-Z case ignored) as it is now; Meta is nullptr when none.
TRegisteredClass Registered(const QString &ClassName) {
  // The entry is returned as a copy. A reference would dangle once a later push_back moved the
  // vector's storage after the lock is released.
  std::lock_guard Lock(GRegistryLock);
  for (const TRegisteredClass &C : Registry())
    if (SameIdent(QLatin1StringView(C.Meta->className()), ClassName))
      return C;
  return {nullptr, nullptr};
}

} // namespace

void RegisterStreamClass(const QMetaObject *Meta, TComponentCreator Create) {
  std::lock_guard Lock(GRegistryLock);
  // Two different meta-objects with the same class name both stay in the list, and lookups find
  // the one registered first.
  for (TRegisteredClass &C : Registry())
    if (C.Meta == Meta) {
      C.Create = Create;
      return;
    }
  Registry().push_back({Meta, Create});
}

const QMetaObject *FindStreamClass(const QString &ClassName) {
  return Registered(ClassName).Meta;
}

// Used by the reader: a new object of a registered class, or nullptr.
TComponent *CreateStreamClass(const QString &ClassName) {
  // The lock is already released when the creator runs, so a constructor may itself use the
  // registry without deadlocking on the non-recursive mutex.
  const TComponentCreator Create = Registered(ClassName).Create;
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
// Lets the ReadComponentAs template raise this error from the public header, which doesn't declare
// RaiseInvalidStream.
void RaiseWrongStreamClass() {
  RaiseInvalidStream();
}

QString DecodeText8(const QByteArray &Bytes) {
  // ConvertInitialBom keeps a leading byte order mark as a character instead of dropping it.
  // Stateless makes a sequence cut off at the end count as an error: the single byte E9 fails as
  // UTF-8 and comes back as U+00E9 through Latin-1.
  QStringDecoder Decoder(QStringConverter::Utf8,
                         QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
  // The conversion happens when the result becomes a QString, so hasError() is meaningful only
  // after this line.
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
  // Plain char may be signed: without the cast E9 would widen to FFE9 and never equal U+00E9.
  for (qsizetype I = 0; I < A.size(); ++I)
    if (UpperAZ(static_cast<uint8_t>(A[I].toLatin1())) != UpperAZ(B[I].unicode()))
      return false;
  return true;
}

// ---- colour names

namespace {
// Red is the low byte and blue the high one of the three: clRed is 0x0000FF, clBlue 0xFF0000.
struct TColorName {
  int32_t Value;
  const char *Name;
};
// Sets the top bit to mark a system colour index: Sys(15) is 0x8000000F. The arithmetic is
// unsigned because 0x80000000 doesn't fit in an int.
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

// Compares all 32 bits exactly. Ident is left alone when the colour has no name.
bool ColorToIdent(int32_t Color, QString &Ident) {
  for (const TColorName &C : ColorNames)
    if (C.Value == Color) {
      Ident = QString::fromLatin1(C.Name);
      return true;
    }
  return false;
}

// Color is changed only on success.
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
  // The stream is complete in memory before the file is touched, so a component that fails to
  // write leaves the old file as it was.
  TMemoryStream M;
  WriteComponent(&M, Instance);
  M.SaveToFile(FileName);
}

std::unique_ptr<TComponent> LoadComponentFromFile(const QString &FileName) {
  QFile F(FileName);
  if (!F.open(QIODevice::ReadOnly))
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, F.errorString()));
  // Rejects by the reported size first; the total is checked again after reading, because a file
  // can grow or report a size of 0.
  if (F.size() > MaxComponentFileSize)
    throw EReadError(QStringLiteral("File \"%1\" is too large for an option file").arg(FileName));
  // In pieces: one read of the whole limit would allocate it for every small file.
  QByteArray Data;
  // An empty piece means either the end or an error, hence the F.error() test after the loop. Data
  // can pass the limit by at most one 64 KiB piece.
  for (QByteArray Piece; Data.size() <= MaxComponentFileSize && !(Piece = F.read(64 * 1024)).isEmpty();)
    Data += Piece;
  if (F.error() != QFileDevice::NoError || Data.size() > MaxComponentFileSize)
    throw EReadError(QStringLiteral("Cannot read file \"%1\". %2").arg(FileName, F.errorString()));
  TMemoryStream M;
  M.WriteBuffer(Data.constData(), Data.size());
  // TStreamIn starts at the stream's current position, so it must go back to the beginning after
  // the write.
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
  // Drops the scope: "TShape::TKind" becomes "TKind". Without a colon lastIndexOf gives -1, and
  // mid(0) keeps the whole name.
  Name = Name.mid(Name.lastIndexOf(':') + 1);
  for (int I = 0; I < Scope->enumeratorCount(); ++I) {
    const QMetaEnum C = Scope->enumerator(I);
    // For a flag type name() is the flags type and enumName() the enum behind it; either may be
    // the property's type.
    if (Name == C.name() || Name == C.enumName()) {
      E = C;
      return true;
    }
  }
  return false;
}

} // namespace

// Qt numbers inherited properties first, so this index holds for every QObject class.
int FirstStreamedProperty() {
  return QObject::staticMetaObject.propertyCount();
}

// Built-in types have constant ids and fit the switch; AnsiString and TColor get theirs at run
// time and are compared as meta types. Enum stays untouched unless the result is Set or Enum.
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
