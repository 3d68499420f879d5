#include "formats/png/pngfilt.h"

#include "imagecore/PxStreamHead.h"

bool IsPNGStream(TStream *Stream) {
  const QByteArray B = PeekStream(Stream, 8);
  return B.size() == 8 && B.startsWith("\x89PNG");
}
