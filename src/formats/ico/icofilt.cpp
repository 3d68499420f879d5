/*
 * Recognises icon and cursor directories by walking their entries, and reads the image count
 * without moving the stream. Both tests share one walk and differ only in the type word.
 */
#include "formats/ico/icofilt.h"

#include "imagecore/PxStreamHead.h"

namespace {

bool IsIconDirectory(TStream *Stream, int Type) {
  TStreamPositionGuard Guard(Stream);
  // 23 is the 6-byte header, one 16-byte entry and at least one byte of data.
  if (Stream->Size() - Guard.Position() < 23)
    return false;
  uint8_t H[6];
  if (Stream->Read(H, 6) != 6)
    return false;
  const int Count = H[4] | (H[5] << 8);
  if ((H[0] | (H[1] << 8)) != 0 || (H[2] | (H[3] << 8)) != Type || Count == 0)
    return false;
  for (int I = 0; I < Count; ++I) {
    uint8_t E[16];
    if (Stream->Read(E, 16) != 16)
      return false;
    const uint32_t Size = E[8] | (E[9] << 8) | (E[10] << 16) | (uint32_t(E[11]) << 24);
    const uint32_t Offset = E[12] | (E[13] << 8) | (E[14] << 16) | (uint32_t(E[15]) << 24);
    // For the first entry this is 22, the earliest place its data can start.
    const int64_t EndOfEntries = 6 + int64_t(I + 1) * 16;
    if (E[3] != 0 || Size == 0 || Offset < EndOfEntries)
      return false;
  }
  return true;
}

} // namespace

bool IsICOStream(TStream *Stream) {
  return IsIconDirectory(Stream, 1);
}

bool IsCURStream(TStream *Stream) {
  return IsIconDirectory(Stream, 2);
}

int ICOImageCountOfStream(TStream *Stream) {
  const QByteArray B = PeekStream(Stream, 6);
  return B.size() == 6 ? PeekLE16(B, 4) : 0;
}
