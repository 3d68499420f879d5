// The image view's own transitions: the old picture until the first frame, the engine's frames
// while it runs, the new picture after, and what stops a run.

#include <QApplication>

#include <gtest/gtest.h>

#include "ImgViewTestUtils.h"
#include "controls/TransitionEffects.h"

using namespace twtest;

namespace {

// The colour is passed as R, G, B but the pixel stores B first, hence the reversed initializer.
// Update then tells the view that its bitmap was replaced.
void FillPlain(TImgView &View, int W, int H, uint8_t R, uint8_t G, uint8_t B) {
  TPxBitmap *Bmp = View.PxBitmap();
  Bmp->Allocate(W, H, pxRGB24);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      *Bmp->GetPixelRGB24Address(X, Y) = TPxPixelBGR24{B, G, R};
  View.Update();
}

// The alpha bits are forced on because qRgb yields opaque colours, and the comparisons are on the
// whole value.
QRgb Centre(const QImage &I) {
  return I.pixel(I.width() / 2, I.height() / 2) | 0xFF000000;
}

// The transition reads its time from Now, which moves only when a test sets it, so progress
// doesn't depend on the machine's speed. The callback holds this object's address, so the object
// must stay where it was built.
struct TRunningView : TShownView {
  uint32_t Now = 0;
  TRunningView() : TShownView(40, 30) {
    View.SetBackground(clBlack);
    View.Transition().SetTickSource([this] { return Now; });
  }
};

} // namespace

TEST(ImgViewTransition, ShowsOldPictureThenFramesThenNewPicture) {
  TRunningView V;
  FillPlain(V.View, 40, 30, 0, 0, 0);
  // PrepareTransition has to come before the bitmap is refilled, since it is what keeps the old
  // picture for the run.
  V.View.PrepareTransition();
  FillPlain(V.View, 40, 30, 200, 100, 40);
  V.View.RunTransition(pxttCrossDissolve, 100);
  ASSERT_TRUE(V.View.TransitionRunning());
  // A run holds one paint lock of its own and gives it back when it ends.
  EXPECT_EQ(V.View.LockUpdateCount(), 1);
  // Nothing drawn yet: the old picture, though the bitmap already holds the new one.
  EXPECT_EQ(Centre(V.Grab()), qRgb(0, 0, 0));
  V.View.Transition().TimerStep();
  V.Now = 50;
  V.View.Transition().TimerStep();
  V.View.Transition().TimerStep(); // progress 512
  // At 50 of 100 ms the dissolve is half way from black to (200, 100, 40).
  EXPECT_EQ(Centre(V.Grab()), qRgb(100, 50, 20));
  V.Now = 100;
  V.View.Transition().TimerStep();
  EXPECT_FALSE(V.View.TransitionRunning());
  EXPECT_EQ(V.View.LockUpdateCount(), 0);
  EXPECT_EQ(Centre(V.Grab()), qRgb(200, 100, 40));
}

TEST(ImgViewTransition, ZeroDurationGivesOneOldFrameThenTheNewPicture) {
  TRunningView V;
  FillPlain(V.View, 40, 30, 10, 20, 30);
  V.View.PrepareTransition();
  FillPlain(V.View, 40, 30, 90, 80, 70);
  V.View.RunTransition(pxttLeftRight1, 0);
  // Even with a duration of 0 the run starts and shows the old picture; it ends only at a timer
  // step.
  ASSERT_TRUE(V.View.TransitionRunning());
  EXPECT_EQ(Centre(V.Grab()), qRgb(10, 20, 30));
  V.Now = 1; // a duration below 1 ms plays 1 ms
  V.View.Transition().TimerStep();
  EXPECT_FALSE(V.View.TransitionRunning());
  EXPECT_FALSE(V.View.Transition().TimerEnabled());
  EXPECT_EQ(Centre(V.Grab()), qRgb(90, 80, 70));
}

// Each way of stopping must end the run, switch off the timer and return the lock, or the view
// would stay locked with nothing left to unlock it.
TEST(ImgViewTransition, PrepareResizeAndClearStopARunAndTheLockStaysAtZero) {
  struct TCase {
    const char *Name;
    void (*Stop)(TImgView &);
  };
  const TCase Cases[] = {
      {"prepare", [](TImgView &V) { V.PrepareTransition(); }},
      {"resize", [](TImgView &V) { V.resize(50, 30); }},
      {"clear", [](TImgView &V) { V.Clear(); }},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TRunningView V;
    FillPlain(V.View, 40, 30, 1, 2, 3);
    V.View.PrepareTransition();
    FillPlain(V.View, 40, 30, 7, 8, 9);
    V.View.RunTransition(pxttRandomBoxes, 1000);
    ASSERT_TRUE(V.View.TransitionRunning());
    // A second run restarts with one lock.
    V.View.RunTransition(pxttCrossDissolve, 1000);
    EXPECT_EQ(V.View.LockUpdateCount(), 1);
    C.Stop(V.View);
    EXPECT_FALSE(V.View.TransitionRunning());
    EXPECT_FALSE(V.View.Transition().TimerEnabled());
    EXPECT_EQ(V.View.LockUpdateCount(), 0);
    // An unlock too many leaves the count at zero; a negative count would swallow the next lock.
    V.View.UnlockUpdateQuiet();
    EXPECT_EQ(V.View.LockUpdateCount(), 0);
  }
}

// A run needs both a prepared picture and an effect. Each call here lacks one of them, and neither
// may leave a lock behind.
TEST(ImgViewTransition, NoneOrNothingPreparedAnimatesNothing) {
  TRunningView V;
  FillPlain(V.View, 40, 30, 1, 2, 3);
  V.View.RunTransition(pxttCrossDissolve, 500);
  EXPECT_FALSE(V.View.TransitionRunning());
  V.View.PrepareTransition();
  V.View.RunTransition(pxttNone, 500);
  EXPECT_FALSE(V.View.TransitionRunning());
  EXPECT_EQ(V.View.LockUpdateCount(), 0);
}
