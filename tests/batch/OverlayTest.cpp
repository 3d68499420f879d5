// The chain's text and watermark overlays: placement, clipping, key colours, opacity, alpha
// and the watermark that does not load. Fonts are pinned; glyph shapes are never asserted.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include "ConvertFixture.h"
#include "TestUtils.h"
#include "settings/OptionsInfo.h"
#include "batch/BatchOverlays.h"
#include "batch/ConvertChain.h"
#include "batch/ConvertFile.h"
#include "batch/ConvertFile_p.h"
#include "imagecore/PxBitmap.h"

using namespace twtest;

namespace {

const TPxPixelBGR24 Grey = PxBGR(100, 100, 100);

void Fill(TPxBitmap &B, int W, int H, const TPxPixelBGR24 &C = Grey) {
  B.Allocate(W, H, pxRGB24);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      *B.GetPixelRGB24Address(X, Y) = C;
}

TPxPixelBGR24 At(TPxBitmap &B, int X, int Y) {
  return *B.GetPixelRGB24Address(X, Y);
}

bool Same(const TPxPixelBGR24 &A, const TPxPixelBGR24 &B) {
  return A.r == B.r && A.g == B.g && A.b == B.b;
}

// The box of pixels that differ from Grey; empty when none does.
QRect Changed(TPxBitmap &B) {
  QRect R;
  for (int Y = 0; Y < B.GetHeight(); ++Y)
    for (int X = 0; X < B.GetWidth(); ++X)
      if (!Same(At(B, X, Y), Grey))
        R |= QRect(X, Y, 1, 1);
  return R;
}

TTextOverlay BoxText(const QString &Text = QStringLiteral("Tallow 2026")) {
  TTextOverlay O;
  O.Text = Text;
  O.FontName = QStringLiteral("DejaVu Sans");
  O.FontSize = 14;
  O.Background = true;
  O.BackgroundColor = clRed;
  O.Round = false;
  O.Shadow = false;
  O.Position = 0;
  return O;
}

// A W x H watermark: white with a black centre square, optionally with an alpha channel whose
// right half is transparent.
void Watermark(TPxBitmap &B, int W, int H, bool Alpha) {
  Fill(B, W, H, PxBGR(255, 255, 255));
  for (int Y = H / 4; Y < 3 * H / 4; ++Y)
    for (int X = W / 4; X < 3 * W / 4; ++X)
      *B.GetPixelRGB24Address(X, Y) = PxBGR(0, 0, 0);
  if (Alpha) {
    TPxBitmap *A = B.GetAlphaChannel();
    for (int Y = 0; Y < H; ++Y)
      for (int X = W / 2; X < W; ++X)
        A->SetPixel8(X, Y, 0);
    A->SetFull(false);
  }
}

} // namespace

TEST(Overlay, PositionRule) {
  struct Case {
    int Position, X, Y;
    bool Shadow;
    int WantX, WantY;
  } Cases[] = {
      {0, 0, 0, false, 0, 0},      {1, 0, 0, false, 400, 0},    {2, 0, 0, false, 800, 0},
      {3, 0, 0, false, 400, 380},  {4, 0, 0, false, 0, 760},    {5, 0, 0, false, 400, 760},
      {6, 0, 0, false, 800, 760},  {6, 0, 0, true, 797, 757},   {3, 0, 0, true, 399, 379},
      {6, -10, 5, true, 787, 762}, {99, 7, -3, true, 7, -3},    {-1, 0, 0, false, 0, 0},
  };
  for (const Case &C : Cases) {
    const TPoint P = OverlayPosition(C.Position, 200, 40, 1000, 800, C.Shadow, C.X, C.Y);
    EXPECT_EQ(P.X, C.WantX) << C.Position;
    EXPECT_EQ(P.Y, C.WantY) << C.Position;
  }
}

TEST(Overlay, TextBoxPlacementClippingAndOpacity) {
  const QStringList Lines = {QStringLiteral("Tallow 2026"), QStringLiteral("second line")};
  TTextOverlay O = BoxText();
  const TTextBlockLayout L = LayOutTextBlock(Lines, O, 300);
  ASSERT_GT(L.Width, 8);
  ASSERT_EQ(L.Heights.size(), 2);
  EXPECT_EQ(L.Height, L.Heights[0] + L.Heights[1] + 3 + 2);

  // Bottom-right, opaque: exactly the block's box turns red.
  TPxBitmap B;
  Fill(B, 300, 200);
  O.Position = 6;
  ASSERT_TRUE(DrawTextOverlay(&B, Lines, O));
  EXPECT_EQ(Changed(B), QRect(300 - L.Width, 200 - L.Height, L.Width, L.Height));
  EXPECT_TRUE(Same(At(B, 299, 199), PxBGR(255, 0, 0)));

  // Round corners are keyed out; the shadow margin moves the box up and left by 3.
  Fill(B, 300, 200);
  O.Round = true;
  O.Shadow = true;
  ASSERT_TRUE(DrawTextOverlay(&B, Lines, O));
  const int X0 = 300 - L.Width - 3, Y0 = 200 - L.Height - 3;
  EXPECT_FALSE(Same(At(B, X0, Y0), PxBGR(255, 0, 0)));
  EXPECT_TRUE(Same(At(B, X0 + L.Width / 2, Y0 + 1), PxBGR(255, 0, 0)));
  // The shadow darkens below the box's bottom edge.
  EXPECT_LT(At(B, X0 + L.Width / 2, Y0 + L.Height).r, 100);

  // Partly outside: clipped, the image keeps its size.
  Fill(B, 300, 200);
  O = BoxText();
  O.X = -50;
  O.Y = -10;
  ASSERT_TRUE(DrawTextOverlay(&B, Lines, O));
  EXPECT_EQ(B.GetWidth(), 300);
  EXPECT_EQ(B.GetHeight(), 200);
  EXPECT_EQ(Changed(B), QRect(0, 0, L.Width - 50, L.Height - 10));

  // Entirely outside, blank text and opacity 0 change nothing; 50 % blends half way.
  struct Case {
    const char *Name;
    QStringList Lines;
    int X, Opacity;
    bool Drawn;
  } Cases[] = {{"outside", Lines, 5000, 100, false},
               {"blank", {QStringLiteral("   "), QString()}, 0, 100, false},
               {"opacity 0", Lines, 0, 0, true}};
  for (const Case &C : Cases) {
    Fill(B, 300, 200);
    O = BoxText();
    O.X = C.X;
    O.Opacity = C.Opacity;
    EXPECT_EQ(DrawTextOverlay(&B, C.Lines, O), C.Drawn) << C.Name;
    EXPECT_TRUE(Changed(B).isEmpty()) << C.Name;
  }
  Fill(B, 300, 200);
  O = BoxText();
  O.Opacity = 50;
  DrawTextOverlay(&B, Lines, O);
  EXPECT_NEAR(At(B, 1, 1).r, 100 + (255 - 100) / 2, 2);
  EXPECT_NEAR(At(B, 1, 1).g, 50, 2);
}

TEST(Overlay, GlyphsWithoutBoxAndHugeText) {
  TTextOverlay O = BoxText(QStringLiteral("WWWW"));
  O.Background = false;
  O.Color = clWhite;
  TPxBitmap B;
  Fill(B, 300, 200);
  ASSERT_TRUE(DrawTextOverlay(&B, {O.Text}, O));
  const TTextBlockLayout L = LayOutTextBlock({O.Text}, O, 300);
  const QRect R = Changed(B);
  // Only glyph pixels change: inside the block, never the key colour, and not the whole box.
  EXPECT_TRUE(QRect(0, 0, L.Width, L.Height).contains(R));
  EXPECT_FALSE(R.isEmpty());
  EXPECT_TRUE(Same(At(B, 0, 0), Grey));
  for (int Y = R.top(); Y <= R.bottom(); ++Y)
    for (int X = R.left(); X <= R.right(); ++X)
      EXPECT_FALSE(Same(At(B, X, Y), PxBGR(7, 77, 117)));

  // A text sized far beyond the image is laid out whole but only its visible part is made.
  O.FontSize = 100000;
  O.Background = true;
  O.Position = 3;
  Fill(B, 200, 100);
  EXPECT_TRUE(DrawTextOverlay(&B, {QStringLiteral("W")}, O));
  EXPECT_EQ(B.GetWidth(), 200);
  EXPECT_EQ(B.GetHeight(), 100);
}

TEST(Overlay, WatermarkKeysAndAlpha) {
  TWatermarkOverlay O;
  O.Position = 0;
  O.Background = false;
  O.Round = false;
  TPxBitmap B;

  // No alpha, Background off: the white back (its bottom-right colour) vanishes.
  TPxBitmap W;
  Watermark(W, 20, 20, false);
  Fill(B, 100, 80);
  ASSERT_TRUE(DrawWatermark(&B, &W, O));
  EXPECT_EQ(Changed(B), QRect(5, 5, 10, 10));

  // Background and Round: the picture stays whole, only the rounded-off corner goes.
  O.Background = true;
  O.Round = true;
  Fill(B, 100, 80);
  ASSERT_TRUE(DrawWatermark(&B, &W, O));
  EXPECT_TRUE(Same(At(B, 0, 0), Grey));
  EXPECT_TRUE(Same(At(B, 2, 0), PxBGR(255, 255, 255)));
  EXPECT_TRUE(Same(At(B, 19, 10), PxBGR(255, 255, 255)));

  // Its own alpha rules: Background and Round are ignored, the clear half leaves the image.
  TPxBitmap WA;
  Watermark(WA, 20, 20, true);
  Fill(B, 100, 80);
  ASSERT_TRUE(DrawWatermark(&B, &WA, O));
  EXPECT_EQ(Changed(B), QRect(0, 0, 10, 20));
  EXPECT_TRUE(Same(At(B, 0, 0), PxBGR(255, 255, 255)));

  // Half opacity, bottom-right.
  O = {};
  O.Opacity = 50;
  Fill(B, 100, 80);
  ASSERT_TRUE(DrawWatermark(&B, &W, O));
  EXPECT_NEAR(At(B, 99, 79).r, 178, 2);

  // Larger than an image with alpha: the image keeps its size and its alpha where uncovered.
  TPxBitmap Big;
  Watermark(Big, 300, 300, false);
  Fill(B, 100, 80);
  B.GetAlphaChannel()->SetPixel8(0, 0, 40);
  O = {};
  O.Position = 0;
  O.Background = false;
  ASSERT_TRUE(DrawWatermark(&B, &Big, O));
  EXPECT_EQ(B.GetWidth(), 100);
  EXPECT_EQ(B.GetHeight(), 80);
  EXPECT_TRUE(B.HasAlphaChannel());
  EXPECT_EQ(B.GetAlpha(0, 0), 40);
  EXPECT_TRUE(Same(At(B, 80, 78), PxBGR(0, 0, 0)));
  EXPECT_EQ(B.GetAlpha(80, 78), 255);
}

TEST(Overlay, ChainStampsAndExpands) {
  TempDir Dir;
  TConvertWork Work;
  Fill(*Work.Bitmap(), 300, 200);
  Work.SourceFile = Dir.path() + QStringLiteral("/photo.jpg");
  WriteImage(Work.SourceFile, 8, 8);
  Work.OutputFile = Dir.path() + QStringLiteral("/out/holiday.png");
  EXPECT_EQ(ExpandTextVariables(Work, QStringLiteral("($A)x($B) ($C2)\r\nnext")),
            QStringList({QStringLiteral("300x200 holiday"), QStringLiteral("next")}));

  // A watermark file that does not load stamps nothing, not the picture loaded before.
  TOptionsInfo I;
  I.UseWatermark = true;
  I.ImageFilename = Dir.path() + QStringLiteral("/logo.png");
  WriteImage(I.ImageFilename, 16, 16);
  ApplyOperations(Work, I, bofJPEG);
  EXPECT_FALSE(Changed(*Work.Bitmap()).isEmpty());
  ASSERT_TRUE(Work.WatermarkBitmap && !Work.WatermarkBitmap->IsEmpty());

  QFile Broken(I.ImageFilename);
  ASSERT_TRUE(Broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
  Broken.write("\x89PNG not really");
  Broken.close();
  Fill(*Work.Bitmap(), 300, 200);
  ApplyOperations(Work, I, bofJPEG);
  EXPECT_TRUE(Changed(*Work.Bitmap()).isEmpty());
  EXPECT_TRUE(Work.WatermarkBitmap->IsEmpty());

  // The run warns once, naming the file, and converts without it.
  auto Settings = NewSettings();
  CopyOptions(I, *Settings->AdvancedOptions());
  TConvertChoices C;
  C.Settings = Settings.get();
  C.UseAdvancedOptions = true;
  TConvertRecorder Rec;
  TBatchConverter Conv(C, Rec.Callbacks());
  EXPECT_FALSE(Conv.CheckWatermark());
  ASSERT_EQ(Rec.Warnings.size(), 1);
  EXPECT_TRUE(Rec.Warnings[0].contains(I.ImageFilename));
  I.UseWatermark = false;
  CopyOptions(I, *Settings->AdvancedOptions());
  EXPECT_TRUE(Conv.CheckWatermark());
}
