/*
 * Recognises metafile headers by peeking at little-endian fields, and checks the byte count before
 * fields are compared.
 */
#include "formats/bmp/bmpfilt.h"

#include "imagecore/PxStreamHead.h"

bool IsEMFStream(TStream *Stream) {
  const QByteArray B = PeekStream(Stream, 100);
  // The last field read ends at byte 44.
  return B.size() >= 44 && PeekLE32(B, 0) == 1 && PeekLE32(B, 40) == 0x464D4520;
}

bool IsWMFStream(TStream *Stream) {
  const QByteArray B = PeekStream(Stream, 40);
  if (B.size() < 18)
    return false;
  const int At = PeekLE32(B, 0) == 0x9AC6CDD7 ? 22 : 0;
  if (B.size() < At + 18)
    return false;
  return PeekLE16(B, At) == 1 && PeekLE16(B, At + 2) == 9 && PeekLE16(B, At + 16) == 0;
}
