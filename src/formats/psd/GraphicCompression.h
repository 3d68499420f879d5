#pragma once
// Decoders of the graphic classes: the interface and the PackBits run-length decoder.

#include <cstddef>
#include <cstdint>

#include "imagecore/PxPackBits.h"

#include "imagecore/PxPackBits.h"

class TDecoder {
public:
  virtual ~TDecoder() = default;
  // Unpacks PackedSize bytes of Source into UnpackedSize bytes of Target; the caller moves its
  // own pointers on.
  virtual void Decode(const uint8_t *Source, uint8_t *Target, size_t PackedSize, size_t UnpackedSize) = 0;
  virtual void DecodeInit() {}
  virtual void DecodeEnd() {}
};

class TPackbitsRLEDecoder : public TDecoder {
public:
  void Decode(const uint8_t *Source, uint8_t *Target, size_t PackedSize, size_t UnpackedSize) override {
    PackBitsDecode(Source, PackedSize, Target, UnpackedSize);
  }
};
