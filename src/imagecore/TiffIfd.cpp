// Loading one IFD and reading its integer tags.

#include "imagecore/TiffIfd.h"

#include <cstring>

#include "platform/base/Stream.h"

int TIFFTypeSize(int Type) {
  // Slot 0 is no TIFF type; it holds 1 like the result for types out of range.
  static const int Sizes[13] = {1, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
  return Type >= 0 && Type <= 12 ? Sizes[Type] : 1;
}

bool TIFFReadAt(TStream *Stream, int64_t Pos, void *Buffer, int64_t Count) {
  // Comparing with the bytes left avoids the overflow Pos + Count could have. A Pos beyond the end
  // leaves a negative rest, which even a Count of 0 exceeds.
  if (Pos < 0 || Count < 0 || Count > Stream->Size() - Pos)
    return false;
  Stream->SetPosition(Pos);
  return Count == 0 || Stream->Read(Buffer, Count) == Count;
}

bool LoadTIFFIfd(TIFFIfdContext &Context, int64_t Pos) {
  // Cleared before the first check, so a failed load leaves no entries of an earlier IFD behind.
  Context.Entries.clear();
  uint8_t C[2];
  if (!TIFFReadAt(Context.Stream, Pos, C, 2))
    return false;
  const int Count = TIFFU16(C, Context.LittleEndian);
  // Checked before the buffer is allocated: 10 entries at Pos 8 need 2 + 120 bytes, so a stream of
  // at least 130.
  if (int64_t(Count) * 12 > Context.Stream->Size() - Pos - 2)
    return false;
  std::vector<uint8_t> Raw(size_t(Count) * 12);
  // Continues at the position TIFFReadAt left, right behind the two count bytes.
  if (Count > 0 && Context.Stream->Read(Raw.data(), int64_t(Raw.size())) != int64_t(Raw.size()))
    return false;
  Context.Entries.reserve(Count);
  for (int I = 0; I < Count; ++I)
    Context.Entries.push_back(DecodeTIFFEntry(Raw.data() + I * 12, Context.LittleEndian));
  return true;
}

TTIFFTagEntry DecodeTIFFEntry(const uint8_t *E, bool LittleEndian) {
  TTIFFTagEntry T;
  T.Tag = TIFFU16(E, LittleEndian);
  T.Type = TIFFU16(E + 2, LittleEndian);
  T.Count = TIFFU32(E + 4, LittleEndian);
  // Raw is kept beside Value because a big-endian SHORT 5 is stored as 00 05 00 00: Value becomes
  // 0x00050000, while the first two Raw bytes give 5.
  std::memcpy(T.Raw, E + 8, 4);
  T.Value = TIFFU32(E + 8, LittleEndian);
  return T;
}

const TTIFFTagEntry *TIFFEntry(const TIFFIfdContext &Context, int Tag) {
  const int I = FindTIFFTag(Tag, Context);
  return I < 0 ? nullptr : &Context.Entries[I];
}

int FindTIFFTag(int Tag, const TIFFIfdContext &Context) {
  // With duplicate tags the first entry wins.
  for (int I = 0; I < Context.EntryCount(); ++I)
    if (Context.Entries[I].Tag == Tag)
      return I;
  return -1;
}

int64_t TIFFTagCount(const TIFFIfdContext &Context, int Tag) {
  const TTIFFTagEntry *E = TIFFEntry(Context, Tag);
  return E ? E->Count : 0;
}

int64_t ReadTIFFIntegerTag(TIFFIfdContext &Context, int Tag, int Index) {
  const TTIFFTagEntry *E = TIFFEntry(Context, Tag);
  if (!E || Index < 0 || uint32_t(Index) >= E->Count)
    return 0;
  if (E->Type == ttShort) {
    // Two SHORTs fill the four-byte field, so up to two are inline. From three on, Value is an
    // offset from Base: Index 4 with Base 0 and Value 200 is read at 208.
    if (E->Count <= 2)
      return TIFFU16(E->Raw + 2 * Index, Context.LittleEndian);
    uint8_t B[2];
    return TIFFReadAt(Context.Stream, Context.Base + E->Value + 2 * int64_t(Index), B, 2)
               ? TIFFU16(B, Context.LittleEndian)
               : 0;
  }
  if (E->Type == ttLong) {
    if (E->Count == 1)
      return E->Value;
    uint8_t B[4];
    return TIFFReadAt(Context.Stream, Context.Base + E->Value + 4 * int64_t(Index), B, 4)
               ? TIFFU32(B, Context.LittleEndian)
               : 0;
  }
  return 0;
}
