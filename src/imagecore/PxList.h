#pragma once
// Typed lists of the image core: arrays of fixed-size items with change flags. The integer and
// double lists also carry an allowed range and a current value (scanner capabilities);
// TPxRecordList holds records of any size (the magic-wand fill's segment stack). Indexes outside
// the list are ignored by Delete and SetItem; GetItem answers 0 for them.

#include <cstdint>
#include <vector>

// Change flags.
constexpr uint8_t pxlItemsChanged = 1;
constexpr uint8_t pxlRangeChanged = 2;
constexpr uint8_t pxlValueChanged = 4;

class TPxList {
public:
  explicit TPxList(int ItemSize = 0) : FItemSize(ItemSize) {}
  virtual ~TPxList() = default;
  TPxList(const TPxList &) = delete;
  TPxList &operator=(const TPxList &) = delete;

  // Keeps the first min(Count, N) items; added items are zero.
  virtual void SetCount(int N);
  virtual void Delete(int Index);
  virtual void Clear();
  virtual void Assign(const TPxList *Source);

  int Count() const { return FCount; }
  int ItemSize() const { return FItemSize; }
  uint8_t Changed() const { return FChanged; }
  void SetChanged(uint8_t Value) { FChanged = Value; }

  // First index whose bytes equal Item's, -1 when none.
  int IndexOf(const void *Item) const;
  int Add(const void *Item);
  // Address of item Index, nullptr outside the list.
  void *GetItemAddress(int Index);
  void SetItem(int Index, const void *Item);

protected:
  int FCount = 0;
  int FItemSize;
  std::vector<uint8_t> FData;
  uint8_t FChanged = 0;
};

template <typename T> class TPxValueList : public TPxList {
public:
  TPxValueList() : TPxList(sizeof(T)) {}
  void Clear() override {
    TPxList::Clear();
    FItemSize = sizeof(T);
    FRangeMin = FRangeMax = FRangeStep = FCurrentValue = T();
  }
  void Assign(const TPxList *Source) override {
    TPxList::Assign(Source);
    if (auto *S = dynamic_cast<const TPxValueList<T> *>(Source)) {
      FRangeMin = S->FRangeMin;
      FRangeMax = S->FRangeMax;
      FRangeStep = S->FRangeStep;
      FCurrentValue = S->FCurrentValue;
    }
  }
  int Add(T Value) { return TPxList::Add(&Value); }
  T GetItem(int Index) {
    const void *P = GetItemAddress(Index);
    return P ? *static_cast<const T *>(P) : T();
  }
  void SetItem(int Index, T Value) { TPxList::SetItem(Index, &Value); }
  // Exact comparison of the stored bytes.
  int IndexOf(T Value) const { return TPxList::IndexOf(&Value); }

  T RangeMin() const { return FRangeMin; }
  T RangeMax() const { return FRangeMax; }
  T RangeStep() const { return FRangeStep; }
  T CurrentValue() const { return FCurrentValue; }
  void SetRangeMin(T V) { FRangeMin = V, FChanged |= pxlRangeChanged; }
  void SetRangeMax(T V) { FRangeMax = V, FChanged |= pxlRangeChanged; }
  void SetRangeStep(T V) { FRangeStep = V, FChanged |= pxlRangeChanged; }
  void SetCurrentValue(T V) { FCurrentValue = V, FChanged |= pxlValueChanged; }

private:
  T FRangeMin = T(), FRangeMax = T(), FRangeStep = T(), FCurrentValue = T();
};

class TPxIntegerList : public TPxValueList<int32_t> {};
class TPxDoubleList : public TPxValueList<double> {};

class TPxRecordList : public TPxList {
public:
  explicit TPxRecordList(int ItemSize) : TPxList(ItemSize) {}
};
