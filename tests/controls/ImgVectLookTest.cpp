// TImgVect on the view: one object of each kind with shadows, compositing and anti-aliasing at
// 100 % and 300 %, saved as grab() images in the build folder (vector-look-*.png) to look at;
// partial repaints, zoom changes and many objects across one.
#include <algorithm>
#include <climits>
#include <numbers>
#include <tuple>

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>

#include "../imagecore/BandScope.h"
#include "ImgVectTestUtils.h"
#include "controls/ImgVect.h"
#include "imagecore/PxBitmap.h"

namespace {

using twtest::FillPlain;
using twtest::Settle;

void AddEachKind(TImgVect &V) {
  struct {
    TVectObjectKind Kind;
    TRect Box;
    TColor Pen;
  } const Objects[] = {{okLine, {20, 20, 140, 60}, clRed},          {okBox, {160, 20, 260, 80}, clNavy},
                       {okEllipse, {280, 20, 380, 90}, clGreen},    {okArc, {400, 20, 480, 100}, clPurple},
                       {okBitmap, {20, 110, 100, 190}, clBlack},    {okText, {120, 110, 260, 140}, clMaroon},
                       {okTextBox, {280, 110, 470, 200}, clBlack},  {okRuler, {20, 230, 240, 230}, clBlack},
                       {okPolyline, {260, 215, 380, 290}, clTeal},  {okAngle, {400, 220, 470, 290}, clBlue},
                       {okLineLabel, {20, 270, 200, 300}, clOlive}, {okBox, {140, 150, 240, 200}, clBlack}};
  for (const auto &O : Objects) {
    const int H = V.AddNewObject();
    V.SetObjectKind(H, O.Kind);
    TVectObject *R = V.Object(H);
    R->Left = O.Box.Left, R->Top = O.Box.Top, R->Right = O.Box.Right, R->Bottom = O.Box.Bottom;
    R->PenColor = O.Pen;
    R->PenWidth = 3;
    R->SoftShadow = TPxVSoftShadow{true, 3, 2, 2, 80};
    switch (O.Kind) {
    case okLine: R->EndStyle = 1; break;
    case okBox:
      R->BrushStyle = 0;
      R->BrushColor = clYellow;
      R->Transparency = 180;
      if (H > 10) { // the last one is a highlighter
        R->StyleOption = true;
        R->SoftShadow.Enabled = false;
      } else {
        R->Name = QStringLiteral("Round");
      }
      break;
    case okArc: R->ArcEnd = 1.5 * std::numbers::pi; break;
    case okText: V.SetObjectText(H, QStringLiteral("Text Ω")); break;
    case okTextBox:
      V.SetObjectText(H, QStringLiteral("A text box with a few words that wrap.\nSecond paragraph."));
      R->BrushStyle = 0;
      R->BrushColor = clWhite;
      R->PenWidth = 1;
      break;
    case okRuler: R->RulerType = 2; break;
    case okPolyline:
      R->Points = {{0, 0}, {30, 60}, {60, 10}, {90, 70}, {120, 5}};
      R->PointsBox = TRect(0, 0, 120, 70);
      break;
    case okAngle: R->AnglePoints[0] = {470, 290}, R->AnglePoints[1] = {400, 290}, R->AnglePoints[2] = {440, 220}; break;
    default: break;
    }
  }
  TPxBitmap Pic;
  Pic.Allocate(32, 32, pxRGB24);
  for (int Y = 0; Y < 32; ++Y)
    for (int X = 0; X < 32; ++X)
      *Pic.GetPixelRGB24Address(X, Y) = TPxPixelBGR24{uint8_t(X * 8), uint8_t(Y * 8), 128};
  V.SetObjectBitmap(4, &Pic);
}

// V shown W x H without scroll bars over a plain IW x IH image at Zoom.
void ShowOverPlain(TImgVect &V, int W, int H, int IW, int IH, double Zoom) {
  V.SetScrollBars(ivsbNone);
  V.resize(W, H);
  FillPlain(*V.PxBitmap(), IW, IH, 235, 240, 250);
  V.SetZoomDirect(Zoom);
  V.Update();
  V.show();
}

TEST(ImgVectLook, EachKindOnTheView) {
  for (double Zoom : {100.0, 300.0}) {
    TImgVect V;
    ShowOverPlain(V, 500, 320, 500, 320, Zoom);
    AddEachKind(V);
    V.SetAlphaRendering(true);
    V.SetObjAntialias(true);
    V.SelectObject(1);
    Settle();
    const QImage I = V.viewport()->grab().toImage();
    EXPECT_FALSE(I.isNull());
    // Something is drawn over the plain image.
    int Drawn = 0;
    for (int Y = 0; Y < I.height(); Y += 3)
      for (int X = 0; X < I.width(); X += 3)
        Drawn += I.pixel(X, Y) != qRgb(235, 240, 250);
    EXPECT_GT(Drawn, 200);
    I.save(QDir::current().filePath(QStringLiteral("vector-look-%1.png").arg(int(Zoom))));
  }
}

// A view of every kind, composited and anti-aliased, with object 1 selected.
struct TEachKindView {
  TImgVect V;
  TEachKindView(double Zoom) {
    ShowOverPlain(V, 500, 320, 500, 320, Zoom);
    AddEachKind(V);
    V.SetAlphaRendering(true);
    V.SetObjAntialias(true);
    V.SelectObject(1);
  }
  QImage Grab() {
    Settle();
    return V.viewport()->grab().toImage();
  }
  QImage GrabAll() {
    V.Invalidate();
    return Grab();
  }
};

TEST(ImgVectLook, PartialRepaintsAndZoomsDrawAsAWholeNewFrame) {
  TEachKindView S(100);
  const QImage First = S.Grab();
  // Moving objects composes again where they were and go: the selected box with its grips, the
  // line label, the picture near the highlighter and the text box that copies what lies under it.
  const std::tuple<int, int, int> Moves[] = {{1, 7, 3}, {10, 40, -25}, {1, -45, 30}, {4, 21, 0}, {6, -5, -6}};
  for (const auto &[H, DX, DY] : Moves) {
    S.V.SetObjectLeft(H, S.V.GetObjectLeft(H) + DX);
    S.V.SetObjectTop(H, S.V.GetObjectTop(H) + DY);
    const QImage Part = S.Grab();
    EXPECT_NE(Part, First) << H;
    EXPECT_EQ(Part, S.GrabAll()) << H;
  }
  const QImage Moved = S.Grab();
  S.V.SetZoomDirect(150);
  const QImage Zoomed = S.Grab();
  TEachKindView Fresh(150);
  for (const auto &[H, DX, DY] : Moves) {
    Fresh.V.SetObjectLeft(H, Fresh.V.GetObjectLeft(H) + DX);
    Fresh.V.SetObjectTop(H, Fresh.V.GetObjectTop(H) + DY);
  }
  Fresh.V.SetViewXY(S.V.ViewX(), S.V.ViewY());
  EXPECT_EQ(Zoomed, Fresh.GrabAll());
  S.V.SetZoomDirect(100);
  EXPECT_EQ(S.Grab(), Moved);
}

// The objects' images made on several threads give the frame made on one.
TEST(ImgVectLook, ObjectsMadeOnSeveralThreadsDrawTheSameFrame) {
  auto Frame = [](int Threads) {
    BandScope Scope(Threads, 64);
    TEachKindView S(150);
    return S.GrabAll();
  };
  EXPECT_EQ(Frame(4), Frame(1));
}

// Many objects after a zoom change: the first frame shows their older images scaled in place,
// the frame left at rest is the one a fresh view draws at that zoom.
struct TManyObjectsView {
  TImgVect V;
  explicit TManyObjectsView(double Zoom) {
    ShowOverPlain(V, 320, 240, 640, 480, Zoom);
    V.SetAlphaRendering(true);
    V.SetObjAntialias(true);
    const TVectObjectKind Kinds[] = {okEllipse, okBox, okLine, okPolyline};
    for (int I = 0; I < 96; ++I) {
      const int H = V.AddNewObject();
      V.SetObjectKind(H, Kinds[I % 4]);
      TVectObject *O = V.Object(H);
      O->Left = (I % 12) * 52 + 4;
      O->Top = (I / 12) * 58 + 4;
      O->Right = O->Left + 40;
      O->Bottom = O->Top + 46;
      O->PenWidth = 2 + I % 5;
      O->PenColor = TColor(0x2050A0 + I * 0x010203);
      O->SoftShadow = TPxVSoftShadow{true, 3, 2, 2, 80};
      if (O->Kind == okPolyline) {
        O->Points = {{0, 0}, {20, 30}, {40, 5}, {10, 46}};
        O->PointsBox = TRect(0, 0, 40, 46);
      }
    }
    V.Invalidate();
  }
  QImage Grab() {
    Settle();
    return V.viewport()->grab().toImage();
  }
  // Paints and events until the exact images are made.
  QImage Finished() {
    Settle();
    QElapsedTimer Clock;
    Clock.start();
    while (V.ObjectsPending() && Clock.elapsed() < 60000)
      QApplication::processEvents();
    EXPECT_FALSE(V.ObjectsPending());
    return Grab();
  }
};

TEST(ImgVectLook, ZoomOfManyObjectsEndsOnTheFreshFrame) {
  TManyObjectsView S(50);
  const QImage Before = S.Finished();
  S.V.SetZoomDirect(55);
  S.V.viewport()->repaint();
  ASSERT_TRUE(S.V.ObjectsPending());
  const QImage First = S.V.viewport()->grab().toImage();
  const QImage Exact = S.Finished();
  TManyObjectsView Fresh(55);
  EXPECT_EQ(Exact, Fresh.Finished());
  // The stand-ins lie where the objects go: each of their pixels is near one of the exact frame
  // (pen widths round apart).
  auto Apart = [](QRgb A, QRgb B) {
    return std::abs(qRed(A) - qRed(B)) + std::abs(qGreen(A) - qGreen(B)) + std::abs(qBlue(A) - qBlue(B));
  };
  int Off = 0;
  for (int Y = 1; Y + 1 < Exact.height(); ++Y)
    for (int X = 1; X + 1 < Exact.width(); ++X) {
      int Best = INT_MAX;
      for (int DY = -1; DY <= 1; ++DY)
        for (int DX = -1; DX <= 1; ++DX)
          Best = std::min(Best, Apart(First.pixel(X, Y), Exact.pixel(X + DX, Y + DY)));
      Off += Best > 96;
    }
  EXPECT_LT(Off, Exact.width() * Exact.height() / 100) << Off;
  S.V.SetZoomDirect(50);
  EXPECT_EQ(S.Finished(), Before);
}

} // namespace
