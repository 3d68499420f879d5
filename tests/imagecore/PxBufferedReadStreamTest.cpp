// The buffered read-only stream.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "imagecore/PxBufferedReadStream.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Stream.h"

namespace {

void FillSource(TMemoryStream &M, int Size) {
  for (int I = 0; I < Size; ++I) {
    const uint8_t B = static_cast<uint8_t>(I * 7 + 1);
    M.WriteBuffer(&B, 1);
  }
}

} // namespace

TEST(PxBufferedReadStream, ReadsThroughASmallBuffer) {
  TMemoryStream M;
  FillSource(M, 40);
  M.SetPosition(3);
  TPxBufferedReadStream S(&M, 4);
  EXPECT_EQ(S.Position(), 3);
  EXPECT_EQ(S.Size(), 40);
  uint8_t Buf[10] = {};
  ASSERT_EQ(S.Read(Buf, 10), 10); // more than the buffer holds
  EXPECT_EQ(S.BufferSize(), 4);
  for (int I = 0; I < 10; ++I)
    EXPECT_EQ(Buf[I], uint8_t((I + 3) * 7 + 1)) << I;
  // Small reads across refills.
  for (int I = 13; I < 20; ++I) {
    uint8_t B = 0;
    ASSERT_EQ(S.Read(&B, 1), 1);
    EXPECT_EQ(B, uint8_t(I * 7 + 1));
  }
  EXPECT_EQ(S.Position(), 20);
}

TEST(PxBufferedReadStream, LargeReadsHandOutTheBufferFirstAndStopAtTheEnd) {
  TMemoryStream M;
  FillSource(M, 40);
  M.SetPosition(0);
  TPxBufferedReadStream S(&M, 8);
  uint8_t Buf[64] = {};
  ASSERT_EQ(S.Read(Buf, 3), 3); // five bytes still in the buffer
  M.SetPosition(30);            // the source's own position is not trusted
  ASSERT_EQ(S.Read(Buf, 20), 20);
  for (int I = 0; I < 20; ++I)
    EXPECT_EQ(Buf[I], uint8_t((I + 3) * 7 + 1)) << I;
  uint8_t B = 0;
  ASSERT_EQ(S.Read(&B, 1), 1); // refilled where the large read stopped
  EXPECT_EQ(B, uint8_t(23 * 7 + 1));
  EXPECT_EQ(S.Read(Buf, 64), 16); // cut at the end
  EXPECT_EQ(Buf[15], uint8_t(39 * 7 + 1));
  EXPECT_EQ(S.Position(), 40);
  EXPECT_EQ(S.Read(Buf, 64), 0);
  EXPECT_EQ(S.Seek(4, soBeginning), 4);
  ASSERT_EQ(S.Read(Buf, 12), 12);
  EXPECT_EQ(Buf[0], uint8_t(4 * 7 + 1));
}

TEST(PxBufferedReadStream, SeekAndEnd) {
  TMemoryStream M;
  FillSource(M, 40);
  TPxBufferedReadStream S(&M, 8);
  EXPECT_EQ(S.Seek(0, soEnd), 40);
  EXPECT_EQ(S.Seek(-5, soEnd), 35); // from the end counts back, as every stream does
  uint8_t Buf[16] = {};
  EXPECT_EQ(S.Seek(-3, soEnd), 37);
  EXPECT_EQ(S.Read(Buf, 16), 3);
  EXPECT_EQ(Buf[0], uint8_t(37 * 7 + 1));
  EXPECT_EQ(S.Read(Buf, 16), 0);
  EXPECT_EQ(S.Seek(2, soBeginning), 2);
  EXPECT_EQ(S.Seek(3, soCurrent), 5);
  ASSERT_EQ(S.Read(Buf, 1), 1);
  EXPECT_EQ(Buf[0], uint8_t(5 * 7 + 1));
  EXPECT_EQ(S.Seek(100, 7), 6); // an unknown origin keeps the position
}

TEST(PxBufferedReadStream, IsReadOnly) {
  TMemoryStream M;
  FillSource(M, 4);
  TPxBufferedReadStream S(&M, 8);
  const uint8_t B = 0;
  try {
    S.Write(&B, 1);
    FAIL() << "no exception";
  } catch (const EWriteError &E) {
    EXPECT_EQ(E.Message(), QStringLiteral("TPxBufferedReadStream cannot write!"));
  }
  EXPECT_THROW(S.SetSize(0), EWriteError);
  EXPECT_EQ(M.Size(), 4);
}
