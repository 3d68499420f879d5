#pragma once
// PackBits run-length decoding (Photoshop and TIFF).

#include <cstddef>
#include <cstdint>

// Unpacks at most srcLen bytes of src into at most dstLen bytes of dst: a header h >= 0 copies
// h + 1 bytes, -128 does nothing, other negative headers repeat the next byte 1 - h times.
// Never reads past src nor writes past dst. Returns the bytes written.
size_t PackBitsDecode(const uint8_t *src, size_t srcLen, uint8_t *dst, size_t dstLen);
