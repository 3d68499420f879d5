/*
 * Packs and unpacks byte runs in a single pass over the source. The encoder keeps unpacked bytes
 * pending from LitStart and flushes them before each run and at the end.
 */
#include "imagecore/PxPackBits.h"

#include <algorithm>
#include <cstring>

size_t PackBitsDecode(const uint8_t *Src, size_t SrcLen, uint8_t *Dst, size_t DstLen, size_t *Written) {
  size_t In = 0, Out = 0;
  while (Out < DstLen && In < SrcLen) {
    const int N = static_cast<int8_t>(Src[In++]);
    if (N >= 0) {
      // A literal cut off by the end of the source is shortened. In still advances by Count, so
      // bytes that do not fit Dst are consumed too.
      const size_t Count = std::min<size_t>(size_t(N) + 1, SrcLen - In);
      const size_t Kept = std::min(Count, DstLen - Out);
      std::memcpy(Dst + Out, Src + In, Kept);
      Out += Kept;
      In += Count;
    } else if (N != -128) {
      if (In >= SrcLen)
        break;
      const size_t Kept = std::min<size_t>(size_t(1 - N), DstLen - Out);
      std::memset(Dst + Out, Src[In++], Kept);
      Out += Kept;
    }
  }
  if (Written)
    *Written = Out;
  return In;
}

size_t PackBitsEncode(const uint8_t *Src, size_t SrcLen, uint8_t *Dst) {
  size_t Out = 0, Pos = 0, LitStart = 0;
  auto FlushLiteral = [&](size_t End) {
    while (LitStart < End) {
      const size_t N = std::min<size_t>(End - LitStart, 128);
      Dst[Out++] = uint8_t(N - 1);
      std::memcpy(Dst + Out, Src + LitStart, N);
      Out += N;
      LitStart += N;
    }
  };
  while (Pos < SrcLen) {
    size_t Run = 1;
    while (Pos + Run < SrcLen && Run < 128 && Src[Pos + Run] == Src[Pos])
      ++Run;
    if (Run >= 4) {
      FlushLiteral(Pos);
      // A run of 4 is stored as -3 (0xFD), one of 128 as -127 (0x81).
      Dst[Out++] = uint8_t(1 - int(Run));
      Dst[Out++] = Src[Pos];
      Pos += Run;
      LitStart = Pos;
    } else {
      Pos += Run;
      // Pos grew by at most 3, so at most 130 bytes are pending; those past 128 stay for the next
      // literal.
      if (Pos - LitStart >= 128)
        FlushLiteral(LitStart + 128);
    }
  }
  FlushLiteral(SrcLen);
  return Out;
}
