// The edit dialogs' slider: wheel notches move it one unit and are taken, a hook replaces the step.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWheelEvent>

#include "platform/SkinSlider.h"

namespace {

// Sends one wheel notch (Down: towards the user) and answers whether the event was taken.
bool Wheel(TSkinSlider &S, bool Down) {
  const QPointF P(5, 5);
  QWheelEvent E(P, S.mapToGlobal(P), QPoint(), QPoint(0, Down ? -120 : 120), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  E.setAccepted(false);
  QApplication::sendEvent(&S, &E);
  return E.isAccepted();
}

} // namespace

TEST(SkinSliderTest, WheelStepsOneUnitDownPlusUpMinusAndIsTaken) {
  TSkinSlider S;
  S.setRange(-10, 10);
  S.setPageStep(5);
  EXPECT_TRUE(Wheel(S, true));
  EXPECT_EQ(S.value(), 1);
  Wheel(S, false);
  Wheel(S, false);
  EXPECT_EQ(S.value(), -1);
  EXPECT_EQ(S.toolTip(), "-1");
  S.setValue(10);
  Wheel(S, true);
  EXPECT_EQ(S.value(), 10); // clamped

  // A hook takes the step instead of the slider.
  int Steps = 0;
  S.OnWheelStep = [&](int Step) { Steps += Step; };
  EXPECT_TRUE(Wheel(S, true));
  Wheel(S, true);
  EXPECT_EQ(Steps, 2);
  EXPECT_EQ(S.value(), 10);
}
