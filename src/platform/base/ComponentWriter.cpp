// Binary component stream writer.

#include <cstring>

#include <QMetaEnum>
#include <QMetaProperty>
#include <QVariant>

#include "AnsiString.h"
#include "Colors.h"
#include "Component.h"
#include "ComponentStream.h"
#include "ComponentStream_p.h"

namespace {

// The raw integer of an enum or flag value, whatever its width.
int64_t EnumValue(const QVariant &V) {
  // The signed types extend the sign: a one-byte value with all bits set gives -1, not 255.
  const qsizetype Size = V.metaType().sizeOf();
  if (Size == 1)
    return *static_cast<const int8_t *>(V.constData());
  if (Size == 2)
    return *static_cast<const int16_t *>(V.constData());
  if (Size == 8)
    return *static_cast<const int64_t *>(V.constData());
  int32_t R = 0;
  std::memcpy(&R, V.constData(), sizeof(R));
  return R;
}

// Writes the names of the set bits, closed by an empty name. Keys that are zero or combine several
// bits are passed over: with keys 1, 2 and 3, the value 3 is written as the names of 1 and 2.
void WriteSet(TStreamOut &Out, const QMetaEnum &E, int64_t Value) {
  Out.WriteValue(vaSet);
  for (int I = 0; I < E.keyCount(); ++I) {
    const int64_t Bit = E.value(I);
    if (Bit != 0 && (Bit & (Bit - 1)) == 0 && (Value & Bit) != 0)
      Out.WriteShortStr(QString::fromLatin1(E.key(I)));
  }
  Out.WriteByte(0);
}

// Writes one property as its name followed by its value, or nothing at all. Each case decides
// whether to skip before it writes the name, because a name without a value would put the stream
// out of step.
void WriteProperty(TStreamOut &Out, const QObject *Instance, const QMetaProperty &P) {
  QMetaEnum E;
  const TPropKind Kind = PropertyKind(P, E);
  // A reference is written even when it has no setter. Other read-only properties are left out
  // here, so one of an unsupported type does not reach the exception below.
  if (!P.isReadable() || !P.isStored() || (Kind != TPropKind::Reference && !P.isWritable()))
    return;
  const QVariant V = P.read(Instance);
  const QString Name = QString::fromLatin1(P.name());
  switch (Kind) {
  case TPropKind::Integer: {
    const int32_t I = V.toInt();
    // Zero is left out just for integers declared by TComponent itself; those of derived classes
    // are written even when zero.
    if (I == 0 && P.enclosingMetaObject() == &TComponent::staticMetaObject)
      return; // Tag
    Out.WriteShortStr(Name);
    Out.WriteInteger(I);
    return;
  }
  case TPropKind::Boolean:
    Out.WriteShortStr(Name);
    Out.WriteValue(V.toBool() ? vaTrue : vaFalse);
    return;
  case TPropKind::Float: {
    const double D = V.toDouble();
    // Zero and, below, empty texts are not written, so a reader finds no entry for them.
    if (D == 0)
      return;
    Out.WriteShortStr(Name);
    Out.WriteExtended(D);
    return;
  }
  case TPropKind::TextW:
  case TPropKind::Text8: {
    const QString S = Kind == TPropKind::TextW ? V.toString() : V.value<AnsiString>().str();
    if (S.isEmpty())
      return;
    Out.WriteShortStr(Name);
    if (Kind == TPropKind::TextW)
      Out.WriteTextW(S);
    else
      Out.WriteText8(S);
    return;
  }
  case TPropKind::Color: {
    const int32_t C = V.value<TColor>().Value;
    Out.WriteShortStr(Name);
    QString Ident;
    // Colours with an identifier are written by name, others as a number.
    if (ColorToIdent(C, Ident))
      Out.WriteIdent(Ident);
    else
      Out.WriteInteger(C);
    return;
  }
  case TPropKind::Set:
    Out.WriteShortStr(Name);
    WriteSet(Out, E, EnumValue(V));
    return;
  case TPropKind::Enum: {
    Out.WriteShortStr(Name);
    const int64_t Value = EnumValue(V);
    // A value without a key is kept as its number.
    if (const char *Key = E.valueToKey(static_cast<int>(Value)))
      Out.WriteIdent(QString::fromLatin1(Key));
    else
      Out.WriteInteger(Value);
    return;
  }
  case TPropKind::Reference: {
    // Only references to named components are written; the name stands for the component.
    QObject *Ref = *static_cast<QObject *const *>(V.constData());
    if (!Ref || Ref->objectName().isEmpty())
      return;
    Out.WriteShortStr(Name);
    Out.WriteIdent(Ref->objectName());
    return;
  }
  case TPropKind::Unsupported:
    throw EWriteError(QStringLiteral("Property %1 of %2 has a type that cannot be streamed")
                          .arg(Name, QString::fromLatin1(Instance->metaObject()->className())));
  }
}

} // namespace

// Writes the signature, the class name, the component's name, its properties and two end marks,
// the order ObjectTextToBinary also produces. Child objects are not written, so their sequence is
// empty.
void WriteComponent(TStream *Stream, const TComponent *Instance) {
  TStreamOut Out(Stream);
  Out.WriteSignature();
  const QMetaObject *M = Instance->metaObject();
  Out.WriteShortStr(QString::fromLatin1(M->className()));
  Out.WriteName(Instance->Name());
  // The property count includes inherited properties, which come before those of the derived
  // class.
  for (int I = FirstStreamedProperty(); I < M->propertyCount(); ++I)
    WriteProperty(Out, Instance, M->property(I));
  Out.WriteByte(0); // end of properties
  Out.WriteByte(0); // end of child objects
}
