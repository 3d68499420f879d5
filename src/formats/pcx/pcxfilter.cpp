#include "formats/pcx/pcxfilter.h"

#include <vector>

#include "imagecore/PxStreamHead.h"

namespace {

constexpr uint32_t DCXMagic = 0x3ADE68B1;
constexpr int MaxPages = 1024;

// The table's offsets before its 0 entry; false without the magic.
bool ReadDCXTable(TStream *Stream, std::vector<uint32_t> &Offsets) {
  TStreamPositionGuard Guard(Stream);
  uint8_t M[4];
  if (Stream->Read(M, 4) != 4 || (M[0] | (M[1] << 8) | (M[2] << 16) | (uint32_t(M[3]) << 24)) != DCXMagic)
    return false;
  for (int I = 0; I < MaxPages; ++I) {
    uint8_t E[4];
    if (Stream->Read(E, 4) != 4)
      break;
    const uint32_t Off = E[0] | (E[1] << 8) | (E[2] << 16) | (uint32_t(E[3]) << 24);
    if (Off == 0)
      break;
    Offsets.push_back(Off);
  }
  return true;
}

} // namespace

bool IsDCXStream(TStream *Stream) {
  std::vector<uint32_t> Offsets;
  if (!ReadDCXTable(Stream, Offsets))
    return false;
  const int64_t Size = Stream->Size();
  for (uint32_t O : Offsets)
    if (O >= Size)
      return false;
  return true;
}

int DCXPageCountOfStream(TStream *Stream) {
  std::vector<uint32_t> Offsets;
  ReadDCXTable(Stream, Offsets);
  return int(Offsets.size());
}
