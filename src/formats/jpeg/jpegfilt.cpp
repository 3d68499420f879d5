#include "formats/jpeg/jpegfilt.h"

#include "imagecore/PxStreamHead.h"

int64_t FindJpegSignature(TStream *Stream) {
  const int64_t Start = Stream->Position();
  const QByteArray B = PeekStream(Stream, 102);
  for (int I = 0; I < 100 && I + 2 < B.size(); ++I)
    if (uint8_t(B[I]) == 0xFF && uint8_t(B[I + 1]) == 0xD8 && uint8_t(B[I + 2]) == 0xFF)
      return Start + I;
  return -1;
}
