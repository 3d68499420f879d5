// The slideshow's text overlay: placement, wrap width, the file index, opacity, the block and its
// layer with real alpha.

#include <QImage>

#include <gtest/gtest.h>

#include "controls/SlideText.h"
#include "imagecore/PxBitmap.h"

namespace {

TSlideTextStyle Style(bool Shadow = false) {
  TSlideTextStyle S;
  S.FontName = QStringLiteral("DejaVu Sans");
  S.FontSize = 14;
  S.Shadow = Shadow;
  S.Opacity = 100;
  return S;
}

// The number of pixels whose alpha is above Min.
int OpaqueCount(TPxBitmap &B, int Min = 0) {
  int N = 0;
  for (int Y = 0; Y < B.GetHeight(); ++Y)
    for (int X = 0; X < B.GetWidth(); ++X)
      N += B.GetAlpha(X, Y) > Min ? 1 : 0;
  return N;
}

} // namespace

TEST(SlideText, PositionsOnTheSlideAndInThePreview) {
  // A 50 x 20 block in a 300 x 200 area; the slide grows both sides by the shadow everywhere,
  // the preview the width from position 1 and the height from position 3.
  struct TCase {
    int Position;
    bool Shadow, GrowAll;
    TPoint Expected;
  };
  const TCase Cases[] = {
      {0, false, true, {0, 0}},     {1, false, true, {125, 0}},   {2, false, true, {250, 0}},
      {3, false, true, {125, 90}},  {4, false, true, {0, 180}},   {5, false, true, {125, 180}},
      {6, false, true, {250, 180}}, {9, false, true, {0, 0}},     {0, true, true, {0, 0}},
      {1, true, true, {124, 0}},    {2, true, true, {247, 0}},    {3, true, true, {124, 89}},
      {4, true, true, {0, 177}},    {5, true, true, {124, 177}},  {6, true, true, {247, 177}},
      {0, true, false, {0, 0}},     {1, true, false, {124, 0}},   {2, true, false, {247, 0}},
      {3, true, false, {124, 89}},  {4, true, false, {0, 177}},   {6, true, false, {247, 177}},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Position << " shadow " << C.Shadow << " slide " << C.GrowAll);
    EXPECT_EQ(SlideTextPosition(C.Position, 50, 20, 300, 200, C.Shadow, C.GrowAll, 0, 0), C.Expected);
  }
  // The preview does not grow the height at positions 1 and 2.
  EXPECT_EQ(SlideTextPosition(2, 50, 20, 300, 200, true, false, 0, 0).Y, 0);
  // Bottom-Right with offsets -5, -4 and the shadow: (W - w - 3 - 5, H - h - 3 - 4).
  EXPECT_EQ(SlideTextPosition(6, 50, 20, 300, 200, true, true, -5, -4), TPoint(300 - 50 - 3 - 5, 200 - 20 - 3 - 4));
  // Halves truncate toward zero.
  EXPECT_EQ(SlideTextPosition(3, 51, 21, 301, 201, false, true, 0, 0), TPoint(150 - 25, 100 - 10));
}

TEST(SlideText, WrapWidthFollowsPositionOffsetAndShadow) {
  struct TCase {
    int Width, Position, X;
    bool Shadow;
    int Expected;
  };
  const TCase Cases[] = {
      {300, 1, 120, true, 100},   // 300 - 8 - 240 - 2 below 100
      {800, 0, 10, false, 782},   // left positions subtract X
      {800, 4, -10, true, 800},   // 800 - 8 + 10 - 2
      {800, 3, -10, false, 772},  // centred ones subtract |2 X|
      {800, 6, -5, true, 785},    // right ones add X
      {800, 2, 20, false, 812},
      {50, 6, 0, false, 100},
  };
  for (const TCase &C : Cases)
    EXPECT_EQ(SlideTextWrapWidth(C.Width, C.Position, C.X, C.Shadow), C.Expected) << C.Position << " " << C.X;
}

TEST(SlideText, FileIndexOpacityAndBlankText) {
  EXPECT_EQ(ExpandFileIndex(QStringLiteral("($T) and ($t)"), 3, 10), QStringLiteral("[3/10] and [3/10]"));
  // Only an upper-case "($T)" starts the replacement.
  EXPECT_EQ(ExpandFileIndex(QStringLiteral("($t)"), 3, 10), QStringLiteral("($t)"));
  EXPECT_EQ(ExpandFileIndex(QStringLiteral("($T)"), 0, 10), QStringLiteral("($T)"));
  EXPECT_EQ(ExpandFileIndex(QStringLiteral("($T)"), 11, 10), QStringLiteral("($T)"));

  EXPECT_EQ(SlideTextTransparency(100), 255);
  EXPECT_EQ(SlideTextTransparency(80), 204);
  EXPECT_EQ(SlideTextTransparency(50), 128); // 127.5 to the even neighbour
  EXPECT_EQ(SlideTextTransparency(0), 0);

  EXPECT_TRUE(SlideTextIsBlank({QString(), QStringLiteral("  \t")}));
  EXPECT_FALSE(SlideTextIsBlank({QString(), QStringLiteral(" x")}));
}

TEST(SlideText, BlankLineKeepsItsHeightAndLongLinesWrap) {
  const TSlideTextStyle S = Style();
  const QImage One = RenderSlideTextBlock({QStringLiteral("Abc")}, S, 600);
  const QImage Three = RenderSlideTextBlock({QStringLiteral("Abc"), QString(), QStringLiteral("Abc")}, S, 600);
  const int LineH = One.height() - 6;
  EXPECT_EQ(Three.height(), 3 * LineH + 2 * 3 + 6);
  // A long line wraps at the wrap width (100 at the least) and grows in height.
  const QString Long = QStringLiteral("word ").repeated(40).trimmed();
  const QImage Wrapped = RenderSlideTextBlock({Long}, S, 300);
  EXPECT_LE(Wrapped.width(), SlideTextWrapWidth(300, S.Position, S.X, S.Shadow) + 8);
  EXPECT_GT(Wrapped.height(), One.height() * 2);
}

TEST(SlideText, LayerHasRealAlphaForEveryColour) {
  // The old key colours stay visible as text or box colours.
  for (const TColor Key : {RGB(7, 77, 177), RGB(48, 50, 52), RGB(1, 11, 111)}) {
    SCOPED_TRACE(Key);
    TSlideTextStyle S = Style();
    S.Color = Key;
    auto Glyphs = MakeSlideTextLayer(RenderSlideTextBlock({QStringLiteral("HHHH")}, S, 400), S);
    ASSERT_TRUE(Glyphs);
    const int Visible = OpaqueCount(*Glyphs, 200);
    EXPECT_GT(Visible, 20);
    // Without a box only the glyphs show: most of the block is transparent.
    EXPECT_LT(Visible, Glyphs->GetWidth() * Glyphs->GetHeight() / 2);

    S.Background = true;
    S.BackgroundColor = Key;
    S.Color = clWhite;
    S.Round = false;
    auto Box = MakeSlideTextLayer(RenderSlideTextBlock({QStringLiteral("HHHH")}, S, 400), S);
    EXPECT_EQ(OpaqueCount(*Box, 254), Box->GetWidth() * Box->GetHeight());
    const TPxPixelBGR24 Corner = Box->GetPixelRGB24(0, 0);
    EXPECT_EQ(RGB(Corner.r, Corner.g, Corner.b), Key);
  }
}

TEST(SlideText, RoundCornersAndShadowMargin) {
  TSlideTextStyle S = Style();
  S.Background = true;
  S.Round = true;
  const QImage Block = RenderSlideTextBlock({QStringLiteral("Text")}, S, 400);
  auto Round = MakeSlideTextLayer(Block, S);
  ASSERT_TRUE(Round);
  EXPECT_EQ(Round->GetWidth(), Block.width());
  EXPECT_EQ(Round->GetAlpha(0, 0), 0);
  EXPECT_EQ(Round->GetAlpha(Round->GetWidth() / 2, 0), 255);

  // The shadow: 3 more pixels each way, and dark pixels below and right of the box.
  S.Shadow = true;
  S.Round = false;
  auto Shadowed = MakeSlideTextLayer(Block, S);
  EXPECT_EQ(Shadowed->GetWidth(), Block.width() + 3);
  EXPECT_EQ(Shadowed->GetHeight(), Block.height() + 3);
  const int X = Block.width() / 2, Y = Block.height();
  EXPECT_GT(Shadowed->GetAlpha(X, Y), 0);
  const TPxPixelBGR24 P = Shadowed->GetPixelRGB24(X, Y);
  EXPECT_LT(P.r + P.g + P.b, 60);
  EXPECT_EQ(MakeSlideTextLayer(QImage(), S), nullptr);
}
