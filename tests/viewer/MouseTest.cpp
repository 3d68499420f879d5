// The viewer's mouse: click to browse, panning, the lens between press and release, the pop-up
// menus, cursors, hot edges and the wheel.

#include <QApplication>
#include <QMenu>
#include <QTest>

#include <QToolButton>

#include "ViewerFixture.h"
#include "viewer/Viewer.h"
#include "editing/Editing.h"
#include "app/MainWin.h"
#include "viewer/FullScreenWindow.h"
#include "settings/ProgramSettings.h"
#include "controls/FileListModel.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/Events.h"
#include "viewer/ViewerInput.h"
#include "viewer/FullScreenRoom.h"
#include "viewer/InfoPanel.h"

using namespace viewertest;

namespace {

// Drives the viewer with simulated mouse input on 1600 x 1200 images and checks what follows: the
// file shown, the view's position, the lens, the panels and the cursor number. Each test begins
// with StartViewer, which opens a folder on the middle one of three files, so that a step either
// way has a target. Some tests send real press, move and release events to the viewport; others
// call the ViewInput() handlers directly with chosen coordinates. State carries over from step to
// step within a test, so the order of its steps matters.
class MouseTest : public TViewerTest {
protected:
  void StartViewer(const std::function<void(TProgramSettings &)> &Adjust = {}) {
    Start(Adjust);
    Win->resize(900, 700);
    Win->show();
    for (const char *Name : {"a.png", "b.png", "c.png"})
      MakeImage(Dir.file(Name), 1600, 1200);
    OpenFolder();
    Fr->BntTree->click();
    Fr->Rooms().View().SelectAndShowFile(Dir.file("b.png"));
    ASSERT_EQ(Fr->GetCurrentFile(), Dir.file("b.png"));
    QApplication::setActiveWindow(Win.get());
    Fr->Img.setFocus();
    // Stands in for showing a menu: the name is recorded and the call returns at once, so a right
    // click never waits for a choice.
    Fr->PopupMenuRunner = [this](QMenu *Menu, const QPoint &) { Popped << Menu->objectName(); };
    Fit = Fr->GetOpenZoom(&Fr->Img);
    // The lens and cursor tests need an image larger than the view, so that fitting reduces it;
    // the wheel test measures its zoom against Fit.
    ASSERT_LT(Fit, 100);
  }
  // QTest delivers to exactly the widget it is given, so events go to the viewport and positions
  // are in its coordinates.
  QWidget *Port() { return Fr->Img.viewport(); }
  QPoint Centre() { return QPoint(Fr->Img.ClientWidth() / 2, Fr->Img.ClientHeight() / 2); }
  QStringList Popped;
  double Fit = 0;
};

} // namespace

TEST_F(MouseTest, ClickToBrowseWhenFittedDragWhenZoomed) {
  StartViewer([](TProgramSettings &S) {
    S.LeftRightForNextPrev = true;
    S.LeftForNext = true;
  });
  QTest::mouseClick(Port(), Qt::LeftButton, {}, Centre());
  EXPECT_EQ(Fr->GetCurrentFile(), Dir.file("c.png"));
  QTest::mouseClick(Port(), Qt::RightButton, {}, Centre());
  EXPECT_EQ(Fr->GetCurrentFile(), Dir.file("b.png"));
  // With right click set to browse, the same button must not open a menu as well.
  EXPECT_TRUE(Popped.isEmpty());

  // Zoomed in: a drag pans and does not browse; a release within 6 pixels browses.
  Fr->Rooms().View().ZoomTo(300, false);
  const int X0 = Fr->Img.ViewX();
  QTest::mousePress(Port(), Qt::LeftButton, {}, Centre());
  QTest::mouseMove(Port(), Centre() + QPoint(-40, 0));
  QTest::mouseRelease(Port(), Qt::LeftButton, {}, Centre() + QPoint(-40, 0));
  // The picture follows the pointer: dragging 40 pixels to the left moves the view's origin 40 to
  // the right.
  EXPECT_EQ(Fr->Img.ViewX(), X0 + 40);
  EXPECT_EQ(Fr->GetCurrentFile(), Dir.file("b.png"));
  QTest::mousePress(Port(), Qt::LeftButton, {}, Centre());
  // An offset of (3, 4) is 5 pixels long, so it still counts as a click.
  QTest::mouseRelease(Port(), Qt::LeftButton, {}, Centre() + QPoint(3, 4));
  EXPECT_EQ(Fr->GetCurrentFile(), Dir.file("c.png"));

  // A press on a selection does not browse; the right button there opens the selection menu.
  Fr->ZoomBestFit(true);
  // In image pixels; the selection surrounds the image's centre (800, 600), which a fitted view
  // shows at Centre().
  Fr->Img.Select(200, 200, 1400, 1000);
  QTest::mousePress(Port(), Qt::LeftButton, {}, Centre());
  QTest::mouseRelease(Port(), Qt::LeftButton, {}, Centre());
  EXPECT_EQ(Fr->GetCurrentFile(), Dir.file("c.png"));
  // Selected anew, so the right click finds a selection whatever the left click did to the first
  // one.
  Fr->Img.Select(200, 200, 1400, 1000);
  QTest::mousePress(Port(), Qt::RightButton, {}, Centre());
  QTest::mouseRelease(Port(), Qt::RightButton, {}, Centre());
  EXPECT_EQ(Popped, QStringList{"SelectionPopUpMenu"});
  EXPECT_EQ(Fr->GetCurrentFile(), Dir.file("c.png"));
}

TEST_F(MouseTest, PressOnAFittedImageShowsTheLensUntilRelease) {
  StartViewer([](TProgramSettings &S) { S.MagnifierShape = 2; });
  Fr->Rooms().ViewInput().SetMagnifierSize(200);
  Fr->Rooms().ViewInput().SetMagnifierFactor(2.0);
  QTest::mousePress(Port(), Qt::LeftButton, {}, Centre());
  EXPECT_TRUE(Fr->Rooms().ViewInput().MagnifierShown());
  EXPECT_TRUE(Fr->Rooms().ViewInput().MagnifierActive());
  // The lens is centred on the pointer: half of 200 is 100, to the left and above.
  EXPECT_EQ(Fr->Rooms().ViewInput().PaintPanel()->geometry(), QRect(Centre() - QPoint(100, 100), QSize(200, 200)));
  EXPECT_FALSE(Fr->Rooms().ViewInput().PaintPanel()->mask().isEmpty()); // round
  EXPECT_EQ(Fr->Img.CursorNumber(), -1);
  EXPECT_TRUE(Fr->Rooms().ViewInput().MagnifierSourceValid());
  EXPECT_FALSE(IsRectEmpty(Fr->Rooms().ViewInput().CursorClipRect()));
  QTest::mouseMove(Port(), Centre() + QPoint(30, 10));
  // The lens moves with the pointer: -100 + 30 = -70 and -100 + 10 = -90 from the centre.
  EXPECT_EQ(Fr->Rooms().ViewInput().PaintPanel()->geometry().topLeft(), Centre() + QPoint(-70, -90));
  EXPECT_EQ(Fr->Rooms().ViewInput().MagnifierPos().x(), Centre().x() + 30);
  QTest::mouseRelease(Port(), Qt::LeftButton, {}, Centre() + QPoint(30, 10));
  EXPECT_FALSE(Fr->Rooms().ViewInput().MagnifierShown());
  EXPECT_FALSE(Fr->Rooms().ViewInput().MagnifierActive());
  EXPECT_EQ(Fr->Img.CursorNumber(), 1226);
  EXPECT_TRUE(IsRectEmpty(Fr->Rooms().ViewInput().CursorClipRect()));

  // A double click closes the lens its first press opened and resets it to 100 x 100.
  QTest::mouseDClick(Port(), Qt::LeftButton, {}, Centre());
  EXPECT_FALSE(Fr->Rooms().ViewInput().MagnifierShown());
  EXPECT_FALSE(Fr->Rooms().ViewInput().CloseMagnifierOnPress());
  // The size was 200 until here, so 100 x 100 can only come from the double click.
  EXPECT_EQ(Fr->Rooms().ViewInput().PaintPanel()->size(), QSize(100, 100));

  // Factor 1.5 at 200 %: the press pans.
  Fr->Rooms().ViewInput().SetMagnifierFactor(1.5);
  Fr->Rooms().View().ZoomTo(200, false);
  QTest::mousePress(Port(), Qt::LeftButton, {}, Centre());
  EXPECT_FALSE(Fr->Rooms().ViewInput().MagnifierShown());
  // Checked while the button is still down, since the mode belongs to the press.
  EXPECT_EQ(Fr->Img.MouseInteract(), TPxMouseInteract(miScroll));
  QTest::mouseRelease(Port(), Qt::LeftButton, {}, Centre());

  // Without click to browse the right button opens the viewer's menu.
  QTest::mouseClick(Port(), Qt::RightButton, {}, Centre());
  EXPECT_EQ(Popped, QStringList{"ImagePopUpMenu"});
}

TEST_F(MouseTest, HotEdgeZones) {
  StartViewer();
  Fr->ImagePanel->resize(800, 600);
  Fr->Rooms().Info().ImageInfoPanel()->setGeometry(550, 100, 250, 300);
  EXPECT_FALSE(Fr->Rooms().ViewInput().IsOnHotEdge(0, 0)); // neither full screen nor second monitor
  Fr->Rooms().Full().SetPreviewOnSecondMonitorShown(true);
  EXPECT_TRUE(Fr->Rooms().ViewInput().IsOnHotEdge(400, 2));
  EXPECT_FALSE(Fr->Rooms().ViewInput().IsOnHotEdge(2, 200)); // the function bar's zone needs the window
  Fr->Rooms().Full().SetPreviewOnSecondMonitorShown(false);
  Fr->Rooms().Full().ToggleFullScreen();
  ASSERT_TRUE(Fr->IsFullScreen());
  // Set again after the switch, so the zones below rest on known sizes even if going full screen
  // lays the panels out anew.
  Fr->ImagePanel->resize(800, 600);
  Fr->Rooms().Info().ImageInfoPanel()->setGeometry(550, 100, 250, 300);
  Fr->Rooms().Full().FullScreenWindow()->FunctionBar->setGeometry(-300, 50, 260, 200);
  struct TCase {
    int X, Y;
    // The cases stand in pairs on either side of each limit in the 800 x 600 panel. Top: y 2 is
    // hot, 3 is not. Bottom: 595 is hot, 594 is not. Left: x up to 4, in rows 50 to 239, as the
    // function bar starts at 50 and its 200 rows count less the last 10. Right: x from 796, in
    // rows 100 to 389, by the same reckoning from the info panel's 300 rows.
    bool Hot;
  } const Cases[] = {{400, 2, true},   {400, 3, false},  {400, 595, true},  {400, 594, false}, {4, 50, true},
                     {4, 239, true},   {4, 240, false},  {5, 100, false},   {4, 49, false},    {796, 100, true},
                     {796, 389, true}, {796, 390, false}, {795, 200, false}, {796, 99, false}};
  for (const TCase &C : Cases)
    EXPECT_EQ(Fr->Rooms().ViewInput().IsOnHotEdge(C.X, C.Y), C.Hot) << C.X << "," << C.Y;
}

TEST_F(MouseTest, FullScreenMovesSlidePanelsAndTheCursorComesBackOnTheTenthMove) {
  StartViewer([](TProgramSettings &S) {
    S.AutoHideMouseCursorInFullScreen = true;
    S.UseTWNavigator = true;
  });
  Fr->Rooms().Full().ToggleFullScreen();
  ASSERT_TRUE(Fr->IsFullScreen());
  TFullScreenWindow &FS = *Fr->Rooms().Full().FullScreenWindow();
  QApplication::setActiveWindow(&FS);
  Fr->Img.setFocus();
  FS.FunctionBar->setGeometry(-300, 50, 260, 200);
  const int W = Fr->ImagePanel->width(), H = Fr->ImagePanel->height();
  Fr->Rooms().Info().ImageInfoPanel()->setGeometry(W - 250, 100, 250, 300);
  Fr->Rooms().ViewInput().ImgMouseMove(&Fr->Img, {}, W / 2, 1);
  EXPECT_TRUE(FS.ThumbnailPanelShown());
  Fr->Rooms().ViewInput().ImgMouseMove(&Fr->Img, {}, W / 2, H / 2);
  EXPECT_FALSE(FS.ThumbnailPanelShown());
  Fr->Rooms().ViewInput().ImgMouseMove(&Fr->Img, {}, 2, 100);
  EXPECT_TRUE(FS.FunctionBarShown());
  // Row 150 lies within the info panel's rows; one move both hides the left bar and slides in the
  // right panel.
  Fr->Rooms().ViewInput().ImgMouseMove(&Fr->Img, {}, W - 2, 150);
  EXPECT_FALSE(FS.FunctionBarShown());
  EXPECT_TRUE(Fr->Rooms().Info().InfoPanelSlidIn());
  // The bottom edge brings the control panel and links the navigator; leaving hides both.
  Fr->Rooms().ViewInput().ImgMouseMove(&Fr->Img, {}, 10, H - 1);
  EXPECT_FALSE(Fr->Rooms().Info().InfoPanelSlidIn());
  EXPECT_TRUE(FS.ControlPanelOut());
  EXPECT_EQ(Fr->Img.Navigator(), &Fr->NavImg);
  EXPECT_EQ(Fr->NavImg.Tag, 1);
  EXPECT_EQ(Fr->Rooms().ViewInput().NavigatorFile(), Fr->GetCurrentFile());
  // A release on an edge holds the panels until the pointer leaves the edges.
  Fr->Rooms().ViewInput().ImgMouseUp(&Fr->Img, mbLeft, {}, 10, H - 1);
  EXPECT_TRUE(Fr->Rooms().ViewInput().EdgePanelsHeld());
  // This one move both ends the hold and hides the panels.
  Fr->Rooms().ViewInput().ImgMouseMove(&Fr->Img, {}, W / 2, H / 2);
  EXPECT_FALSE(Fr->Rooms().ViewInput().EdgePanelsHeld());
  EXPECT_FALSE(FS.ControlPanelOut());
  EXPECT_EQ(Fr->Img.Navigator(), nullptr);
  EXPECT_EQ(Fr->NavImg.Tag, 0);

  Fr->Rooms().ViewInput().HideViewCursor();
  // The count starts once the cursor is hidden; the moves made before do not shorten it. The row
  // changes with I, so each call is a real change of position.
  for (int I = 1; I <= 9; ++I) {
    Fr->Rooms().ViewInput().ImgMouseMove(&Fr->Img, {}, W / 2, H / 2 + I);
    EXPECT_EQ(Fr->Img.CursorNumber(), -1) << I;
  }
  Fr->Rooms().ViewInput().ImgMouseMove(&Fr->Img, {}, W / 2, H / 2 + 10);
  EXPECT_EQ(Fr->Img.CursorNumber(), 1226);
}

TEST_F(MouseTest, CursorRules) {
  StartViewer();
  TImgView &Img = Fr->Img;
  ASSERT_TRUE(Img.hasFocus());
  struct TCase {
    // Expected results: 1226 when fitted, 0 when fitted with click to browse, 1225 when zoomed in.
    // 1230 and 1231 are kept, while the hidden cursor -1 is replaced.
    bool Zoomed, ClickBrowse;
    int Before, After;
  } const Cases[] = {
      {false, false, 0, 1226},    {false, false, 1225, 1226}, {false, false, 1230, 1230}, // hourglass stays
      {false, true, 1226, 0},     {true, false, 0, 1225},     {true, false, 1226, 1225},
      {true, false, 1231, 1231},  {true, false, -11, 1225},   {false, false, -1, 1226},
  };
  for (const TCase &C : Cases) {
    Settings().LeftRightForNextPrev = C.ClickBrowse;
    if (C.Zoomed)
      Fr->Rooms().View().ZoomTo(300, false);
    else
      Fr->ZoomBestFit(true);
    // Set after zooming, so that nothing the zoom does to the cursor can replace the starting
    // value.
    Img.SetCursorNumber(C.Before);
    Fr->Rooms().ViewInput().UpdateViewCursor();
    EXPECT_EQ(Img.CursorNumber(), C.After) << C.Zoomed << C.ClickBrowse << " " << C.Before;
  }
  // Only in mode none or pan.
  Img.SetMouseInteract(miSelect);
  Img.SetCursorNumber(1780);
  Fr->Rooms().ViewInput().UpdateViewCursor();
  EXPECT_EQ(Img.CursorNumber(), 1780);
  // A move without Ctrl ends a selection mode.
  Fr->Rooms().ViewInput().ImgMouseMove(&Img, {}, 10, 10);
  EXPECT_EQ(Img.MouseInteract(), TPxMouseInteract(miScroll));
}

TEST_F(MouseTest, WheelBrowsesZoomsOrScrollsBySettingAndModifier) {
  StartViewer();
  // Handled starts as false, so each turn also proves that the handler claimed the wheel event.
  auto Wheel = [this](bool Up, TShiftState Shift) {
    bool Handled = false;
    if (Up)
      Fr->Rooms().ViewInput().ImgMouseWheelUp(&Fr->Img, Shift, TPoint(0, 0), Handled);
    else
      Fr->Rooms().ViewInput().ImgMouseWheelDown(&Fr->Img, Shift, TPoint(0, 0), Handled);
    EXPECT_TRUE(Handled);
  };
  Wheel(false, {});
  EXPECT_EQ(Fr->GetCurrentFile(), Dir.file("c.png"));
  // Shift browses here just as the plain wheel does: up goes back, down goes on.
  Wheel(true, ssShift);
  EXPECT_EQ(Fr->GetCurrentFile(), Dir.file("b.png"));
  Wheel(true, ssCtrl);
  EXPECT_GT(Fr->Img.Zoom(), Fit);
  Fr->Rooms().View().ZoomTo(300, false);
  // At 300 % the image is 3600 pixels high, which leaves room to scroll both ways from 300.
  Fr->Img.SetViewXY(0, 300);
  Wheel(true, ssAlt);
  // One notch scrolls 100 pixels, so up takes 300 to 200; the plain wheel under setting 2 brings
  // it back.
  EXPECT_EQ(Fr->Img.ViewY(), 200);
  Settings().MouseWheelFunction = 2;
  Wheel(false, {});
  EXPECT_EQ(Fr->Img.ViewY(), 300);
  Settings().MouseWheelFunction = 1;
  Wheel(false, {});
  // Setting 1 makes the plain wheel zoom: one notch down goes from 300 to 200.
  EXPECT_EQ(Fr->Img.Zoom(), 200);
  // Still the file from the Shift step: no zooming or scrolling turn browsed.
  EXPECT_EQ(Fr->GetCurrentFile(), Dir.file("b.png"));
  EXPECT_FALSE(Fr->Rooms().Editing().ModalToolOpen());
}
