/*
 * Turns a component into its streamed bytes and cuts out those behind a named record.
 */
#include "SettingsTestUtils.h"

#include "platform/base/Component.h"
#include "platform/base/ComponentStream.h"
#include "platform/base/Stream.h"

namespace twtest {

QByteArray StreamBytes(const TComponent &C) {
  TMemoryStream M;
  WriteComponent(&M, &C);
  return QByteArray(static_cast<const char *>(M.Memory()), M.Size());
}

QByteArray ValueAfter(const QByteArray &Stream, const char *Name, int Length) {
  // The length byte leads the key: JPEGQuality is sought as 11, then its letters.
  const QByteArray Key = char(qstrlen(Name)) + QByteArray(Name);
  const qsizetype At = Stream.indexOf(Key);
  return At < 0 ? QByteArray() : Stream.mid(At + Key.size(), Length);
}

} // namespace twtest
