/*
 * Recognises JP2 files and bare J2K code streams by comparing their first bytes with fixed
 * signatures.
 */
#include "formats/j2000/pxj2000.h"

#include "imagecore/PxStreamHead.h"

bool IsJP2Stream(TStream *Stream) {
  return PeekStream(Stream, 12) == QByteArray("\x00\x00\x00\x0C\x6A\x50\x20\x20\x0D\x0A\x87\x0A", 12);
}

bool IsJ2KStream(TStream *Stream) {
  return PeekStream(Stream, 4) == QByteArray("\xFF\x4F\xFF\x51", 4);
}
