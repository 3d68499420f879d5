// The disk-cached image list: round trips by pixel format and alpha, the mapping limit, area
// reuse and shrinking, shared bitmaps, and its temporary file under failures and kills.

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "PxTestUtils.h"
#include "imagecore/PxVirtualImageList.h"
#include "platform/base/Exceptions.h"

namespace {

// Restores the file size limit (and SIGXFSZ) when it goes.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t Bytes) {
    getrlimit(RLIMIT_FSIZE, &FOld);
    FHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit L = FOld;
    L.rlim_cur = Bytes;
    setrlimit(RLIMIT_FSIZE, &L);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &FOld);
    std::signal(SIGXFSZ, FHandler);
  }

private:
  rlimit FOld{};
  void (*FHandler)(int) = nullptr;
};

void Pattern(TPxBitmap &B, int W, int H, TPxPixelFormatId F, int Seed) {
  MakeBitmap(B, W, H, F);
  FillPattern(B, Seed);
  if (F == px8Palette)
    for (int I = 0; I < 256; ++I)
      B.Palette()[I] = TPxPixelBGR24{uint8_t(I), uint8_t(I / 2), uint8_t(255 - I)};
}

bool SameColours(TPxBitmap &A, TPxBitmap &B) {
  if (A.GetWidth() != B.GetWidth() || A.GetHeight() != B.GetHeight())
    return false;
  for (int Y = 0; Y < A.GetHeight(); ++Y)
    for (int X = 0; X < A.GetWidth(); ++X)
      if (!(A.GetPixelAsRGB(X, Y) == B.GetPixelAsRGB(X, Y)))
        return false;
  return true;
}

} // namespace

TEST(PxVirtualImageList, RoundTripsByFormat) {
  TempFolderScope Tmp;
  TPxVirtualImageList L(QStringLiteral("ILIST"));
  const struct {
    TPxPixelFormatId In, Out;
  } Cases[] = {{px1Bit, px1Bit}, {pxRGB24, pxRGB24}, {px8Gray, pxRGB24}, {px8Palette, pxRGB24}, {px16Gray, pxRGB24}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(int(C.In));
    TPxBitmap In, Out;
    Pattern(In, 13, 7, C.In, int(C.In));
    TPxVirtualImage *I = L.AddBitmap(&In);
    ASSERT_NE(I, nullptr);
    EXPECT_EQ(L.GetOrigWidth(I), 13);
    L.CopyToBitmap(I, &Out);
    EXPECT_EQ(Out.GetPixelFormat(), C.Out);
    EXPECT_TRUE(SameColours(In, Out));
    EXPECT_FALSE(Out.HasAlphaChannel());
  }
  // Alpha: kept when it holds transparency, dropped when fully opaque.
  TPxBitmap A, Out;
  Pattern(A, 9, 5, pxRGB24, 3);
  A.GetAlphaChannel()->SetPixel8(4, 2, 17);
  L.CopyToBitmap(L.AddBitmap(&A), &Out);
  ASSERT_TRUE(Out.HasAlphaChannel());
  EXPECT_EQ(Out.GetAlpha(4, 2), 17);
  EXPECT_EQ(Out.GetAlpha(0, 0), 255);
  A.GetAlphaChannel()->SetPixel8(4, 2, 255);
  TPxVirtualImage *Opaque = L.AddBitmap(&A);
  EXPECT_EQ(L.GetAlphaBits(Opaque), nullptr);
  L.CopyToBitmap(Opaque, &Out);
  EXPECT_FALSE(Out.HasAlphaChannel());
  // The stored rows run bottom first.
  TPxBitmap G;
  Pattern(G, 4, 3, px8Gray, 9);
  TPxVirtualImage *Gi = L.AddBitmap(&G);
  EXPECT_EQ(std::memcmp(L.GetImageBits(Gi), G.GetScanline(2), 4), 0);
}

TEST(PxVirtualImageList, MappingLimitReuseAndShrink) {
  TempFolderScope Tmp;
  TPxVirtualImageList L(QStringLiteral("ILIST"));
  std::vector<TPxVirtualImage *> Images;
  TPxBitmap B;
  for (int K = 0; K < 11; ++K) {
    Pattern(B, 30, 30, pxRGB24, K); // all within the first 256 KB: no grow unmaps them
    Images.push_back(L.AddBitmap(&B));
  }
  EXPECT_EQ(L.MappedCount(), 10);
  EXPECT_EQ(Images[0]->Data, nullptr); // the least recently used went first
  EXPECT_NE(Images[10]->Data, nullptr);
  // Unmapped images come back from the file whole.
  TPxBitmap Back, Want;
  Pattern(Want, 30, 30, pxRGB24, 0);
  L.CopyToBitmap(Images[0], &Back);
  EXPECT_TRUE(SameColours(Back, Want));
  // A freed area is reused first-fit.
  const int64_t Pos = Images[3]->Position;
  L.DeleteImage(Images[3]);
  Pattern(B, 20, 20, pxRGB24, 1);
  EXPECT_EQ(L.AddBitmap(&B)->Position, Pos);
  // The file grows by steps of at least 256 KB and shrinks back to one step when emptied.
  Pattern(B, 400, 400, pxRGB24, 1);
  L.AddBitmap(&B);
  EXPECT_GE(L.GrowStep(), 480000); // the image plus the last one placed at the end
  EXPECT_EQ(L.FileSize(), 262144 + L.GrowStep());
  Images.erase(Images.begin() + 3);
  Images.push_back(nullptr);
  L.ClearAll();
  Pattern(B, 100, 100, pxRGB24, 2);
  TPxVirtualImage *A = L.AddBitmap(&B);
  TPxVirtualImage *Z = L.AddBitmap(&B);
  L.DeleteImage(A);
  L.DeleteImage(Z);
  EXPECT_EQ(L.ImageCount(), 0);
  EXPECT_EQ(L.FileSize(), L.GrowStep());
}

TEST(PxVirtualImageList, SharedBitmaps) {
  TempFolderScope Tmp;
  TPxVirtualImageList L(QStringLiteral("ICACHE"));
  TPxBitmap B;
  Pattern(B, 20, 10, pxRGB24, 1);
  TPxVirtualImage *I = L.AddBitmap(&B);
  TPxBitmap *S1 = L.GetBitmap(I);
  TPxBitmap *S2 = L.GetBitmap(I);
  EXPECT_EQ(S1, S2);
  EXPECT_TRUE(I->Wrapped);
  L.ReleaseBitmap(S1, false);
  EXPECT_TRUE(I->Wrapped);
  // Written back at a new size on the last release.
  S2->Allocate(30, 12, pxRGB24);
  FillPattern(*S2, 5);
  TPxBitmap Want;
  Want.Assign(S2);
  EXPECT_EQ(L.GetWidth(I), 30);
  L.ReleaseBitmap(S2, true);
  EXPECT_FALSE(I->Wrapped);
  EXPECT_EQ(L.GetWidth(I), 30);
  // Placed again as a new image: the free values take the new size as when it was added.
  EXPECT_EQ(L.GetOrigWidth(I), 30);
  EXPECT_EQ(L.GetOrigHeight(I), 12);
  TPxBitmap Back;
  L.CopyToBitmap(I, &Back);
  EXPECT_TRUE(SameColours(Back, Want));
  L.ReleaseBitmap(&Back, true); // not handed out: nothing
}

TEST(PxVirtualImageList, TemporaryFileNeverLeftBehind) {
  TempFolderScope Tmp;
  {
    TPxVirtualImageList L(QStringLiteral("ILIST"));
    TPxBitmap B;
    Pattern(B, 10, 10, pxRGB24, 1);
    L.AddBitmap(&B);
    EXPECT_TRUE(Tmp.Files().isEmpty()); // the name goes once the file is open
  }
  EXPECT_TRUE(Tmp.Files().isEmpty());

  // A child killed while it holds a list leaves nothing.
  int Pipe[2];
  ASSERT_EQ(pipe(Pipe), 0);
  const pid_t Child = fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    TPxVirtualImageList L(QStringLiteral("ICACHE"));
    TPxBitmap B;
    Pattern(B, 10, 10, pxRGB24, 1);
    L.AddBitmap(&B);
    (void)!write(Pipe[1], "r", 1);
    for (;;)
      pause();
  }
  char C = 0;
  EXPECT_EQ(read(Pipe[0], &C, 1), 1);
  kill(Child, SIGKILL);
  waitpid(Child, nullptr, 0);
  close(Pipe[0]);
  close(Pipe[1]);
  EXPECT_TRUE(Tmp.Files().isEmpty());
}

TEST(PxVirtualImageList, FullDiskRaisesInsteadOfZeros) {
  TempFolderScope Tmp;
  TPxVirtualImageList L(QStringLiteral("ILIST"));
  TPxBitmap B;
  Pattern(B, 200, 200, pxRGB24, 1); // 120000 bytes
  TPxVirtualImage *First = L.AddBitmap(&B);
  L.AddBitmap(&B);
  {
    // The grow past 256 KB cannot get its blocks.
    FileSizeLimit Limit(300000);
    EXPECT_THROW(L.AddBitmap(&B), EWriteError);
  }
  {
    // The write-back of a changed image fails.
    TPxVirtualImageList M(QStringLiteral("ILIST"));
    TPxVirtualImage *I = M.AddBitmap(&B);
    FileSizeLimit Limit(1000);
    EXPECT_THROW(M.GetBitmap(I), EWriteError);
  }
  EXPECT_NE(L.GetImageBits(First), nullptr);
}

// A temporary folder that cannot take the file: the list is made all the same, its images have
// no data, and the first image after the folder works gets a file and its pixels.
TEST(PxVirtualImageList, WithoutATemporaryFileImagesHaveNoData) {
  TempFolderScope Tmp;
  SetPxTempFolder(Tmp.Dir().path() + QStringLiteral("/missing"));
  std::unique_ptr<TPxVirtualImageList> L;
  ASSERT_NO_THROW(L = std::make_unique<TPxVirtualImageList>(QStringLiteral("ILIST")));
  TPxBitmap B;
  Pattern(B, 10, 10, pxRGB24, 1);
  TPxVirtualImage *Lost = L->AddBitmap(&B);
  ASSERT_NE(Lost, nullptr);
  EXPECT_EQ(L->GetImageBits(Lost), nullptr);
  TPxBitmap Back;
  L->CopyToBitmap(Lost, &Back);
  EXPECT_TRUE(Back.IsEmpty());
  TPxBitmap *Shared = L->GetBitmap(Lost);
  EXPECT_TRUE(Shared->IsEmpty());
  EXPECT_EQ(L->GetImageBits(Lost), nullptr);
  L->ReleaseBitmap(Shared, true);

  SetPxTempFolder(Tmp.Dir().path());
  TPxVirtualImage *Kept = L->AddBitmap(&B);
  L->CopyToBitmap(Kept, &Back);
  EXPECT_TRUE(SameColours(Back, B));
  EXPECT_EQ(L->GetImageBits(Lost), nullptr); // still nothing: it has no area in the new file
  L->DeleteImage(Lost);
  L->CopyToBitmap(Kept, &Back);
  EXPECT_TRUE(SameColours(Back, B));
}
