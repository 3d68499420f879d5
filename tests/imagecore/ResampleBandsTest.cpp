// Resampling and rendering in bands on several threads give the bytes of the single-threaded run.
#include <atomic>
#include <stdexcept>
#include <vector>

#include <QRect>

#include <gtest/gtest.h>

#include "BandScope.h"
#include "ProcTestUtils.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/Resample.h"
#include "imagecore/ResampleBands_p.h"
#include "platform/Bitmap.h"

namespace {

// Runs the same work under different BandScope settings, whose two numbers are the threads and the
// bands per thread, and compares the rows that come out. MakeSource and Resampled build identical
// inputs for each run, so a difference can only come from how the work was divided. The scope must
// be alive while the work runs. RunBands is also tested directly, for its row coverage and for
// passing on errors.
const TPxPixelFormatId Formats[] = {px1Bit, px8Palette, px8Gray, px16Gray, pxRGB24, px32f, pxCMYK, pxRGB48};

struct TSizes {
  int SW, SH, DW, DH;
};
// The file-stored test picks Sizes[3], the 37 x 29 reduction, by index, so new sizes belong at the
// end.
const TSizes Sizes[] = {
    {1, 9, 1, 23},    // 1 x N
    {9, 1, 23, 1},    // N x 1
    {3, 7, 11, 5},    // odd sizes both ways
    {37, 29, 13, 11}, // reduction; 11 rows are no multiple of a band
    {13, 11, 41, 37}, // enlargement
    {40, 30, 40, 17}, // one axis of scale 1
    {1, 40, 3, 13},
};

void MakeSource(TPxBitmap &S, TPxPixelFormatId F, int W, int H, bool Alpha, int64_t Threshold) {
  if (F == pxRGB24) {
    MakePhoto(S, W, H, Threshold);
  } else {
    MakeBitmap(S, W, H, F, Threshold);
    FillPattern(S, F);
  }
  // Each index gets its own colour, with the third component wrapping at 256: entry 100 is 100,
  // 155, 188.
  if (F == px8Palette)
    for (int I = 0; I < 256; ++I)
      S.SetPaletteColor(I, TPxPixelBGR24{uint8_t(I), uint8_t(255 - I), uint8_t(I * 7)});
  // The channel has to lose its Full mark, or it may be skipped as opaque despite the pattern.
  if (Alpha) {
    FillPattern(*S.GetAlphaChannel(), 3);
    S.GetAlphaChannel()->SetFull(false);
  }
}

// ResampleBitmap of a fresh source (it fills the transparent pixels of its source).
std::vector<std::vector<QByteArray>> Resampled(TPxPixelFormatId F, const TSizes &Z, TResampleFilter Filter,
                                               bool Alpha, int64_t Threshold = 1 << 30) {
  TPxBitmap S, D;
  MakeSource(S, F, Z.SW, Z.SH, Alpha, Threshold);
  MakeBitmap(D, Z.DW, Z.DH, F, Threshold);
  ResampleBitmap(&S, &D, Filter);
  // Alpha rows go in as a second element, so an alpha channel present in only one run also fails
  // the comparison.
  std::vector<std::vector<QByteArray>> Out{Rows(D)};
  if (D.HasAlphaChannel())
    Out.push_back(Rows(*D.GetAlphaChannel()));
  return Out;
}

} // namespace

TEST(ResampleBands, ThreadedResamplingGivesTheSameBytes) {
  for (int Filter = rfNone; Filter <= rfProjectWB; ++Filter)
    for (TPxPixelFormatId F : Formats)
      for (const TSizes &Z : Sizes) {
        // Alternates alpha between neighbouring filters of a format, which covers both states
        // without doubling the runs.
        const bool Alpha = (Filter + F) % 2 == 0;
        std::vector<std::vector<QByteArray>> One;
        {
          // The inner block ends this scope before the four-thread ones begin.
          BandScope S(1, 1);
          One = Resampled(F, Z, TResampleFilter(Filter), Alpha);
        }
        // At 64 bands for each of four threads, 256 bands are asked for, far more than the 37 rows
        // of the tallest target.
        for (int BandsPerThread : {2, 64}) {
          BandScope S(4, BandsPerThread);
          EXPECT_EQ(Resampled(F, Z, TResampleFilter(Filter), Alpha), One)
              << "filter " << Filter << " format " << int(F) << " " << Z.SW << "x" << Z.SH << " -> " << Z.DW
              << "x" << Z.DH << " bands " << BandsPerThread;
        }
      }
}

TEST(ResampleBands, FileStoredImagesStayOnOneThreadWithTheSameBytes) {
  TempFolderScope Tmp;
  // Covers both sides of the comparison: threshold 0 stores the images in files, while the default
  // keeps the reference in memory.
  BandScope S(4, 64);
  for (TResampleFilter Filter : {rfLanczos3, rfFastLinear, rfBicubic, rfProjectBW, rfNone})
    for (TPxPixelFormatId F : {px1Bit, px8Gray, pxRGB24})
      EXPECT_EQ(Resampled(F, Sizes[3], Filter, true, 0), Resampled(F, Sizes[3], Filter, true))
          << int(Filter) << " " << int(F);
}

TEST(ResampleBands, ThreadedProgressIsTheSingleThreadedSequence) {
  for (TResampleFilter Filter : {rfHermite, rfFastLinear, rfBilinear, rfProjectWB, rfNone}) {
    std::vector<int> Seen[2];
    for (int Threads : {1, 4}) {
      BandScope S(Threads, 8);
      TPxBitmap Src, D;
      MakePhoto(Src, 50, 40);
      // Projection filters are given a 1-bit target; the source stays 24-bit.
      MakeBitmap(D, 31, 23, IsProjectionFilter(Filter) ? px1Bit : pxRGB24);
      // Seen has no lock, so this relies on progress calls not overlapping, even with four
      // threads.
      auto Note = [&](QObject *, int P) { Seen[Threads > 1].push_back(P); };
      if (Filter == rfNone)
        StretchNearest(&Src, &D, nullptr, Note);
      else
        ResampleRGB24(&Src, &D, Filter, nullptr, Note);
    }
    // Without this, two runs that report no progress at all would compare equal.
    EXPECT_FALSE(Seen[0].empty()) << int(Filter);
    EXPECT_EQ(Seen[1], Seen[0]) << int(Filter);
  }
}

TEST(ResampleBands, RunBandsCoversEveryRowOnceAndPassesTheFirstError) {
  for (int Threads : {1, 3, 8})
    for (int Rows : {1, 2, 7, 100}) {
      BandScope S(Threads, 5);
      std::vector<std::atomic<int>> Hits(static_cast<size_t>(Rows));
      RunBands(Rows, Threads, [&](int First, int End, TProgressSteps *) {
        // No band may be empty, even with 8 threads for a single row.
        ASSERT_LT(First, End);
        for (int R = First; R < End; ++R)
          ++Hits[R];
      });
      for (int R = 0; R < Rows; ++R)
        EXPECT_EQ(Hits[R].load(), 1) << Threads << " " << Rows << " " << R;
    }
  BandScope S(4, 8);
  std::atomic<int> Ran{0};
  // An even split of 64 rows into 4 x 8 bands gives two rows each, so one band starts at row 16
  // and throws.
  EXPECT_THROW(RunBands(64, 4,
                        [&](int First, int, TProgressSteps *) {
                          ++Ran;
                          if (First == 16)
                            throw std::runtime_error("band");
                        }),
               std::runtime_error);
  // How many bands still run around the error is left open.
  EXPECT_GE(Ran.load(), 1);
}

TEST(ResampleBands, ThreadedRenderingGivesTheSameBytes) {
  // Views draw through RenderToTBitmap into a platform bitmap, repeating rows of one source row;
  // with blending a repeated row differs from a row drawn again, so bands must start where the
  // source row changes.
  for (TResampleFilter Filter : {rfNone, rfHermite, rfLanczos3, rfTriangle, rfFastLinear, rfBicubic})
    for (TPxPixelFormatId F : {px1Bit, pxRGB24})
      for (bool Alpha : {false, true})
        for (const QRect &Place : {QRect(-5, 3, 61, 47), QRect(2, 1, 17, 9), QRect(0, 0, 1, 40)}) {
          std::vector<QByteArray> Out[2];
          for (int Threads : {1, 4}) {
            BandScope S(Threads, 16);
            TPxBitmap Src;
            MakeSource(Src, F, 23, 19, Alpha, 1 << 30);
            TBitmap Buffer(48, 40, pf24bit);
            // Back gives access to Buffer's own pixels, so the pattern lies under the drawing and
            // Rows reads the result, including pixels that must stay untouched.
            TPxBitmap Back;
            Back.EncapsulateTBitmap(&Buffer, false);
            FillPattern(Back, 9);
            // Fresh tables for each run, so that the second can't reuse what the first one worked
            // out.
            TPxRowTable R;
            TPxLookup XL, YL;
            // The source rectangle ends at column 22 and row 18, inside the 23 x 19 image. Its 16
            // rows stretched to 47 repeat about three times each, which exercises the row repeat
            // across bands.
            Src.RenderToTBitmap(&Buffer, R, XL, YL, nullptr, Place.x(), Place.y(), Place.width(),
                                Place.height(), 1, 2, 21, 16, true, true, 200, Filter, true, 0);
            Out[Threads > 1] = Rows(Back);
          }
          EXPECT_EQ(Out[1], Out[0]) << int(Filter) << " " << int(F) << " " << Alpha << " " << Place.x();
        }
}
