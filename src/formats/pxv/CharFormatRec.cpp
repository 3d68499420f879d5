/*
 * Keeps a face name in a fixed field as a length byte followed by UTF-8 text, cutting long text at
 * a character boundary.
 */
#include "formats/pxv/CharFormatRec.h"

#include <QByteArray>

QByteArray Utf8Prefix(const QString &Text, int MaxBytes) {
  QByteArray U = Text.toUtf8();
  if (U.size() <= MaxBytes)
    return U;
  // For "aé" and MaxBytes 2, the byte at 2 continues é, so N drops to 1 and "a" remains.
  int N = MaxBytes;
  // Back off continuation bytes so the cut falls before a lead byte.
  while (N > 0 && (uint8_t(U[N]) & 0xC0) == 0x80)
    --N;
  return U.left(N);
}

QString TPxCharFormatRec::FaceName() const {
  return QString::fromUtf8(reinterpret_cast<const char *>(Face + 1), Face[0]);
}

void TPxCharFormatRec::SetFaceName(const QString &Name) {
  const QByteArray U = Utf8Prefix(Name, 255);
  std::memset(Face, 0, sizeof Face);
  Face[0] = uint8_t(U.size());
  std::memcpy(Face + 1, U.constData(), size_t(U.size()));
}
