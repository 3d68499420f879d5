/*
 * Targa has no magic number at its start, so a stream is accepted only when several header fields
 * are plausible at once; one shorter than the header is refused.
 */
#include "formats/tga/pxtgafil.h"

#include "imagecore/PxStreamHead.h"

bool IsTGAStream(TStream *Stream) {
  const QByteArray H = PeekStream(Stream, 18);
  if (H.size() < 18)
    return false;
  const int ImageType = uint8_t(H[2]);
  const int Depth = uint8_t(H[16]);
  const bool TypeOk = (ImageType >= 1 && ImageType <= 3) || (ImageType >= 9 && ImageType <= 11);
  const bool DepthOk = Depth == 1 || Depth == 4 || Depth == 8 || Depth == 16 || Depth == 24 || Depth == 32;
  return TypeOk && DepthOk && uint8_t(H[1]) < 2 && PeekLE16(H, 12) != 0 && PeekLE16(H, 14) != 0;
}
