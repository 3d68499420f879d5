#pragma once
// TPxMarkerList: the APPn (0xE0..0xEF) and COM (0xFE) markers of a JPEG file, in file order,
// each an owned copy of its payload (the bytes after the segment's two length bytes). A JPEG
// segment holds at most PxMaxMarkerLength payload bytes; longer payloads are refused.
// Indexes outside the list read as type 0, no data and length 0, and are ignored when changing.

#include <cstdint>
#include <memory>
#include <vector>

class TMemoryStream;

constexpr int64_t PxMaxMarkerLength = 65533;

class TPxMarkerList {
public:
  TPxMarkerList();
  ~TPxMarkerList();
  TPxMarkerList(const TPxMarkerList &) = delete;
  TPxMarkerList &operator=(const TPxMarkerList &) = delete;

  int GetCount() const { return static_cast<int>(FTypes.size()); }
  uint8_t GetMarkerType(int Index) const;
  // Valid until the marker is changed or deleted.
  const uint8_t *GetMarkerData(int Index) const;
  int GetMarkerLength(int Index) const;
  // First marker of Type, -1 when none.
  int IndexOfType(uint8_t Type) const;

  // Both copy Length bytes; false (nothing changed) when Length is negative or above
  // PxMaxMarkerLength or the index is outside the list.
  bool AddMarker(uint8_t Type, const void *Data, int64_t Length);
  bool SetMarker(int Index, uint8_t Type, int64_t Length, const void *Data);
  void DeleteMarker(int Index);
  void Clear();
  // Nothing for a null Source; else a copy of every marker of Source in order.
  void Assign(const TPxMarkerList *Source);

private:
  bool Valid(int Index) const { return Index >= 0 && Index < GetCount(); }

  std::vector<std::unique_ptr<TMemoryStream>> FData;
  std::vector<uint8_t> FTypes;
};
