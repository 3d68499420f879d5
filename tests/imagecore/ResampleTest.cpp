// Kernel and fast resampling, projections, area resampling and nearest-pixel stretching.
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProcTestUtils.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/Resample.h"
#include "imagecore/Resample_p.h"

namespace {

const TResampleFilter KernelFilters[] = {rfTriangle, rfHermite,  rfBell,    rfBSpline,
                                         rfLanczos3, rfMitchell, rfNearest, rfLinear};
const TResampleFilter AllFilters[] = {rfTriangle, rfHermite,   rfBell,     rfBSpline,    rfLanczos3,
                                      rfMitchell, rfNearest,   rfLinear,   rfFastLinear, rfBilinear,
                                      rfBicubic,  rfProjectBW, rfProjectWB};

std::vector<int> Gray(const std::vector<int> &Source, int SW, int SH, int DW, int DH, TResampleFilter F) {
  TPxBitmap S, D;
  MakeFrom(S, SW, SH, px8Gray, Source);
  MakeBitmap(D, DW, DH, px8Gray);
  ResampleGray8(&S, &D, F);
  return PixelBytes(D);
}

} // namespace

TEST(Resample, SameSizeTriangleIsIdentity) {
  TPxBitmap S;
  MakePhoto(S, 7, 5);
  TPxBitmap D;
  MakeBitmap(D, 7, 5, pxRGB24);
  ResampleRGB24(&S, &D, rfTriangle);
  EXPECT_EQ(PixelBytes(D), PixelBytes(S));
  // A 1-bit source comes out as grey 0 / 255.
  TPxBitmap M, G;
  MakeFrom(M, 3, 2, px1Bit, {1, 0, 1, 0, 0, 1});
  MakeBitmap(G, 3, 2, pxRGB24);
  Resample1Bit(&M, &G, rfTriangle);
  EXPECT_EQ(PixelBytes(G),
            (std::vector<int>{255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0, 0, 255, 255, 255}));
}

TEST(Resample, SinglePixelSourceLeavesDestination) {
  for (TResampleFilter F : KernelFilters) {
    TPxBitmap S, D;
    MakeFrom(S, 1, 1, px8Gray, {200});
    MakeFrom(D, 3, 2, px8Gray, {1, 2, 3, 4, 5, 6});
    ResampleGray8(&S, &D, F);
    EXPECT_EQ(PixelBytes(D), (std::vector<int>{1, 2, 3, 4, 5, 6})) << int(F);
  }
}

TEST(Resample, EdgesReflectAndNearestTakesTheLeftPixel) {
  // 4 -> 2 with rfTriangle: column 0 (centre 0) reads index -1 as pixel 1 and -2 as pixel 2;
  // column 1 (centre 3) reads 4 as pixel 3, 5 as pixel 2. Weights 28, 57, 85 of 255 per side.
  EXPECT_EQ(Gray({255, 0, 0, 0}, 4, 1, 2, 1, rfTriangle), (std::vector<int>{85, 0}));
  EXPECT_EQ(Gray({0, 255, 0, 0}, 4, 1, 2, 1, rfTriangle), (std::vector<int>{114, 28}));
  EXPECT_EQ(Gray({0, 0, 0, 255}, 4, 1, 2, 1, rfTriangle), (std::vector<int>{0, 142}));
  // 2 -> 3: the middle column lies halfway and takes the left pixel.
  EXPECT_EQ(Gray({10, 200}, 2, 1, 3, 1, rfNearest), (std::vector<int>{10, 10, 200}));
}

TEST(Resample, OvershootIsClamped) {
  const std::vector<int> Step = {0, 0, 0, 255, 255, 255};
  for (TResampleFilter F : {rfLanczos3, rfMitchell}) {
    const std::vector<int> Out = Gray(Step, 6, 1, 16, 1, F);
    // Centres below the step (x < 2.5 in source units) stay dark, above it bright: a wrapped
    // overshoot would show as a dark pixel on the bright side.
    for (int I = 0; I < 16; ++I) {
      const double Centre = I * 5.0 / 15;
      if (Centre < 2) {
        EXPECT_LE(Out[I], 20) << int(F) << " " << I;
      } else if (Centre > 3) {
        EXPECT_GE(Out[I], 235) << int(F) << " " << I;
      }
    }
    EXPECT_EQ(Out.back(), 255);
  }
}

TEST(Resample, FarReductionKeepsTheNearestPixel) {
  // 2000 -> 2: every rounded weight is 0; each column takes the pixel at its centre.
  std::vector<int> Row(2000, 0);
  Row[0] = 77;
  Row[1999] = 99;
  EXPECT_EQ(Gray(Row, 2000, 1, 2, 1, rfNearest), (std::vector<int>{77, 99}));
  EXPECT_EQ(Gray(Row, 2000, 1, 2, 1, rfTriangle), (std::vector<int>{77, 99}));
}

TEST(Resample, ProgressOfTheKernelResampler) {
  TPxBitmap S, D;
  MakePhoto(S, 5, 4);
  MakeBitmap(D, 7, 3, pxRGB24);
  std::vector<int> Seen;
  ResampleRGB24(&S, &D, rfHermite, nullptr, [&](QObject *, int P) { Seen.push_back(P); });
  const double T = 100.0 / (4 + 7 + 0.5);
  std::vector<int> Expected;
  for (int Y = 0; Y < 4; ++Y)
    Expected.push_back(static_cast<int>((Y + 1) * T));
  for (int X = 0; X < 7; ++X)
    Expected.push_back(static_cast<int>((4 + X + 1) * T));
  EXPECT_EQ(Seen, Expected);
}

TEST(Resample, FileStoredBitmapsGiveTheSameBytes) {
  TempFolderScope Tmp;
  for (TResampleFilter F : AllFilters) {
    for (const auto &[DW, DH] : {std::pair{11, 7}, std::pair{4, 3}}) {
      TPxBitmap S1, S2, D1, D2;
      MakePhoto(S1, 9, 6);
      MakePhoto(S2, 9, 6, 0);
      ASSERT_EQ(S2.Location(), pxTempFile);
      MakeBitmap(D1, DW, DH, pxRGB24);
      MakeBitmap(D2, DW, DH, pxRGB24, 0);
      ResampleRGB24(&S1, &D1, F);
      ResampleRGB24(&S2, &D2, F);
      EXPECT_EQ(Rows(D1), Rows(D2)) << int(F) << " " << DW;
      // 1-bit sources too (projections write 1-bit destinations).
      TPxBitmap M1, M2, G1, G2;
      MakeBitmap(M1, 9, 6, px1Bit);
      MakeBitmap(M2, 9, 6, px1Bit, 0);
      FillPattern(M1);
      FillPattern(M2);
      MakeBitmap(G1, DW, DH, pxRGB24);
      MakeBitmap(G2, DW, DH, pxRGB24, 0);
      Resample1Bit(&M1, &G1, F);
      Resample1Bit(&M2, &G2, F);
      EXPECT_EQ(PixelBytes(G1), PixelBytes(G2)) << int(F) << " " << DW;
    }
  }
}

TEST(FastResample, AxesOfScaleOneAreCopied) {
  TPxBitmap S, D;
  MakeFrom(S, 4, 2, px8Gray, {10, 50, 90, 130, 10, 50, 90, 130});
  MakeBitmap(D, 4, 4, px8Gray);
  ResampleGray8(&S, &D, rfFastLinear);
  EXPECT_EQ(PixelBytes(D),
            (std::vector<int>{10, 50, 90, 130, 10, 50, 90, 130, 10, 50, 90, 130, 10, 50, 90, 130}));
  // Same size: an exact copy.
  TPxBitmap P, Q;
  MakePhoto(P, 5, 3);
  MakeBitmap(Q, 5, 3, pxRGB24);
  ResampleRGB24(&P, &Q, rfFastLinear);
  EXPECT_EQ(PixelBytes(Q), PixelBytes(P));
}

TEST(FastResample, RunsAndInterpolation) {
  // Reduction: runs q..r share their end pixel; the last column takes only its own start.
  EXPECT_EQ(Gray({0, 30, 60, 90}, 4, 1, 2, 1, rfFastLinear), (std::vector<int>{30, 60}));
  // Enlarging: 17-bit fractions between a pixel and its right neighbour, the last repeated.
  EXPECT_EQ(Gray({0, 100}, 2, 1, 4, 1, rfFastLinear), (std::vector<int>{0, 50, 100, 100}));
  // Vertical reduction means rows Trunc(j / ys) .. Trunc(min(j + 1, DH - 1) / ys).
  EXPECT_EQ(Gray({0, 30, 60, 90}, 1, 4, 1, 2, rfFastLinear), (std::vector<int>{30, 60}));
  // 1-bit enlarging interpolates grey.
  TPxBitmap M, G;
  MakeFrom(M, 2, 1, px1Bit, {0, 1});
  MakeBitmap(G, 4, 1, pxRGB24);
  Resample1Bit(&M, &G, rfFastLinear);
  EXPECT_EQ(PixelBytes(G), (std::vector<int>{0, 0, 0, 127, 127, 127, 255, 255, 255, 255, 255, 255}));
}

TEST(FastResample, BoxReduce1Bit) {
  // 4 x 4 -> 2 x 2: pixel (0, 0) covers columns and rows 0..1, pixel (1, *) columns 1..3.
  TPxBitmap M, G;
  MakeFrom(M, 4, 4, px1Bit, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
  MakeBitmap(G, 2, 2, pxRGB24);
  BoxReduce1Bit(&M, 0, 0, 3, 3, &G);
  const std::vector<int> Out = PixelBytes(G);
  EXPECT_EQ(Out[0], 127);         // 2 of 4
  EXPECT_EQ(Out[3], 0);           // columns 1..3
  EXPECT_EQ(Out[6], 255 * 3 / 6); // rows 1..3, columns 0..1
  EXPECT_EQ(Out[9], 0);
}

TEST(ProjectResample, KeepsThinLines) {
  // A one-pixel black line on white (1-bit), reduced 8 x 8 -> 2 x 2.
  std::vector<int> Line(64, 1);
  for (int Y = 0; Y < 8; ++Y)
    Line[Y * 8 + 3] = 0;
  TPxBitmap M;
  MakeFrom(M, 8, 8, px1Bit, Line);
  TPxBitmap BW;
  MakeBitmap(BW, 2, 2, pxRGB24);
  Resample1Bit(&M, &BW, rfProjectBW);
  ASSERT_EQ(BW.GetPixelFormat(), px1Bit);
  EXPECT_EQ(PixelBytes(BW), (std::vector<int>{1, 0, 1, 0}));
  TPxBitmap Fast;
  MakeBitmap(Fast, 2, 2, pxRGB24);
  Resample1Bit(&M, &Fast, rfFastLinear);
  for (int V : PixelBytes(Fast))
    EXPECT_GT(V, 0);
  // White on black keeps the white line.
  for (int &V : Line)
    V = !V;
  MakeFrom(M, 8, 8, px1Bit, Line);
  TPxBitmap WB;
  MakeBitmap(WB, 2, 2, px1Bit);
  Resample1Bit(&M, &WB, rfProjectWB);
  EXPECT_EQ(PixelBytes(WB), (std::vector<int>{0, 1, 0, 1}));
}

TEST(ProjectResample, ColourThresholds) {
  // 4 x 1 white (or black) with one other pixel; reduced to 2 x 1 its block is column 1..2.
  struct Case {
    TPxPixelBGR24 Base, Odd;
    bool WhiteOnBlack;
    std::vector<int> Expected;
  } Cases[] = {
      {PxBGR(255, 255, 255), PxBGR(127, 127, 127), false, {1, 0}},
      {PxBGR(255, 255, 255), PxBGR(128, 200, 200), false, {1, 1}},
      {PxBGR(0, 0, 0), PxBGR(129, 129, 129), true, {0, 1}},
      {PxBGR(0, 0, 0), PxBGR(128, 200, 200), true, {0, 0}},
  };
  for (const Case &C : Cases) {
    TPxBitmap S, D;
    MakeBitmap(S, 4, 1, pxRGB24);
    for (int X = 0; X < 4; ++X)
      *S.GetPixelRGB24Address(X, 0) = X == 2 ? C.Odd : C.Base;
    MakeBitmap(D, 2, 1, pxRGB24);
    ResampleRGB24(&S, &D, C.WhiteOnBlack ? rfProjectWB : rfProjectBW);
    EXPECT_EQ(PixelBytes(D), C.Expected) << int(C.Odd.r);
  }
}

TEST(AreaResample, IntegerRatiosAverageBlocks) {
  for (int Ratio : {2, 3}) {
    const int W = 2 * Ratio;
    TPxBitmap S, D;
    MakeBitmap(S, W, W, pxRGB24);
    std::vector<int> Sum(4 * 3, 0);
    for (int Y = 0; Y < W; ++Y)
      for (int X = 0; X < W; ++X) {
        const TPxPixelBGR24 P = PxBGR(static_cast<uint8_t>(X * 37 + Y * 11),
                                      static_cast<uint8_t>(X * Y * 5 + 1), static_cast<uint8_t>(255 - X * 9));
        *S.GetPixelRGB24Address(X, Y) = P;
        const int K = (Y / Ratio) * 2 + X / Ratio;
        Sum[K * 3] += P.b;
        Sum[K * 3 + 1] += P.g;
        Sum[K * 3 + 2] += P.r;
      }
    MakeBitmap(D, 2, 2, pxRGB24);
    ResampleRGB24(&S, &D, rfBilinear);
    std::vector<int> Expected;
    for (int V : Sum)
      Expected.push_back(V / (Ratio * Ratio));
    EXPECT_EQ(PixelBytes(D), Expected) << Ratio;
  }
}

TEST(AreaResample, ConstantStaysConstant) {
  for (TResampleFilter F : {rfBilinear, rfBicubic})
    for (const auto &[DW, DH] : {std::pair{13, 9}, std::pair{3, 2}, std::pair{13, 2}, std::pair{3, 9}}) {
      TPxBitmap S, D;
      MakeBitmap(S, 6, 5, pxRGB24);
      S.Fill(0x00C86432); // R 50, G 100, B 200
      MakeBitmap(D, DW, DH, pxRGB24);
      ResampleRGB24(&S, &D, F);
      for (int Y = 0; Y < DH; ++Y)
        for (int X = 0; X < DW; ++X)
          ASSERT_EQ(D.GetPixelRGB24(X, Y), PxBGR(50, 100, 200))
              << int(F) << " " << DW << " " << X << "," << Y;
    }
}

TEST(AreaResample, CubicInterpolate4) {
  EXPECT_DOUBLE_EQ(CubicInterpolate4(10, 20, 30, 40, 0), 20);
  EXPECT_DOUBLE_EQ(CubicInterpolate4(10, 20, 30, 40, 1), 30);
  EXPECT_DOUBLE_EQ(CubicInterpolate4(10, 20, 30, 40, 0.5), 25);
  EXPECT_EQ(CubicInterpolate4(0, 255, 255, 0, 0.5), 255); // 286.875 clamped
  EXPECT_EQ(CubicInterpolate4(255, 0, 0, 255, 0.5), 0);
}

TEST(StretchNearest, RepeatsPixelsInEveryFormat) {
  for (TPxPixelFormatId F : {px1Bit, px8Gray, px16Gray, pxRGB24, pxCMYK, pxRGB48}) {
    const int BPP = F == px1Bit ? 1 : PxBitsPerPixel[F] / 8;
    std::vector<int> Src;
    for (int X = 0; X < 3; ++X)
      for (int B = 0; B < BPP; ++B)
        Src.push_back(F == px1Bit ? X != 1 : 10 * X + B + 1);
    TPxBitmap S, T;
    MakeFrom(S, 3, 1, F, Src);
    MakeBitmap(T, 6, 2, F);
    std::vector<int> Seen;
    StretchNearest(&S, &T, nullptr, [&](QObject *, int P) { Seen.push_back(P); });
    std::vector<int> Expected;
    for (int Y = 0; Y < 2; ++Y)
      for (int X = 0; X < 6; ++X)
        Expected.insert(Expected.end(), Src.begin() + (X / 2) * BPP, Src.begin() + (X / 2 + 1) * BPP);
    EXPECT_EQ(PixelBytes(T), Expected) << int(F);
    EXPECT_EQ(Seen, (std::vector<int>{0, 40}));
  }
}

TEST(Resample, ByteDividerIsDivisionClampedToAByte) {
  // The path without division must give every quotient division gives, at the ends of each
  // quotient's run and at the clamp limits, one sum at a time and in runs; other divisors divide.
  auto Expected = [](int64_t Sum, int32_t D) {
    return static_cast<int>(std::clamp<int64_t>(Sum / D, 0, 255));
  };
  std::vector<int32_t> Sums;
  for (int32_t D = -300; D <= 70000; ++D) {
    if (D == 0)
      continue;
    const TByteDivider Div(D);
    const int64_t A = std::abs(int64_t(D));
    Sums.assign({INT32_MAX, INT32_MIN + 1});
    for (int64_t Q : {0, 1, 2, 3, 64, 127, 128, 200, 253, 254, 255, 256})
      for (int64_t Sum : {Q * A - 1, Q * A, Q * A + 1, Q * A + A / 2, -Q * A - 1})
        if (Sum >= INT32_MIN && Sum <= INT32_MAX)
          Sums.push_back(static_cast<int32_t>(Sum));
    Sums.resize((Sums.size() + 31) / 32 * 32, 0);
    std::vector<uint8_t> Run(Sums.size());
    for (size_t I = 0; I < Sums.size(); I += 32)
      Div.Run<32>(Sums.data() + I, Run.data() + I);
    for (size_t I = 0; I < Sums.size(); ++I) {
      ASSERT_EQ(Div(Sums[I]), Expected(Sums[I], D)) << Sums[I] << " / " << D;
      ASSERT_EQ(Run[I], Expected(Sums[I], D)) << Sums[I] << " / " << D << " in a run";
    }
  }
}

TEST(Resample, ResampleRectReadsTheRectangleAsACopyOfIt) {
  // The rectangle read in place gives what resampling a copy of it gives; a rectangle reaching
  // past the image is taken with 0 pixels (alpha 255) beyond it, as its copy holds.
  struct TCase {
    int X, Y, W, H, DW, DH;
  };
  const TCase Cases[] = {
      {2, 3, 7, 5, 11, 4}, {5, 1, 9, 10, 3, 2}, {0, 4, 1, 6, 4, 9}, {2, 3, 7, 5, 7, 5}, {10, 8, 9, 9, 6, 13}};
  for (TResampleFilter F : AllFilters)
    for (TPxPixelFormatId Format : {px1Bit, pxRGB24})
      for (const TCase &C : Cases) {
        TPxBitmap S;
        MakeBitmap(S, 15, 12, Format);
        FillPattern(S);
        FillPattern(*S.GetAlphaChannel(), 4);
        S.GetAlphaChannel()->SetFull(false);
        TPxBitmap Copy;
        MakeBitmap(Copy, C.W, C.H, Format);
        S.CopyRectTo(&Copy, C.X, C.Y, 0, 0, C.W, C.H);
        S.GetAlphaChannel()->CopyRectTo(Copy.GetAlphaChannel(), C.X, C.Y, 0, 0, C.W, C.H);
        TPxBitmap Expected;
        MakeBitmap(Expected, C.DW, C.DH, Format == px1Bit && IsProjectionFilter(F) ? px1Bit : pxRGB24);
        if (Format == px1Bit)
          Resample1Bit(&Copy, &Expected, F);
        else
          ResampleRGB24(&Copy, &Expected, F);
        ResampleGray8(Copy.GetAlphaChannel(), Expected.GetAlphaChannel(), F);
        TPxBitmap Sized;
        ResampleRect(&S, C.X, C.Y, C.W, C.H, &Sized, C.DW, C.DH, F, true);
        const std::string What = std::to_string(F) + " " + std::to_string(Format) + " " +
                                 std::to_string(C.X) + "," + std::to_string(C.Y) + " -> " +
                                 std::to_string(C.DW);
        EXPECT_EQ(PixelBytes(Sized), PixelBytes(Expected)) << What;
        EXPECT_EQ(PixelBytes(*Sized.GetAlphaChannel()), PixelBytes(*Expected.GetAlphaChannel())) << What;
        EXPECT_FALSE(Sized.GetAlphaChannel()->Full()) << What;
      }
}

TEST(BoxReduce, RoundedMeansOfWholeBlocks) {
  // Every block's rounded mean, the right and bottom blocks narrower; a block of 255s stays 255
  // at the largest count of the multiplying path (65535) and past it (65536 divides), and 16-bit
  // column sums give way to 32-bit ones above 257 rows.
  struct TCase {
    int X, Y, W, H, KX, KY;
  } const Cases[] = {{0, 0, 13, 12, 1, 1},       {0, 0, 13, 12, 2, 3},       {3, 2, 10, 9, 4, 4},
                     {0, 0, 600, 520, 255, 257}, {0, 0, 600, 520, 256, 256}, {0, 0, 600, 520, 7, 300}};
  TPxBitmap S;
  MakeBitmap(S, 600, 520, pxRGB24);
  uint32_t Seed = 7;
  for (int Y = 0; Y < 520; ++Y) {
    uint8_t *Row = S.GetScanline(Y);
    for (int X = 0; X < 600 * 3; ++X) {
      Seed = Seed * 1103515245 + 12345;
      Row[X] = X < 300 * 3 && Y < 300 ? 255 : static_cast<uint8_t>(Seed >> 16);
    }
  }
  for (const TCase &C : Cases) {
    TPxBitmap D;
    BoxReduceRGB24Part(TSourcePart{&S, C.X, C.Y, C.W, C.H}, C.KX, C.KY, &D);
    const int DW = (C.W + C.KX - 1) / C.KX, DH = (C.H + C.KY - 1) / C.KY;
    ASSERT_EQ(D.GetWidth(), DW);
    ASSERT_EQ(D.GetHeight(), DH);
    for (int J = 0; J < DH; ++J)
      for (int I = 0; I < DW; ++I)
        for (int Ch = 0; Ch < 3; ++Ch) {
          uint64_t Sum = 0, N = 0;
          for (int Y = J * C.KY; Y < std::min(C.H, (J + 1) * C.KY); ++Y)
            for (int X = I * C.KX; X < std::min(C.W, (I + 1) * C.KX); ++X, ++N)
              Sum += S.GetScanline(C.Y + Y)[3 * (C.X + X) + Ch];
          ASSERT_EQ(D.GetScanline(J)[3 * I + Ch], (Sum + N / 2) / N)
              << C.KX << "x" << C.KY << " block " << I << "," << J << " channel " << Ch;
        }
  }
}
