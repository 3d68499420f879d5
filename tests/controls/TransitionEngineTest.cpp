// The engine's run over a fake view and a fake clock.

#include "controls/TransitionEffects.h"

#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

const QRgb OldColor = qRgb(10, 20, 30);
const QRgb NewColor = qRgb(200, 150, 100);

class TFakeView : public TTransitionTarget {
public:
  int Width = 20, Height = 10;
  QRgb Showing = OldColor;
  int Lock = 0;
  int LockUnderflows = 0;
  int Updates = 0;
  std::vector<QImage> Shown;

  int TransitionClientWidth() const override { return Width; }
  int TransitionClientHeight() const override { return Height; }
  void TransitionPaintAppearance(QImage &Bitmap) override { Bitmap.fill(Showing); }
  void TransitionLockPaint() override { ++Lock; }
  void TransitionUnlockPaint() override {
    if (Lock == 0)
      ++LockUnderflows;
    else
      --Lock;
  }
  void TransitionShowFrame(const QImage &Frame) override { Shown.push_back(Frame.copy()); }
  void TransitionUpdate() override { ++Updates; }
  TColor TransitionBackground() const override { return clBlack; }
};

struct EngineTest : ::testing::Test {
  TFakeView View;
  TPxTransitionEffects Engine{View};
  uint32_t Now = 1000;

  EngineTest() {
    Engine.SetTickSource([this] { return Now; });
  }

  // The caller's order: prepare on the old picture, show the new one, run.
  void Start(TPxTransitionType Effect, int Duration) {
    View.Showing = OldColor;
    Engine.PrepareTransition();
    View.Showing = NewColor;
    Engine.RunTransition(Effect, Duration);
  }
  void StepAt(uint32_t T) {
    Now = T;
    Engine.TimerStep();
  }
  void TearDown() override { EXPECT_EQ(View.LockUnderflows, 0); }
};

QRgb Centre(const QImage &I) {
  return I.pixel(I.width() / 2, I.height() / 2);
}

} // namespace

TEST_F(EngineTest, ARunDrawsTheProgressOfThePreviousEventThenShowsTheNewPicture) {
  Start(pxttCrossDissolve, 100);
  EXPECT_TRUE(Engine.TransitionRunning());
  EXPECT_TRUE(Engine.TimerEnabled());
  EXPECT_EQ(View.Lock, 1);
  StepAt(1000); // progress 0: the old picture
  StepAt(1050); // still progress 0 drawn; 512 reached
  EXPECT_EQ(Engine.Progress(), 512);
  StepAt(1075); // draws 512
  EXPECT_EQ(Engine.Progress(), 768);
  ASSERT_EQ(View.Shown.size(), 3u);
  EXPECT_EQ(Centre(View.Shown[0]), OldColor);
  EXPECT_EQ(Centre(View.Shown[1]), OldColor);
  EXPECT_EQ(Centre(View.Shown[2]), qRgb(105, 85, 65));
  StepAt(1100); // draws 768, then time is up: the new picture, then the stop
  ASSERT_EQ(View.Shown.size(), 5u);
  EXPECT_EQ(Centre(View.Shown[4]), NewColor);
  EXPECT_FALSE(Engine.TransitionRunning());
  EXPECT_FALSE(Engine.TimerEnabled());
  EXPECT_EQ(View.Lock, 0);
  EXPECT_EQ(View.Updates, 1);
  EXPECT_EQ(Engine.StartBitmap().size(), QSize(1, 1));
  // Further events do nothing.
  StepAt(1200);
  EXPECT_EQ(View.Shown.size(), 5u);
}

TEST_F(EngineTest, ADurationOfZeroShowsOneOldFrameThenTheNewPicture) {
  Start(pxttCrossDissolve, 0);
  EXPECT_EQ(Engine.Duration(), 1);
  StepAt(1003);
  ASSERT_EQ(View.Shown.size(), 2u);
  EXPECT_EQ(Centre(View.Shown[0]), OldColor);
  EXPECT_EQ(Centre(View.Shown[1]), NewColor);
  EXPECT_FALSE(Engine.TransitionRunning());
  EXPECT_EQ(View.Lock, 0);
}

TEST_F(EngineTest, ProgressFollowsTheTickCountAcrossItsWrap) {
  Now = 0xFFFFFFF0u;
  Start(pxttCrossDissolve, 64);
  StepAt(0x10); // 32 ms later across the wrap
  EXPECT_TRUE(Engine.TransitionRunning());
  EXPECT_EQ(Engine.Progress(), 512);
  StepAt(0x30);
  EXPECT_FALSE(Engine.TransitionRunning());
}

TEST_F(EngineTest, ASecondRunRestartsWithOneLock) {
  Start(pxttCrossDissolve, 100);
  StepAt(1000);
  StepAt(1060);
  View.Showing = qRgb(1, 2, 3);
  Now = 1070;
  Engine.RunTransition(pxttLeftRight1, 500);
  EXPECT_TRUE(Engine.TransitionRunning());
  EXPECT_EQ(View.Lock, 1);
  EXPECT_EQ(Engine.Progress(), 0);
  EXPECT_EQ(Engine.Effect(), pxttLeftRight1);
  StepAt(1070 + 499);
  EXPECT_TRUE(Engine.TransitionRunning());
  StepAt(1070 + 500);
  EXPECT_FALSE(Engine.TransitionRunning());
  EXPECT_EQ(View.Lock, 0);
  EXPECT_EQ(Centre(View.Shown.back()), qRgb(1, 2, 3));
}

TEST_F(EngineTest, PrepareAndStopEndARun) {
  // The next prepare stops the run and lets the view repaint.
  Start(pxttCrossDissolve, 100);
  StepAt(1000);
  Engine.PrepareTransition();
  EXPECT_FALSE(Engine.TransitionRunning());
  EXPECT_FALSE(Engine.TimerEnabled());
  EXPECT_EQ(View.Lock, 0);
  EXPECT_EQ(View.Updates, 1);
  // Resizing or blanking the view stops it the same way.
  View.Showing = NewColor;
  Engine.RunTransition(pxttCrossDissolve, 100);
  EXPECT_TRUE(Engine.TransitionRunning());
  Engine.Stop();
  EXPECT_FALSE(Engine.TransitionRunning());
  EXPECT_EQ(View.Lock, 0);
  EXPECT_EQ(View.Updates, 2);
  Engine.Stop(); // idle: nothing
  EXPECT_EQ(View.Updates, 2);
  EXPECT_EQ(View.Lock, 0);
}

TEST_F(EngineTest, NothingAnimatesWithoutEffectPrepareOrClient) {
  Start(pxttNone, 100);
  EXPECT_FALSE(Engine.TransitionRunning());
  EXPECT_FALSE(Engine.TimerEnabled());
  // After a stop, a run without a new prepare does nothing.
  Start(pxttCrossDissolve, 10);
  StepAt(2000);
  EXPECT_FALSE(Engine.TransitionRunning());
  Engine.RunTransition(pxttCrossDissolve, 100);
  EXPECT_FALSE(Engine.TransitionRunning());
  // An empty client: neither prepare nor run.
  View.Width = 0;
  Engine.PrepareTransition();
  EXPECT_EQ(Engine.StartBitmap().size(), QSize(1, 1));
  View.Width = 20;
  Engine.PrepareTransition();
  View.Height = 0;
  Engine.RunTransition(pxttCrossDissolve, 100);
  EXPECT_FALSE(Engine.TransitionRunning());
  // A one-pixel client is prepared but never runs.
  View.Shown.clear();
  View.Width = View.Height = 1;
  Start(pxttCrossDissolve, 100);
  EXPECT_FALSE(Engine.TransitionRunning());
  EXPECT_EQ(View.Lock, 0);
  EXPECT_TRUE(View.Shown.empty());
}

TEST_F(EngineTest, AOneRowClientNeedsAPrepareForEveryRun) {
  // After a stop the bitmaps are 1 x 1, as high as this client: only their whole size tells
  // that nothing was prepared.
  View.Width = 30;
  View.Height = 1;
  Start(pxttLeftRight1, 10);
  EXPECT_TRUE(Engine.TransitionRunning());
  StepAt(2000);
  EXPECT_FALSE(Engine.TransitionRunning());
  Engine.RunTransition(pxttLeftRight1, 100);
  EXPECT_FALSE(Engine.TransitionRunning());
  EXPECT_EQ(View.Lock, 0);
}

TEST_F(EngineTest, ARunKeepsTheSizeOfItsPrepare) {
  View.Showing = OldColor;
  Engine.PrepareTransition();
  View.Width = 40; // grown without a resize stop: the frames keep the prepared size
  View.Showing = NewColor;
  Engine.RunTransition(pxttExpandFromLeft, 100);
  StepAt(1000);
  StepAt(1050);
  ASSERT_FALSE(View.Shown.empty());
  EXPECT_EQ(View.Shown.back().size(), QSize(20, 10));
}

TEST_F(EngineTest, EveryEffectRunsToTheEnd) {
  for (int N = 1; N < TransitionTypeCount; ++N) {
    Start(TPxTransitionType(N), 50);
    for (uint32_t T = Now; Engine.TransitionRunning(); T += 7)
      StepAt(T);
    EXPECT_EQ(Centre(View.Shown.back()), NewColor) << N;
    EXPECT_EQ(View.Lock, 0) << N;
  }
}

TEST(TransitionEngineTimer, RealTimerPlaysARunToTheEnd) {
  TFakeView View;
  TPxTransitionEffects Engine(View);
  View.Showing = OldColor;
  Engine.PrepareTransition();
  View.Showing = NewColor;
  Engine.RunTransition(pxttCrossDissolve, 30);
  QElapsedTimer Clock;
  Clock.start();
  while (Engine.TransitionRunning() && Clock.elapsed() < 30000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_FALSE(Engine.TransitionRunning());
  ASSERT_GE(View.Shown.size(), 2u);
  EXPECT_EQ(Centre(View.Shown.front()), OldColor);
  EXPECT_EQ(Centre(View.Shown.back()), NewColor);
  EXPECT_EQ(View.Lock, 0);
  EXPECT_EQ(View.Updates, 1);
}
