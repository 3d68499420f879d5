#pragma once
// TPxByteArray: a growable byte buffer (GIF data sub-blocks, the magic-wand fill). Grows and
// shrinks in steps of GrowBy (8192) bytes. Allocation failure raises EOutOfMemory.

#include <cstdint>
#include <memory>

class TStream;

class TPxByteArray {
public:
  TPxByteArray();
  TPxByteArray(const TPxByteArray &) = delete;
  TPxByteArray &operator=(const TPxByteArray &) = delete;

  int64_t Size() const { return FSize; }
  int64_t Capacity() const { return FCapacity; }
  int64_t GrowBy() const { return FGrowBy; }
  uint8_t *Data() { return FData.get(); }
  const uint8_t *Data() const { return FData.get(); }

  void SetSize(int64_t N);
  void AppendByte(uint8_t B);
  // Reads up to Count bytes from Stream onto the end; returns the bytes read.
  int64_t AppendFromStream(TStream *Stream, int64_t Count);

private:
  void Reallocate(int64_t NewCapacity, int64_t Keep);

  int64_t FSize = 0;
  int64_t FCapacity = 0;
  int64_t FGrowBy = 8192;
  std::unique_ptr<uint8_t[]> FData;
};
