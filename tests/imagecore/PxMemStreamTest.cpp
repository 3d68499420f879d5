// The read-only stream over a memory block someone else owns.

#include <gtest/gtest.h>

#include "imagecore/PxMemStream.h"
#include "platform/base/Exceptions.h"

// Positions are clamped to 0..6, even for INT64_MAX from the end, where a plain sum would
// overflow. Write reports 0 bytes, which WriteBuffer turns into EWriteError. A null block counts
// as empty although a length of 10 is passed.
TEST(PxMemStream, ReadsAndSeeksWithinTheBlockAndWritesNothing) {
  char Block[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
  TPxMemStream S(Block, 6);
  char Buf[8] = {};
  EXPECT_EQ(S.Read(Buf, 4), 4);
  EXPECT_EQ(QByteArray(Buf, 4), "abcd");
  EXPECT_EQ(S.Read(Buf, 8), 2);
  EXPECT_EQ(S.Read(Buf, 8), 0);
  EXPECT_EQ(S.Seek(-2, soEnd), 4);
  EXPECT_EQ(S.Seek(100, soCurrent), 6);
  EXPECT_EQ(S.Seek(-100, soBeginning), 0);
  EXPECT_EQ(S.Seek(INT64_MAX, soEnd), 6);
  EXPECT_EQ(S.Write("zz", 2), 0);
  S.SetSize(100);
  EXPECT_EQ(S.Size(), 6);
  EXPECT_EQ(QByteArray(Block, 6), "abcdef");
  EXPECT_THROW(S.WriteBuffer("z", 1), EWriteError);
  TPxMemStream Empty(nullptr, 10);
  EXPECT_EQ(Empty.Size(), 0);
}
