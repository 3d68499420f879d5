/*
 * Moves components between objects, binary streams and text by way of in-memory streams, so that
 * tests can compare, cut and hand-build the bytes. A binary stream names its class by text, which
 * is why tests call RegisterProbe before they read a probe back.
 */
#include "ComponentStreamTestUtils.h"

#include <QMetaProperty>

#include "platform/base/ComponentStream.h"
#include "platform/base/ComponentText.h"
#include "platform/base/Stream.h"

namespace twtest {

void RegisterProbe() {
  RegisterClass<TStreamProbe>();
}

QByteArray WriteBytes(const TComponent &C) {
  TMemoryStream M;
  WriteComponent(&M, &C);
  return QByteArray(static_cast<const char *>(M.Memory()), M.Size());
}

std::unique_ptr<TComponent> ReadBytes(const QByteArray &Data) {
  TMemoryStream M;
  M.WriteBuffer(Data.constData(), Data.size());
  // Writing leaves the position at the end, so without the rewind the reader would start behind
  // the data.
  M.SetPosition(0);
  return ReadComponent(&M);
}

QString ReadError(const QByteArray &Data) {
  try {
    ReadBytes(Data);
  } catch (const Exception &E) {
    return E.Message();
  }
  return {};
}

QByteArray Short(const QByteArray &S) {
  // The single length byte limits S to 255 bytes.
  return char(S.size()) + S;
}

QByteArray ObjectBytes(const QByteArray &ClassName, const QByteArray &Records) {
  // The zero bytes are given by count because a plain "\0" literal would convert to an empty
  // array.
  return QByteArray("TPF0") + Short(ClassName) + QByteArray(1, '\0') + Records + QByteArray(2, '\0');
}

namespace {
QByteArray Convert(const QByteArray &In, void (*Fn)(TStream *, TStream *)) {
  TMemoryStream I, O;
  I.WriteBuffer(In.constData(), In.size());
  I.SetPosition(0);
  Fn(&I, &O);
  return QByteArray(static_cast<const char *>(O.Memory()), O.Size());
}
} // namespace

QByteArray ToText(const QByteArray &Binary) {
  return Convert(Binary, ObjectBinaryToText);
}
QByteArray ToBinary(const QByteArray &Text) {
  return Convert(Text, ObjectTextToBinary);
}

bool SameProperties(const QObject &A, const QObject &B) {
  const QMetaObject *M = A.metaObject();
  if (M != B.metaObject())
    return false;
  // Starts behind QObject's own properties, so a difference in objectName does not count.
  for (int I = QObject::staticMetaObject.propertyCount(); I < M->propertyCount(); ++I)
    if (M->property(I).read(&A) != M->property(I).read(&B))
      return false;
  return true;
}

} // namespace twtest
