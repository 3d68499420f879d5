/*
 * Keeps a process-wide table from generated names to caller-owned devices and adapts a QIODevice
 * to the stream interface. A name is a colon and a hexadecimal key, which lookup and removal
 * decode before they touch the table. One mutex guards both the table and the key counter.
 */
#include "MemoryMedium.h"

#include <map>
#include <mutex>

#include <QBuffer>
#include <QFileDevice>
#include <QIODevice>

#include "platform/base/Exceptions.h"

namespace {

std::mutex MediumMutex;
// Callers hold MediumMutex while they use the map.
std::map<uint64_t, QIODevice *> &Media() {
  static std::map<uint64_t, QIODevice *> M;
  return M;
}
// Keys count up and are not handed out again after removal, so an old name does not lead to a
// newer device.
uint64_t NextKey = 1;

bool DecodeName(const QString &Name, uint64_t &Key) {
  // A colon and 1 to 16 digits, as much as 64 bits can hold.
  if (Name.size() < 2 || Name.size() > 17 || Name[0] != u':')
    return false;
  Key = 0;
  for (qsizetype I = 1; I < Name.size(); ++I) {
    const int D = QChar(Name[I]).isDigit()               ? Name[I].unicode() - u'0'
                  : (Name[I] >= u'a' && Name[I] <= u'f') ? Name[I].unicode() - u'a' + 10
                  : (Name[I] >= u'A' && Name[I] <= u'F') ? Name[I].unicode() - u'A' + 10
                                                         : -1;
    // isDigit also accepts digits of other scripts; the limit of 127 turns them away.
    if (D < 0 || Name[I].unicode() > 127)
      return false;
    Key = Key << 4 | static_cast<uint64_t>(D);
  }
  return true;
}

} // namespace

QString RegisterMemoryMedium(QIODevice *Device) {
  std::lock_guard<std::mutex> G(MediumMutex);
  const uint64_t Key = NextKey++;
  Media()[Key] = Device;
  // Key 31 gives :1F. Decoding accepts lower-case digits too.
  return QStringLiteral(":") + QString::number(Key, 16).toUpper();
}

void UnregisterMemoryMedium(const QString &Name) {
  uint64_t Key = 0;
  if (!DecodeName(Name, Key))
    return;
  std::lock_guard<std::mutex> G(MediumMutex);
  Media().erase(Key);
}

QIODevice *FindMemoryMedium(const QString &Name) {
  uint64_t Key = 0;
  if (!DecodeName(Name, Key))
    return nullptr;
  // The lock covers the lookup only, so the caller has to keep the device alive while using the
  // pointer.
  std::lock_guard<std::mutex> G(MediumMutex);
  const auto It = Media().find(Key);
  return It == Media().end() ? nullptr : It->second;
}

int64_t TIODeviceStream::Read(void *Buffer, int64_t Count) {
  if (Count <= 0)
    return 0;
  const qint64 N = FDevice->read(static_cast<char *>(Buffer), Count);
  // A device error is reported as 0 bytes, the same as the end of the data.
  return N < 0 ? 0 : N;
}

int64_t TIODeviceStream::Write(const void *Buffer, int64_t Count) {
  if (Count <= 0)
    return 0;
  const qint64 N = FDevice->write(static_cast<const char *>(Buffer), Count);
  return N < 0 ? 0 : N;
}

int64_t TIODeviceStream::Seek(int64_t Offset, int Origin) {
  // An origin other than soCurrent or soEnd counts from the start. With a size of 100, soEnd and
  // -8 lead to 92.
  int64_t Target = Offset;
  if (Origin == soCurrent)
    Target = FDevice->pos() + Offset;
  else if (Origin == soEnd)
    Target = FDevice->size() + Offset;
  if (Target < 0 || !FDevice->seek(Target))
    return -1;
  return Target;
}

int64_t TIODeviceStream::Size() {
  return FDevice->size();
}

void TIODeviceStream::SetSize(int64_t NewSize) {
  if (auto *B = qobject_cast<QBuffer *>(FDevice)) {
    const qint64 Pos = B->pos();
    B->buffer().resize(NewSize);
    // The byte array is resized behind the device's back, so a position beyond the new end is
    // pulled back to it.
    B->seek(std::min<qint64>(Pos, NewSize));
    return;
  }
  if (auto *F = qobject_cast<QFileDevice *>(FDevice)) {
    if (F->resize(NewSize))
      return;
  }
  throw EStreamError(QStringLiteral("Stream cannot change its size"));
}
