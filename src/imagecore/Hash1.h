#pragma once
// THash1: a hash set of 32-bit keys in 2^Bits buckets (the key's low bits); colliding keys chain.
// The processing engine counts an image's distinct colours with Bits 13.

#include <cstdint>
#include <vector>

struct THash1Item {
  uint32_t Key = 0;
  THash1Item *Next = nullptr;
  int32_t Value = 0;
};

class THash1 {
public:
  // Bits is kept within 0..28.
  explicit THash1(int Bits);
  ~THash1();
  THash1(const THash1 &) = delete;
  THash1 &operator=(const THash1 &) = delete;

  // True when Key was new. Bucket receives its bucket; NewItem the chain item made for it
  // (nullptr when the key took an empty bucket or was there already).
  bool Insert(uint32_t Key, int &Bucket, THash1Item *&NewItem);
  bool AddKey(uint32_t Key);
  int Count() const { return FCount; }
  int HashSize() const { return FHashSize; }

private:
  std::vector<uint32_t> FKeys;
  std::vector<uint8_t> FStates; // 0 empty, 1 one key, 2 chain
  std::vector<int32_t> FValues;
  std::vector<THash1Item *> FChains;
  int FBits;
  int FHashSize;
  int FCount = 0;
};
