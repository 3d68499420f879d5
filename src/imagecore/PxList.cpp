#include "PxList.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

void TPxList::SetCount(int N) {
  N = std::max(N, 0);
  FData.resize(static_cast<size_t>(N) * static_cast<size_t>(FItemSize), 0);
  FCount = N;
  FChanged |= pxlItemsChanged;
}

void TPxList::Delete(int Index) {
  if (Index < 0 || Index >= FCount)
    return;
  const auto Begin = FData.begin() + static_cast<ptrdiff_t>(Index) * FItemSize;
  FData.erase(Begin, Begin + FItemSize);
  --FCount;
  FChanged |= pxlItemsChanged;
}

void TPxList::Clear() {
  FCount = 0;
  FData.clear();
  FData.shrink_to_fit();
  // Clearing also resets the change flags, whereas SetCount(0) empties the list and marks it
  // changed.
  FChanged = 0;
}

void TPxList::Assign(const TPxList *Source) {
  if (!Source || Source == this)
    return;
  FCount = Source->FCount;
  FItemSize = Source->FItemSize;
  FChanged = Source->FChanged;
  FData = Source->FData;
}

int TPxList::IndexOf(const void *Item) const {
  for (int I = 0; I < FCount; ++I)
    if (std::memcmp(FData.data() + static_cast<size_t>(I) * FItemSize, Item,
                    static_cast<size_t>(FItemSize)) == 0)
      return I;
  return -1;
}

int TPxList::Add(const void *Item) {
  SetCount(FCount + 1);
  // Item must not point into this list, because SetCount may have moved the storage before this
  // copy.
  std::memcpy(FData.data() + static_cast<size_t>(FCount - 1) * FItemSize, Item,
              static_cast<size_t>(FItemSize));
  FChanged |= pxlItemsChanged;
  return FCount - 1;
}

void *TPxList::GetItemAddress(int Index) {
  if (Index < 0 || Index >= FCount)
    return nullptr;
  return FData.data() + static_cast<size_t>(Index) * FItemSize;
}

void TPxList::SetItem(int Index, const void *Item) {
  if (Index < 0 || Index >= FCount)
    return;
  std::memcpy(FData.data() + static_cast<size_t>(Index) * FItemSize, Item, static_cast<size_t>(FItemSize));
  FChanged |= pxlItemsChanged;
}
