// The temporary-file store behind file-stored images.
#include <cstring>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "PxTestUtils.h"
#include "TestUtils.h"
#include "imagecore/PxFileBuffer.h"
#include "imagecore/PxSystem.h"
#include "platform/base/Exceptions.h"

TEST(PxFileBuffer, FileLivesFromAllocationToClose) {
  TempFolderScope Tmp;
  TPxFileBuffer B;
  ASSERT_TRUE(B.AllocateFile("IMG", 100));
  ASSERT_EQ(Tmp.Files().size(), 1);
  EXPECT_TRUE(Tmp.Files()[0].startsWith("IMG-"));
  EXPECT_EQ(QFileInfo(B.FileName()).size(), 100);
  struct stat St {};
  ASSERT_EQ(::stat(QFile::encodeName(B.FileName()).constData(), &St), 0);
  EXPECT_EQ(St.st_mode & 0777, 0600u);
  // A mapped range is written back before the file goes.
  uint8_t *P = B.Map(pxaReadWrite, 4, 10);
  std::memcpy(P, "abcd", 4);
  B.Close();
  EXPECT_TRUE(Tmp.Files().isEmpty());
  EXPECT_FALSE(B.IsAllocated());
}

TEST(PxFileBuffer, AccessDecidesReadAndWriteBack) {
  TempFolderScope Tmp;
  TPxFileBuffer B;
  ASSERT_TRUE(B.AllocateFile("IMG", 16));
  uint8_t *W = B.Map(pxaWrite, 4, 0); // not read: whatever is written replaces the range
  std::memcpy(W, "WXYZ", 4);
  B.Unmap(W);
  uint8_t *R = B.Map(pxaRead, 4, 0);
  EXPECT_EQ(std::memcmp(R, "WXYZ", 4), 0);
  std::memcpy(R, "rrrr", 4); // a read-only range never goes back
  B.Unmap(R);
  uint8_t *Check = B.Map(pxaReadWrite, 4, 0);
  EXPECT_EQ(std::memcmp(Check, "WXYZ", 4), 0);
  B.Unmap(Check);
  // Ranges past the end read as zeros.
  uint8_t *Past = B.Map(pxaRead, 4, 14);
  EXPECT_EQ(Past[0], 0);
  EXPECT_EQ(Past[3], 0);
  uint8_t Foreign = 0;
  EXPECT_THROW(B.Unmap(&Foreign), EListError);
  EXPECT_EQ(B.MappedCount(), 1);
}

TEST(PxFileBuffer, CopyToWritesIntoTheDestinationsOpenFile) {
  TempFolderScope Tmp;
  TPxFileBuffer A, B;
  ASSERT_TRUE(A.AllocateFile("IMG", 8));
  ASSERT_TRUE(B.AllocateFile("IMG", 4));
  uint8_t *P = A.Map(pxaWrite, 8, 0);
  std::memcpy(P, "12345678", 8);
  const QString DestName = B.FileName();
  struct stat Before {};
  ASSERT_EQ(::stat(QFile::encodeName(DestName).constData(), &Before), 0);
  A.CopyTo(&B, 8, 0); // unmaps A first, so the pending range arrives
  struct stat After {};
  ASSERT_EQ(::stat(QFile::encodeName(DestName).constData(), &After), 0);
  EXPECT_EQ(Before.st_ino, After.st_ino); // the same file, not one re-created under its name
  EXPECT_EQ(After.st_mode & 0777, 0600u);
  EXPECT_EQ(B.FileName(), DestName);
  EXPECT_EQ(twtest::ReadFile(DestName), QByteArray("12345678"));
  // Both stay usable; a partial copy at an offset.
  uint8_t *Q = A.Map(pxaWrite, 2, 2);
  std::memcpy(Q, "xy", 2);
  A.CopyTo(&B, 2, 2);
  EXPECT_EQ(twtest::ReadFile(DestName), QByteArray("12xy5678"));
  EXPECT_EQ(twtest::ReadFile(A.FileName()), QByteArray("12xy5678"));
}

TEST(PxFileBuffer, MissingFolderFailsAllocation) {
  twtest::TempDir Dir;
  SetPxTempFolder(Dir.file("missing"));
  TPxFileBuffer B;
  EXPECT_FALSE(B.AllocateFile("IMG", 10));
  EXPECT_FALSE(B.IsAllocated());
  SetPxTempFolder(QString());
  EXPECT_EQ(PxTempFolder(), QDir::tempPath());
}
