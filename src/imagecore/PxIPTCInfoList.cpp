/*
 * Converts between a list of owned IPTC items and their byte stream. Loading either walks
 * Photoshop image resources to the one with id 0x0404 or takes the bytes as bare data sets; both
 * ways lead to ParseDataSets, which appends items until something does not fit. Saving writes a
 * prefix, then the items in list order, and fills in the resource size last, when it is known.
 * Edits set the changed flag and loading clears it.
 */
#include "imagecore/PxIPTCInfoList.h"

#include <cstdlib>
#include <cstring>

namespace {

const char PhotoshopHeader[] = "Photoshop 3.0"; // with its zero byte: 14 bytes
constexpr int64_t PhotoshopHeaderSize = 14;
constexpr int IPTCTag = 0x1C;

uint32_t BE32(const uint8_t *P) {
  return (uint32_t(P[0]) << 24) | (uint32_t(P[1]) << 16) | (uint32_t(P[2]) << 8) | P[3];
}
uint16_t BE16(const uint8_t *P) {
  return static_cast<uint16_t>((P[0] << 8) | P[1]);
}
void PutBE32(QByteArray &B, int At, uint32_t V) {
  B[At] = char(V >> 24);
  B[At + 1] = char(V >> 16);
  B[At + 2] = char(V >> 8);
  B[At + 3] = char(V);
}

// GetItemData returns a reference, so its answer for a bad index must outlive the call.
const QByteArray EmptyData;

} // namespace

int TPxIPTCInfoList::GetRecordNumber(int Index) const {
  return Index >= 0 && Index < GetCount() ? FItems[Index].Record : 0;
}

int TPxIPTCInfoList::GetDataSetNumber(int Index) const {
  return Index >= 0 && Index < GetCount() ? FItems[Index].DataSet : 0;
}

const QByteArray &TPxIPTCInfoList::GetItemData(int Index) const {
  return Index >= 0 && Index < GetCount() ? FItems[Index].Data : EmptyData;
}

int TPxIPTCInfoList::AddItem(int Record, int DataSet, int Length, const void *Data) {
  if (Length < 0 || (Length > 0 && !Data))
    return -1;
  FItems.push_back(TItem{Record, DataSet, QByteArray(static_cast<const char *>(Data), Length)});
  FUserChanged = true;
  return GetCount() - 1;
}

void TPxIPTCInfoList::Clear() {
  FItems.clear();
  FUserChanged = true;
}

void TPxIPTCInfoList::Assign(const TPxIPTCInfoList *Source) {
  if (!Source || Source == this)
    return;
  Clear();
  for (const TItem &I : Source->FItems)
    AddItem(I.Record, I.DataSet, static_cast<int>(I.Data.size()), I.Data.constData());
  FUserChanged = true;
}

QByteArray TPxIPTCInfoList::SaveToBuffer(bool Photoshop) const {
  if (FItems.empty())
    return QByteArray();
  QByteArray B;
  if (Photoshop) {
    B.append(PhotoshopHeader, PhotoshopHeaderSize);
    B.append("8BIM", 4);
    B.append("\x04\x04\x00\x00\x00\x00\x00\x00", 8);
  } else {
    B.append("\x1C\x02\x00\x00\x02\x00\x02", 7);
  }
  uint32_t Total = 0;
  for (const TItem &I : FItems) {
    const int64_t Len = I.Data.size();
    // In the bare form a stored 2:00 would repeat the one just written as the prefix.
    if ((I.Record == 2 && I.DataSet == 0) || Len == 0)
      continue;
    B.append(char(IPTCTag));
    B.append(char(I.Record));
    B.append(char(I.DataSet));
    // The top bit of the length field marks the long form, so 32767 (0x7FFF) is the largest length
    // that fits the short one. The headers take 5 and 9 bytes.
    if (Len < 32768) {
      B.append(char(Len >> 8));
      B.append(char(Len));
      Total += uint32_t(Len) + 5;
    } else {
      B.append("\x80\x04", 2);
      const int At = static_cast<int>(B.size());
      B.append(4, '\0');
      PutBE32(B, At, uint32_t(Len));
      Total += uint32_t(Len) + 9;
    }
    B.append(I.Data);
  }
  if (B.size() % 2)
    B.append('\0');
  // The size field lies at 14 (header) + 4 ("8BIM") + 2 (id) + 2 (name) = 22.
  if (Photoshop)
    PutBE32(B, 22, Total);
  return B;
}

void TPxIPTCInfoList::LoadFromBuffer(const void *Data, int64_t Length) {
  FItems.clear();
  const auto *P = static_cast<const uint8_t *>(Data);
  if (P && Length > 0) {
    if (Length >= PhotoshopHeaderSize && std::memcmp(P, PhotoshopHeader, PhotoshopHeaderSize) == 0) {
      // Image resources: "8BIM", id, even-padded name, 32-bit size, even-padded data.
      int64_t Pos = PhotoshopHeaderSize;
      while (Length - Pos >= 12 && std::memcmp(P + Pos, "8BIM", 4) == 0) {
        const uint16_t Id = BE16(P + Pos + 4);
        int64_t Name = 1 + P[Pos + 6];
        // The length byte counts towards the padding: a name of 3 characters takes 4 bytes, one of
        // 4 takes 5 and is padded to 6.
        Name += Name & 1;
        const int64_t SizeAt = Pos + 6 + Name;
        if (Length - SizeAt < 4)
          break;
        const int64_t Size = BE32(P + SizeAt);
        const int64_t Start = SizeAt + 4;
        if (Size > Length - Start)
          break;
        if (Id == 0x0404) {
          ParseDataSets(P + Start, Size);
          break;
        }
        Pos = Start + Size + (Size & 1);
      }
    } else {
      ParseDataSets(P, Length);
    }
  }
  FUserChanged = false;
}

void TPxIPTCInfoList::ParseDataSets(const uint8_t *P, int64_t Length) {
  int64_t Pos = 0;
  while (Pos < Length && P[Pos] != IPTCTag)
    ++Pos;
  while (Pos < Length) {
    // A header that ends exactly at Length also stops the parse; only an empty data set could end
    // there.
    if (P[Pos] != IPTCTag || Pos + 5 >= Length)
      break;
    const int Record = P[Pos + 1];
    const int DataSet = P[Pos + 2];
    int64_t Len;
    int64_t Start;
    if (P[Pos + 3] & 0x80) {
      if (Length - Pos < 9)
        break;
      // The length is read as signed and its sign dropped, so 0xFFFFFFF0 gives 16. Widening to 64
      // bits first lets 0x80000000 become 2147483648, which the INT32_MAX test then rejects.
      Len = std::llabs(static_cast<int64_t>(static_cast<int32_t>(BE32(P + Pos + 5))));
      Start = Pos + 9;
    } else {
      Len = BE16(P + Pos + 3);
      Start = Pos + 5;
    }
    if (Len > Length - Start || Len > INT32_MAX)
      break;
    FItems.push_back(TItem{Record, DataSet, QByteArray(reinterpret_cast<const char *>(P + Start), int(Len))});
    Pos = Start + Len;
  }
}
