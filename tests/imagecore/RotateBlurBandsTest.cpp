// Rotation and the Gaussian blur in bands on several threads give the bytes and the progress of
// the single-threaded run.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BandScope.h"
#include "ProcTestUtils.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxBlur.h"
#include "imagecore/PxRotateInterpolated.h"
#include "imagecore/PxRotateShear.h"

namespace {

// Runs each rotation or blur on a generated bitmap under a chosen thread and band count, then
// compares everything it produced with a single-threaded run. Outcome rebuilds the same input for
// a given size and format, so two results can differ only through banding or storage. Both tests
// walk the Ops table, so an entry added there is covered by both.
struct TOp {
  const char *Name;
  std::function<void(TPxBitmap &, const TPxProgressEvent &)> Run;
};

// Through the processing engine (pxRGB24 with its alpha channel) or the one-byte workers.
TOp RotateOp(const char *Name, double Angle, bool AntiAlias, int Quality) {
  return {Name, [=](TPxBitmap &B, const TPxProgressEvent &Progress) {
            if (B.GetPixelFormat() == pxRGB24) {
              TImgProc P;
              P.SetAutoUndo(false);
              P.SetAttachedBitmap(&B);
              P.OnProgress = Progress;
              P.Rotate(Angle, AntiAlias, Quality, 0x00336699);
            } else if (AntiAlias && Quality != 0) {
              // No progress callback goes in here, so for these runs Progress stays empty on both
              // sides and only the pixels are compared.
              RotateInterpolated8(&B, 77, Quality, Angle);
            } else {
              RotateShear8(&B, AntiAlias, 77, Angle, nullptr, Progress);
            }
          }};
}

const TOp Ops[] = {
    RotateOp("shear 10", 10, true, 0),
    RotateOp("shear -33.3", -33.3, true, 0),
    RotateOp("shear 100 (a quarter turn first)", 100, true, 0),
    RotateOp("shear 217.5 without antialiasing", 217.5, false, 0),
    RotateOp("bilinear 10", 10, true, 1),
    RotateOp("bicubic -47", -47, true, 2),
    RotateOp("bicubic 190", 190, true, 2),
    {"blur 0.8", [](TPxBitmap &B, const TPxProgressEvent &P) { BlurBitmap(&B, nullptr, P, 0.8); }},
    {"blur 4.5", [](TPxBitmap &B, const TPxProgressEvent &P) { BlurBitmap(&B, nullptr, P, 4.5); }},
    {"blur rectangle", [](TPxBitmap &B, const TPxProgressEvent &) { BlurRect(&B, 1, 2, 30, 19, 2.5); }},
};

const int Sizes[][2] = {{1, 1}, {1, 9}, {9, 1}, {3, 7}, {37, 29}, {61, 16}};

struct TResult {
  std::vector<QByteArray> Pixels, Alpha;
  std::vector<int> Progress;
  bool operator==(const TResult &O) const {
    // Vector equality makes the order and repetition of progress values count, not just the final
    // one.
    return Pixels == O.Pixels && Alpha == O.Alpha && Progress == O.Progress;
  }
};

// The default Threshold of 1 << 30 bytes is far above these image sizes and keeps the bitmap in
// memory; 0 puts it in a temporary file.
TResult Outcome(const TOp &Op, TPxPixelFormatId F, int W, int H, int Threads, int BandsPerThread,
            int64_t Threshold = 1 << 30) {
  BandScope Scope(Threads, BandsPerThread);
  TPxBitmap B;
  if (F == pxRGB24) {
    MakePhoto(B, W, H, Threshold);
    FillPattern(*B.GetAlphaChannel(), 5);
    B.GetAlphaChannel()->SetFull(false);
  } else {
    MakeBitmap(B, W, H, F, Threshold);
    FillPattern(B, 3);
  }
  TResult R;
  // The push_back takes no lock, so an operation must not report progress from two threads at
  // once.
  Op.Run(B, [&](QObject *, int P) { R.Progress.push_back(P); });
  R.Pixels = Rows(B);
  if (B.HasAlphaChannel())
    R.Alpha = Rows(*B.GetAlphaChannel());
  return R;
}

} // namespace

TEST(RotateBlurBands, ThreadedRunsGiveTheSingleThreadedBytesAndProgress) {
  for (const TOp &Op : Ops)
    for (TPxPixelFormatId F : {pxRGB24, px8Gray})
      for (const auto &Z : Sizes) {
        SCOPED_TRACE(std::string(Op.Name) + " format " + std::to_string(int(F)) + " " + std::to_string(Z[0]) +
                     "x" + std::to_string(Z[1]));
        const TResult One = Outcome(Op, F, Z[0], Z[1], 1, 1);
        // Two empty results would compare equal, so the baseline must hold rows before it is used.
        ASSERT_FALSE(One.Pixels.empty());
        // With 4 threads, 64 bands each would make 256, more than the longest side of 61.
        for (int BandsPerThread : {2, 64})
          EXPECT_TRUE(Outcome(Op, F, Z[0], Z[1], 4, BandsPerThread) == One) << "bands " << BandsPerThread;
      }
}

TEST(RotateBlurBands, FileStoredImagesGiveTheSameBytes) {
  TempFolderScope Tmp;
  for (const TOp &Op : Ops)
    for (TPxPixelFormatId F : {pxRGB24, px8Gray}) {
      SCOPED_TRACE(std::string(Op.Name) + " format " + std::to_string(int(F)));
      // The baseline is in memory and single-threaded, so a mismatch can come from file storage or
      // from banding.
      EXPECT_TRUE(Outcome(Op, F, 37, 29, 4, 8, 0) == Outcome(Op, F, 37, 29, 1, 1));
    }
}
