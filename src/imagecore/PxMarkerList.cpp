/*
 * Keeps two parallel vectors, one of payload streams and one of type bytes, in which equal
 * positions describe one marker. Adding, replacing, deleting and clearing act on both, so the
 * index check made against the types also covers the payloads. Readers turn a bad index into a
 * neutral value, while changes check index and length before touching anything.
 */
#include "imagecore/PxMarkerList.h"

#include "platform/base/Stream.h"

namespace {

std::unique_ptr<TMemoryStream> CopyPayload(const void *Data, int64_t Length) {
  auto S = std::make_unique<TMemoryStream>();
  if (Length > 0)
    S->WriteBuffer(Data, Length);
  return S;
}

// A null Data passes only with Length 0, which stores an empty stream.
bool LengthFits(const void *Data, int64_t Length) {
  return Length >= 0 && Length <= PxMaxMarkerLength && (Length == 0 || Data);
}

} // namespace

TPxMarkerList::TPxMarkerList() = default;

TPxMarkerList::~TPxMarkerList() {
  Clear();
}

uint8_t TPxMarkerList::GetMarkerType(int Index) const {
  return Valid(Index) ? FTypes[Index] : 0;
}

const uint8_t *TPxMarkerList::GetMarkerData(int Index) const {
  return Valid(Index) ? static_cast<const uint8_t *>(FData[Index]->Memory()) : nullptr;
}

int TPxMarkerList::GetMarkerLength(int Index) const {
  return Valid(Index) ? static_cast<int>(FData[Index]->Size()) : 0;
}

int TPxMarkerList::IndexOfType(uint8_t Type) const {
  for (int I = 0; I < GetCount(); ++I)
    if (FTypes[I] == Type)
      return I;
  return -1;
}

bool TPxMarkerList::AddMarker(uint8_t Type, const void *Data, int64_t Length) {
  if (!LengthFits(Data, Length))
    return false;
  FData.push_back(CopyPayload(Data, Length));
  FTypes.push_back(Type);
  return true;
}

bool TPxMarkerList::SetMarker(int Index, uint8_t Type, int64_t Length, const void *Data) {
  if (!Valid(Index) || !LengthFits(Data, Length))
    return false;
  // The copy is finished before the old stream is released, so Data may point into the marker
  // being replaced.
  FData[Index] = CopyPayload(Data, Length);
  FTypes[Index] = Type;
  return true;
}

void TPxMarkerList::DeleteMarker(int Index) {
  if (!Valid(Index))
    return;
  FData.erase(FData.begin() + Index);
  FTypes.erase(FTypes.begin() + Index);
}

void TPxMarkerList::Clear() {
  FData.clear();
  FTypes.clear();
}

void TPxMarkerList::Assign(const TPxMarkerList *Source) {
  // Self-assignment has to stop here, since Clear would destroy the markers about to be copied.
  if (!Source || Source == this)
    return;
  Clear();
  for (int I = 0; I < Source->GetCount(); ++I)
    AddMarker(Source->GetMarkerType(I), Source->GetMarkerData(I), Source->GetMarkerLength(I));
}
