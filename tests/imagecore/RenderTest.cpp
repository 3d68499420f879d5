// Drawing TPxBitmaps zoomed into 24-bit back buffers, into bitmaps with alpha, and on canvases.
#include <cstring>
#include <vector>

#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include "ProcTestUtils.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/Resample.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"

namespace {

// A W x H pxRGB24 back buffer, every byte Value.
void MakeBuffer(TPxBitmap &B, int W, int H, uint8_t Value = 0) {
  MakeBitmap(B, W, H, pxRGB24);
  for (int Y = 0; Y < H; ++Y)
    std::memset(B.GetScanline(Y), Value, static_cast<size_t>(B.GetRowLen()));
}

// Renders Source into Dest with fresh tables.
void Render(TPxBitmap &Source, TPxBitmap &Dest, int XDst, int YDst, int DXDst, int DYDst,
            bool EnableAlpha = true, int Transparency = 255, TResampleFilter Filter = rfNone,
            int Operation = 0, const QRect *Update = nullptr, bool RowRepeat = false) {
  TPxRowTable Rows;
  TPxLookup XL, YL;
  Source.RenderToTPxBitmap(&Dest, Rows, XL, YL, Update, XDst, YDst, DXDst, DYDst, 0, 0, Source.GetWidth(),
                           Source.GetHeight(), EnableAlpha, RowRepeat, Transparency, Filter, true, Operation);
}

} // namespace

TEST(Render, ClipsAtTheLeftEdge) {
  TPxBitmap S, D;
  MakeBitmap(S, 10, 10, pxRGB24);
  for (int X = 0; X < 10; ++X)
    for (int Y = 0; Y < 10; ++Y)
      *S.GetPixelRGB24Address(X, Y) = PxBGR(uint8_t(X * 20), uint8_t(Y), 7);
  MakeBuffer(D, 10, 10, 1);
  Render(S, D, -5, 0, 10, 10);
  for (int X = 0; X < 10; ++X)
    EXPECT_EQ(D.GetPixelRGB24(X, 3), X < 5 ? PxBGR(uint8_t((X + 5) * 20), 3, 7) : PxBGR(1, 1, 1)) << X;
}

TEST(Render, PixelFormats) {
  struct Case {
    TPxPixelFormatId Format;
    std::vector<int> Bytes; // one pixel
    TPxPixelBGR24 Expected;
  };
  const float Half = 0.5f;
  uint8_t FloatBytes[4];
  std::memcpy(FloatBytes, &Half, 4);
  const Case Cases[] = {
      {px1Bit, {1}, PxBGR(255, 255, 255)},
      {px1Bit, {0}, PxBGR(0, 0, 0)},
      {px8Gray, {77}, PxBGR(77, 77, 77)},
      {px16Gray, {0x34, 0x12}, PxBGR(0x12, 0x12, 0x12)},
      {px32f, {FloatBytes[0], FloatBytes[1], FloatBytes[2], FloatBytes[3]}, PxBGR(127, 127, 127)},
      {pxCMYK, {255, 255, 0, 255}, PxBGR(255, 255, 0)}, // no cyan, no magenta, full yellow ink
      {pxRGB24, {1, 2, 3}, PxBGR(3, 2, 1)},
      {pxRGB48, {0x00, 0x10, 0x00, 0x20, 0xFF, 0x30}, PxBGR(0x10, 0x20, 0x30)},
  };
  for (const Case &C : Cases) {
    TPxBitmap S, D;
    MakeFrom(S, 1, 1, C.Format, C.Bytes);
    MakeBuffer(D, 3, 2, 9);
    Render(S, D, 0, 0, 3, 2);
    for (int X = 0; X < 3; ++X)
      for (int Y = 0; Y < 2; ++Y)
        EXPECT_EQ(D.GetPixelRGB24(X, Y), C.Expected) << int(C.Format);
  }
  TPxBitmap P, D;
  MakeFrom(P, 1, 1, px8Palette, {5});
  P.SetPaletteColor(5, PxBGR(10, 20, 30));
  MakeBuffer(D, 1, 1);
  Render(P, D, 0, 0, 1, 1);
  EXPECT_EQ(D.GetPixelRGB24(0, 0), PxBGR(10, 20, 30));
}

TEST(Render, DisplayWindowOfGreyImages) {
  TPxBitmap S, D;
  MakeFrom(S, 3, 1, px8Gray, {150, 50, 250});
  S.SetDisplayWindow(100, 200);
  MakeBuffer(D, 3, 1);
  Render(S, D, 0, 0, 3, 1);
  EXPECT_EQ(PixelBytes(D), (std::vector<int>{127, 127, 127, 0, 0, 0, 255, 255, 255}));
  TPxBitmap W;
  MakeFrom(W, 1, 1, px16Gray, {0x98, 0x3A}); // 15000 in a window of 10000 .. 20000
  W.SetDisplayWindow(10000, 20000);
  Render(W, D, 0, 0, 1, 1);
  EXPECT_EQ(D.GetPixelRGB24(0, 0), PxBGR(127, 127, 127));
}

TEST(Render, TransparencyAndAlpha) {
  TPxBitmap White, D;
  MakeFrom(White, 1, 1, pxRGB24, {255, 255, 255});
  MakeBuffer(D, 1, 1, 0);
  Render(White, D, 0, 0, 1, 1, true, 128);
  EXPECT_EQ(D.GetPixelRGB24(0, 0), PxBGR(127, 127, 127));

  // An opaque alpha channel: skipped while Full, blended (255 over 0 gives 254) once cleared.
  White.GetAlphaChannel()->Fill(255);
  ASSERT_TRUE(White.GetAlphaChannel()->Full());
  MakeBuffer(D, 1, 1, 0);
  Render(White, D, 0, 0, 1, 1);
  EXPECT_EQ(D.GetPixelRGB24(0, 0), PxBGR(255, 255, 255));
  White.GetAlphaChannel()->SetFull(false);
  MakeBuffer(D, 1, 1, 0);
  Render(White, D, 0, 0, 1, 1);
  EXPECT_EQ(D.GetPixelRGB24(0, 0), PxBGR(254, 254, 254));
  // A black source over white floors to 0; EnableAlpha off ignores the channel.
  TPxBitmap Black;
  MakeFrom(Black, 1, 1, pxRGB24, {0, 0, 0});
  Black.GetAlphaChannel()->SetPixel8(0, 0, 255);
  Black.GetAlphaChannel()->SetFull(false);
  MakeBuffer(D, 1, 1, 255);
  Render(Black, D, 0, 0, 1, 1);
  EXPECT_EQ(D.GetPixelRGB24(0, 0), PxBGR(0, 0, 0));
  Black.GetAlphaChannel()->SetPixel8(0, 0, 0);
  MakeBuffer(D, 1, 1, 255);
  Render(Black, D, 0, 0, 1, 1);
  EXPECT_EQ(D.GetPixelRGB24(0, 0), PxBGR(255, 255, 255));
  Render(Black, D, 0, 0, 1, 1, false);
  EXPECT_EQ(D.GetPixelRGB24(0, 0), PxBGR(0, 0, 0));
}

TEST(Render, OffsetsContrastAndOperations) {
  TPxBitmap S, Plain, D;
  MakePhoto(S, 4, 3);
  MakeBuffer(Plain, 8, 6, 100);
  Render(S, Plain, 0, 0, 8, 6);
  // Offsets alone change nothing while the switch is off.
  S.SetChannelOffsets(10, 20, 30, 0, false);
  MakeBuffer(D, 8, 6, 100);
  Render(S, D, 0, 0, 8, 6);
  EXPECT_EQ(Rows(D), Rows(Plain));
  S.SetChannelOffsets(10, -300, 0, 0, true);
  MakeBuffer(D, 8, 6, 100);
  Render(S, D, 0, 0, 8, 6);
  for (int X = 0; X < 8; ++X) {
    const TPxPixelBGR24 P = Plain.GetPixelRGB24(X, 1), Q = D.GetPixelRGB24(X, 1);
    EXPECT_EQ(Q, PxBGR(uint8_t(std::min(P.r + 10, 255)), 0, P.b)) << X;
  }
  // Contrast 10 doubles the distance from 128.
  S.SetChannelOffsets(0, 0, 0, 10, false);
  TPxBitmap G;
  MakeFrom(G, 1, 1, pxRGB24, {100, 128, 150});
  G.SetChannelOffsets(0, 0, 0, 10, false);
  MakeBuffer(D, 1, 1);
  Render(G, D, 0, 0, 1, 1);
  EXPECT_EQ(D.GetPixelRGB24(0, 0), PxBGR(172, 128, 72));
  // Operation 1 (add) against the buffer's pixels.
  G.SetChannelOffsets(0, 0, 0, 0, false);
  MakeBuffer(D, 1, 1, 100);
  Render(G, D, 0, 0, 1, 1, true, 255, rfNone, 1);
  EXPECT_EQ(D.GetPixelRGB24(0, 0), PxBGR(250, 228, 200));
}

TEST(Render, UpdateRectAndRowRepeatWriteNothingOutside) {
  TPxBitmap S;
  MakePhoto(S, 5, 4);
  for (bool Repeat : {false, true}) {
    // Buffers whose rows all differ, so a row copied whole would show outside the rectangle.
    TPxBitmap Full, D, Before;
    MakeBuffer(Full, 20, 16);
    FillPattern(Full);
    Render(S, Full, 0, 0, 15, 12, true, 255, rfNone, 0, nullptr, Repeat);
    MakeBuffer(D, 20, 16);
    FillPattern(D);
    MakeBuffer(Before, 20, 16);
    FillPattern(Before);
    const QRect Update(QPoint(3, 2), QPoint(9, 10)); // right and bottom inclusive
    Render(S, D, 0, 0, 15, 12, true, 255, rfNone, 0, &Update, Repeat);
    for (int Y = 0; Y < 16; ++Y)
      for (int X = 0; X < 20; ++X) {
        const bool Inside = Update.contains(X, Y);
        ASSERT_EQ(D.GetPixelRGB24(X, Y), Inside ? Full.GetPixelRGB24(X, Y) : Before.GetPixelRGB24(X, Y))
            << Repeat << " " << X << "," << Y;
      }
  }
}

TEST(Render, ReusedTablesGiveTheSameBytes) {
  TPxBitmap S;
  MakePhoto(S, 7, 5);
  S.GetAlphaChannel()->FillRect(0, 0, 3, 2, 90);
  S.GetAlphaChannel()->SetFull(false);
  TPxBitmap Fresh;
  MakeBuffer(Fresh, 16, 12, 50);
  Render(S, Fresh, 1, -2, 17, 13, true, 200);
  TPxRowTable Table;
  TPxLookup XL, YL;
  TPxBitmap First, Second;
  MakeBuffer(First, 16, 12, 50);
  S.RenderToTPxBitmap(&First, Table, XL, YL, nullptr, 1, -2, 17, 13, 0, 0, 7, 5, true, false, 200, rfNone,
                      false, 0);
  ASSERT_FALSE(XL.empty());
  ASSERT_EQ(Table.size(), 12u);
  MakeBuffer(Second, 16, 12, 50);
  TPxRowTable Rows2;
  const QRect Update(4, 3, 6, 6);
  S.RenderToTPxBitmap(&Second, Rows2, XL, YL, &Update, 1, -2, 17, 13, 0, 0, 7, 5, true, false, 200, rfNone,
                      false, 0);
  EXPECT_EQ(Rows(First), Rows(Fresh));
  for (int Y = 0; Y < 12; ++Y)
    for (int X = 0; X < 16; ++X)
      ASSERT_EQ(Second.GetPixelRGB24(X, Y),
                Update.contains(X, Y) ? Fresh.GetPixelRGB24(X, Y) : PxBGR(50, 50, 50))
          << X << "," << Y;
  // A lookup that does not fit the geometry is rebuilt, not read past its end.
  TPxLookup Short = {0, 1}, ShortY = {0};
  TPxRowTable NoRows;
  TPxBitmap Third;
  MakeBuffer(Third, 16, 12, 50);
  S.RenderToTPxBitmap(&Third, NoRows, Short, ShortY, nullptr, 1, -2, 17, 13, 0, 0, 7, 5, true, false, 200,
                      rfNone, true, 0);
  EXPECT_EQ(Rows(Third), Rows(Fresh));
}

TEST(Render, OnlyIntoTwentyFourBitMemoryOrPlatformBitmaps) {
  TempFolderScope Tmp;
  TPxBitmap S;
  MakePhoto(S, 4, 4);
  TPxBitmap Grey;
  MakeBitmap(Grey, 4, 4, px8Gray);
  Render(S, Grey, 0, 0, 4, 4);
  EXPECT_TRUE(BitmapIsAllZero(&Grey));
  TPxBitmap InFile;
  MakeBitmap(InFile, 4, 4, pxRGB24, 0);
  ASSERT_EQ(InFile.Location(), pxTempFile);
  Render(S, InFile, 0, 0, 4, 4);
  EXPECT_TRUE(BitmapIsAllZero(&InFile));
  // A platform bitmap back buffer is drawn in place.
  TBitmap Back(8, 8, pf24bit);
  TPxRowTable R;
  TPxLookup XL, YL;
  S.RenderToTBitmap(&Back, R, XL, YL, nullptr, 0, 0, 8, 8, 0, 0, 4, 4, false, true, 255, rfNone, true, 0);
  const uint8_t *Row = Back.ConstScanLine(7);
  const TPxPixelBGR24 P = S.GetPixelRGB24(3, 3);
  EXPECT_EQ(Row[21], P.b);
  EXPECT_EQ(Row[22], P.g);
  EXPECT_EQ(Row[23], P.r);
}

TEST(Render, SourceRectangleBeyondTheImageStaysInside) {
  // Source rectangles reaching past the image read its edge pixels (checked by ASan).
  TPxBitmap S, D;
  MakePhoto(S, 10, 6);
  MakeBuffer(D, 30, 20);
  TPxRowTable R;
  TPxLookup XL, YL;
  S.RenderToTPxBitmap(&D, R, XL, YL, nullptr, 0, 0, 30, 20, 8, 4, 10, 10, false, true, 255, rfNone, true, 0);
  S.RenderToTPxBitmap(&D, R, XL, YL, nullptr, 0, 0, 10, 10, 8, 4, 10, 10, false, false, 255, rfNone, true, 0);
  EXPECT_EQ(D.GetPixelRGB24(0, 0), S.GetPixelRGB24(8, 4));
  EXPECT_EQ(D.GetPixelRGB24(1, 1), S.GetPixelRGB24(9, 5));
}

TEST(Render, FilteredPaths) {
  TempFolderScope Tmp;
  // A 24-bit source resampled to the target size, then drawn 1:1; sources in memory and in a
  // file give the same buffer.
  for (int64_t Threshold : {int64_t(1) << 30, int64_t(0)}) {
    TPxBitmap S, Expected, D;
    MakePhoto(S, 6, 4, Threshold);
    MakeBitmap(Expected, 9, 7, pxRGB24);
    ResampleRGB24(&S, &Expected, rfHermite);
    MakeBuffer(D, 9, 7);
    Render(S, D, 0, 0, 9, 7, true, 255, rfHermite);
    EXPECT_EQ(PixelBytes(D), PixelBytes(Expected)) << Threshold;
  }
  // A 1-bit source shrunk without alpha goes through the grey box reduction.
  TPxBitmap M, Box, D;
  MakeBitmap(M, 8, 8, px1Bit);
  FillPattern(M);
  MakeBitmap(Box, 3, 3, pxRGB24);
  BoxReduce1Bit(&M, 0, 0, 7, 7, &Box);
  MakeBuffer(D, 3, 3);
  Render(M, D, 0, 0, 3, 3, false, 255, rfTriangle);
  EXPECT_EQ(PixelBytes(D), PixelBytes(Box));
}

TEST(Render, FileStoredSourcesDrawTheSame) {
  TempFolderScope Tmp;
  for (TPxPixelFormatId F : {px1Bit, px8Gray, pxRGB24, pxRGB48})
    for (const auto &[DW, DH] : {std::pair{9, 7}, std::pair{23, 16}, std::pair{4, 3}})
      for (bool Alpha : {false, true}) {
        TPxBitmap Mem, File, A, B;
        MakeBitmap(Mem, 9, 7, F);
        MakeBitmap(File, 9, 7, F, 0);
        ASSERT_EQ(File.Location(), pxTempFile);
        for (TPxBitmap *S : {&Mem, &File}) {
          FillPattern(*S);
          if (Alpha) {
            FillPattern(*S->GetAlphaChannel(), 5);
            S->GetAlphaChannel()->SetFull(false);
          }
        }
        MakeBuffer(A, 24, 18, 40);
        MakeBuffer(B, 24, 18, 40);
        Render(Mem, A, 1, 2, DW, DH, true, 255, rfNone, 0, nullptr, true);
        Render(File, B, 1, 2, DW, DH, true, 255, rfNone, 0, nullptr, true);
        EXPECT_EQ(Rows(A), Rows(B)) << int(F) << " " << DW << " " << Alpha;
      }
}

TEST(StretchRectTo, CopiesPixelsAndTransparency) {
  TPxBitmap S, D;
  MakeFrom(S, 2, 1, pxRGB24, {1, 2, 3, 4, 5, 6});
  MakeBitmap(D, 4, 2, pxRGB24);
  S.StretchRectTo(&D, 0, 0, 4, 2, 0, 0, 2, 1, rfNone, 200);
  EXPECT_EQ(PixelBytes(D),
            (std::vector<int>{1, 2, 3, 1, 2, 3, 4, 5, 6, 4, 5, 6, 1, 2, 3, 1, 2, 3, 4, 5, 6, 4, 5, 6}));
  EXPECT_EQ(PixelBytes(*D.GetAlphaChannel()), std::vector<int>(8, 200));
  // The source's alpha, capped by the transparency.
  S.GetAlphaChannel()->SetPixel8(0, 0, 90);
  S.GetAlphaChannel()->SetFull(false);
  S.StretchRectTo(&D, 1, 0, 2, 1, 0, 0, 2, 1, rfNone, 200);
  EXPECT_EQ(PixelBytes(*D.GetAlphaChannel()), (std::vector<int>{200, 90, 200, 200, 200, 200, 200, 200}));
  // Formats it cannot copy leave the destination alone.
  TPxBitmap G, E;
  MakeFrom(G, 1, 1, px8Gray, {9});
  MakeBitmap(E, 1, 1, pxRGB24);
  G.StretchRectTo(&E, 0, 0, 1, 1, 0, 0, 1, 1, rfTriangle, 100);
  EXPECT_FALSE(E.HasAlphaChannel());
  EXPECT_TRUE(BitmapIsAllZero(&E));
}

// A destination rectangle wholly beside the destination touches none of its pixels.
TEST(StretchRectTo, RectangleBesideTheDestinationDrawsNothing) {
  TPxBitmap S;
  MakeFrom(S, 2, 1, pxRGB24, {1, 2, 3, 4, 5, 6});
  const struct { int X, Y; } Cases[] = {{4, 0}, {9, 1}, {0, 2}, {-2, 0}, {-7, 0}, {0, -1}};
  for (const auto &C : Cases) {
    TPxBitmap D;
    MakeBitmap(D, 4, 2, pxRGB24);
    S.StretchRectTo(&D, C.X, C.Y, 2, 1, 0, 0, 2, 1, rfNone, 200);
    EXPECT_TRUE(BitmapIsAllZero(&D)) << C.X << " " << C.Y;
    if (D.HasAlphaChannel()) {
      EXPECT_EQ(PixelBytes(*D.GetAlphaChannel()), std::vector<int>(8, 255)) << C.X << " " << C.Y;
    }
  }
}

TEST(StretchDrawToCanvas, NearestGammaAndBands) {
  TPxBitmap S;
  MakeFrom(S, 2, 2, pxRGB24, {64, 64, 64, 0, 0, 0, 255, 255, 255, 10, 20, 30});
  TBitmap Target(4, 4, pf24bit);
  S.StretchDrawToCanvas(Target.Canvas(), 0, 0, 4, 4, rfNone, 1);
  Target.EndPaint();
  EXPECT_EQ(Target.Image().pixel(1, 1), qRgb(64, 64, 64));
  EXPECT_EQ(Target.Image().pixel(3, 3), qRgb(30, 20, 10));
  // Gamma 2 draws 64 as Round(sqrt(64 / 255) * 255) = 128.
  S.StretchDrawToCanvas(Target.Canvas(), 0, 0, 4, 4, rfNone, 2);
  Target.EndPaint();
  EXPECT_EQ(Target.Image().pixel(0, 0), qRgb(128, 128, 128));
  // A threshold below one row draws one row per band instead of looping.
  TBitmap Banded(4, 4, pf24bit);
  S.SetFileThreshold(1);
  S.StretchDrawToCanvas(Banded.Canvas(), 0, 0, 4, 4, rfNone, 2);
  Banded.EndPaint();
  EXPECT_EQ(Banded.Image(), Target.Image());
  // Formats without a drawable layout are drawn as 24 bits.
  TPxBitmap W;
  MakeFrom(W, 1, 1, px16Gray, {0, 0x80});
  TBitmap One(2, 2, pf24bit);
  W.DrawToCanvas(One.Canvas(), 1, 1);
  One.EndPaint();
  EXPECT_EQ(One.Image().pixel(1, 1), qRgb(128, 128, 128));
  EXPECT_EQ(One.Image().pixel(0, 0), qRgb(0, 0, 0));
}

TEST(Render, StrongFilteredReductionsLookAsTheResamplersDo) {
  // Reductions of 16 and more average whole blocks before the filter: the picture stays the
  // resampler's within its precision, also on the photo's fine checker (which must average out,
  // not alias) and with only one axis reduced that strongly. At the border, where the resampler
  // reflects, a pattern at the blocks' own frequency may differ a little more.
  TPxBitmap S;
  MakePhoto(S, 1200, 800);
  for (TResampleFilter F : {rfHermite, rfLanczos3, rfTriangle})
    for (const auto &[DW, DH] :
         {std::pair{60, 40}, std::pair{37, 23}, std::pair{24, 16}, std::pair{50, 400}}) {
      TPxBitmap Expected, D;
      MakeBitmap(Expected, DW, DH, pxRGB24);
      ResampleRGB24(&S, &Expected, F);
      MakeBuffer(D, DW, DH);
      Render(S, D, 0, 0, DW, DH, true, 255, F);
      const std::vector<int> A = PixelBytes(D), B = PixelBytes(Expected);
      ASSERT_EQ(A.size(), B.size());
      int Inner = 0, Border = 0;
      double Total = 0;
      for (size_t I = 0; I < A.size(); ++I) {
        const int X = int(I / 3) % DW, Y = int(I / 3) / DW, Diff = std::abs(A[I] - B[I]);
        int &Worst = X == 0 || Y == 0 || X == DW - 1 || Y == DH - 1 ? Border : Inner;
        Worst = std::max(Worst, Diff);
        Total += Diff;
      }
      const std::string What = std::to_string(F) + " " + std::to_string(DW) + "x" + std::to_string(DH);
      EXPECT_LE(Inner, 3) << What;
      EXPECT_LE(Border, 12) << What;
      EXPECT_LT(Total / A.size(), 1.0) << What;
    }
}
