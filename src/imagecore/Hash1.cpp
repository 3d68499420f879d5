/*
 * Insert takes a bucket from empty, to one key kept in the arrays, to a heap chain, so memory is
 * allocated only once two different keys share a bucket.
 */
#include "Hash1.h"

#include <algorithm>

THash1::THash1(int Bits) : FBits(std::clamp(Bits, 0, 28)), FHashSize(1 << FBits) {
  FKeys.assign(static_cast<size_t>(FHashSize), 0);
  FStates.assign(static_cast<size_t>(FHashSize), 0);
  FValues.assign(static_cast<size_t>(FHashSize), 0);
  FChains.assign(static_cast<size_t>(FHashSize), nullptr);
}

THash1::~THash1() {
  for (THash1Item *Item : FChains)
    while (Item) {
      THash1Item *Next = Item->Next;
      delete Item;
      Item = Next;
    }
}

bool THash1::Insert(uint32_t Key, int &Bucket, THash1Item *&NewItem) {
  // The size is a power of two, so the mask keeps the low bits: with Bits 13, key 0x12345 goes to
  // bucket 0x0345.
  Bucket = static_cast<int>(Key & static_cast<uint32_t>(FHashSize - 1));
  NewItem = nullptr;
  switch (FStates[Bucket]) {
  case 0:
    FKeys[Bucket] = Key;
    FStates[Bucket] = 1;
    break;
  case 1: {
    if (FKeys[Bucket] == Key)
      return false;
    // The key already in the bucket moves into the chain as its head, because state 2 searches the
    // chain alone.
    auto *First = new THash1Item{FKeys[Bucket], nullptr, FValues[Bucket]};
    NewItem = new THash1Item{Key, nullptr, 0};
    First->Next = NewItem;
    FChains[Bucket] = First;
    FStates[Bucket] = 2;
    break;
  }
  default: {
    THash1Item *Item = FChains[Bucket];
    for (;;) {
      if (Item->Key == Key)
        return false;
      if (!Item->Next)
        break;
      Item = Item->Next;
    }
    NewItem = new THash1Item{Key, nullptr, 0};
    Item->Next = NewItem;
    break;
  }
  }
  ++FCount;
  return true;
}

bool THash1::AddKey(uint32_t Key) {
  int Bucket = 0;
  THash1Item *Item = nullptr;
  return Insert(Key, Bucket, Item);
}
