// TImgVect drawing: the measures behind it, both renderers on real pixels, and small goldens.
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "ImgVectTestUtils.h"
#include "controls/ImgVect.h"
#include "controls/ImgVectMath.h"
#include "imagecore/PxBitmap.h"

namespace {

using twtest::FillPlain;
using twtest::PixelOf;

// Sizes at zoom 2.5 are those at zoom 1 times 2.5 with the fraction dropped: width 12 gives 15,
// 47, 40 and then 37, 117, 100. Widths 4 and 5 share one size, and zero or negative widths count
// as 1.
TEST(ImgVectMeasures, ArrowheadSizes) {
  struct {
    int W;
    double Z;
    int H, C, N;
  } const Cases[] = {{1, 1, 3, 18, 15},  {2, 1, 4, 19, 16},  {3, 1, 6, 26, 22},   {4, 1, 8, 33, 26},
                     {5, 1, 8, 33, 26},  {12, 1, 15, 47, 40}, {1, 2.5, 7, 45, 37}, {2, 2.5, 10, 47, 40},
                     {3, 2.5, 15, 65, 55}, {4, 2.5, 20, 82, 65}, {5, 2.5, 20, 82, 65}, {12, 2.5, 37, 117, 100},
                     {0, 1, 3, 18, 15},  {-3, 2.5, 7, 45, 37}};
  for (const auto &C : Cases) {
    const TArrowhead A = ArrowheadSizes(C.W, C.Z);
    EXPECT_EQ(A.HalfWidth, C.H) << C.W << " " << C.Z;
    EXPECT_EQ(A.Corner, C.C) << C.W << " " << C.Z;
    EXPECT_EQ(A.Notch, C.N) << C.W << " " << C.Z;
  }
}

// The product is rounded, 3 x 0.5 giving 2, and is held at 1 or more, so 1 x 0.1 still draws. With
// Zoomed false the width passes through unchanged.
TEST(ImgVectMeasures, ZoomedPenWidths) {
  struct {
    int W;
    double Z;
    bool Zoomed;
    int Out;
  } const Cases[] = {{1, 0.5, true, 1}, {2, 3, true, 6}, {3, 0.5, true, 2}, {2, 1.5, true, 3},
                     {1, 0.1, true, 1}, {2, 3, false, 2}, {5, 1, true, 5}};
  for (const auto &C : Cases)
    EXPECT_EQ(ZoomedPenWidth(C.W, C.Z, C.Zoomed), C.Out) << C.W << " " << C.Z;
}

// The middle point is the vertex, and the angle runs counter-clockwise on the screen from the
// first arm to the last. Swapping the arms gives the rest of the full turn, 90 against 270 and 45
// against 315.
TEST(ImgVectMeasures, AnglesAndLengths) {
  EXPECT_NEAR(AngleAtVertex({0, 0}, {50, 0}, {50, 50}), 90, 1e-9);
  EXPECT_NEAR(AngleAtVertex({50, 50}, {50, 0}, {0, 0}), 270, 1e-9);
  EXPECT_EQ(FormatFixed(AngleAtVertex({0, 0}, {50, 0}, {50, 50}), 15, 2), QStringLiteral("90.00"));
  EXPECT_NEAR(AngleAtVertex({10, 10}, {0, 0}, {10, 0}), 45, 1e-9);
  EXPECT_NEAR(AngleAtVertex({10, 0}, {0, 0}, {10, 10}), 315, 1e-9);
  // Extents plus one: a 3-4-5 triangle of 2 x 3 pixel steps.
  EXPECT_DOUBLE_EQ(DimensionLength({0, 0}, {2, 3}, 1, 1), 5);
  // One and the same point still measures one pixel each way, here 2 by 3 units, hence the root of
  // 4 + 9.
  EXPECT_DOUBLE_EQ(DimensionLength({9, 9}, {9, 9}, 2, 3), std::sqrt(13.0));
  EXPECT_EQ(FormatFixed(2.0 / 3, 15, 3), QStringLiteral("0.667"));
  // The measure hint's area: a 10 x 10 square, and two polygons.
  const std::vector<TPoint> Square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_DOUBLE_EQ(PolygonsArea(Square, 1, 1), 100);
  std::vector<TPoint> Two = Square;
  // The separator's x splits the list into two polygons. The triangle adds 2 to the square's 100,
  // and the scales 0.5 and 2 multiply to 1, giving 102.
  Two.push_back({PxPolygonSeparator, 0});
  Two.insert(Two.end(), {{20, 20}, {22, 20}, {22, 22}});
  EXPECT_DOUBLE_EQ(PolygonsArea(Two, 0.5, 2), 102);
  // The last argument closes the outline: four sides of 10 with it, three without.
  EXPECT_DOUBLE_EQ(PolygonsLength(Square, 1, 1, true), 40);
  EXPECT_DOUBLE_EQ(PolygonsLength(Square, 1, 1, false), 30);
}

// A layer view whose objects are drawn into a W x H bitmap of one colour.
struct TCanvasFixture {
  TImgVect V;
  TPxBitmap B;
  TCanvasFixture(int W, int H, uint8_t Grey = 255) { FillPlain(B, W, H, Grey, Grey, Grey); }
  // The fields are written straight into the record. Returns the handle that the setters take;
  // what isn't set here keeps the object's defaults.
  int Add(TVectObjectKind Kind, int L, int T, int R, int Bo) {
    const int H = V.AddNewObject();
    V.SetObjectKind(H, Kind);
    TVectObject *O = V.Object(H);
    O->Left = L, O->Top = T, O->Right = R, O->Bottom = Bo;
    O->PenColor = clBlack;
    return H;
  }
  // Draws onto what the bitmap already holds, without clearing it, so a second call paints the
  // objects over the first result.
  void Draw(bool AntiAlias = false) { V.DrawObjectsToBitmap(&B, AntiAlias); }
  QImage Image() {
    QImage I(B.GetWidth(), B.GetHeight(), QImage::Format_RGB32);
    for (int Y = 0; Y < B.GetHeight(); ++Y)
      for (int X = 0; X < B.GetWidth(); ++X)
        I.setPixel(X, Y, PixelOf(B, X, Y));
    return I;
  }
  // Pixels of an RGB32 image read back with full alpha, so the colour asked for gets it too before
  // comparing.
  int CountNot(QRgb C) {
    const QImage I = Image();
    int N = 0;
    for (int Y = 0; Y < I.height(); ++Y)
      for (int X = 0; X < I.width(); ++X)
        N += I.pixel(X, Y) != (C | 0xFF000000u);
    return N;
  }
};

// Compares with tests/data/vector/Name.png exactly; TW_UPDATE_GOLDENS writes it instead.
void ExpectGolden(const QImage &I, const char *Name) {
  // A failed ASSERT leaves this helper but not the calling test, which runs on.
  const QString Path = QDir(qEnvironmentVariable("TW_TEST_DATA_DIR")).filePath(QStringLiteral("vector/%1.png").arg(Name));
  if (!qEnvironmentVariableIsEmpty("TW_UPDATE_GOLDENS")) {
    ASSERT_TRUE(I.save(Path));
    return;
  }
  const QImage G(Path);
  ASSERT_FALSE(G.isNull()) << Path.toStdString();
  // A loaded PNG may come in another pixel format, and QImage counts images of different formats
  // as unequal, so the golden is converted first.
  EXPECT_EQ(G.convertToFormat(QImage::Format_RGB32), I) << Name;
}

TEST(ImgVectDraw, InvisibleObjectsDrawNothing) {
  for (bool Compositing : {false, true}) {
    TCanvasFixture F(40, 40);
    F.V.SetAlphaRendering(Compositing);
    for (TVectObjectKind K : {okLine, okBox, okEllipse, okArc, okBitmap, okRuler, okAngle}) {
      const int H = F.Add(K, 5, 5, 30, 30);
      // Only the visible flag is taken away. With brush style 0 the shapes that have an inside
      // would be filled, so one drawn by mistake shows up clearly in the count.
      F.V.Object(H)->Options = voAll & ~voVisible;
      F.V.Object(H)->BrushStyle = 0;
    }
    F.Draw();
    EXPECT_EQ(F.CountNot(qRgb(255, 255, 255)), 0) << Compositing;
  }
}

TEST(ImgVectDraw, HighlighterAndsItsColour) {
  TCanvasFixture F(20, 10);
  for (int Y = 0; Y < 10; ++Y)
    for (int X = 10; X < 20; ++X)
      *F.B.GetPixelRGB24Address(X, Y) = TPxPixelBGR24{0, 0, 0};
  // The box spans both halves. Yellow ANDed with white gives yellow and with black gives black,
  // whereas a plain fill would turn (15, 5) yellow.
  const int H = F.Add(okBox, 2, 2, 17, 7);
  F.V.SetObjectStyleOption(H, true);
  F.V.SetObjectBrushColor(H, clYellow);
  F.V.SetObjectPenWidth(H, 5);
  F.Draw();
  EXPECT_EQ(PixelOf(F.B, 5, 5), qRgb(255, 255, 0));
  EXPECT_EQ(PixelOf(F.B, 15, 5), qRgb(0, 0, 0));
  EXPECT_EQ(PixelOf(F.B, 1, 1), qRgb(255, 255, 255));
  // A highlighter reports pen width 1 in spite of the 5 set above, and (1, 1) just outside the box
  // stays white.
  EXPECT_EQ(F.V.GetObjectPenWidth(H), 1);
}

TEST(ImgVectDraw, ArrowheadOnlyOnDistinctPoints) {
  TCanvasFixture F(80, 40);
  const int H = F.Add(okLine, 5, 20, 70, 20);
  F.V.SetObjectPenWidth(H, 3);
  F.V.SetObjectEndStyle(H, 1);
  F.Draw();
  // Corners 26 back from the tip and 6 to either side; the notch 22 back.
  EXPECT_EQ(PixelOf(F.B, 70 - 24, 20 - 5), qRgb(0, 0, 0));
  EXPECT_EQ(PixelOf(F.B, 70 - 24, 20 + 5), qRgb(0, 0, 0));
  EXPECT_EQ(PixelOf(F.B, 70 - 24, 20 - 9), qRgb(255, 255, 255));
  // The head narrows towards its tip: 10 back it reaches 6 x 10 / 26, about 2.3 to either side, so
  // 5 off the line is bare. At 24 back it reaches about 5.5, which takes in 5 but not 9.
  EXPECT_EQ(PixelOf(F.B, 70 - 10, 20 - 5), qRgb(255, 255, 255));

  TCanvasFixture Z(40, 40);
  const int L = Z.Add(okLine, 20, 20, 20, 20);
  Z.V.SetObjectEndStyle(L, 1);
  Z.Draw();
  EXPECT_LE(Z.CountNot(qRgb(255, 255, 255)), 2); // a dot, no head
  // The line is still in the view, so the next Draw repeats its dot and adds the ruler of no
  // length at another place. Both together may mark two pixels at most.
  Z.Add(okRuler, 10, 10, 10, 10);
  Z.Draw();
  EXPECT_LE(Z.CountNot(qRgb(255, 255, 255)), 2);
}

TEST(ImgVectDraw, TransparencyInBothRenderers) {
  for (bool Compositing : {false, true}) {
    TCanvasFixture F(24, 16, 0);
    const int H = F.Add(okBox, 4, 4, 19, 11);
    F.V.SetObjectBrushStyle(H, bsSolid);
    F.V.SetObjectBrushColor(H, clWhite);
    F.V.SetObjectPenColor(H, clWhite);
    F.V.SetObjectTransparency(H, 128);
    F.V.SetAlphaRendering(Compositing);
    F.Draw();
    // White at 128 of 255 over black comes to about 128 when composited. The plain renderer leaves
    // the transparency out and gives full white.
    const int Inside = qRed(PixelOf(F.B, 10, 8));
    if (Compositing)
      EXPECT_NEAR(Inside, 128, 2);
    else
      EXPECT_EQ(Inside, 255);
    ExpectGolden(F.Image(), Compositing ? "transparency-128-composited" : "transparency-128-plain");
  }
}

TEST(ImgVectDraw, ShadowAndAntialiasedEllipse) {
  TCanvasFixture S(48, 40);
  const int H = S.Add(okBox, 8, 8, 31, 23);
  S.V.SetObjectBrushStyle(H, bsSolid);
  S.V.SetObjectBrushColor(H, clBlue);
  *S.V.GetObjectSoftShadow(H) = TPxVSoftShadow{true, 3, 4, 4, 80};
  S.V.SetAlphaRendering(true);
  S.Draw();
  // (34, 27) lies 3 right of and 4 below the box, so any darkening there comes from the shadow.
  // The opposite side at (4, 4) must stay white.
  EXPECT_LT(qRed(PixelOf(S.B, 34, 27)), 255); // the shadow below right
  EXPECT_EQ(PixelOf(S.B, 4, 4), qRgb(255, 255, 255));
  ExpectGolden(S.Image(), "shadow-box");

  TCanvasFixture E(40, 32);
  const int Ell = E.Add(okEllipse, 4, 4, 35, 27);
  E.V.SetObjectPenWidth(Ell, 2);
  E.V.SetAlphaRendering(true);
  E.Draw(true);
  // Grey levels between black and white along the curve.
  int Grey = 0;
  const QImage I = E.Image();
  // A hard-edged black curve on white would count nothing here, so more than 20 in-between pixels
  // show that the edge is smoothed.
  for (int X = 0; X < I.width(); ++X)
    for (int Y = 0; Y < I.height(); ++Y)
      Grey += qRed(I.pixel(X, Y)) > 20 && qRed(I.pixel(X, Y)) < 235;
  EXPECT_GT(Grey, 20);
  ExpectGolden(I, "ellipse-antialiased");
}

TEST(ImgVectDraw, ArcRunsCounterClockwise) {
  TCanvasFixture F(50, 50);
  const int H = F.Add(okArc, 5, 5, 44, 44);
  F.V.Object(H)->ArcStart = 0;
  // Half pi stands for 6 o'clock, as y grows downwards, yet the curve is drawn the other way round
  // and covers three quarters of the circle.
  F.V.Object(H)->ArcEnd = std::numbers::pi / 2;
  F.Draw();
  // From 3 o'clock over the top and the left to 6 o'clock: the lower right quarter stays empty.
  auto InkNear = [&](int X, int Y) {
    // The 5 x 5 window forgives a curve that runs up to two pixels off the probe.
    for (int DY = -2; DY <= 2; ++DY)
      for (int DX = -2; DX <= 2; ++DX)
        if (qRed(PixelOf(F.B, X + DX, Y + DY)) < 128)
          return true;
    return false;
  };
  EXPECT_TRUE(InkNear(25, 5));   // top
  EXPECT_TRUE(InkNear(5, 25));   // left
  // This point lies on the full circle, of centre 24.5 and radius 19.5, so only the arc's
  // direction keeps it empty.
  EXPECT_FALSE(InkNear(39, 39)); // lower right
  ExpectGolden(F.Image(), "arc-direction");
}

TEST(ImgVectDraw, GraduatedRulerTicks) {
  TCanvasFixture F(160, 60);
  const int H = F.Add(okRuler, 10, 40, 150, 40);
  F.V.Object(H)->RulerType = 0;
  F.V.Object(H)->RulerUnit = pxuMILLIMETERS;
  F.V.SetDpi(254, 254); // one millimetre is ten pixels, a tick every pixel
  F.Draw();
  // Ticks of half-length 6, every fifth 8 and every tenth 12 across the line.
  EXPECT_EQ(qRed(PixelOf(F.B, 11, 40 - 6)), 0);
  EXPECT_EQ(qRed(PixelOf(F.B, 11, 40 - 7)), 255);
  // Ticks are counted from the line's start at x 10, so x 15 is the fifth and x 20 the tenth.
  EXPECT_EQ(qRed(PixelOf(F.B, 15, 40 - 8)), 0);
  EXPECT_EQ(qRed(PixelOf(F.B, 20, 40 - 12)), 0);
}

TEST(ImgVectDraw, GreyBitmapKeepsItsFormat) {
  TCanvasFixture F(30, 30);
  F.Add(okLine, 0, 15, 29, 15);
  TPxBitmap G;
  G.Allocate(30, 30, px8Gray);
  G.Fill(255);
  // The target here is the test's own grey bitmap, not the fixture's. The format must survive both
  // the plain and the antialiased drawing.
  F.V.DrawObjectsToBitmap(&G, false);
  EXPECT_EQ(G.GetPixelFormat(), px8Gray);
  EXPECT_EQ(G.GetPixel8(10, 15), 0);
  EXPECT_EQ(G.GetPixel8(10, 5), 255);
  F.V.DrawObjectsToBitmap(&G, true);
  EXPECT_EQ(G.GetPixelFormat(), px8Gray);
}

// The view keeps composited objects between paints: a change of the record or of the zoom
// draws them anew.
bool Near(QRgb A, QRgb B) {
  // Two levels per channel leave room for rounding in the compositing; alpha is not compared.
  return std::abs(qRed(A) - qRed(B)) <= 2 && std::abs(qGreen(A) - qGreen(B)) <= 2 && std::abs(qBlue(A) - qBlue(B)) <= 2;
}

TEST(ImgVectDraw, ViewFollowsChangedObjects) {
  twtest::TShownVect S(120, 80, 120, 80);
  S.View.SetAlphaRendering(true);
  const int H = S.View.AddNewObject();
  S.View.SetObjectKind(H, okBox);
  TVectObject *O = S.View.Object(H);
  O->Left = 10, O->Top = 10, O->Right = 40, O->Bottom = 40;
  O->BrushStyle = 0;
  O->BrushColor = clRed;
  O->PenColor = clRed;
  // The fields above were written directly, past the setters, so the view is told to repaint. The
  // setter calls below are followed by no such call and must show by themselves.
  S.View.Invalidate();
  EXPECT_TRUE(Near(S.Grab().pixel(25, 25), qRgb(255, 0, 0)));
  // Setting the left edge moves the whole box and keeps its width of 30, from 10..40 to 60..90.
  // The old inside at x 25 must be bare again and x 75 filled.
  S.View.SetObjectLeft(H, 60);
  QImage I = S.Grab();
  EXPECT_TRUE(Near(I.pixel(25, 25), qRgb(255, 255, 255)));
  EXPECT_TRUE(Near(I.pixel(75, 25), qRgb(255, 0, 0)));
  S.View.SetObjectBrushColor(H, clBlue);
  EXPECT_TRUE(Near(S.Grab().pixel(75, 25), qRgb(0, 0, 255)));
  S.View.SetZoomDirect(50);
  I = S.Grab();
  // The zoom moves the picture's points on the screen, so the probe is converted from bitmap to
  // screen coordinates.
  EXPECT_TRUE(Near(I.pixel(S.View.BmpToScrX(75), S.View.BmpToScrY(25)), qRgb(0, 0, 255)));
}

} // namespace
