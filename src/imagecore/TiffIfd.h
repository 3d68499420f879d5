#pragma once
// The TIFF IFD structure both byte orders share: field types, entries, one loaded IFD and its
// integer tags. The core's maker-note holder and the TIFF unit read IFDs through it. Every count
// and offset is checked against the stream; any thread, one context per thread.

#include <cstdint>
#include <vector>

class TStream;

// TIFF field types 1..12.
enum TTIFFType : uint16_t {
  ttByte = 1,
  ttAscii = 2,
  ttShort = 3,
  ttLong = 4,
  ttRational = 5,
  ttSByte = 6,
  ttUndefined = 7,
  ttSShort = 8,
  ttSLong = 9,
  ttSRational = 10,
  ttFloat = 11,
  ttDouble = 12
};
// Bytes of one value of a type (1 for types outside 1..12).
int TIFFTypeSize(int Type);

// One IFD entry with its value field as a 32-bit number in the file's byte order, and the four
// bytes of that field as they lie in the file.
struct TTIFFTagEntry {
  uint16_t Tag = 0;
  uint16_t Type = 0;
  uint32_t Count = 0;
  uint32_t Value = 0;
  uint8_t Raw[4] = {};
  // Bytes of the entry's data (64-bit: Count * type size).
  int64_t DataSize() const { return int64_t(Count) * TIFFTypeSize(Type); }
};

// A loaded IFD: byte order, stream, entries and base.
struct TIFFIfdContext {
  bool LittleEndian = true;
  TStream *Stream = nullptr;
  std::vector<TTIFFTagEntry> Entries;
  int64_t Base = 0;
  int EntryCount() const { return static_cast<int>(Entries.size()); }
};

// Loads the IFD at absolute Pos into Context's entries; false when the count or the entries do
// not fit in the stream.
bool LoadTIFFIfd(TIFFIfdContext &Context, int64_t Pos);
// Index of Tag's entry, -1 when absent.
int FindTIFFTag(int Tag, const TIFFIfdContext &Context);
// The count field of Tag's entry, 0 when absent.
int64_t TIFFTagCount(const TIFFIfdContext &Context, int Tag);
// Value number Index of a SHORT or LONG tag (inline or at its offset, in the file's byte order);
// 0 when absent, of another type, or Index outside the count.
int64_t ReadTIFFIntegerTag(TIFFIfdContext &Context, int Tag, int Index);

inline uint16_t TIFFU16(const uint8_t *P, bool LittleEndian) {
  return LittleEndian ? uint16_t(P[0] | (P[1] << 8)) : uint16_t((P[0] << 8) | P[1]);
}
inline uint32_t TIFFU32(const uint8_t *P, bool LittleEndian) {
  return LittleEndian
             ? uint32_t(P[0]) | (uint32_t(P[1]) << 8) | (uint32_t(P[2]) << 16) | (uint32_t(P[3]) << 24)
             : (uint32_t(P[0]) << 24) | (uint32_t(P[1]) << 16) | (uint32_t(P[2]) << 8) | uint32_t(P[3]);
}

// Reads exactly Count bytes at absolute Pos; false (nothing read) when they are not all inside.
bool TIFFReadAt(TStream *Stream, int64_t Pos, void *Buffer, int64_t Count);

// The 12 bytes of an IFD entry.
TTIFFTagEntry DecodeTIFFEntry(const uint8_t *E, bool LittleEndian);

// The entry of Tag, null when absent.
const TTIFFTagEntry *TIFFEntry(const TIFFIfdContext &Context, int Tag);
