#pragma once
// TPxIPTCInfoList: the IPTC data sets of an image, each an owned copy of its bytes with its
// record and data-set numbers, and their IPTC stream form: bare (TIFF tag 33723) or inside a
// "Photoshop 3.0" image-resource block (JPEG APP13).
//
// IPTC data set (numbers big-endian): 0x1C, record, data set, 16-bit length, data; data of
// 32768 bytes or more: 0x1C, record, data set, 0x80 0x04, 32-bit length, data.
// Photoshop form: "Photoshop 3.0" and a zero byte, "8BIM", resource id 0x0404, an empty name
// (0x00 0x00), the 32-bit resource size (the data sets, without padding), the data sets.
// Both forms are padded to an even size with one zero byte. Nothing raises; indexes outside
// the list read as 0 and empty.

#include <cstdint>
#include <vector>

#include <QByteArray>

class TPxIPTCInfoList {
public:
  TPxIPTCInfoList() = default;
  TPxIPTCInfoList(const TPxIPTCInfoList &) = delete;
  TPxIPTCInfoList &operator=(const TPxIPTCInfoList &) = delete;

  int GetCount() const { return static_cast<int>(FItems.size()); }
  int GetRecordNumber(int Index) const;
  int GetDataSetNumber(int Index) const;
  const QByteArray &GetItemData(int Index) const;

  // Appends a copy of Length bytes; returns the new index (-1 for a negative length).
  int AddItem(int Record, int DataSet, int Length, const void *Data);
  void Clear();
  void Assign(const TPxIPTCInfoList *Source);

  // The IPTC stream of the list; empty for an empty list. Entry 2:00 (record version) and
  // empty entries are left out: the bare form starts with its own record version data set.
  QByteArray SaveToBuffer(bool Photoshop) const;
  // Replaces the list with the data sets of Data: inside a "Photoshop 3.0" block, those of its
  // first 0x0404 resource; in bare data, those from the first 0x1C on. Stops at the first byte
  // that starts no data set and at the first one that would run past Length.
  void LoadFromBuffer(const void *Data, int64_t Length);

  // True after AddItem, Clear or Assign; false after LoadFromBuffer.
  bool UserChanged() const { return FUserChanged; }
  void SetUserChanged(bool Value) { FUserChanged = Value; }

private:
  struct TItem {
    int Record = 0;
    int DataSet = 0;
    QByteArray Data;
  };
  void ParseDataSets(const uint8_t *Data, int64_t Length);

  std::vector<TItem> FItems;
  bool FUserChanged = false;
};
