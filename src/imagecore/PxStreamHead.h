#pragma once
// Helpers of the content tests: they look at a stream's first bytes and leave its position
// where they found it.

#include <cstdint>

#include <QByteArray>

#include "platform/base/Stream.h"

// Restores a stream's position when it goes out of scope.
class TStreamPositionGuard {
public:
  explicit TStreamPositionGuard(TStream *Stream) : FStream(Stream), FPosition(Stream->Position()) {}
  ~TStreamPositionGuard() { FStream->SetPosition(FPosition); }
  TStreamPositionGuard(const TStreamPositionGuard &) = delete;
  TStreamPositionGuard &operator=(const TStreamPositionGuard &) = delete;
  int64_t Position() const { return FPosition; }

private:
  TStream *FStream;
  int64_t FPosition;
};

// Up to Count bytes from the stream's position (fewer at its end); the position is kept.
inline QByteArray PeekStream(TStream *Stream, int Count) {
  TStreamPositionGuard Guard(Stream);
  QByteArray B(Count, Qt::Uninitialized);
  const int64_t N = Count > 0 ? Stream->Read(B.data(), Count) : 0;
  B.truncate(int(N < 0 ? 0 : N));
  return B;
}

inline uint16_t PeekLE16(const QByteArray &B, int At) {
  return uint16_t(uint8_t(B[At]) | (uint8_t(B[At + 1]) << 8));
}
inline uint32_t PeekLE32(const QByteArray &B, int At) {
  return uint32_t(uint8_t(B[At])) | (uint32_t(uint8_t(B[At + 1])) << 8) |
         (uint32_t(uint8_t(B[At + 2])) << 16) | (uint32_t(uint8_t(B[At + 3])) << 24);
}
inline uint32_t PeekBE32(const QByteArray &B, int At) {
  return (uint32_t(uint8_t(B[At])) << 24) | (uint32_t(uint8_t(B[At + 1])) << 16) |
         (uint32_t(uint8_t(B[At + 2])) << 8) | uint32_t(uint8_t(B[At + 3]));
}
