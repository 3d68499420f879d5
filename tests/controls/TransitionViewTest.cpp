// The plain transition view: its picture, its paint lock and a run seen through grab().

#include "controls/TransitionView.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// Solid and 40 x 30, the size the first two tests give their views, so the picture fills the view
// unscaled and one pixel is enough to identify it.
QImage Plain(QRgb C) {
  QImage I(40, 30, QImage::Format_RGB32);
  I.fill(C);
  return I;
}

QRgb CentreOf(const QImage &I) {
  return I.pixel(I.width() / 2, I.height() / 2);
}

} // namespace

TEST(TransitionView, PaintsTheStoredFrameWhileRunningAndItsPictureAfter) {
  TTransitionView View;
  View.resize(40, 30);
  View.show();
  // The tick source captures this by reference, so time moves only when the test assigns it. The
  // steps are called by hand as well, which makes the blend exact.
  uint32_t Now = 0;
  View.Transition().SetTickSource([&] { return Now; });
  View.SetPicture(Plain(qRgb(0, 0, 0)));
  // Called while the black picture is still set and before the new one replaces it; that order is
  // what gives the run its old side.
  View.PrepareTransition();
  View.SetPicture(Plain(qRgb(200, 100, 40)));
  View.RunTransition(pxttCrossDissolve, 100);
  EXPECT_EQ(View.LockUpdateCount(), 1);
  // Before the first event the old picture stays on screen.
  EXPECT_EQ(CentreOf(View.grab().toImage()), qRgb(0, 0, 0));
  View.Transition().TimerStep();
  Now = 50;
  View.Transition().TimerStep();
  View.Transition().TimerStep(); // draws progress 512
  // 50 of 100 ms is half way, and the old picture is black, so each channel is half the new one:
  // 200, 100, 40 gives 100, 50, 20.
  EXPECT_EQ(CentreOf(View.grab().toImage()), qRgb(100, 50, 20));
  Now = 100;
  View.Transition().TimerStep();
  EXPECT_FALSE(View.TransitionRunning());
  EXPECT_EQ(View.LockUpdateCount(), 0);
  EXPECT_EQ(CentreOf(View.grab().toImage()), qRgb(200, 100, 40));
}

TEST(TransitionView, ResizingAndBlankingStopARunAndTheLockNeverGoesBelowZero) {
  TTransitionView View;
  View.resize(40, 30);
  View.show();
  // A clock stuck at 0 keeps the runs from ending by time, so only the resize or the blank picture
  // can have stopped them.
  View.Transition().SetTickSource([] { return 0u; });
  View.SetPicture(Plain(qRgb(1, 2, 3)));
  View.PrepareTransition();
  View.RunTransition(pxttRandomBoxes, 1000);
  ASSERT_TRUE(View.TransitionRunning());
  View.resize(50, 30);
  EXPECT_FALSE(View.TransitionRunning());
  EXPECT_EQ(View.LockUpdateCount(), 0);
  // Blanking: the run ends and the view paints its empty self at once.
  View.PrepareTransition();
  View.SetPicture(Plain(qRgb(7, 8, 9)));
  View.RunTransition(pxttCrossDissolve, 1000);
  ASSERT_TRUE(View.TransitionRunning());
  View.SetPicture(QImage());
  EXPECT_FALSE(View.TransitionRunning());
  EXPECT_EQ(View.LockUpdateCount(), 0);
  EXPECT_EQ(CentreOf(View.grab().toImage()), qRgb(0, 0, 0));
  // An unlock without a lock: the count is already 0 and must not turn to -1.
  View.UnlockUpdateQuiet();
  EXPECT_EQ(View.LockUpdateCount(), 0);
}

TEST(TransitionView, StretchFitsThePictureCentred) {
  TTransitionView View;
  View.resize(40, 30);
  View.SetBackground(clBlue);
  View.SetStretch(true);
  // A 20 x 5 picture in a 40 x 30 view can grow by 2 in width and 6 in height. The smaller factor
  // wins, so rows 10 to 19 are covered and row 2 shows the background.
  View.SetPicture(Plain(qRgb(9, 9, 9)).scaled(20, 5));
  QImage Out(40, 30, QImage::Format_RGB32);
  View.PaintAppearanceTo(Out);
  EXPECT_EQ(Out.pixel(20, 15), qRgb(9, 9, 9)); // 40 x 10 band in the middle
  EXPECT_EQ(Out.pixel(20, 2), qRgb(0, 0, 255));
  View.SetStretch(false);
  View.PaintAppearanceTo(Out);
  // Unstretched, the picture keeps its 20 x 5 at the top left: x 2 is inside it, x 30 is past its
  // right edge.
  EXPECT_EQ(Out.pixel(2, 2), qRgb(9, 9, 9));
  EXPECT_EQ(Out.pixel(30, 2), qRgb(0, 0, 255));
}
