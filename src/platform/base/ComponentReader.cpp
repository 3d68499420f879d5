// Binary component stream reader.

#include <limits>

#include <QMetaEnum>
#include <QMetaProperty>
#include <QVariant>

#include "AnsiString.h"
#include "Colors.h"
#include "Component.h"
#include "ComponentStream.h"
#include "ComponentStream_p.h"

// Returns a raw pointer to a new object, which ReadObject takes over at once, or nullptr for a
// class that was never registered.
TComponent *CreateStreamClass(const QString &ClassName);

namespace {

// QMetaProperty::write gets a variant of the property's own type this way. The number goes
// straight into the variant's storage, as many bytes wide as the type is, so that a one-byte enum
// isn't overrun by a four-byte store.
QVariant EnumVariant(const QMetaProperty &P, int64_t Value) {
  QVariant V(P.metaType());
  void *Data = V.data();
  switch (P.metaType().sizeOf()) {
  case 1: *static_cast<int8_t *>(Data) = static_cast<int8_t>(Value); break;
  case 2: *static_cast<int16_t *>(Data) = static_cast<int16_t>(Value); break;
  case 8: *static_cast<int64_t *>(Data) = Value; break;
  default: *static_cast<int32_t *>(Data) = static_cast<int32_t>(Value); break;
  }
  return V;
}

// A linear search, because stream identifiers ignore A-Z case. The first matching key wins; an
// unknown name raises, so callers need no check.
int FindKey(const QMetaEnum &E, const QString &Name) {
  for (int I = 0; I < E.keyCount(); ++I)
    if (SameIdent(QString::fromLatin1(E.key(I)), Name))
      return E.value(I);
  RaiseInvalidPropertyValue();
}

// Reads one component tree by recursion. Every level shares the cursor In, so each call must
// consume exactly its own records and both of its closing 00 bytes, or the level above goes on at
// the wrong place.
class TComponentReader {
public:
  explicit TComponentReader(TStream *Stream) : In(Stream) {}

  // The signature stands once, before the root; child objects start directly with their class
  // name.
  std::unique_ptr<TComponent> ReadRoot() {
    In.ReadSignature();
    return ReadObject(0);
  }

  // The object stays in a unique_ptr until it is complete. An exception at any depth therefore
  // destroys it together with the children already parented to it.
  std::unique_ptr<TComponent> ReadObject(int Depth) {
    // The search hint counts properties of one class, so a value left from the previous object
    // means nothing here.
    NextProperty = 0;
    // The root has depth 0, so sixteen levels below it pass and the seventeenth raises before
    // anything of it is read. This bounds the recursion.
    if (Depth > MaxStreamNesting)
      RaiseInvalidStream();
    const QString ClassName = In.ReadShortStr();
    std::unique_ptr<TComponent> Obj(CreateStreamClass(ClassName));
    if (!Obj)
      throw EClassNotFound(QStringLiteral("Class %1 not found").arg(ClassName));
    const QString Name = In.ReadName();
    if (!Name.isEmpty())
      Obj->SetName(Name);
    // A record starts with the length byte of its name, so a zero there can only be the end of the
    // list.
    while (!In.EndOfList())
      ReadProperty(Obj.get());
    // EndOfList only peeks; the 00 still has to be consumed.
    In.ReadByte();
    while (!In.EndOfList()) {
      std::unique_ptr<TComponent> Child = ReadObject(Depth + 1);
      NextProperty = 0;
      // Ownership moves from the unique_ptr to the QObject parent, which deletes the child from
      // now on.
      Child.release()->setParent(Obj.get());
    }
    In.ReadByte();
    return Obj;
  }

private:
  // Errors from the lookup or the value get the owner and property put in front, e.g. "Error
  // reading Box1.Width: Invalid property value". The owner is the object's name, or its class name
  // when it has none. Children are read outside this method, so a message is wrapped once, however
  // deep the object is.
  void ReadProperty(TComponent *Obj) {
    const QString PropName = In.ReadShortStr();
    try {
      // Records usually follow declaration order: search from the one after the last match.
      const QMetaObject *M = Obj->metaObject();
      const int First = FirstStreamedProperty();
      const int Count = M->propertyCount() - First;
      for (int K = 0; K < Count; ++K) {
        // Wraps round: with Count 5 and NextProperty 3 the offsets tried are 3, 4, 0, 1, 2. A
        // Count of 0 never enters the loop, so there is no division by zero.
        const int I = First + (NextProperty + K) % Count;
        const QMetaProperty P = M->property(I);
        if (SameIdent(QLatin1StringView(P.name()), PropName)) {
          // After a match on the last property this equals Count, which the modulo turns into 0.
          NextProperty = I - First + 1;
          ReadValueInto(Obj, P);
          return;
        }
      }
      throw EReadError(QStringLiteral("Property %1 does not exist").arg(PropName));
    } catch (const Exception &E) {
      const QString Owner =
          Obj->Name().isEmpty() ? QString::fromLatin1(Obj->metaObject()->className()) : Obj->Name();
      throw EReadError(
          QStringLiteral("Error reading %1%2%3: %4").arg(Owner, QStringLiteral("."), PropName, E.Message()));
    }
  }

  // The range applies to the value and not to its tag: 5 stored as vaInt64 is accepted where an
  // int is wanted.
  int64_t ReadInteger(TValueType Tag, int64_t Min, int64_t Max) {
    const int64_t V = In.ReadIntegerData(Tag);
    if (V < Min || V > Max)
      RaiseInvalidPropertyValue();
    return V;
  }

  static bool IsInteger(TValueType T) { return T == vaInt8 || T == vaInt16 || T == vaInt32 || T == vaInt64; }
  static bool IsText(TValueType T) {
    return T == vaString || T == vaLString || T == vaWString || T == vaUTF8String;
  }

  // The property's kind decides which tags are accepted, and any other tag raises. The early
  // returns leave the property as constructed, but only after the value's data has been consumed,
  // so the cursor stands at the next record.
  void ReadValueInto(TComponent *Obj, const QMetaProperty &P) {
    QMetaEnum E;
    const TPropKind Kind = PropertyKind(P, E);
    const TValueType Tag = In.ReadValue();
    QVariant V;
    switch (Kind) {
    case TPropKind::Integer:
      if (!IsInteger(Tag))
        RaiseInvalidPropertyValue();
      V = static_cast<int>(ReadInteger(Tag, INT32_MIN, INT32_MAX));
      break;
    case TPropKind::Boolean:
      if (Tag == vaIdent) {
        const QString S = In.ReadShortStr();
        if (SameIdent(S, QStringLiteral("True")))
          V = true;
        else if (SameIdent(S, QStringLiteral("False")))
          V = false;
        else
          RaiseInvalidPropertyValue();
      } else if (Tag == vaTrue || Tag == vaFalse) {
        V = Tag == vaTrue;
      } else {
        RaiseInvalidPropertyValue();
      }
      break;
    case TPropKind::Float: {
      double D = 0;
      if (Tag == vaExtended)
        D = In.ReadExtendedData();
      else if (IsInteger(Tag))
        D = static_cast<double>(In.ReadIntegerData(Tag));
      else
        RaiseInvalidPropertyValue();
      // The writer leaves zero out: read as left out, it writes back the same.
      if (D == 0)
        return;
      V = D;
      break;
    }
    case TPropKind::TextW:
    case TPropKind::Text8: {
      if (!IsText(Tag))
        RaiseInvalidPropertyValue();
      QString S = In.ReadTextData(Tag);
      // As with zero floats: an empty text keeps the constructor's value.
      if (S.isEmpty())
        return;
      // 8-bit text is stored as UTF-8, which has no lone surrogates.
      if (Kind == TPropKind::Text8 && !S.isValidUtf16())
        S = QString::fromUtf8(S.toUtf8());
      V = Kind == TPropKind::TextW ? QVariant(S) : QVariant::fromValue(AnsiString(S));
      break;
    }
    case TPropKind::Color: {
      int32_t C = 0;
      if (Tag == vaIdent) {
        if (!IdentToColor(In.ReadShortStr(), C))
          RaiseInvalidPropertyValue();
      } else if (IsInteger(Tag)) {
        // System colours have the top bit set and are negative as int32, e.g. clBtnFace is
        // -2147483633, so the range has to reach down to INT32_MIN.
        C = static_cast<int32_t>(ReadInteger(Tag, INT32_MIN, INT32_MAX));
      } else {
        RaiseInvalidPropertyValue();
      }
      V = QVariant::fromValue(TColor(C));
      break;
    }
    case TPropKind::Set: {
      if (Tag != vaSet)
        RaiseInvalidPropertyValue();
      int64_t Bits = 0;
      // An empty name ends the set. Keys worth 1 and 4 give 5, a repeated key changes nothing, and
      // an empty set still writes 0 to the property.
      for (QString S = In.ReadShortStr(); !S.isEmpty(); S = In.ReadShortStr())
        Bits |= FindKey(E, S);
      V = EnumVariant(P, Bits);
      break;
    }
    case TPropKind::Enum:
      // The writer gives a value without a name as a number.
      if (Tag == vaIdent)
        V = EnumVariant(P, FindKey(E, In.ReadShortStr()));
      else if (IsInteger(Tag))
        V = EnumVariant(P, ReadInteger(Tag, INT32_MIN, INT32_MAX));
      else
        RaiseInvalidPropertyValue();
      break;
    case TPropKind::Reference:
      // References are not restored from streams: the holder attaches its objects itself.
      if (Tag == vaIdent)
        In.ReadShortBytes();
      else if (Tag != vaNil)
        RaiseInvalidPropertyValue();
      return;
    case TPropKind::Unsupported: RaiseInvalidPropertyValue();
    }
    if (!P.isWritable() || !P.write(Obj, V))
      RaiseInvalidPropertyValue();
  }

  TStreamIn In;
  // Offset from FirstStreamedProperty() at which the next name search starts. It only saves
  // comparisons: records in another order are found too.
  int NextProperty = 0;
};

} // namespace

// Peeks step back, so after success the stream stands just behind the root's last 00.
std::unique_ptr<TComponent> ReadComponent(TStream *Stream) {
  return TComponentReader(Stream).ReadRoot();
}
