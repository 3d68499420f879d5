/*
 * Writes known bytes through the memory and file streams, moves the position and checks what comes
 * back. Steps within a test depend on each other, since each transfer starts where the last one
 * left the position. Read and Write report a short transfer by their count, while ReadBuffer and
 * failed opens throw.
 */
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "TestUtils.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FileStream.h"
#include "platform/base/Stream.h"

TEST(MemoryStream, WriteSeekReadAndGapsAreZero) {
  TMemoryStream M;
  M.WriteBuffer("abc", 3);
  EXPECT_EQ(M.Size(), 3);
  M.Seek(2, soEnd); // past the end: writing leaves a zero gap
  // The position is 3 + 2 = 5, so the byte lands at offset 5 and the size becomes 6.
  M.WriteBuffer("z", 1);
  EXPECT_EQ(M.Size(), 6);
  const auto *P = static_cast<const char *>(M.Memory());
  EXPECT_EQ(std::memcmp(P, "abc\0\0z", 6), 0);
  M.SetPosition(1);
  char Buf[10] = {};
  // Ten bytes are asked for from position 1, but only five are left; the position is then at the
  // end, so ReadBuffer must throw.
  EXPECT_EQ(M.Read(Buf, 10), 5);
  EXPECT_THROW(M.ReadBuffer(Buf, 1), EReadError);
  M.SetSize(2);
  EXPECT_EQ(M.Position(), 2);
}

TEST(MemoryStream, PositionsOutsideTheDataMoveNothing) {
  // Offsets taken from a damaged file can put the position anywhere.
  TMemoryStream M;
  M.WriteBuffer("abcd", 4);
  char Buf[8] = {};
  EXPECT_EQ(M.Seek(-2, soBeginning), -2);
  EXPECT_EQ(M.Read(Buf, 4), 0);
  EXPECT_EQ(M.Write("x", 1), 0);
  EXPECT_EQ(M.Seek(INT64_MAX, soBeginning), INT64_MAX);
  EXPECT_EQ(M.Write("xy", 2), 0); // its end cannot be represented
  // INT64_MAX + 1 overflows, so this -1 reports failure, unlike the -2 above, which is a position
  // really taken.
  EXPECT_EQ(M.Seek(1, soCurrent), -1);
  EXPECT_EQ(M.Position(), INT64_MAX); // a failed seek keeps the position
  EXPECT_EQ(M.Seek(INT64_MIN, soEnd), INT64_MIN + 4);
  EXPECT_EQ(M.Read(Buf, 1), 0);
  EXPECT_EQ(M.Size(), 4);
  EXPECT_EQ(std::memcmp(M.Memory(), "abcd", 4), 0);
}

TEST(MemoryStream, CopyFromWholeSourceAndFileRoundTrip) {
  twtest::TempDir Dir;
  TMemoryStream A;
  A.WriteBuffer("hello world", 11);
  TMemoryStream B;
  // A count of 0 copies the whole source, although A's position is at its end after the write.
  EXPECT_EQ(B.CopyFrom(&A, 0), 11);
  B.SaveToFile(Dir.file("x.bin"));
  EXPECT_EQ(twtest::ReadFile(Dir.file("x.bin")), QByteArray("hello world"));
  TMemoryStream C;
  C.LoadFromFile(Dir.file("x.bin"));
  EXPECT_EQ(C.Size(), 11);
  EXPECT_THROW(C.LoadFromFile(Dir.file("missing")), EFOpenError);
  EXPECT_THROW(B.SaveToFile(Dir.file("no/such/folder/x")), EFCreateError);
}

TEST(FileStream, CreateOpenModesAndErrors) {
  twtest::TempDir Dir;
  {
    // The inner scope closes F before the file is opened again for reading.
    TFileStream F(Dir.file("f"), fmCreate);
    F.WriteBuffer("12345", 5);
    F.SetSize(3);
    EXPECT_EQ(F.Size(), 3);
  }
  TFileStream R(Dir.file("f"), fmOpenRead | fmShareDenyNone);
  char Buf[8] = {};
  EXPECT_EQ(R.Read(Buf, 8), 3);
  EXPECT_EQ(R.Seek(-1, soEnd), 2);
  EXPECT_EQ(R.Write("x", 1), 0); // read-only open
  EXPECT_THROW(TFileStream(Dir.file("missing"), fmOpenRead), EFOpenError);
  EXPECT_THROW(TFileStream(Dir.path(), fmOpenRead), EFOpenError);
  EXPECT_THROW(TFileStream(Dir.file("a/b"), fmCreate), EFCreateError);
}
