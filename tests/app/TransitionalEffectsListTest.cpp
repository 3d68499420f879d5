// The effect list dialog through its handlers, offscreen.

#include "slideshow/TransitionalEffectsList.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QCoreApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include "settings/ProgramSettings.h"
#include "controls/TransitionView.h"
#include "platform/base/Timer.h"

namespace {

QImage Sample(QRgb C) {
  QImage I(160, 120, QImage::Format_RGB32);
  I.fill(C);
  return I;
}

// Two clearly different plain colours, so that one pixel tells which sample is showing and whether
// the two are mixed.
const QRgb One = qRgb(220, 40, 40), Two = qRgb(40, 40, 220);

// sendEvent() delivers the key before it returns, so the event can live on the stack and the
// effect can be checked at once.
void PressKey(QWidget *W, int Key) {
  QKeyEvent Press(QEvent::KeyPress, Key, Qt::NoModifier);
  QCoreApplication::sendEvent(W, &Press);
}

// Holds the dialog together with the settings it reads and, on OK, writes back. Settings is
// declared before Form, so the form is destroyed first.
struct EffectListTest : ::testing::Test {
  TProgramSettings Settings;
  std::unique_ptr<TTransitionalEffectsList> Form;
  uint32_t Now = 0;

  // Can be called more than once in a test: each call resets both settings first and then replaces
  // the dialog with one built from them. Highlight is a row counted from 0, and -1 highlights
  // nothing.
  void Open(const QString &EffectList, int Time = 0, int Highlight = -1) {
    Settings.SS_EffectList = EffectList;
    Settings.SS_TransitionalTime = Time;
    Form = std::make_unique<TTransitionalEffectsList>(Settings, Sample(One), Sample(Two));
    // The transition takes its time from Now, so a test moves it on by adding milliseconds and
    // need not wait.
    Form->PicShow->Transition().SetTickSource([this] { return Now; });
    Form->EList->setCurrentRow(Highlight);
    Form->show();
  }
  // Gives effect numbers, which count from 1: the item in row 0 is effect 1.
  std::vector<int> Checked() const {
    std::vector<int> R;
    for (int I = 0; I < Form->EList->count(); ++I)
      if (Form->EList->item(I)->checkState() == Qt::Checked)
        R.push_back(I + 1);
    return R;
  }
  // (80, 60) is the middle of a 160 x 120 sample.
  QRgb Preview() const { return Form->PicShow->grab().toImage().pixel(80, 60); }
  // Plays the preview's transition to its end on the fake clock.
  void Finish() {
    // The limit of 100 steps, 10 seconds of fake time, keeps a transition that does not end from
    // hanging the test.
    for (int I = 0; I < 100 && Form->PicShow->TransitionRunning(); ++I) {
      Form->PicShow->Transition().TimerStep();
      Now += 100;
    }
  }
};

} // namespace

TEST_F(EffectListTest, ReadsTheCheckedNumbersAndIgnoresOtherLines) {
  // 0 and 157 lie just outside the 156 effects, and "word" and the empty line are no numbers, so
  // only 3 and 12 remain.
  Open("0\r\n3\r\n157\r\nword\r\n12\r\n\r\n");
  EXPECT_EQ(Checked(), (std::vector<int>{3, 12}));
  EXPECT_EQ(Form->EList->count(), 156);
  EXPECT_EQ(Form->EList->item(73)->text(), "74:Bars in from Left");
  EXPECT_EQ(Form->windowTitle(), "Transition Effects Selection");
  EXPECT_EQ(Form->size(), QSize(590, 437));
}

TEST_F(EffectListTest, OkWritesCheckedNumbersOnCrLfLines) {
  Open("1\r\n", 1);
  Form->EList->item(4)->setCheckState(Qt::Checked);
  Form->EList->item(155)->setCheckState(Qt::Checked);
  Form->TransitionalTime->setCurrentIndex(4);
  Form->BntOKClick();
  EXPECT_EQ(Settings.SS_EffectList.str(), "1\r\n5\r\n156\r\n");
  // The box index is the setting plus 2: index 4 is stored as 2, and index 0 stands for -2.
  EXPECT_EQ(Settings.SS_TransitionalTime, 2);
  EXPECT_EQ(Form->result(), 1);
  // None checked: an empty list.
  Open("1\r\n");
  Form->BntNoneClick();
  Form->BntOKClick();
  EXPECT_EQ(Settings.SS_EffectList.str(), "");
}

TEST_F(EffectListTest, CancelEscapeAndEnter) {
  Open("2\r\n", -1);
  Form->BntAllClick();
  EXPECT_EQ(Checked().size(), 156u);
  Form->BntCancelClick();
  EXPECT_EQ(Settings.SS_EffectList.str(), "2\r\n");
  Open("2\r\n", -1);
  Form->BntAllClick();
  PressKey(Form->EList, Qt::Key_Escape);
  EXPECT_EQ(Settings.SS_EffectList.str(), "2\r\n");
  EXPECT_FALSE(Form->isVisible());
  // Enter acts as OK wherever the focus is.
  Open("2\r\n", -1);
  Form->BntDefaultClick();
  // The key goes to the Cancel button itself, yet the default selection is saved.
  PressKey(Form->BntCancel, Qt::Key_Return);
  EXPECT_EQ(Settings.SS_EffectList.str(), "1\r\n");
  EXPECT_EQ(Settings.SS_TransitionalTime, -1);
}

TEST_F(EffectListTest, DefaultLeavesItemOneAndTheDurationFollowsTheSetting) {
  Open("4\r\n9\r\n", 5);
  Form->BntDefaultClick();
  EXPECT_EQ(Checked(), (std::vector<int>{1}));
  EXPECT_EQ(Form->TransitionalTime->currentIndex(), 2); // out of range shows "3:Medium"
  Open("4\r\n", -2);
  EXPECT_EQ(Form->TransitionalTime->currentIndex(), 0);
}

TEST_F(EffectListTest, PreviewDurations) {
  for (int I = 0; I < 5; ++I) {
    // Each step of the duration box adds a fixed amount to a base that depends on the effect:
    // index 2 gives 1200 ms for the cross dissolve and also 1200 ms for the bars, index 4 gives
    // 2200 and 2000.
    EXPECT_EQ(TTransitionalEffectsList::PreviewDuration(pxttCrossDissolve, I), 200 + 500 * I);
    EXPECT_EQ(TTransitionalEffectsList::PreviewDuration(pxttBarsInFromLeft, I), 400 + 400 * I);
  }
  Open("1\r\n", 2, 107); // "108:Circular Wipe from Center" at "5:Longest"
  EXPECT_EQ(Form->HighlightedEffect(), pxttCircularWipeFromCenter);
  EXPECT_EQ(Form->PicShow->Transition().Duration(), 2000);
}

TEST_F(EffectListTest, PreviewMidTransitionDiffersFromBothSamples) {
  Open("1\r\n", 0, 0); // cross fade, 1200 ms
  EXPECT_EQ(Form->Timer->Interval(), 2000);
  Finish();
  EXPECT_EQ(Preview(), One);
  Form->TimerTimer(); // sample 2
  EXPECT_EQ(Form->SampleShown(), 2);
  EXPECT_EQ(Form->Timer->Interval(), 1500);
  // The tag is the guard against entering a step twice; back at 0, it lets the next step in.
  EXPECT_EQ(Form->Timer->Tag(), 0);
  ASSERT_TRUE(Form->PicShow->TransitionRunning());
  Form->PicShow->Transition().TimerStep();
  // Half of the 1200 ms, so the picture holds a mix of both samples.
  Now += 600;
  Form->PicShow->Transition().TimerStep();
  Form->PicShow->Transition().TimerStep();
  const QRgb Mid = Preview();
  EXPECT_NE(Mid, One);
  EXPECT_NE(Mid, Two);
  // While it plays, a timer step does nothing.
  Form->TimerTimer();
  EXPECT_EQ(Form->SampleShown(), 2);
  Finish();
  EXPECT_EQ(Preview(), Two);
}

TEST_F(EffectListTest, NothingHighlightedAlternatesTheSamplesWithoutAnimation) {
  Open("1\r\n", 0, -1);
  EXPECT_FALSE(Form->PicShow->TransitionRunning());
  EXPECT_EQ(Preview(), One);
  Form->TimerTimer();
  EXPECT_FALSE(Form->PicShow->TransitionRunning());
  EXPECT_EQ(Preview(), Two);
  Form->TimerTimer();
  EXPECT_EQ(Preview(), One);
  // A step already under way is not entered again.
  Form->Timer->SetTag(1);
  Form->TimerTimer();
  EXPECT_EQ(Preview(), One);
}
