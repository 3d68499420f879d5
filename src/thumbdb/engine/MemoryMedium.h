#pragma once
// The memory medium: a database held in a QIODevice the caller owns. A device is named by ":"
// and hexadecimal digits (a key of a process-wide registry, never a pointer); the engine never
// frees a registered device. The registry is thread-safe.

#include <cstdint>

#include <QString>

#include "platform/base/Stream.h"

class QIODevice;

// Registers Device (open, readable, and writable for changes) and gives its name.
QString RegisterMemoryMedium(QIODevice *Device);
void UnregisterMemoryMedium(const QString &Name);
// The device a name designates; null for a malformed name or an unknown key.
QIODevice *FindMemoryMedium(const QString &Name);

// A TStream over a QIODevice it does not own. SetSize works for buffers and files.
class TIODeviceStream : public TStream {
public:
  explicit TIODeviceStream(QIODevice *Device) : FDevice(Device) {}
  int64_t Read(void *Buffer, int64_t Count) override;
  int64_t Write(const void *Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, int Origin) override;
  int64_t Size() override;
  void SetSize(int64_t NewSize) override;
  QIODevice *Device() const { return FDevice; }

private:
  QIODevice *FDevice;
};
