// Where a TPxBitmap keeps its pixels and how they move between memory, file and platform bitmap.
#include <algorithm>
#include <climits>
#include <cstring>

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "PxTestUtils.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxSystem.h"
#include "platform/Bitmap.h"
#include "platform/base/Exceptions.h"

// Follows an image's pixels through the three places a TPxBitmap can keep them: memory, temporary
// file and platform bitmap. Size and file threshold pick between the first two, while SetLocation
// moves an existing image, and the tests compare rows, palette and alpha before and after. File
// rows reach the disk when their mapping is released, so that has to happen before the file is
// read. Refusals are checked together with the state they leave behind, because some keep the old
// image and others do not.
TEST(PxBitmapStorage, LocationFollowsTheThreshold) {
  TempFolderScope Tmp;
  // 10 x 10 pxRGB24: RowLen 32, 320 bytes.
  struct Case {
    bool StartInMemory;
    int64_t Threshold;
    TPxStorageLocation Expected;
  };
  // At exactly 320 bytes the history decides: a new bitmap goes to a file when its size reaches
  // the threshold, while one already in memory stays there until its size exceeds it.
  const Case Cases[] = {
      {false, 321, pxInMemory}, {false, 320, pxTempFile}, {false, 319, pxTempFile}, {true, 321, pxInMemory},
      {true, 320, pxInMemory},  {true, 319, pxTempFile},  {true, 0, pxTempFile},    {false, 0, pxTempFile},
  };
  for (const Case &C : Cases) {
    TPxBitmap B;
    if (C.StartInMemory) {
      MakeBitmap(B, 1, 1, pxRGB24);
      ASSERT_EQ(B.Location(), pxInMemory);
    }
    B.SetFileThreshold(C.Threshold);
    B.Allocate(10, 10, pxRGB24);
    EXPECT_EQ(B.Location(), C.Expected) << C.StartInMemory << " " << C.Threshold;
    EXPECT_EQ(B.GetRowLen(), 32);
  }
  // All bitmaps of the loop are gone by now, so this shows that destruction removes their
  // temporary files.
  EXPECT_TRUE(Tmp.Files().isEmpty());
}

TEST(PxBitmapStorage, TempFileExistsUntilFreeImage) {
  TempFolderScope Tmp;
  TPxBitmap B;
  MakeBitmap(B, 4, 3, px8Gray, 0);
  ASSERT_EQ(B.Location(), pxTempFile);
  ASSERT_EQ(Tmp.Files().size(), 1);
  EXPECT_TRUE(Tmp.Files()[0].contains(QRegularExpression("^IMG-[0-9A-F]{8}\\.tmp$")));
  EXPECT_EQ(B.TempFileName(), Tmp.Dir().file(Tmp.Files()[0]));
  EXPECT_TRUE(BitmapIsAllZero(&B)); // a freshly sized file reads as zeros
  // Freeing removes the file and the pixels but keeps location and format, unlike MoveContentTo,
  // which resets the source's format.
  B.FreeImage(true);
  EXPECT_TRUE(Tmp.Files().isEmpty());
  EXPECT_TRUE(B.IsEmpty());
  EXPECT_EQ(B.Location(), pxTempFile);
  EXPECT_EQ(B.GetPixelFormat(), px8Gray);
}

TEST(PxBitmapStorage, MissingTempFolderFallsBackToMemory) {
  twtest::TempDir Dir;
  SetPxTempFolder(Dir.file("gone"));
  TPxBitmap B;
  MakeBitmap(B, 4, 3, pxRGB24, 0);
  // The folder setting outlives the bitmap, so it is changed back before the checks and the
  // nonexistent folder does not leak into later tests.
  SetPxTempFolder(QString());
  EXPECT_EQ(B.Location(), pxInMemory);
  EXPECT_FALSE(B.IsEmpty());
}

TEST(PxBitmapStorage, MemoryRowsAreBottomUpAndAligned) {
  TPxBitmap B;
  MakeBitmap(B, 3, 4, pxRGB24);
  ASSERT_EQ(B.Location(), pxInMemory);
  uint8_t *Top = B.GetScanline(0), *Bottom = B.GetScanline(3);
  // The last row lies at the lowest address. A row of 9 bytes is padded to 12, so the top row
  // starts 36 bytes further on.
  EXPECT_EQ(Top, Bottom + 3 * B.GetRowLen());
  EXPECT_EQ(reinterpret_cast<uintptr_t>(Bottom) % 32, 0u);
  EXPECT_TRUE(BitmapIsAllZero(&B));
}

// Big images come from their own mappings, not from the heap: a block given back dirty and
// taken again, at the small/big boundary and above, still reads as zeros.
TEST(PxBitmapStorage, BigBlocksAreZeroFilledWhenReused) {
  // The second round is the real test: it may get back the block the first round filled with 0xA5,
  // and must still see zeros.
  for (const int64_t Size : {int64_t(8 << 20) - 1, int64_t(8 << 20), int64_t(72000000) + 33}) {
    for (int Round = 0; Round < 2; ++Round) {
      void *P = AllocVirtual(Size);
      ASSERT_NE(P, nullptr) << Size;
      const auto *B = static_cast<const uint8_t *>(P);
      EXPECT_TRUE(B[0] == 0 && B[Size / 2] == 0 && B[Size - 1] == 0) << Size;
      EXPECT_EQ(std::count(B, B + Size, 0), Size) << Size << " round " << Round;
      std::memset(P, 0xA5, size_t(Size));
      FreeVirtual(P);
      // FreeVirtual takes the pointer by reference and clears it, and it accepts a null pointer,
      // as the calls below show.
      EXPECT_EQ(P, nullptr);
    }
  }
  void *Null = nullptr;
  FreeVirtual(Null);
  EXPECT_EQ(AllocVirtual(0), nullptr);
  // A 6000 x 4000 RGB image allocated after a dirty one of the same size starts as zeros.
  for (int Round = 0; Round < 2; ++Round) {
    TPxBitmap B;
    B.Allocate(6000, 4000, pxRGB24);
    ASSERT_EQ(B.Location(), pxInMemory);
    EXPECT_TRUE(BitmapIsAllZero(&B));
    // Dirties every row, padding included, so that leftovers would show in the next round.
    for (int Y = 0; Y < 4000; ++Y)
      std::memset(B.GetScanline(Y), 0x5A, size_t(B.GetRowLen()));
  }
}

TEST(PxBitmapStorage, FileRowsAreMappedByAccess) {
  TempFolderScope Tmp;
  TPxBitmap B;
  MakeBitmap(B, 4, 3, px8Gray, 0);
  // GetScanline keeps one file row mapped at a time; asking for another row writes the previous
  // one back.
  std::memcpy(B.GetScanline(0), "AAAA", 4);
  std::memcpy(B.GetScanline(1), "BBBB", 4); // the first row went back to the file here
  B.SetAccess(pxaRead);
  std::memcpy(B.GetScanline(2), "CCCC", 4); // read-only: never written back
  B.SetAccess(pxaReadWrite);
  // The last row asked for is still mapped, so it has to be released before the file is examined.
  // Switching back to read-write does not rescue the change made under pxaRead.
  B.ReleaseMappedRows();
  // In the file the top row comes first, the reverse of the order in memory.
  EXPECT_EQ(twtest::ReadFile(B.TempFileName()), QByteArray("AAAABBBB\0\0\0\0", 12));
  // Held rows stay valid together.
  uint8_t *R0 = B.GetScanlineMapped(0);
  uint8_t *R2 = B.GetScanlineMapped(2);
  R0[0] = 'x';
  R2[0] = 'z';
  B.ReleaseScanline(5); // beyond the list: ignored
  B.ReleaseMappedRows();
  EXPECT_EQ(twtest::ReadFile(B.TempFileName()), QByteArray("xAAABBBBz\0\0\0", 12));
}

TEST(PxBitmapStorage, MoveContentToHandsOverWithoutCopying) {
  TPxBitmap A, B;
  MakeBitmap(A, 2, 2, px8Palette);
  A.SetPaletteColor(1, PxBGR(1, 2, 3));
  A.SetPixel8(1, 1, 1);
  A.SetAlpha(0, 0, 7);
  // The address is noted before the move; finding the same one in B proves that the block itself
  // changed hands.
  uint8_t *Row = A.GetScanline(1);
  A.MoveContentTo(&B);
  EXPECT_TRUE(A.IsEmpty());
  EXPECT_EQ(A.GetPixelFormat(), pxNoFormat);
  EXPECT_FALSE(A.HasAlphaChannel());
  EXPECT_EQ(B.GetScanline(1), Row);
  EXPECT_EQ(B.GetPixelAsRGB(1, 1), PxBGR(1, 2, 3));
  EXPECT_EQ(B.GetAlpha(0, 0), 7);
}

TEST(PxBitmapStorage, SetLocationRoundTripKeepsPixelsPaletteAndAlpha) {
  TempFolderScope Tmp;
  TPxBitmap B;
  MakeBitmap(B, 5, 3, px8Palette);
  for (int I = 0; I < 256; ++I)
    B.SetPaletteColor(I, PxBGR(I, 255 - I, I / 2));
  FillPattern(B);
  B.SetAlpha(4, 2, 9);
  const auto Want = Rows(B);
  B.SetFileThreshold(0);
  const TPxStorageLocation Steps[] = {pxTempFile, pxTBitmap, pxInMemory};
  for (TPxStorageLocation L : Steps) {
    // Allocate picks a file at threshold 0, so the limit is raised before the step to memory.
    if (L == pxInMemory)
      B.SetFileThreshold(1 << 30);
    B.SetLocation(L);
    EXPECT_EQ(B.Location(), L);
    EXPECT_EQ(B.GetPixelFormat(), px8Palette);
    EXPECT_EQ(Rows(B), Want) << L;
    EXPECT_EQ(B.GetPaletteColor(200), PxBGR(200, 55, 100)) << L;
    EXPECT_EQ(B.GetAlpha(4, 2), 9) << L;
    EXPECT_EQ(B.GetAlpha(0, 0), 255) << L;
  }
  // B still exists here: leaving the file location is enough to delete the file.
  EXPECT_TRUE(Tmp.Files().isEmpty());
}

TEST(PxBitmapStorage, PlatformBitmapRefusesFormatsItCannotHold) {
  const struct {
    TPxPixelFormatId Format;
    const char *Message;
  } Cases[] = {
      {px32f, "px32f pixel format not allowed when Location=pxTBitmap"},
      {pxCMYK, "pxCMYK pixel format not allowed when Location=pxTBitmap"},
      {pxRGB48, "pxRGB48 pixel format not allowed when Location=pxTBitmap"},
  };
  for (const auto &C : Cases) {
    // SetLocation checks first: the image stays where it was, whole.
    TPxBitmap B;
    MakeBitmap(B, 3, 2, C.Format);
    FillPattern(B);
    const auto Want = Rows(B);
    try {
      B.SetLocation(pxTBitmap);
      ADD_FAILURE() << "no exception";
    } catch (const EInvalidOperation &E) {
      EXPECT_EQ(E.Message(), C.Message);
    }
    EXPECT_EQ(B.Location(), pxInMemory);
    EXPECT_EQ(B.GetPixelFormat(), C.Format);
    EXPECT_EQ(Rows(B), Want);
    EXPECT_THROW(B.GetVclBitmap(), EInvalidOperation);
    EXPECT_EQ(Rows(B), Want);

    // Allocate and Assign in the platform location refuse before touching the image.
    TPxBitmap P;
    MakeBitmap(P, 2, 2, pxRGB24);
    P.SetLocation(pxTBitmap);
    P.Fill(0x0000FF);
    EXPECT_THROW(P.Allocate(4, 4, C.Format), EInvalidOperation);
    EXPECT_THROW(P.Assign(&B), EInvalidOperation);
    EXPECT_EQ(P.GetWidth(), 2);
    EXPECT_EQ(P.GetPixelAsRGB(1, 1), PxBGR(255, 0, 0));
  }
}

TEST(PxBitmapStorage, SixteenBitGreyNarrowsInThePlatformBitmap) {
  TPxBitmap B;
  MakeBitmap(B, 3, 2, px16Gray);
  B.SetPixel16(2, 1, 0x1234);
  B.SetPixel16(0, 0, 0xFFFF);
  // Narrowing has three entry points: SetLocation on a grey image, Assign into a platform bitmap,
  // and Allocate in that location. Each ends as px8Gray, and the first two keep the high byte, so
  // 0x1234 becomes 0x12.
  TPxBitmap Copy;
  MakeBitmap(Copy, 1, 1, pxRGB24);
  Copy.SetLocation(pxTBitmap);
  Copy.Assign(&B);
  B.SetLocation(pxTBitmap);
  for (TPxBitmap *P : {&B, &Copy}) {
    EXPECT_EQ(P->GetPixelFormat(), px8Gray);
    EXPECT_EQ(P->GetBitCount(), 8);
    EXPECT_EQ(P->GetPixel8(2, 1), 0x12);
    EXPECT_EQ(P->GetPixel8(0, 0), 0xFF);
    EXPECT_EQ(P->GetPixel8(1, 0), 0);
  }
  TPxBitmap A;
  A.SetLocation(pxTBitmap);
  A.Allocate(2, 2, px16Gray);
  EXPECT_EQ(A.GetPixelFormat(), px8Gray);
}

TEST(PxBitmapStorage, OversizedRowsAreRefused) {
  TPxBitmap B;
  MakeBitmap(B, 2, 2, pxRGB24);
  // 536870911 pixels of 6 bytes make 3221225466 bytes, above the signed 32-bit limit of
  // 2147483647. The old image is already freed when this throws, so callers cannot count on
  // keeping it.
  EXPECT_THROW(B.Allocate(INT_MAX / 4, 1, pxRGB48), EOutOfMemory); // RowLen beyond 32 bits
  EXPECT_TRUE(B.IsEmpty());
  TPxBitmap T;
  T.SetLocation(pxTBitmap);
  EXPECT_THROW(T.Allocate(INT_MAX / 2, 1, pxRGB24), EOutOfMemory);
}

TEST(PxBitmapStorage, AlphaChannelOnDemand) {
  TPxBitmap B;
  MakeBitmap(B, 3, 2, pxRGB24);
  EXPECT_FALSE(B.HasAlphaChannel());
  TPxBitmap *A = B.GetAlphaChannel();
  ASSERT_NE(A, nullptr);
  EXPECT_EQ(A->GetPixelFormat(), px8Gray);
  EXPECT_EQ(A->GetWidth(), 3);
  EXPECT_TRUE(A->Full());
  EXPECT_EQ(A->GetPixel8(2, 1), 255);
  EXPECT_TRUE(A->IsAlphaChannel());
  // An alpha channel has none of its own, which ends the chain that creation on demand would
  // otherwise continue.
  EXPECT_EQ(A->GetAlphaChannel(), nullptr);
  // Writing through the owner must also clear the channel's Full flag, or the channel would still
  // pass as opaque.
  B.SetAlpha(0, 0, 10);
  EXPECT_FALSE(A->Full());
  B.RemoveAlphaChannel();
  EXPECT_FALSE(B.HasAlphaChannel());
}

TEST(PxBitmapStorage, EncapsulatedMemoryIsBorrowed) {
  alignas(32) uint8_t Block[2 * 4] = {1, 2, 3, 4, 5, 6, 7, 8}; // 2 rows of RowLen 4, bottom-up
  {
    TPxBitmap B;
    B.EncapsulateMemory(Block, 4, 2, px8Gray, true);
    EXPECT_EQ(B.Location(), pxInMemory);
    EXPECT_EQ(B.GetPixel8(0, 0), 5); // top row is the block's second
    // Row 1 is the bottom row and therefore the block's first, so column 3 is Block[3].
    B.SetPixel8(3, 1, 99);
  }
  EXPECT_EQ(Block[3], 99); // still there after the bitmap is gone
}
