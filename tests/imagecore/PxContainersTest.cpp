// Typed lists, the byte buffer and the colour hash.
#include <gtest/gtest.h>

#include "imagecore/Hash1.h"
#include "imagecore/PxByteArray.h"
#include "imagecore/PxList.h"
#include "platform/base/Stream.h"

// Checks growth, bounds and bookkeeping of three containers: typed lists with change flags, a byte
// buffer with spare capacity, and a hash that chains colliding keys. The tests are independent,
// but within each one the expected counts, flags and capacities depend on the calls before.
TEST(PxContainers, ListsIgnoreIndexesOutsideTheList) {
  TPxIntegerList L;
  EXPECT_EQ(L.ItemSize(), 4);
  for (int V : {10, 20, 30})
    L.Add(V);
  // The flags are cleared first, so the later zero shows that ignored calls do not mark the list
  // as changed.
  L.SetChanged(0);
  L.Delete(-1);
  L.Delete(3);
  L.SetItem(-1, 99);
  L.SetItem(3, 99);
  EXPECT_EQ(L.Count(), 3);
  EXPECT_EQ(L.Changed(), 0);
  EXPECT_EQ(L.GetItem(0), 10);
  EXPECT_EQ(L.GetItem(-1), 0);
  L.Delete(1);
  EXPECT_EQ(L.GetItem(1), 30);
  EXPECT_EQ(L.Changed(), pxlItemsChanged);
  L.SetRangeMax(5);
  L.SetCurrentValue(2);
  // Flags accumulate until they are reset; a new change does not replace earlier ones.
  EXPECT_EQ(L.Changed(), pxlItemsChanged | pxlRangeChanged | pxlValueChanged);
  L.SetCount(4);
  EXPECT_EQ(L.GetItem(3), 0); // added items are zero

  TPxIntegerList Copy;
  Copy.Assign(&L);
  EXPECT_EQ(Copy.Count(), 4);
  EXPECT_EQ(Copy.RangeMax(), 5);
  Copy.Clear();
  EXPECT_EQ(Copy.Count(), 0);
  EXPECT_EQ(Copy.RangeMax(), 0);
  EXPECT_EQ(Copy.Changed(), 0);

  TPxDoubleList D;
  D.Add(0.1);
  D.Add(0.3);
  EXPECT_EQ(D.IndexOf(0.1), 0);
  EXPECT_EQ(D.IndexOf(0.1 + 0.2), -1); // 0.30000000000000004 is another value
  EXPECT_EQ(D.IndexOf(0.3), 1);

  struct Segment {
    int32_t Y, X1, X2;
  };
  TPxRecordList R(sizeof(Segment));
  const Segment S{1, 2, 3};
  R.Add(&S);
  EXPECT_EQ(static_cast<Segment *>(R.GetItemAddress(0))->X2, 3);
  EXPECT_EQ(R.GetItemAddress(1), nullptr);
}

TEST(PxContainers, ByteArrayGrowsInSteps) {
  TPxByteArray A;
  EXPECT_EQ(A.Capacity(), 8192);
  for (int I = 0; I < 8193; ++I)
    A.AppendByte(static_cast<uint8_t>(I));
  EXPECT_EQ(A.Size(), 8193);
  EXPECT_EQ(A.Capacity(), 8193 + 8192);
  EXPECT_EQ(A.Data()[8192], static_cast<uint8_t>(8192));
  A.SetSize(8193 + 8192 - 8192); // within one step below the capacity: kept
  EXPECT_EQ(A.Capacity(), 16385);
  // Shrinking starts once the capacity exceeds the size by more than 8192: 10 + 8192 = 8202 is
  // below 16385, so the buffer is cut to 8202 and its first bytes survive.
  A.SetSize(10);
  EXPECT_EQ(A.Capacity(), 10 + 8192);
  EXPECT_EQ(A.Data()[9], 9);

  TMemoryStream M;
  M.WriteBuffer("abc", 3);
  M.SetPosition(1);
  // 255 is an upper limit. Reading starts at the stream's position 1, so "bc" lands at indexes 10
  // and 11.
  EXPECT_EQ(A.AppendFromStream(&M, 255), 2);
  EXPECT_EQ(A.Size(), 12);
  EXPECT_EQ(A.Data()[11], 'c');
  EXPECT_EQ(A.AppendFromStream(&M, 255), 0); // at the end
  EXPECT_EQ(A.Size(), 12);
}

TEST(PxContainers, ColourHashChainsCollidingKeys) {
  THash1 H(13);
  EXPECT_EQ(H.HashSize(), 8192);
  int Bucket = -1;
  THash1Item *Item = nullptr;
  EXPECT_TRUE(H.Insert(1, Bucket, Item));
  EXPECT_EQ(Bucket, 1);
  EXPECT_EQ(Item, nullptr);
  // 8193 mod 8192 is 1, the bucket of the first key. Item comes back null for a key placed
  // directly in its bucket and points to the new entry for a chained one.
  EXPECT_TRUE(H.Insert(8193, Bucket, Item));
  EXPECT_EQ(Bucket, 1);
  ASSERT_NE(Item, nullptr);
  EXPECT_EQ(Item->Key, 8193u);
  EXPECT_FALSE(H.AddKey(8193));
  EXPECT_FALSE(H.AddKey(1));
  // 16385 also falls in bucket 1, so the repeat has to be found further along the chain. Count
  // rises for new keys alone, hence 3.
  EXPECT_TRUE(H.AddKey(16385));
  EXPECT_FALSE(H.AddKey(16385));
  EXPECT_EQ(H.Count(), 3);
}
