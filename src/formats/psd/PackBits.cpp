/*
 * Expands PackBits data in one pass bounded by both buffers; input that ends early just stops it,
 * and the decoder class drops the byte count that would show this.
 */
#include "formats/psd/PackBits.h"

#include "formats/psd/GraphicCompression.h"

#include <algorithm>
#include <cstring>

size_t PackBitsDecode(const uint8_t *src, size_t srcLen, uint8_t *dst, size_t dstLen) {
  size_t S = 0, D = 0;
  while (S < srcLen && D < dstLen) {
    const int H = int8_t(src[S++]);
    if (H >= 0) {
      const size_t N = std::min({size_t(H) + 1, dstLen - D, srcLen - S});
      std::memcpy(dst + D, src + S, N);
      D += N;
      S += N;
    } else if (H != -128) {
      if (S >= srcLen)
        break;
      // With -128 excluded, 1 - H is 2..128: header 0xFE is -2 and gives 3 copies.
      const size_t N = std::min(size_t(1 - H), dstLen - D);
      std::memset(dst + D, src[S++], N);
      D += N;
    }
  }
  return D;
}

void TPackbitsRLEDecoder::Decode(const uint8_t *Source, uint8_t *Target, size_t PackedSize, size_t UnpackedSize) {
  PackBitsDecode(Source, PackedSize, Target, UnpackedSize);
}
