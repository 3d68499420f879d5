// TImgView: coordinates, zoom, position, paint locks, the delayed filter, scrolling, selections,
// the navigator and the engines' link.
#include <cmath>

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QWheelEvent>

#include "ImgViewTestUtils.h"
#include "TestUtils.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgProc.h"

namespace {

using twtest::Drag;
using twtest::FillPattern;
using twtest::TShownView;

// The body runs before the time is tested, so SettleView() with 0 still makes one pass over the
// pending events. With a larger Ms it keeps passing until that many milliseconds have gone by,
// which lets timers due in that span fire.
void SettleView(int Ms = 0) {
  QElapsedTimer T;
  T.start();
  do
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  while (T.elapsed() < Ms);
}

// Only one direction can be exact at a given zoom. At 25 four bitmap pixels share a client pixel,
// so client to bitmap and back is checked; from 100 up each bitmap pixel has a client pixel of its
// own, so bitmap to client and back is checked.
TEST(ImgViewCoordinates, RoundTripsAtEveryZoom) {
  TShownView S(160, 120);
  FillPattern(*S.View.PxBitmap(), 400, 300);
  S.View.Update();
  for (double Z : {10.0, 25.0, 33.333, 50.0, 100.0, 150.0, 200.0, 333.0, 800.0}) {
    S.View.SetZoomDirect(Z);
    // At 10, 25 and 33.333 the image is at most 134 x 100 and fits the 160 x 120 client, so this
    // position is clamped away and the centring offset is tested. From 50 up the image is larger
    // and the scrolled offset is tested.
    S.View.SetViewXY(37, 11);
    for (int I = 0; I < 200; I += 7) {
      if (Z >= 100) { // one bitmap pixel covers whole client pixels
        EXPECT_EQ(S.View.ScrToBmpX(S.View.BmpToScrX(I)), I) << Z;
        EXPECT_EQ(S.View.ScrToBmpY(S.View.BmpToScrY(I)), I) << Z;
      } else {
        EXPECT_EQ(S.View.BmpToScrX(S.View.ScrToBmpX(I)), I) << Z;
        EXPECT_EQ(S.View.BmpToScrY(S.View.ScrToBmpY(I)), I) << Z;
      }
    }
  }
}

TEST(ImgViewCoordinates, SmallImageIsCentred) {
  TShownView S(200, 100);
  FillPattern(*S.View.PxBitmap(), 50, 20);
  S.View.Update();
  // Half of the free space goes on each side: (200 - 50) / 2 = 75 and (100 - 20) / 2 = 40.
  EXPECT_EQ(S.View.OffsetX(), 75);
  EXPECT_EQ(S.View.OffsetY(), 40);
  EXPECT_EQ(S.View.ScrToBmpX(75), 0);
  EXPECT_EQ(S.View.ScrToBmpX(74), -1); // not clamped
}

TEST(ImgViewZoom, ZoomAboutTheCentreKeepsTheCentrePixel) {
  TShownView S(200, 150);
  FillPattern(*S.View.PxBitmap(), 1000, 800);
  S.View.Update();
  S.View.SetViewXY(300, 250);
  const int CX = 100, CY = 75;
  // Each zoom starts from the position the last one left. Even at 33 the image is 330 x 264,
  // larger than the client, and the centre stays far enough from the edges that neither centring
  // nor clamping shifts it.
  for (double Z : {150.0, 400.0, 75.0, 33.0, 100.0, 1000.0}) {
    // The offset is where the image's edge lies in the client, so this is the unrounded bitmap
    // point under the centre. It is taken again before each step, so the rounding of earlier steps
    // doesn't add up. One client pixel is 100 / Z bitmap pixels: 0.1 at 1000, about 3 at 33.
    const double BX = (CX - S.View.OffsetX()) * 100.0 / S.View.Zoom();
    const double BY = (CY - S.View.OffsetY()) * 100.0 / S.View.Zoom();
    S.View.ZoomAt(CX, CY, Z);
    EXPECT_DOUBLE_EQ(S.View.Zoom(), Z);
    // Within one client pixel of where it was (the position is whole pixels).
    EXPECT_NEAR((CX - S.View.OffsetX()) * 100.0 / Z, BX, 100.0 / Z + 1e-9) << Z;
    EXPECT_NEAR((CY - S.View.OffsetY()) * 100.0 / Z, BY, 100.0 / Z + 1e-9) << Z;
  }
}

TEST(ImgViewZoom, PositionIsClamped) {
  TShownView S(200, 150);
  FillPattern(*S.View.PxBitmap(), 400, 300);
  S.View.Update();
  struct {
    // The largest position is the zoomed image less the client: 400 - 200 = 200 across and 300 -
    // 150 = 150 down. Each case sets both axes, so the third also returns X from 50 to 0.
    int X, Y, WantX, WantY;
  } Cases[] = {{-5, -5, 0, 0}, {50, 40, 50, 40}, {0, 1000000, 0, 150}, {1000000, 0, 200, 0}};
  int Scrolls = 0;
  // Change events of other kinds add 0, so only scrolls are counted.
  S.View.OnViewChange = [&](QObject *, int Change) { Scrolls += Change == ivcScroll; };
  for (const auto &C : Cases) {
    S.View.SetViewXY(C.X, C.Y);
    EXPECT_EQ(S.View.ViewX(), C.WantX);
    EXPECT_EQ(S.View.ViewY(), C.WantY);
  }
  EXPECT_EQ(Scrolls, 3); // the first case was no move
  S.View.OnViewChange = nullptr;
  // NaN equals neither accepted value, so a stored NaN would fail the check. The zoom goes back to
  // 100 after each value, which is how a refusal shows in the next round.
  for (double Bad : {std::nan(""), -1.0, 0.0}) { // refused or raised to the least zoom
    S.View.SetZoom(Bad);
    EXPECT_TRUE(S.View.Zoom() == 100 || S.View.Zoom() == 0.01) << Bad;
    S.View.SetZoomDirect(100);
  }
  // At 25 the image is 100 x 75 within a 200 x 150 client, so 0 is the one valid position.
  S.View.SetZoomDirect(25); // the image fits: no scrolling at all
  S.View.SetViewY(1000000);
  EXPECT_EQ(S.View.ViewX(), 0);
  EXPECT_EQ(S.View.ViewY(), 0);
  // At 200 the image is 600 high, and the limit grows with it.
  S.View.SetZoomDirect(200);
  S.View.SetViewY(1000000);
  EXPECT_EQ(S.View.ViewY(), 600 - 150);
}

// Composed counts how often the back buffer is composed, which is not the same as how often the
// widget paints: a repaint with nothing new reuses the buffer.
struct ImgViewPaint : ::testing::Test {
  TShownView S{120, 90};
  int Composed = 0;
  void SetUp() override {
    FillPattern(*S.View.PxBitmap(), 400, 300);
    S.View.Update();
    S.View.OnDrawBackBuffer = [this](QObject *) { ++Composed; };
    SettleView();
    S.View.viewport()->repaint();
    // The first frame has been composed and its events handled by now, so the tests count only
    // what they cause themselves.
    Composed = 0;
  }
};

// Locks nest: each LockUpdate needs its own unlock, and painting resumes only when the count is
// back at zero.
TEST_F(ImgViewPaint, NLocksPaintOnceAndTheQuietUnlockNever) {
  for (int I = 0; I < 3; ++I)
    S.View.LockUpdate();
  // Each round forces a repaint and also runs the event loop, so neither a direct nor a queued
  // paint may compose while locked.
  for (double Z : {50.0, 75.0, 150.0}) {
    S.View.SetZoom(Z);
    S.View.viewport()->repaint();
    SettleView();
  }
  S.View.UnlockUpdate();
  S.View.UnlockUpdate();
  S.View.viewport()->repaint();
  EXPECT_EQ(Composed, 0);
  // The last unlock brings one composition for all three zooms, not one for each.
  S.View.UnlockUpdate();
  SettleView();
  S.View.viewport()->repaint(); // nothing new: the same frame
  EXPECT_EQ(Composed, 1);

  S.View.LockUpdate();
  S.View.SetZoom(60);
  // The quiet unlock lowers the count without asking for a paint, so the zoom to 60 causes no
  // composition even after 20 ms of events.
  S.View.UnlockUpdateQuiet();
  SettleView(20);
  EXPECT_EQ(Composed, 1);
  EXPECT_EQ(S.View.LockUpdateCount(), 0);
}

TEST(ImgViewFilter, DelayedFilterPaintsUnfilteredThenFilteredOnce) {
  TShownView S(100, 100);
  TPxBitmap &B = *S.View.PxBitmap();
  // At zoom 50 an unfiltered frame picks single source pixels and stays pure black or white, while
  // a smoothing filter mixes neighbours into a middle grey. One pixel is enough to tell the two
  // frames apart.
  B.Allocate(200, 200, pxRGB24);
  for (int Y = 0; Y < 200; ++Y)
    for (int X = 0; X < 200; ++X) // a one-pixel checker: black and white only unless smoothed
      *B.GetPixelRGB24Address(X, Y) = (X + Y) % 2 ? TPxPixelBGR24{255, 255, 255} : TPxPixelBGR24{0, 0, 0};
  S.View.Update();
  S.View.SetZoomFilter(rfHermite);
  S.View.SetDelayZoomFilter(true);
  S.View.DelayTime = 30;
  int Composed = 0;
  S.View.OnDrawBackBuffer = [&](QObject *) { ++Composed; };
  S.View.SetZoom(50);
  // No event loop runs between SetZoom and the first grab, so the delay's timer can't fire early
  // and the unfiltered frame is the one seen.
  S.View.viewport()->repaint();
  EXPECT_EQ(Composed, 1);
  const int First = qRed(S.Grab().pixel(50, 50));
  EXPECT_TRUE(First == 0 || First == 255) << First;
  // The wait lets the delayed, filtered frame take the place of the first one.
  SettleView(150);
  S.View.viewport()->repaint();
  const int Later = qRed(S.Grab().pixel(50, 50));
  EXPECT_GT(Later, 40);
  EXPECT_LT(Later, 215);
  // One unfiltered and one filtered composition; the grabs and the extra repaint reused them.
  EXPECT_EQ(Composed, 2);
  // The plain setter smooths at once.
  S.View.SetZoomDirect(25);
  const int Direct = qRed(S.Grab().pixel(50, 50));
  EXPECT_GT(Direct, 40);
  EXPECT_LT(Direct, 215);
}

TEST(ImgViewScroll, AScrollRendersOnlyTheExposedStripAndMatchesAFullRender) {
  // At 37.5 the 700 x 500 image is about 262 x 187, still larger than the client by some 102 x 67,
  // so positions up to (54, 40) are reached unclamped at every zoom.
  for (double Z : {100.0, 150.0, 37.5}) {
    TShownView A(160, 120), B(160, 120);
    FillPattern(*A.View.PxBitmap(), 700, 500);
    FillPattern(*B.View.PxBitmap(), 700, 500);
    for (TShownView *V : {&A, &B}) {
      V->View.Update();
      V->View.SetZoomDirect(Z);
    }
    A.View.SetViewXY(40, 30);
    // This grab makes A compose a frame at (40, 30) for the next scroll to shift. Without it A
    // would have nothing to reuse and the comparison with B would prove little.
    A.Grab();
    A.View.SetViewXY(47, 35); // a strip 7 wide and one 5 high come into view
    B.View.SetViewXY(47, 35); // B renders this position whole
    EXPECT_EQ(A.Grab(), B.Grab()) << Z;

    // Change the pixels behind the view's back: only the exposed strips show it.
    A.View.SetViewXY(54, 40);
    // The fill value has blue in its high byte, so it shows as pure blue. Update isn't called,
    // which leaves the view unaware that the pixels it already drew are out of date.
    A.View.PxBitmap()->Fill(0xFF0000);
    const QImage G = A.Grab();
    int Blue = 0;
    for (int Y = 0; Y < G.height(); ++Y)
      for (int X = 0; X < G.width(); ++X)
        Blue += G.pixel(X, Y) == qRgb(0, 0, 255);
    // The view moved 7 right and 5 down: 840 pixels in the column, 800 in the row, less the 35 in
    // the corner they share, 1605 in all. More blue would mean old pixels were rendered again,
    // less that part of a strip was missed.
    EXPECT_EQ(Blue, 7 * 120 + 5 * 160 - 7 * 5) << Z;
  }
}

TEST(ImgViewFrame, NothingOverTheImageThenASelection) {
  TShownView S(120, 90);
  FillPattern(*S.View.PxBitmap(), 400, 300);
  S.View.Update();
  // Compares client and bitmap at the same coordinates, which holds only at zoom 100 and position
  // (0, 0). The mask drops the alpha byte, which PatternColor leaves at zero.
  const auto Pattern = [](const QImage &G, int X, int Y) { return (G.pixel(X, Y) & 0xFFFFFF) == twtest::PatternColor(X, Y); };
  const QImage Plain = S.Grab();
  EXPECT_TRUE(Pattern(Plain, 10, 10) && Pattern(Plain, 119, 89));
  // Asked for from outside a paint, the back buffer holds the frame on screen.
  EXPECT_EQ(S.View.BackBuffer()->Image().convertToFormat(QImage::Format_RGB32), Plain);
  // A selection darkens the outside, and goes with the selection.
  S.View.SelectionOptions = pxsoMarkOuter;
  S.View.SelectionMask()->SetOuterDarkness(50);
  S.View.Select(50, 40, 100, 80);
  // (10, 10) lies outside the selected 50..99 by 40..79, so it must have lost its plain colour.
  EXPECT_FALSE(Pattern(S.Grab(), 10, 10));
  S.View.DeSelect();
  EXPECT_EQ(S.Grab(), Plain);
}

// The frame reaches the window at the view's place, clipped to it, behind a sibling on top.
TEST(ImgViewFrame, DrawnAtItsPlaceInTheWindow) {
  QWidget Window;
  Window.resize(300, 200);
  // Window owns the view and the cover as their parent, so neither is deleted here.
  auto *View = new TImgView(&Window);
  View->setFrameShape(QFrame::Box);
  View->SetScrollBars(ivsbNone);
  View->setGeometry(13, 7, 150, 120);
  auto *Cover = new QWidget(&Window); // an opaque sibling over the view's lower right corner
  Cover->setAutoFillBackground(true);
  QPalette Pal = Cover->palette();
  Pal.setColor(QPalette::Window, Qt::magenta);
  Cover->setPalette(Pal);
  Cover->setGeometry(113, 87, 100, 100);
  FillPattern(*View->PxBitmap(), 400, 300);
  View->Update();
  Window.show();
  QApplication::processEvents();
  const QImage G = Window.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QPoint Origin = View->viewport()->mapTo(&Window, QPoint(0, 0));
  // The box frame moves the viewport right of the view's own left edge at 13. Without that gap the
  // checks below couldn't tell the viewport's origin from the widget's.
  ASSERT_GT(Origin.x(), 13);
  // These points include the viewport's corners and edges but stay clear of the cover, which
  // begins at (113, 87) in the window.
  for (const QPoint At : {QPoint(0, 0), QPoint(5, 9), QPoint(View->viewport()->width() - 1, 0), QPoint(0, 70)})
    EXPECT_EQ(G.pixel(Origin + At) & 0xFFFFFF, twtest::PatternColor(At.x(), At.y())) << At.x() << "," << At.y();
  // This point belongs to both the view and the cover, and the cover must win.
  EXPECT_EQ(G.pixel(120, 100), QColor(Qt::magenta).rgb());
  // (5, 5) is outside the view. The pattern's colour for the matching negative coordinates is what
  // drawing without a clip could have left there.
  EXPECT_NE(G.pixel(5, 5) & 0xFFFFFF, twtest::PatternColor(5 - Origin.x(), 5 - Origin.y()));
}

// The image and the client are both 200 x 200, so at zoom 100 mouse positions are bitmap
// coordinates. The two counters tell the events during a drag from the one that ends it.
struct ImgViewSelection : ::testing::Test {
  TShownView S{200, 200};
  int Changing = 0, Changed = 0;
  void SetUp() override {
    FillPattern(*S.View.PxBitmap(), 200, 200);
    S.View.Update();
    S.View.OnSelectionChanging = [this](QObject *) { ++Changing; };
    S.View.OnSelectionChange = [this](QObject *) { ++Changed; };
  }
};

TEST_F(ImgViewSelection, CommandsAndTheirEvents) {
  // Select takes the right and bottom edges as exclusive, whereas SelectionRect reports the last
  // pixels inside: 50 and 60 become 49 and 59.
  S.View.Select(10, 20, 50, 60);
  EXPECT_TRUE(S.View.Selected());
  EXPECT_EQ(S.View.SelectionRect(), TRect(10, 20, 49, 59)); // inclusive corners
  EXPECT_TRUE(S.View.SelectionMask()->IsPixelSet(49, 59));
  EXPECT_FALSE(S.View.SelectionMask()->IsPixelSet(50, 59));
  EXPECT_EQ(Changed, 1);
  S.View.InvertSelection();
  EXPECT_FALSE(S.View.SelectionMask()->IsPixelSet(30, 30));
  EXPECT_TRUE(S.View.SelectionMask()->IsPixelSet(5, 5));
  // The inverted selection reaches all four edges, so its bounding rectangle is the whole image
  // even though it has a hole.
  EXPECT_EQ(S.View.SelectionRect(), TRect(0, 0, 199, 199));
  S.View.InvertSelection(); // back again
  EXPECT_EQ(S.View.SelectionRect(), TRect(10, 20, 49, 59));
  S.View.SelectAll();
  EXPECT_TRUE(S.View.SelectionMask()->Full());
  S.View.SelectEllipse(0, 0, 100, 50);
  EXPECT_EQ(S.View.SelectionKind(), ivskEllipse);
  EXPECT_TRUE(S.View.SelectionMask()->IsPixelSet(50, 25));
  EXPECT_FALSE(S.View.SelectionMask()->IsPixelSet(2, 2));
  S.View.DeSelect();
  EXPECT_FALSE(S.View.Selected());
  // One event for each command so far: Select, two InvertSelection, SelectAll, SelectEllipse and
  // DeSelect.
  EXPECT_EQ(Changed, 6);
  S.View.DeSelect();             // nothing to remove: no event
  S.View.Select(30, 30, 30, 80); // empty
  EXPECT_FALSE(S.View.Selected());
  EXPECT_EQ(Changed, 6);
  // OnSelectionChanging belongs to mouse drags; the commands raise only OnSelectionChange.
  EXPECT_EQ(Changing, 0);
}

TEST_F(ImgViewSelection, ZoomSelectionFillsTheView) {
  S.View.Select(100, 50, 150, 75);
  S.View.ZoomSelection();
  // The selection is 50 x 25. The width allows 200 / 50 = 4 times and the height 200 / 25 = 8, and
  // the smaller factor wins so that all of it stays in view.
  EXPECT_DOUBLE_EQ(S.View.Zoom(), 400);
  EXPECT_EQ(S.View.ScrToBmpX(100), 125); // the selection's centre at the client's
  // The exact centre is 62.5, which falls within bitmap row 62.
  EXPECT_EQ(S.View.ScrToBmpY(100), 62);
}

TEST_F(ImgViewSelection, MouseDragsSelectAndFireChangingThenChanged) {
  S.View.SetMouseInteract(miSelect);
  Drag(S.View.viewport(), 20, 30, 80, 90);
  // Drag sends four moves, each raising a changing event; the release raises the single change
  // event.
  EXPECT_EQ(Changing, 4);
  EXPECT_EQ(Changed, 1);
  EXPECT_EQ(S.View.SelectionRect(), TRect(20, 30, 79, 89));
  // Aspect 0.5: the height follows the width.
  S.View.SetSelectionAspectRatio(0.5);
  Drag(S.View.viewport(), 10, 10, 110, 150);
  // The width of 100 times 0.5 gives a height of 50, rows 10 to 59. The mouse went down to 150,
  // but its height is ignored.
  EXPECT_EQ(S.View.SelectionRect(), TRect(10, 10, 109, 59));
  // A grip drag resizes the rectangle and keeps the aspect.
  S.View.SelectionOptions |= pxsoSizeable;
  // The press is on the rectangle's lower right corner pixel. Moving 40 right makes the width 140,
  // and the aspect then gives a height of 70 though the mouse never moved down.
  Drag(S.View.viewport(), 109, 59, 149, 59);
  EXPECT_EQ(S.View.SelectionRect(), TRect(10, 10, 149, 79));
  // Moveable: a drag inside moves it.
  S.View.SelectionOptions |= pxsoMoveable;
  Drag(S.View.viewport(), 50, 40, 60, 45);
  // Both corners shift by the drag's (10, 5); the size stays 140 x 70.
  EXPECT_EQ(S.View.SelectionRect(), TRect(20, 15, 159, 84));
  // A polygon.
  S.View.SetMouseInteract(miSelectPolygon);
  QWidget *V = S.View.viewport();
  // The press is below the selected rectangle, which ends at row 84, so it isn't a drag inside it
  // and can start a polygon.
  twtest::SendMouse(V, QEvent::MouseButtonPress, 150, 150, Qt::LeftButton, Qt::LeftButton);
  twtest::SendMouse(V, QEvent::MouseMove, 190, 150, Qt::NoButton, Qt::LeftButton);
  twtest::SendMouse(V, QEvent::MouseMove, 190, 190, Qt::NoButton, Qt::LeftButton);
  twtest::SendMouse(V, QEvent::MouseButtonRelease, 190, 190, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(S.View.SelectionKind(), ivskPolygon);
  // The release closes the path into the triangle (150, 150), (190, 150), (190, 190). (185, 160)
  // is above its diagonal and so inside; (155, 185) is below it and outside.
  EXPECT_TRUE(S.View.SelectionMask()->IsPixelSet(185, 160));
  EXPECT_FALSE(S.View.SelectionMask()->IsPixelSet(155, 185));
}

TEST_F(ImgViewSelection, SelectZoomZoomsToTheDraggedRectangleAndLeavesNoSelection) {
  S.View.SetMouseInteract(miSelectZoom);
  Drag(S.View.viewport(), 20, 20, 70, 45);
  // The dragged rectangle is 50 x 25, so as with ZoomSelection the width decides: 200 / 50 = 4
  // times. Its centre, column 45, comes to the client's centre.
  EXPECT_DOUBLE_EQ(S.View.Zoom(), 400);
  EXPECT_FALSE(S.View.Selected());
  EXPECT_EQ(S.View.ScrToBmpX(100), 45);
}

TEST_F(ImgViewSelection, MarkOuterDarkensWhatLiesOutside) {
  S.View.SelectionOptions = pxsoMarkOuter;
  // Setting the darkness early must not create a selection, and the value must still apply to the
  // one made afterwards.
  S.View.SelectionMask()->SetOuterDarkness(50); // before anything is selected
  EXPECT_TRUE(S.View.SelectionMask()->IsEmpty());
  S.View.Select(50, 50, 150, 150);
  const QImage G = S.Grab();
  const uint32_t C = twtest::PatternColor(20, 20);
  EXPECT_NEAR(qRed(G.pixel(20, 20)), std::lround((C >> 16 & 0xFF) * 0.5), 1);
  EXPECT_EQ(qRed(G.pixel(100, 100)), int(twtest::PatternColor(100, 100) >> 16 & 0xFF));
}

// The navigator shows the main view's own bitmap, scaled to fit its client: 100 / 800 and 75 / 600
// both give 12.5.
TEST(ImgViewNavigator, DraggingInTheNavigatorScrollsTheMainView) {
  TShownView Main(200, 150), Nav(100, 75);
  FillPattern(*Main.View.PxBitmap(), 800, 600);
  Main.View.Update();
  Main.View.SetNavigator(&Nav.View);
  EXPECT_EQ(Nav.View.PxBitmap(), Main.View.PxBitmap());
  EXPECT_DOUBLE_EQ(Nav.View.Zoom(), 12.5);
  // The drag ends at (25, 20), and dividing by 0.125 gives bitmap (200, 160).
  Drag(Nav.View.viewport(), 50, 37, 25, 20);
  // The main view is centred on the navigator's point: bitmap (200, 160).
  EXPECT_EQ(Main.View.ViewX(), 200 - 100);
  EXPECT_EQ(Main.View.ViewY(), 160 - 75);
  // The end point stands for bitmap (792, 592), too near the corner to be centred, so the position
  // stops at 800 - 200 = 600 and 600 - 150 = 450.
  Drag(Nav.View.viewport(), 10, 10, 99, 74);
  EXPECT_EQ(Main.View.ViewX(), 600);
  EXPECT_EQ(Main.View.ViewY(), 450);
  Main.View.SetNavigator(nullptr);
  // Once unlinked, the navigator is back on a bitmap of its own, which is empty.
  EXPECT_NE(Nav.View.PxBitmap(), Main.View.PxBitmap());
  EXPECT_TRUE(Nav.View.IsEmpty());
}

TEST(ImgViewEngines, IOLoadsIntoTheViewAndProcWorksInTheSelection) {
  twtest::TempDir Dir;
  TShownView S(100, 100);
  FillPattern(*S.View.PxBitmap(), 60, 40);
  int Changes = 0;
  S.View.OnImageChange = [&](QObject *) { ++Changes; };
  const QString F = Dir.file("a.png");
  S.View.IO()->SaveToFile(F);
  // Without a saved file the load below would test nothing, so the test stops here.
  ASSERT_FALSE(S.View.IO()->AbortFlag());
  S.View.Clear();
  EXPECT_TRUE(S.View.IsEmpty());
  S.View.IO()->LoadFromFile(F);
  EXPECT_EQ(S.View.PxBitmap()->GetWidth(), 60);
  // Both Clear and the load report a change; the test sets only a lower bound on the events.
  EXPECT_GE(Changes, 2);
  // (5, 5) is inside this selection and (20, 20) outside, so the pair shows that Proc() changes
  // one and leaves the other.
  S.View.Select(0, 0, 10, 10);
  const TPxPixelBGR24 In = S.View.PxBitmap()->GetPixelRGB24(5, 5),
                      Out = S.View.PxBitmap()->GetPixelRGB24(20, 20);
  S.View.Proc()->Negative();
  EXPECT_EQ(S.View.PxBitmap()->GetPixelRGB24(5, 5).r, 255 - In.r);
  EXPECT_EQ(S.View.PxBitmap()->GetPixelRGB24(20, 20).r, Out.r);
  // A selection entry of the undo stack comes back, inverted ones too.
  S.View.InvertSelection();
  S.View.Proc()->SaveUndo(2);
  S.View.DeSelect();
  S.View.Proc()->Undo();
  // Undo must bring back the inverted mask itself, with its hole over the first ten rows and
  // columns, and not just its bounding rectangle.
  EXPECT_FALSE(S.View.SelectionMask()->IsPixelSet(5, 5));
  EXPECT_TRUE(S.View.SelectionMask()->IsPixelSet(20, 20));
  // Inverting the restored mask has to yield the original 10 x 10 selection.
  S.View.InvertSelection();
  EXPECT_TRUE(S.View.Selected());
  EXPECT_EQ(S.View.SelectionRect(), TRect(0, 0, 9, 9));
  // Without a selection the engine sees an empty mask: the whole image.
  S.View.DeSelect();
  const TPxPixelBGR24 Before = S.View.PxBitmap()->GetPixelRGB24(30, 30);
  // With nothing selected ClearSel has nothing to clear and leaves the pixel alone, while Negative
  // takes the same empty mask to mean every pixel.
  S.View.Proc()->ClearSel();
  EXPECT_EQ(S.View.PxBitmap()->GetPixelRGB24(30, 30).r, Before.r);
  S.View.Proc()->Negative();
  EXPECT_EQ(S.View.PxBitmap()->GetPixelRGB24(30, 30).r, 255 - Before.r);
}

TEST(ImgViewEngines, AnAsynchronousLoadUpdatesTheViewOnItsOwnThread) {
  twtest::TempDir Dir;
  TShownView S(100, 100);
  FillPattern(*S.View.PxBitmap(), 30, 20);
  const QString F = Dir.file("a.png");
  S.View.IO()->SaveToFile(F);
  S.View.Clear();
  int Changes = 0;
  // The handler is set after Clear, so the load is the only change it can count.
  S.View.OnImageChange = [&](QObject *) { ++Changes; };
  S.View.IO()->SetAsynchronous(true);
  S.View.IO()->LoadFromFile(F);
  // When the wait returns the worker is done, but its notice is still queued for this thread. It
  // arrives only when SettleView runs the event loop.
  S.View.IO()->WaitThreads(false);
  EXPECT_EQ(Changes, 0); // told through a posted message
  SettleView();
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(S.View.PxBitmap()->GetWidth(), 30);
}

TEST(ImgViewSharing, TwoViewsShowOneBitmapEachWithItsZoom) {
  TShownView A(100, 100), B(100, 100);
  FillPattern(*A.View.PxBitmap(), 300, 300);
  A.View.Update();
  B.View.SetSharedBitmap(A.View.PxBitmap());
  EXPECT_TRUE(B.View.SharesBitmap());
  B.View.SetZoomDirect(50);
  // The engine follows the view: it works on the shared bitmap while there is one and returns to
  // the view's own bitmap afterwards.
  EXPECT_EQ(B.View.Proc()->WorkBitmap(), A.View.PxBitmap());
  // At 50 the image is 150 x 150, still larger than the client, so it isn't centred and both views
  // show the image's top left pixel at (0, 0).
  EXPECT_EQ(B.Grab().pixel(0, 0), A.Grab().pixel(0, 0));
  B.View.SetSharedBitmap(nullptr);
  EXPECT_TRUE(B.View.IsEmpty());
  EXPECT_EQ(B.View.Proc()->WorkBitmap(), B.View.PxBitmap());
}

} // namespace

namespace {

TEST(ImgViewLook, AlphaShowsTheBackgroundOnlyWhileEnabled) {
  twtest::TShownView S(20, 20);
  TPxBitmap &B = *S.View.PxBitmap();
  B.Allocate(20, 20, pxRGB24);
  // The low byte is red, as the last check shows. With alpha at zero this colour must stay hidden
  // until the alpha channel is switched off.
  B.Fill(0x0000FF);
  B.GetAlphaChannel()->Fill(0);
  B.GetAlphaChannel()->SetFull(false);
  S.View.SetBackground(RGB(0, 255, 0));
  S.View.Update();
  EXPECT_EQ(S.Grab().pixel(10, 10), qRgb(0, 255, 0));
  S.View.SetEnableAlphaChannel(false);
  EXPECT_EQ(S.Grab().pixel(10, 10), qRgb(255, 0, 0));
}

TEST(ImgViewInput, WheelHandledByTheOwnerDoesNotScroll) {
  twtest::TShownView S(100, 100);
  twtest::FillPattern(*S.View.PxBitmap(), 300, 300);
  S.View.Update();
  // The start is away from the top so that a wheel-up has room to scroll.
  S.View.SetViewY(100);
  bool Handle = true;
  int Ups = 0;
  S.View.OnMouseWheelUp = [&](QObject *, TShiftState, TPoint, bool &Handled) {
    ++Ups;
    Handled = Handle;
  };
  // An angle of 120 is one notch of a common wheel, and positive means away from the user. The
  // same event is sent twice, with only the handler's answer changed.
  QWheelEvent Up(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                 Qt::NoScrollPhase, false);
  QApplication::sendEvent(S.View.viewport(), &Up);
  EXPECT_EQ(S.View.ViewY(), 100);
  Handle = false;
  QApplication::sendEvent(S.View.viewport(), &Up);
  // Left unhandled, the notch scrolls the view by 60, from 100 to 40. The handler is asked both
  // times, hence the count of 2.
  EXPECT_EQ(S.View.ViewY(), 40);
  EXPECT_EQ(Ups, 2);
}

TEST(ImgViewInput, KeysReachTheOwnerAsVirtualKeys) {
  twtest::TShownView S(50, 50);
  int Got = 0;
  TShiftState Shift;
  // Key arrives already translated from Qt's code to the Windows virtual key code, so owners
  // compare against VK_ values and not Qt::Key_ ones.
  S.View.OnKeyDown = [&](QObject *, int &Key, TShiftState St) {
    Got = Key;
    Shift = St;
  };
  QKeyEvent E(QEvent::KeyPress, Qt::Key_PageDown, Qt::ControlModifier);
  QApplication::sendEvent(&S.View, &E);
  EXPECT_EQ(Got, 0x22); // VK_NEXT
  EXPECT_TRUE(Shift.testFlag(ssCtrl));
}

TEST(ImgViewInput, ASelectionDraggedPastTheEdgeScrolls) {
  twtest::TShownView S(100, 100);
  twtest::FillPattern(*S.View.PxBitmap(), 400, 400);
  S.View.Update();
  S.View.SetMouseInteract(miSelect);
  // The drag ends 20 pixels beyond the right edge but stays within the height, so only X may
  // scroll.
  twtest::Drag(S.View.viewport(), 50, 50, 120, 60);
  EXPECT_GT(S.View.ViewX(), 0);
  EXPECT_EQ(S.View.ViewY(), 0);
}

} // namespace

namespace {

TEST(ImgViewInput, ADoubleClickFiresDblClickThenAPressMarkedDouble) {
  twtest::TShownView S(50, 50);
  QString Log;
  S.View.OnDblClick = [&](QObject *) { Log += "dbl "; };
  S.View.OnMouseDown = [&](QObject *, TMouseButton, TShiftState Shift, int, int) {
    Log += Shift.testFlag(ssDouble) ? "down2 " : "down ";
  };
  // Qt delivers the second press of a double click as MouseButtonDblClick and not as another
  // press. The view has to turn that one event into both OnDblClick and an OnMouseDown carrying
  // ssDouble, in that order.
  twtest::SendMouse(S.View.viewport(), QEvent::MouseButtonPress, 5, 5, Qt::LeftButton, Qt::LeftButton);
  twtest::SendMouse(S.View.viewport(), QEvent::MouseButtonRelease, 5, 5, Qt::LeftButton, Qt::NoButton);
  twtest::SendMouse(S.View.viewport(), QEvent::MouseButtonDblClick, 5, 5, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(Log, "down dbl down2 ");
}

} // namespace

namespace {

// The two views hold links to each other, so whichever is destroyed first must clear the
// survivor's.
TEST(ImgViewNavigator, EitherViewMayGoFirst) {
  for (bool MainFirst : {true, false}) {
    auto Main = std::make_unique<TShownView>(100, 100);
    auto Nav = std::make_unique<TShownView>(50, 50);
    FillPattern(*Main->View.PxBitmap(), 300, 200);
    Main->View.Update();
    Main->View.SetNavigator(&Nav->View);
    if (MainFirst) {
      Main.reset();
      EXPECT_TRUE(Nav->View.IsEmpty()); // it let go of the shared image
      // Painting after the main view is gone would touch its bitmap if the navigator still pointed
      // to it.
      Nav->Grab();
    } else {
      Nav.reset();
      EXPECT_EQ(Main->View.Navigator(), nullptr);
      // Scrolling and painting are where the main view would use its navigator, so both run once
      // without it.
      Main->View.SetViewX(50);
      Main->Grab();
    }
  }
}

} // namespace
