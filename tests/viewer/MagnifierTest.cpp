// The magnifier's scale and lens block, its source image, its painting and its settings
// submenu; the navigator panel's buttons, wheel and link.

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

#include "ViewerFixture.h"
#include "viewer/Viewer.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "imagecore/PxBitmap.h"
#include "viewer/FullScreenWindow.h"
#include "viewer/MagnifierLens.h"
#include "viewer/ZoomLadder.h"
#include "viewer/ViewerInput.h"
#include "viewer/FullScreenRoom.h"

using namespace viewertest;

namespace {

class MagnifierTest : public TViewerTest {
protected:
  void StartViewer() {
    Start();
    Win->resize(900, 700);
    Win->show();
    Fr->BntTree->click();
  }
  // The pointer moved over the view to At, no button held.
  void MovePointer(QPoint At) {
    QWidget *Port = Fr->Img.viewport();
    QMouseEvent Move(QEvent::MouseMove, At, Port->mapToGlobal(At), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(Port, &Move);
  }
  // Full screen with the navigator rolled out: the pointer at the bottom-left edge brings the
  // control panel, the navigator above it, linked to Img.
  void OpenNavigator() {
    Settings().UseTWNavigator = true;
    Fr->Rooms().Full().ToggleFullScreen();
    ASSERT_TRUE(Fr->IsFullScreen());
    MovePointer(QPoint(10, Fr->Img.viewport()->height() - 1));
    ASSERT_TRUE(Fr->Rooms().Full().FullScreenWindow()->ControlPanelOut());
    ASSERT_TRUE(Fr->Rooms().ViewInput().NavigatorPanelInner()->isVisible());
    ASSERT_EQ(Fr->NavImg.Tag, 1);
  }
  // The pointer back in the middle: the panels go, the navigator is unlinked.
  void CloseNavigator() {
    MovePointer(Fr->Img.viewport()->rect().center());
    EXPECT_FALSE(Fr->Rooms().Full().FullScreenWindow()->ControlPanelOut());
  }
  // A W x H image in Img: grey 128, with the left half fully transparent when Alpha is set.
  void ShowMade(int W, int H, bool Alpha) {
    TPxBitmap *B = Fr->Img.PxBitmap();
    B->Allocate(W, H, pxRGB24);
    for (int Y = 0; Y < H; ++Y)
      for (int X = 0; X < W; ++X)
        *B->GetPixelRGB24Address(X, Y) = TPxPixelBGR24{128, 128, 128};
    if (Alpha)
      for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W / 2; ++X)
          B->SetAlpha(X, Y, 0);
    Fr->Img.Update();
    Fr->InvalidateMagnifierSource();
    Fr->ZoomBestFit(true);
  }
};

} // namespace

TEST(MagnifierLens, Scale) {
  struct TCase {
    int W, H;
    double Factor, Zoom, Scale;
  } const Cases[] = {
      {2000, 1600, 3.0, 100, 1.5}, {2000, 1600, 3.0, 50, 1.0},  {1000, 1000, 3.0, 10, 3.0},
      {3000, 2000, 2.0, 100, 1.0}, {1000, 1000, 1.0, 100, 1.0}, {1000, 1000, 1.5, 66.67, 1.5},
      {1000, 1000, 1.5, 66, 1.0},  {1999, 1500, 2.5, 100, 2.5},
  };
  for (const TCase &C : Cases)
    EXPECT_DOUBLE_EQ(MagnifierScale(C.W, C.H, C.Factor, C.Zoom), C.Scale) << C.W << "x" << C.H << " " << C.Zoom;
}

TEST(MagnifierLens, BlockAtTheEdges) {
  struct TCase {
    const char *What;
    double S;
    int Box, B, Image;
    bool Full;
    double F;
    int Src, Dst, Len;
  } const Cases[] = {
      {"centre", 2, 100, 200, 400, false, 0.5, 350, 0, 100},
      {"fixed lens at the left edge", 2, 100, 10, 400, false, 0.5, 0, 30, 100},
      {"fixed lens at the right edge", 2, 100, 395, 400, false, 0.5, 740, 0, 60},
      {"full view, pointer at the right edge", 2, 300, 399, 400, true, 1.0, 498, 0, 300},
      {"full view, widened to stay full", 2, 300, 399, 400, true, 0.9, 500, 0, 300},
      {"full view, scaled image narrower than the view", 2, 300, 50, 100, true, 0.5, 0, 50, 200},
      {"full view, narrow image pushed right is pulled back", 1, 300, 10, 100, true, 0.9, 0, 200, 100},
  };
  for (const TCase &C : Cases) {
    const TLensBlock L = MagnifierLensBlock(C.S, C.Box, C.Box, C.B, C.B, C.Image, C.Image, C.Full, C.F, C.F);
    EXPECT_EQ(L.SrcX, C.Src) << C.What;
    EXPECT_EQ(L.DstX, C.Dst) << C.What;
    EXPECT_EQ(L.Width, C.Len) << C.What;
    EXPECT_EQ(L.SrcY, L.SrcX) << C.What;
    EXPECT_EQ(L.Height, L.Width) << C.What;
  }
}

TEST_F(MagnifierTest, SourceIsBuiltOnlyWhenTheLensNeedsIt) {
  StartViewer();
  Fr->Rooms().ViewInput().SetMagnifierFactor(1.0);
  ShowMade(300, 200, false);
  Fr->UpdateMagnifierSource(true);
  EXPECT_TRUE(Fr->Rooms().ViewInput().MagnifierSourceValid());
  EXPECT_TRUE(Fr->Rooms().ViewInput().MagnifierSource()->IsEmpty()); // the lens copies from the view's bitmap

  Fr->Rooms().ViewInput().SetMagnifierZoom(2.5);
  EXPECT_EQ(Fr->Rooms().ViewInput().MagnifierSource()->GetWidth(), 750);
  EXPECT_EQ(Fr->Rooms().ViewInput().MagnifierSource()->GetHeight(), 500);
  // Without force nothing is rebuilt while the source is valid.
  Fr->Rooms().ViewInput().SetMagnifierFactor(2.0);
  Fr->UpdateMagnifierSource(false);
  EXPECT_EQ(Fr->Rooms().ViewInput().MagnifierSource()->GetWidth(), 750);
  Fr->InvalidateMagnifierSource();
  Fr->UpdateMagnifierSource(false);
  EXPECT_EQ(Fr->Rooms().ViewInput().MagnifierSource()->GetWidth(), 600);
}

TEST_F(MagnifierTest, TransparentPartsShowTheViewBackground) {
  StartViewer();
  Fr->Img.SetBackground(0x0000FF); // red
  Fr->Rooms().ViewInput().SetMagnifierFactor(1.0);
  ShowMade(300, 200, true);
  Fr->UpdateMagnifierSource(true);
  ASSERT_FALSE(Fr->Rooms().ViewInput().MagnifierSource()->IsEmpty()); // factor 1 with alpha builds the source
  EXPECT_FALSE(Fr->Rooms().ViewInput().MagnifierSource()->HasAlphaChannel());
  const TPxPixelBGR24 Left = Fr->Rooms().ViewInput().MagnifierSource()->GetPixelRGB24(10, 10);
  const TPxPixelBGR24 Right = Fr->Rooms().ViewInput().MagnifierSource()->GetPixelRGB24(290, 10);
  EXPECT_EQ(Left.r, 255);
  EXPECT_EQ(Left.g, 0);
  EXPECT_EQ(Right.r, 128);

  // The lens over the left half paints the background; the fixed lens fills with MagnifierBKColor.
  Settings().MagnifierBKColor = 0x00FF00;
  Fr->Rooms().ViewInput().SetMagnifierSize(100);
  // The lens opens where the picture is pressed and follows the held pointer.
  QWidget *Port = Fr->Img.viewport();
  const QPoint At(Fr->Img.BmpToScrX(60), Fr->Img.BmpToScrY(100));
  QTest::mousePress(Port, Qt::LeftButton, {}, At);
  ASSERT_TRUE(Fr->Rooms().ViewInput().MagnifierShown());
  EXPECT_EQ(Fr->Rooms().ViewInput().PaintPanel()->size(), QSize(100, 100));
  QImage Lens = Fr->Rooms().ViewInput().PaintBox()->grab().toImage();
  EXPECT_EQ(Lens.pixelColor(50, 50), QColor(255, 0, 0));
  // Near the top-left corner the block does not reach the lens's corner: background fill there.
  const QPoint Corner(Fr->Img.BmpToScrX(2), Fr->Img.BmpToScrY(2));
  QTest::mouseMove(Port, Corner);
  ASSERT_EQ(Fr->Rooms().ViewInput().MagnifierPos(), Corner);
  Lens = Fr->Rooms().ViewInput().PaintBox()->grab().toImage();
  EXPECT_EQ(Lens.pixelColor(5, 5), QColor(0, 255, 0));
  EXPECT_EQ(Lens.pixelColor(90, 90), QColor(255, 0, 0));
  QTest::mouseRelease(Port, Qt::LeftButton, {}, Corner);
}

TEST_F(MagnifierTest, SubmenuTicksAndItems) {
  StartViewer();
  QMenu *Menu = Win->SubMenu("MagnifierSettings1");
  ASSERT_NE(Menu, nullptr);
  auto Click = [&](int Index) {
    QAction *A = Menu->actions().at(Index);
    Fr->Rooms().ViewInput().MagnifierMenuClick(A);
  };
  Click(1);  // Round Rectangle
  Click(5);  // 1.5 : 1
  Click(18); // 650 x 650
  EXPECT_EQ(Settings().MagnifierShape, 1);
  EXPECT_DOUBLE_EQ(Fr->Rooms().ViewInput().MagnifierFactor(), 1.5);
  EXPECT_EQ(Fr->Rooms().ViewInput().MagnifierSizePx(), 650);
  Fr->Rooms().ViewInput().Magnifier1Click();
  QStringList Ticked;
  for (QAction *A : Menu->actions())
    if (A->isChecked())
      Ticked << A->text();
  EXPECT_EQ(Ticked, (QStringList{"Round Rectangle", "1.5 : 1", "650 x 650"}));
  Click(19);
  EXPECT_EQ(Fr->Rooms().ViewInput().MagnifierSizePx(), 0);
  Fr->Rooms().ViewInput().Magnifier1Click();
  EXPECT_TRUE(Menu->actions().at(19)->isChecked());
  EXPECT_FALSE(Menu->actions().at(18)->isChecked());

  // A submenu of another length keeps its ticks.
  QAction *Extra = Menu->addAction("Extra");
  Click(18);
  Fr->Rooms().ViewInput().Magnifier1Click();
  EXPECT_TRUE(Menu->actions().at(19)->isChecked());
  Menu->removeAction(Extra);
}

TEST_F(MagnifierTest, NavigatorButtonsWheelAndDrag) {
  StartViewer();
  MakeImage(Dir.file("a.png"), 1600, 1200);
  Show(Dir.file("a.png"));
  OpenNavigator();
  // The four buttons sit around the panel's middle.
  const int A = Fr->Rooms().ViewInput().NavigatorPanelInner()->width() / 2;
  EXPECT_EQ(Fr->Rooms().ViewInput().BntNav(0)->x(), A - 87);
  EXPECT_EQ(Fr->Rooms().ViewInput().BntNav(1)->x(), A - 42);
  EXPECT_EQ(Fr->Rooms().ViewInput().BntNav(2)->x(), A + 4);
  EXPECT_EQ(Fr->Rooms().ViewInput().BntNav(3)->x(), A + 49);
  EXPECT_EQ(Fr->Rooms().ViewInput().BntNav(0)->text(), "Fit");
  EXPECT_EQ(Fr->Rooms().ViewInput().BntNav(0)->toolTip(), "Best Fit");
  const double Fit = Fr->GetOpenZoom(&Fr->Img);
  EXPECT_EQ(Fr->Rooms().ViewInput().NavigatorFile(), Dir.file("a.png"));

  // The wheel over the navigator zooms even when the wheel setting browses.
  ASSERT_EQ(Settings().MouseWheelFunction, 0);
  QWheelEvent Up(QPointF(20, 20), Fr->NavImg.viewport()->mapToGlobal(QPointF(20, 20)), {}, QPoint(0, 120),
                 Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(Fr->NavImg.viewport(), &Up);
  EXPECT_EQ(Fr->Img.Zoom(), zoomladder::NextZoomInLevel(Fit, Fit));

  Fr->Rooms().ViewInput().BntNav(3)->click();
  EXPECT_EQ(Fr->Img.Zoom(), 300);
  Fr->Img.SetViewXY(0, 0);
  // A drag in the linked navigator scrolls Img.
  QWidget *Port = Fr->NavImg.viewport();
  const QPoint From(Fr->NavImg.BmpToScrX(100), Fr->NavImg.BmpToScrY(100));
  QTest::mousePress(Port, Qt::LeftButton, {}, From);
  QTest::mouseMove(Port, From + QPoint(30, 20));
  QTest::mouseRelease(Port, Qt::LeftButton, {}, From + QPoint(30, 20));
  EXPECT_GT(Fr->Img.ViewX(), 0);
  EXPECT_GT(Fr->Img.ViewY(), 0);
  Fr->Rooms().ViewInput().BntNav(0)->click();
  EXPECT_DOUBLE_EQ(Fr->Img.Zoom(), Fit);

  CloseNavigator();
  EXPECT_EQ(Fr->NavImg.Tag, 0);
  EXPECT_EQ(Fr->Img.Navigator(), nullptr);
}

TEST_F(MagnifierTest, LinkedNavigatorFramesWhatA400PercentViewShows) {
  StartViewer();
  MakeImage(Dir.file("a.png"), 1600, 1200);
  Show(Dir.file("a.png"));
  OpenNavigator();
  Fr->Rooms().View().ZoomTo(400, false);
  ASSERT_EQ(Fr->Img.Zoom(), 400);
  Fr->Img.SetViewXY(2400, 1800);
  QApplication::processEvents();
  const QImage G = Fr->Rooms().ViewInput().NavigatorPanelInner()->grab().toImage();
  // Set TW_SHOT_DIR to keep the navigator's picture.
  if (qEnvironmentVariableIsSet("TW_SHOT_DIR"))
    G.save(qEnvironmentVariable("TW_SHOT_DIR") + QStringLiteral("/navigator-400.png"));

  // The navigator shows the whole image; the red frame lies on the part Img shows at its present
  // size (the window's layout resized Img after the link).
  TImgView &Nav = Fr->NavImg, &Img = Fr->Img;
  const QPoint Origin = Nav.viewport()->mapTo(Fr->Rooms().ViewInput().NavigatorPanelInner(), QPoint(0, 0));
  const int L = Nav.BmpToScrX(Img.ScrToBmpX(0)), R = Nav.BmpToScrX(Img.ScrToBmpX(Img.ClientWidth()));
  const int T = Nav.BmpToScrY(Img.ScrToBmpY(0)), B = Nav.BmpToScrY(Img.ScrToBmpY(Img.ClientHeight()));
  ASSERT_GT(R - L, 4);
  ASSERT_GT(B - T, 4);
  EXPECT_GT(L, Nav.BmpToScrX(0));
  EXPECT_LT(R, Nav.BmpToScrX(1600));
  auto RedNear = [&](int X, int Y) {
    for (int D = -1; D <= 1; ++D)
      if (G.pixel(Origin + QPoint(X + D, Y)) == qRgb(255, 0, 0) ||
          G.pixel(Origin + QPoint(X, Y + D)) == qRgb(255, 0, 0))
        return true;
    return false;
  };
  EXPECT_TRUE(RedNear(L, (T + B) / 2));
  EXPECT_TRUE(RedNear(R - 1, (T + B) / 2));
  EXPECT_TRUE(RedNear((L + R) / 2, T));
  EXPECT_TRUE(RedNear((L + R) / 2, B - 1));
  EXPECT_FALSE(RedNear((L + R) / 2, (T + B) / 2));
  EXPECT_FALSE(RedNear(L - 6, (T + B) / 2));
}
