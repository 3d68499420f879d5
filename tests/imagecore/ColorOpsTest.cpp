// Colour adjustments, colour depth, measurements and the shared colour routines.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include <QRect>

#include "OpsTestUtils.h"
#include "ProcTestUtils.h"
#include "imagecore/ColorChain.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxAlpha.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxColorSpace.h"
#include "imagecore/PxColorAdjust.h"
#include "imagecore/PxColorRoutines.h"
#include "imagecore/PxConvolve.h"
#include "imagecore/PxPixelOps.h"
#include "imagecore/PxSharpen.h"
#include "imagecore/ResampleBands_p.h"

namespace {

// An engine on a 1 x N pxRGB24 image of the given colours.
struct TStrip {
  // P points at B, so B comes first and is destroyed last.
  TPxBitmap B;
  TImgProc P;
  explicit TStrip(const std::vector<TPxPixelBGR24> &Colours) {
    // The strip is as wide as the colour list and two rows high, both rows alike. Measures such as
    // the mean are therefore those of the list itself.
    MakeBitmap(B, static_cast<int>(Colours.size()), 2, pxRGB24);
    for (int Y = 0; Y < 2; ++Y)
      for (size_t X = 0; X < Colours.size(); ++X)
        *B.GetPixelRGB24Address(static_cast<int>(X), Y) = Colours[X];
    P.SetAttachedBitmap(&B);
    // Leaves room for the undo entries whose captions and count the tests read.
    P.SetUndoLimit(10);
  }
  TPxPixelBGR24 At(int X) { return B.GetPixelRGB24(X, 0); }
};

// Collects the colours packed as 0xRRGGBB, so an expected set can be written with plain hex
// numbers. It reads 24-bit pixels, so callers check or know the format first.
std::set<uint32_t> DistinctColours(TPxBitmap &B) {
  std::set<uint32_t> S;
  for (int Y = 0; Y < B.GetHeight(); ++Y)
    for (int X = 0; X < B.GetWidth(); ++X) {
      const TPxPixelBGR24 C = B.GetPixelRGB24(X, Y);
      S.insert(uint32_t(C.r) << 16 | uint32_t(C.g) << 8 | C.b);
    }
  return S;
}

} // namespace

TEST(ColorOps, ConvertToGray) {
  TStrip S({PxBGR(255, 0, 0), PxBGR(10, 200, 30)});
  S.P.ConvertToGray();
  // 255 x 21 div 100 = 53; the fraction is dropped.
  EXPECT_EQ(S.At(0), PxBGR(53, 53, 53));
  EXPECT_EQ(S.At(1), PxBGR(146, 146, 146)); // (210 + 14200 + 240) div 100
  // Other formats record the entry and change nothing.
  TPxBitmap G;
  MakeDistinct(G, 3, 2, px8Gray);
  auto Old = CopyOf(G);
  TImgProc P;
  P.SetAttachedBitmap(&G);
  P.ConvertToGray();
  EXPECT_EQ(P.GetUndoCaption(0), "ConvertToGray");
  EXPECT_EQ(Rows(G), Rows(*Old));
}

TEST(ColorOps, ContrastAroundTheMean) {
  TStrip S({PxBGR(100, 100, 100), PxBGR(200, 200, 200)});
  S.P.Contrast(0);
  EXPECT_EQ(S.At(0), PxBGR(100, 100, 100));
  S.P.Contrast(60); // k = 2: twice the distance from 150
  EXPECT_EQ(S.At(0), PxBGR(50, 50, 50));
  EXPECT_EQ(S.At(1), PxBGR(250, 250, 250));
  EXPECT_EQ(S.P.GetUndoCaption(0), "Contrast 60");
  // The mean is still (50 + 250) / 2 = 150 after the previous step. An amount this far below zero
  // stops at k = 0 and does not mirror the values around the mean.
  S.P.Contrast(-900); // k = 0: everything at the mean
  EXPECT_EQ(S.At(0), PxBGR(150, 150, 150));
  // Huge amounts keep the product exact and only saturate.
  TStrip T({PxBGR(149, 149, 149), PxBGR(151, 151, 151)});
  // The mean is 150, so the two pixels lie one level below and above it. Multiplied in 32 bits,
  // such an amount could overflow and change sign, which would swap black and white here.
  T.P.Contrast(2000000000);
  EXPECT_EQ(T.At(0), PxBGR(0, 0, 0));
  EXPECT_EQ(T.At(1), PxBGR(255, 255, 255));
}

TEST(ColorOps, IntensityAndHSL) {
  TStrip S({PxBGR(10, 20, 30), PxBGR(255, 0, 0)});
  S.P.IntensityRGBall(300, 0, -300);
  // 10 + 300 is limited to 255 and 30 - 300 to 0. The red pixel beside it already sits at both
  // limits and stays (255, 0, 0), which the hue steps below start from.
  EXPECT_EQ(S.At(0), PxBGR(255, 20, 0));
  EXPECT_EQ(S.P.GetUndoCaption(0), "IntensityRGBall 300,0,-300");
  // No change, but an entry.
  S.P.HSLvar(0, 0, 0);
  // One entry from IntensityRGBall and one from the HSLvar that changes nothing.
  EXPECT_EQ(S.P.UndoCount(), 2);
  EXPECT_EQ(S.At(1), PxBGR(255, 0, 0));
  // A third of a turn takes red to green; -100 % saturation leaves the luma (0.3 x 255 = 76.5).
  S.P.HSLvar(120, 0, 0);
  EXPECT_EQ(S.At(1), PxBGR(0, 255, 0));
  TStrip R({PxBGR(255, 0, 0), PxBGR(255, 0, 0)});
  R.P.HSLvar(0, -100, 0);
  EXPECT_EQ(R.At(0), PxBGR(76, 76, 76));
  EXPECT_EQ(R.P.GetUndoCaption(0), "HSLvar 0,-100,0");
}

TEST(ColorOps, NegativeTwiceRestoresEveryFormat) {
  for (TPxPixelFormatId F : AllFormats()) {
    TPxBitmap B;
    MakeDistinct(B, 5, 3, F);
    // The float format gets one known value, so that the rounding of 1 - v can be written out
    // exactly below.
    if (F == px32f)
      B.Fill(0.1);
    auto Old = CopyOf(B);
    TImgProc P;
    P.SetAttachedBitmap(&B);
    P.Negative();
    // Inverting a palette image changes its palette and not the stored indices, so its rows
    // compare equal even after one call.
    if (F != px8Palette) {
      EXPECT_NE(Rows(B), Rows(*Old)) << F;
    }
    P.Negative();
    if (F == px32f) {
      // 1 - v in single precision.
      EXPECT_EQ(B.GetPixelFloat(2, 1), 1.0f - (1.0f - 0.1f));
      EXPECT_NEAR(B.GetPixelFloat(2, 1), 0.1f, 1e-6);
    } else if (F == pxCMYK) {
      // CMYK is compared through its RGB colours and may be one level off after the two
      // inversions, so the stored bytes are not compared.
      for (int Y = 0; Y < 3; ++Y)
        for (int X = 0; X < 5; ++X) {
          const TPxPixelBGR24 A = B.GetPixelAsRGB(X, Y), C = Old->GetPixelAsRGB(X, Y);
          EXPECT_NEAR(A.r, C.r, 1);
          EXPECT_NEAR(A.g, C.g, 1);
          EXPECT_NEAR(A.b, C.b, 1);
        }
    } else {
      EXPECT_EQ(Rows(B), Rows(*Old)) << F;
    }
  }
  // A palette image inverts its palette, a 1-bit image its bits.
  TPxBitmap Pal;
  MakeBitmap(Pal, 2, 2, px8Palette);
  Pal.SetPaletteColor(0, PxBGR(10, 20, 30));
  TImgProc P;
  P.SetAttachedBitmap(&Pal);
  P.Negative();
  // Each palette channel becomes 255 minus itself: 255 - 10 = 245.
  EXPECT_EQ(Pal.GetPaletteColor(0), PxBGR(245, 235, 225));
}

TEST(ColorOps, HSVGoldens) {
  int H, S, V;
  // The packed colour has red in its high byte. Hue comes out in degrees, saturation and value on
  // a scale of 0..99, and a colour without saturation gets hue 0.
  RGBToHSV(0xFFFFFF, H, S, V);
  EXPECT_EQ(std::vector<int>({H, S, V}), (std::vector<int>{0, 0, 99}));
  // 128 x 99 / 255 rounds to 50, and 60 x 50 / 99 gives a hue of 30.
  RGBToHSV(0xFF8000, H, S, V); // levels 99, 50, 0
  EXPECT_EQ(std::vector<int>({H, S, V}), (std::vector<int>{30, 99, 99}));
  RGBToHSV(0x0000FF, H, S, V);
  EXPECT_EQ(std::vector<int>({H, S, V}), (std::vector<int>{240, 99, 99}));
  EXPECT_EQ(HSVToRGBPixel(0, 99, 99), PxBGR(255, 0, 0));
  // q = u = 99 - 99 x 99 x 30 div 5940 = 50; Round(50 / 99 x 255) = 129.
  EXPECT_EQ(HSVToRGBPixel(30, 99, 99), PxBGR(255, 129, 0));
  // Hue wraps by whole turns, so 390 and -330 both mean 30, while saturation 150 and value 200 are
  // limited to 99.
  EXPECT_EQ(HSVToRGBPixel(390, 99, 99), PxBGR(255, 129, 0));
  EXPECT_EQ(HSVToRGBPixel(-330, 150, 200), PxBGR(255, 129, 0));
  // Without saturation the hue is ignored: 50 / 99 x 255 = 128.8, rounded to 129 in all channels.
  EXPECT_EQ(HSVToRGBPixel(200, 0, 50), PxBGR(129, 129, 129));
}

TEST(ColorOps, SmallRoutines) {
  EXPECT_EQ(ClampInt(5, 10, 20), 10);
  EXPECT_EQ(ClampInt(10, 10, 5), 10); // Low wins when Low >= V
  EXPECT_EQ(ClampInt(30, 10, 20), 20);
  EXPECT_EQ(ClampToByte(-4), 0);
  EXPECT_EQ(ClampToByte(300), 255);
  EXPECT_EQ(SwapColorRedBlue(0x00112233u), 0x00332211u);
  EXPECT_EQ(CeilToInt(1.2), 2);
  // Both roundings follow the number line and not the distance from zero: -1.2 goes up to -1 and
  // down to -2.
  EXPECT_EQ(CeilToInt(-1.2), -1);
  EXPECT_EQ(FloorToInt(-1.2), -2);
  EXPECT_EQ(FloorToInt(1.9), 1);
  int X1 = 5, Y1 = 1, X2 = 2, Y2 = 4;
  // Each axis is ordered by itself: X1 and X2 are swapped while Y1 and Y2 are already in order.
  NormalizeRectCoords(X1, Y1, X2, Y2);
  EXPECT_EQ(std::vector<int>({X1, Y1, X2, Y2}), (std::vector<int>{2, 1, 5, 4}));
  EXPECT_EQ(ColorToRGBPixel(0x00332211), PxBGR(0x11, 0x22, 0x33));
  const TPxPixelBGR24 Pal[] = {PxBGR(0, 0, 0), PxBGR(10, 10, 10), PxBGR(12, 8, 10), PxBGR(10, 10, 10)};
  // Entries 1 and 3 are the same colour and equally near; the lower index wins.
  EXPECT_EQ(NearestPaletteIndex(Pal, 4, PxBGR(11, 10, 10)), 1);
  EXPECT_EQ(NearestPaletteIndex(Pal, 4, PxBGR(12, 8, 10)), 2);
  // An empty palette also answers 0, so the result alone does not prove that the entry exists.
  EXPECT_EQ(NearestPaletteIndex(Pal, 0, PxBGR(12, 8, 10)), 0);
}

TEST(ColorOps, RedEyes) {
  TStrip S({PxBGR(200, 40, 40), PxBGR(100, 50, 50), PxBGR(120, 120, 120), PxBGR(3, 1, 0)});
  S.P.RemoveRedEyes();
  // The pixel whose red stands far above green and blue loses it entirely, the milder one drops
  // only from 100 to 60, and grey is kept. The near-black fourth pixel is run without an expected
  // value.
  EXPECT_EQ(S.At(0), PxBGR(0, 30, 20));
  EXPECT_EQ(S.At(1), PxBGR(60, 45, 40));
  EXPECT_EQ(S.At(2), PxBGR(120, 120, 120));
  EXPECT_EQ(S.P.GetUndoCaption(0), "RemoveRedEyes");
}

TEST(ColorOps, Gamma) {
  TStrip S({PxBGR(64, 64, 64), PxBGR(0, 128, 255)});
  S.P.GammaCorrect(1, GammaRed | GammaGreen | GammaBlue);
  EXPECT_EQ(S.At(1), PxBGR(0, 128, 255));
  S.P.GammaCorrect(2, GammaRed | GammaBlue);
  // 255 x (64 / 255) ^ (1 / 2) = 127.7, rounded to 128. Green is not in the channel mask and stays
  // 64.
  EXPECT_EQ(S.At(0), PxBGR(128, 64, 128));
  // Other formats were read as three bytes per pixel past the row: now refused, no entry.
  for (TPxPixelFormatId F : {px1Bit, px8Gray, px8Palette}) {
    TPxBitmap B;
    MakeDistinct(B, 3, 2, F);
    auto Old = CopyOf(B);
    TImgProc P;
    P.SetAttachedBitmap(&B);
    P.GammaCorrect(2, 7);
    EXPECT_EQ(Rows(B), Rows(*Old));
    // Unlike ConvertToGray, which records an entry even when it changes nothing, a refused gamma
    // leaves no trace in the undo list.
    EXPECT_EQ(P.UndoCount(), 0);
  }
}

TEST(ColorOps, TransparentColors) {
  TStrip S({PxBGR(255, 255, 255), PxBGR(255, 255, 254), PxBGR(10, 20, 30)});
  // Both limits are inclusive and each channel must lie between them, so 254 in blue alone keeps
  // the second pixel opaque.
  S.P.SetTransparentColors(PxBGR(255, 255, 255), PxBGR(255, 255, 255), 0);
  TPxBitmap *A = S.B.GetAlphaChannel();
  EXPECT_EQ(A->GetPixel8(0, 0), 0);
  EXPECT_EQ(A->GetPixel8(1, 0), 255);
  EXPECT_EQ(A->GetPixel8(2, 1), 255);
  // The alpha channel must no longer claim to be fully opaque once a pixel in it is not 255.
  EXPECT_FALSE(A->Full());
  S.P.SetTransparentColors(PxBGR(0, 10, 20), PxBGR(20, 30, 40), 77);
  // (10, 20, 30) lies inside all three ranges. A is still the bitmap's alpha channel, since the
  // second call writes into the existing one.
  EXPECT_EQ(A->GetPixel8(2, 0), 77);
  // 1-bit: black pixels when the lower colour's red is 0, else white ones.
  TPxBitmap M;
  MakeFrom(M, 3, 2, px1Bit, {1, 0, 1, 0, 0, 1});
  SetTransparentColorsOnBitmap(&M, 0, 0, 3, 2, PxBGR(0, 0, 0), PxBGR(0, 0, 0), 9);
  EXPECT_EQ(PixelBytes(*M.GetAlphaChannel()), (std::vector<int>{255, 9, 255, 9, 9, 255}));
}

TEST(ColorOps, Sharpen) {
  TPxBitmap B;
  MakeFrom(B, 3, 3, pxRGB24, {10, 10, 10, 20, 20, 20, 30, 30, 30, 40, 40, 40, 50, 50,
                              50, 60, 60, 60, 70, 70, 70, 80, 80, 80, 90, 90, 90});
  TImgProc P;
  P.SetAttachedBitmap(&B);
  P.Sharpen(10, 3);
  // Means without the pixel's row and column: (0,0) 50, (1,0) (40 + 60) / 2, centre the corners,
  // (2,2) 50; value + (value - mean) x 1.
  EXPECT_EQ(B.GetPixelRGB24(0, 0).g, 0);
  // 20 + (20 - 50) = -10, limited to 0. At the corner (2, 2) the same rule gives 90 + (90 - 50) =
  // 130.
  EXPECT_EQ(B.GetPixelRGB24(1, 0).g, 0);
  EXPECT_EQ(B.GetPixelRGB24(1, 1).g, 50);
  EXPECT_EQ(B.GetPixelRGB24(2, 2).g, 130);
  EXPECT_EQ(B.GetPixelRGB24(2, 1).g, 70); // 60 + (60 - (20 + 80) / 2)
  // A neighbourhood of 1 has no mean: value x (1 + amount).
  TStrip S({PxBGR(100, 10, 200)});
  S.P.Sharpen(5, 1);
  // The amount counts in tenths: 5 means a factor of 1.5, so 10 becomes 15 and 200 would become
  // 300 but is limited to 255.
  EXPECT_EQ(S.At(0), PxBGR(150, 15, 255));
}

TEST(ColorOps, SharpenInBandsOfRowsMatchesOneThread) {
  // Every pixel different, a rectangle away from the edges and one touching them.
  const auto Made = [] {
    auto B = std::make_unique<TPxBitmap>(37, 29, pxRGB24);
    for (int Y = 0; Y < 29; ++Y)
      for (int X = 0; X < 37; ++X)
        *B->GetPixelRGB24Address(X, Y) = {uint8_t(X * 7 + Y * 3), uint8_t(X * Y), uint8_t(255 - X * 5)};
    return B;
  };
  // The band settings are shared by the whole process, so they are put back at the end; otherwise
  // later tests would run with these threads.
  const TBandSettings Saved = BandSettings();
  for (const QRect R : {QRect(3, 2, 30, 25), QRect(0, 0, 37, 29)}) {
    std::vector<int> Results[2];
    for (int Threads : {1, 4}) {
      BandSettings().MaxThreads = Threads;
      // Without a minimum amount of work even this small image is split into bands.
      BandSettings().MinWork = 0;
      auto B = Made();
      // QRect's right() and bottom() are the last column and row inside it, while SharpenRect
      // excludes its end coordinates, hence the + 1. QRect(3, 2, 30, 25) becomes 3..33 by 2..27.
      SharpenRect(B.get(), R.left(), R.top(), R.right() + 1, R.bottom() + 1, 12, 5);
      Results[Threads == 4] = PixelBytes(*B);
    }
    EXPECT_EQ(Results[0], Results[1]);
    // Two untouched images would also be equal, so the result must differ from the source as well.
    EXPECT_NE(Results[0], PixelBytes(*Made()));
  }
  BandSettings() = Saved;
}

TEST(ColorOps, ColorChainInOnePassMatchesTheCommands) {
  // Every channel value in some pixel, greys, and colours with ties for the largest channel.
  const auto Made = [](TPxBitmap &B) {
    MakeBitmap(B, 67, 41, pxRGB24);
    // A fixed seed gives the same picture at each call, which the comparisons between separately
    // made bitmaps depend on.
    uint32_t Seed = 7;
    for (int Y = 0; Y < 41; ++Y)
      for (int X = 0; X < 67; ++X) {
        Seed = Seed * 1664525u + 1013904223u;
        const uint8_t V = uint8_t((X + 67 * Y) % 256), N = uint8_t(Seed >> 24);
        *B.GetPixelRGB24Address(X, Y) = Y % 5 == 0 ? PxBGR(V, V, V) : Y % 5 == 1 ? PxBGR(V, V, N) : PxBGR(V, N, uint8_t(Seed >> 16));
      }
  };
  // The rows try steps alone, then combined and at large values. None of them may leave the image
  // unchanged, because the reference is expected to differ from the original.
  const TColorChain Chains[] = {
      {10, 10, 10, 0, 0, 0, 1.0},      {0, 0, 0, 25, 0, 0, 1.0},         {60, -20, 5, -30, 0, 0, 1.0},
      {0, 0, 0, 0, 20, 0, 1.0},        {0, 0, 0, 0, 0, -60, 1.0},        {0, 0, 0, 0, 0, 0, 0.99},
      {22, 15, 5, 15, 20, 25, 1.3},    {255, -255, 0, -50, -180, -100, 0.1}, {-90, 40, 200, 50, 180, 100, 10.0},
      {0, 0, 0, 40, 0, 0, 2.5},
  };
  TPxBitmap Original;
  Made(Original);
  const TBandSettings Saved = BandSettings();
  BandSettings().MinWork = 0;
  for (const TColorChain &C : Chains) {
    // The commands one after the other: automatic undo makes the engine run them so.
    TPxBitmap Ref;
    Made(Ref);
    TImgProc RefProc;
    RefProc.SetAttachedBitmap(&Ref);
    RefProc.SetUndoLimit(10);
    ApplyColorChain(RefProc, C);
    // Entries in the undo list show that the reference really took the path of separate commands.
    EXPECT_GT(RefProc.UndoCount(), 0);
    EXPECT_NE(PixelBytes(Ref), PixelBytes(Original));
    for (int Threads : {1, 4}) {
      BandSettings().MaxThreads = Threads;
      TPxBitmap B;
      Made(B);
      TImgProc P;
      P.SetAttachedBitmap(&B);
      // With automatic undo off the engine may do the whole chain in one pass, the path under
      // test.
      P.SetAutoUndo(false);
      std::vector<int> Progress;
      // The callback appends to a plain vector without a lock, so it counts on not being called
      // from several threads at once, even when the bands run on four.
      P.OnProgress = [&](QObject *, int Percent) { Progress.push_back(Percent); };
      ApplyColorChain(P, C);
      EXPECT_EQ(PixelBytes(B), PixelBytes(Ref)) << C.R << " " << C.Contrast << " " << C.Hue << " " << C.Gamma
                                                << " threads " << Threads;
      EXPECT_EQ(P.UndoCount(), 0);
      // One pass: a row's worth each, in order.
      ASSERT_EQ(Progress.size(), 41u);
      EXPECT_TRUE(std::is_sorted(Progress.begin(), Progress.end()));
    }
  }
  BandSettings() = Saved;
}

TEST(ColorOps, HSLOfManyColoursMatchesEachPixelAlone) {
  // More colours than the workers remember, some repeated: each pixel must come out as it does
  // in an image of its own.
  TPxBitmap B;
  MakeBitmap(B, 150, 130, pxRGB24);
  uint32_t Seed = 11;
  for (int Y = 0; Y < 130; ++Y)
    for (int X = 0; X < 150; ++X) {
      // The generator advances for copied pixels as well. A copy reads (X / 2, Y / 2), and since X
      // is at least 3 there, that pixel lies earlier in the scan and is already filled.
      Seed = Seed * 1664525u + 1013904223u;
      *B.GetPixelRGB24Address(X, Y) =
          X % 7 == 3 ? B.GetPixelRGB24(X / 2, Y / 2) : PxBGR(uint8_t(Seed >> 24), uint8_t(Seed >> 16), uint8_t(Seed >> 8));
    }
  TPxBitmap Original;
  // The untouched colours are saved before HSLVarRect overwrites B, as the single-pixel runs need
  // them as input.
  Original.Assign(&B);
  HSLVarRect(&B, 0, 0, 150, 130, 35, 40, 5);
  TPxBitmap One;
  MakeBitmap(One, 1, 1, pxRGB24);
  // Differences are counted and checked once, so a fault does not print a message for each of the
  // 19500 pixels.
  int Wrong = 0;
  for (int Y = 0; Y < 130; ++Y)
    for (int X = 0; X < 150; ++X) {
      *One.GetPixelRGB24Address(0, 0) = Original.GetPixelRGB24(X, Y);
      // In a 1 x 1 image no colour remembered from a neighbour can affect the result, which makes
      // it the reference.
      HSLVarRect(&One, 0, 0, 1, 1, 35, 40, 5);
      Wrong += !(One.GetPixelRGB24(0, 0) == B.GetPixelRGB24(X, Y));
    }
  EXPECT_EQ(Wrong, 0);
}

TEST(ColorOps, ColorChainWithASelectionChangesOnlyTheSelection) {
  TSelView View;
  View.Px = std::make_unique<TPxBitmap>();
  MakePhoto(*View.Px, 6, 5);
  TPxBitmap Before;
  Before.Assign(View.Px.get());
  View.Select(6, 5, {{1, 1}, {2, 1}, {2, 2}});
  TImgProc P;
  P.SetAttachedImg(&View);
  // With automatic undo off the one-pass path could be taken, so this shows that the selection
  // mask is respected there too.
  P.SetAutoUndo(false);
  ApplyColorChain(P, {30, 0, -10, 20, 40, 10, 1.2});
  int Changed = 0;
  // The else below belongs to the mask test: gtest's macros are built to stand as a single
  // statement in an unbraced if.
  for (int Y = 0; Y < 5; ++Y)
    for (int X = 0; X < 6; ++X)
      if (!View.Mask.IsPixelSet(X, Y))
        EXPECT_EQ(View.Px->GetPixelRGB24(X, Y), Before.GetPixelRGB24(X, Y)) << X << "," << Y;
      else
        Changed += !(View.Px->GetPixelRGB24(X, Y) == Before.GetPixelRGB24(X, Y));
  // The three selected pixels must all have changed, or a chain that does nothing would pass.
  EXPECT_EQ(Changed, 3);
}

TEST(ColorDepth, ConvertTo) {
  TPxBitmap G;
  MakeSolid(G, 16, 8, PxBGR(128, 128, 128));
  TImgProc P;
  P.SetAttachedBitmap(&G);
  P.ConvertTo(2, false);
  ASSERT_EQ(G.GetPixelFormat(), px1Bit);
  int White = 0;
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < 8; ++X)
      White += G.GetPixel1Bit(X, Y);
  // Grey 128 is half of full brightness, so dithering sets 32 of the 64 pixels in the first 8 x 8
  // block.
  EXPECT_EQ(White, 32);
  EXPECT_EQ(P.GetUndoCaption(0), "ConvertTo 2");
  // Back to 24 bits: black and white, the alpha channel gone.
  G.GetAlphaChannel()->SetFull(false);
  P.ConvertTo24Bit();
  ASSERT_EQ(G.GetPixelFormat(), pxRGB24);
  EXPECT_FALSE(G.HasAlphaChannel());
  EXPECT_EQ(DistinctColours(G), (std::set<uint32_t>{0, 0xFFFFFF}));
  P.ClearUndo();
  P.ConvertTo24Bit();
  // An image that already has 24 bits is left alone and gets no undo entry.
  EXPECT_EQ(P.UndoCount(), 0);
  // Above 1024 colours: an entry, no change.
  TPxBitmap B;
  MakePhoto(B, 64, 48);
  auto Old = CopyOf(B);
  P.SetAttachedBitmap(&B);
  P.ConvertTo(2000, false);
  EXPECT_EQ(Rows(B), Rows(*Old));
  EXPECT_EQ(P.GetUndoCaption(0), "ConvertTo 2000");
  P.ConvertTo(1000, false);
  EXPECT_EQ(B.GetPixelFormat(), pxRGB24);
  // A request for 1000 colours keeps the 24-bit format but yields no more than 256 different ones.
  EXPECT_LE(DistinctColours(B).size(), 256u);
  P.ConvertTo(16, false);
  EXPECT_LE(DistinctColours(B).size(), 16u);
}

TEST(ColorDepth, ThresholdToBlackAndWhite) {
  TStrip S({PxBGR(127, 127, 127), PxBGR(128, 128, 128)});
  S.P.ConvertToBWThreshold(128);
  ASSERT_EQ(S.B.GetPixelFormat(), px1Bit);
  // The threshold itself counts as white: 127 falls below 128 and turns black, 128 does not.
  EXPECT_FALSE(S.B.GetPixel1Bit(0, 0));
  EXPECT_TRUE(S.B.GetPixel1Bit(1, 0));
  EXPECT_EQ(S.P.GetUndoCaption(0), "ConvertToBWThreshold 128");
}

TEST(Measure, HistogramAndColourCount) {
  TSelView View;
  View.Px = std::make_unique<TPxBitmap>();
  // The bytes are in blue, green, red order: three red pixels, one green and two of grey 9. Hence
  // 3 in R at 255, 1 in R at 0, and 3 in Gray at 53, the grey level of pure red.
  MakeFrom(*View.Px, 3, 2, pxRGB24, {0, 0, 255, 0, 0, 255, 0, 255, 0, 0, 0, 255, 9, 9, 9, 9, 9, 9});
  TImgProc P;
  P.SetAttachedImg(&View);
  EXPECT_EQ(P.CountColors(), 3);
  TPxHistogram H;
  P.GetHistogram(H);
  EXPECT_EQ(H[255].R, 3u);
  EXPECT_EQ(H[0].R, 1u);
  EXPECT_EQ(H[53].Gray, 3u);
  EXPECT_EQ(H[9].B, 2u);
  // A selection counts its pixels only (the colour count its box).
  View.Select(3, 2, {TPoint(0, 0), TPoint(2, 1)});
  View.Mask.UpdateBounds();
  P.GetHistogram(H);
  EXPECT_EQ(H[255].R, 1u);
  EXPECT_EQ(H[9].G, 1u);
  // The two selected pixels are opposite corners, so their box is the whole image and the
  // unselected green is still counted.
  EXPECT_EQ(P.CountColors(), 3);
  TPxBitmap M;
  MakeFrom(M, 2, 2, px1Bit, {1, 1, 1, 1});
  P.SetAttachedBitmap(&M);
  // A 1-bit image answers 2 from its format, although all its pixels are set here.
  EXPECT_EQ(P.CountColors(), 2);
  P.GetHistogram(H);
  // H still held 1 here from the call before, so the histogram is cleared even for a format it
  // does not count.
  EXPECT_EQ(H[255].R, 0u);
}

TEST(CurveCorners, CornersGoTransparent) {
  TPxBitmap B;
  MakeSolid(B, 100, 100, PxBGR(1, 2, 3));
  // The radii are 10, so pixel (1, 2) lies 9 and 8 away from the arc's centre, about 12, and is
  // cut off. The middles of the edges are outside the corner areas and stay opaque.
  CurveCorners(&B, 10, 10);
  TPxBitmap *A = B.GetAlphaChannel();
  for (auto [X, Y] :
       {std::pair{0, 0}, std::pair{99, 0}, std::pair{0, 99}, std::pair{99, 99}, std::pair{1, 2}})
    EXPECT_EQ(A->GetPixel8(X, Y), 0) << X << "," << Y;
  for (auto [X, Y] : {std::pair{10, 10}, std::pair{89, 89}, std::pair{50, 0}, std::pair{0, 50}})
    EXPECT_EQ(A->GetPixel8(X, Y), 255) << X << "," << Y;
  EXPECT_FALSE(A->Full());
  TPxBitmap N;
  MakeSolid(N, 5, 5, PxBGR(1, 2, 3));
  CurveCorners(&N, 0, 3);
  // A zero radius on one axis means no curve at all, and not even an alpha channel is created.
  EXPECT_FALSE(N.HasAlphaChannel());
}

TEST(Convolve3x3, PresetsAndEdges) {
  ASSERT_EQ(ConvolutionPresetNames.size(), 9);
  EXPECT_EQ(ConvolutionPresetNames[4], "High Pass 1");
  TPxBitmap B;
  MakeFrom(B, 3, 3, px8Gray, {0, 0, 0, 0, 90, 0, 0, 0, 0});
  auto Old = CopyOf(B);
  Convolve3x3Gray(&B, ConvolutionPresets[0], 0, 0, 3, 3); // "None"
  EXPECT_EQ(Rows(B), Rows(*Old));
  Convolve3x3Gray(&B, ConvolutionPresets[1], 0, 0, 3, 3); // "Blur": 90 / 9 everywhere
  // With coordinates clamped at the edge, each pixel's neighbourhood holds the centre exactly
  // once. This also needs the sums to use the old values: a 10 written over the 90 too early would
  // spoil the pixels after it.
  EXPECT_EQ(PixelBytes(B), std::vector<int>(9, 10));
  // |sum| div divisor; neighbours clamped to the image; only the rectangle changes.
  TPxBitmap E;
  MakeFrom(E, 3, 1, px8Gray, {10, 50, 10});
  // In a one-row image the rows above and below repeat the same row, giving six 10s and two 50s
  // around the centre: 60 + 100 - 400 = -240, of which the absolute value is stored. The end
  // coordinates are excluded, so only the middle pixel changes.
  Convolve3x3Gray(&E, ConvolutionPresets[2], 1, 0, 2, 1); // "Edges": |6 x 10 + 2 x 50 - 8 x 50|
  EXPECT_EQ(PixelBytes(E), (std::vector<int>{10, 240, 10}));
}
