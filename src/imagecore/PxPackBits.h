#pragma once
// PackBits run-length coding (TIFF compression 32773, Photoshop image data). A control byte n
// of 0..127 copies the next n + 1 bytes, -127..-1 repeats the next byte 1 - n times, -128 is
// skipped. Both routines stay inside the bounds they are given.

#include <cstddef>
#include <cstdint>

// Decodes from Src (SrcLen bytes) into Dst until DstLen bytes are written or Src is used up;
// output beyond DstLen is dropped with the rest of its run. Returns the source bytes consumed;
// Written (may be null) receives the bytes written.
size_t PackBitsDecode(const uint8_t *Src, size_t SrcLen, uint8_t *Dst, size_t DstLen,
                      size_t *Written = nullptr);

// Encodes one row: runs of 4 or more equal bytes (at most 128) as 1 - run and the byte, the rest
// as literals of at most 128 bytes. Dst needs PackBitsMaxEncoded(SrcLen) bytes; returns the
// bytes written.
size_t PackBitsEncode(const uint8_t *Src, size_t SrcLen, uint8_t *Dst);
constexpr size_t PackBitsMaxEncoded(size_t SrcLen) {
  return SrcLen + (SrcLen + 127) / 128;
}
