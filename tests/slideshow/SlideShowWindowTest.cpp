// The slideshow window against a fake frame: the effect table, delays, fitting the slide, keys,
// wheel and mouse, re-entry guards, the cursor, the tag mark, the monitor and the inhibitor.

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "FakeFrame.h"
#include "settings/ProgramSettings.h"
#include "controls/TransitionEffectsNumbering.h"
#include "platform/Messager.h"
#include "platform/base/RandomGenerator.h"
#include "platform/base/Timer.h"
#include "platform/base/VirtualKeys.h"
#include "slideshow/SlideShowWindow.h"
#include "slideshow/SlideshowScreenSaver.h"

using namespace twtest;

namespace {

// Plays the slideshow window against a fake frame, with the timers' handlers called by hand so
// that no test waits for real time. A step has two halves: TimerTimer moves the frame to another
// item and starts DrawTimer, and DrawTimerTimer then puts the picture on screen. Tests set the
// frame and settings before Open, which already shows the first slide, and then read the window's
// state, the slide's pixels and the recorded messages. This class records in the caller's variable
// whether the screen saver is held off.
struct TFakeScreenSaver : TSlideshowScreenSaver {
  int *Held;
  explicit TFakeScreenSaver(int *H) : Held(H) {}
  void Inhibit() override { *Held = 1; }
  void UnInhibit() override { *Held = 0; }
};

struct TWindowFixture : ::testing::Test {
  TempDir Dir;
  TProgramSettings Settings;
  TFakeFrame Frame;
  std::unique_ptr<TSlideShowWindow> W;
  QStringList Messages;
  // Starts at -1 so that neither 1 for held nor 0 for released can be there without a call.
  int Held = -1;
  // The clock given to the transitions. No test advances it, so a transition that has started
  // keeps running until something stops it.
  uint32_t Now = 0;

  TWindowFixture() {
    // Records each message and answers OK at once, so that no message box waits for a user.
    TMessager::SetAnswerHook([this](const QString &M, TMsgDlgType, TMsgDlgButtons) {
      Messages << M;
      return int(mrOk);
    });
    Settings.SS_EffectList = AnsiString("1");
    Frame.TreeRoot = Dir.path();
    Frame.Tree = Dir.path();
  }
  // The hook captures this fixture and must not outlive it.
  ~TWindowFixture() override { TMessager::SetAnswerHook(nullptr); }

  // The hue comes from the first letter of the name: a gives 97 * 47 % 360 = 239, b gives 286 and
  // c gives 333. Pictures can therefore be told apart by a single pixel.
  void AddFiles(const QStringList &Names) {
    for (const QString &N : Names)
      Frame.Add(Dir.path(), N, QColor::fromHsv((N.at(0).unicode() * 47) % 360, 220, 220));
    Frame.Show(0);
  }
  // Makes, configures and shows the window (200 x 150); the first slide is on screen after it.
  void Open(int Delay, bool Effects = false) {
    W = std::make_unique<TSlideShowWindow>(Settings);
    W->SetScreenSaver(std::make_unique<TFakeScreenSaver>(&Held));
    W->FMainFrame = &Frame;
    W->FSourceView = &Frame.View;
    W->FDelay = Delay;
    W->FUseEffects = Effects;
    // Must be set before show, since showing the window already starts the first transition when
    // effects are on.
    W->Img2->Transition().SetTickSource([this] { return Now; });
    W->setGeometry(10, 10, 200, 150);
    W->show();
    QApplication::processEvents();
  }
  QString Shown() const { return QFileInfo(W->FShownFile).fileName(); }
  QRgb ShownPixel(int X, int Y) const {
    TPxBitmap *B = W->Img2->PxBitmap();
    const TPxPixelBGR24 P = *B->GetPixelRGB24Address(X, Y);
    return qRgb(P.r, P.g, P.b);
  }
  // A step from the step timer and its deferred drawing.
  void TimedStep() {
    W->TimerTimer(true);
    W->DrawTimerTimer();
  }
};

} // namespace

TEST(SlideShowTables, EffectListDelaysDurationsAndScreens) {
  LoadChosenEffects(QStringLiteral("0\r\n157\r\nword\r\n40\r\n1"));
  // The 0, the 157 and the word are dropped, and the rest keep their order.
  EXPECT_EQ(ChosenEffects, (std::vector<int>{40, 1}));
  EXPECT_EQ(ChosenEffectCount, 2);
  LoadChosenEffects(QStringLiteral("0\r\n-3\r\nx"));
  // With nothing valid the list still holds a single 0, while the count of 0 tells that there is
  // nothing to choose from.
  EXPECT_EQ(ChosenEffects, std::vector<int>{0});
  EXPECT_EQ(ChosenEffectCount, 0);

  EXPECT_EQ(SlideTransitionDuration(1, 0), 1500);
  EXPECT_EQ(SlideTransitionDuration(40, 0), 1500);
  EXPECT_EQ(SlideTransitionDuration(1, 2), 2500);
  // The second argument lengthens the transition at a pace that depends on the effect: effect 1
  // gains 500 ms a step, effect 40 only 380, so two steps give 1500 + 2 * 380 = 2260.
  EXPECT_EQ(SlideTransitionDuration(40, 2), 2260);
  EXPECT_EQ(SlideTransitionDuration(1, -2), 500);

  // A delay normally grows by 200, so 3000 gives 3200. With both Smooth and a filter it loses 300
  // instead, giving 2700, but a delay of 1000 is then left as it is. A delay of 0, stepping by
  // hand, stays 0.
  struct TDelay {
    int Delay;
    bool Smooth;
    int Filter;
    int Expected;
  };
  for (const TDelay &D : {TDelay{3000, true, 0, 3200}, TDelay{3000, true, 1, 2700}, TDelay{3000, false, 1, 3200},
                          TDelay{1000, true, 1, 1000}, TDelay{0, true, 1, 0}, TDelay{2000, true, 0, 2200}})
    EXPECT_EQ(AdjustedSlideDelay(D.Delay, D.Smooth, D.Filter), D.Expected) << D.Delay;

  const QList<QRect> One{QRect(0, 0, 1920, 1080)};
  const QList<QRect> Two{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
  // The arguments are the screens, the index of the current one and whether the other one is
  // wanted. With a single screen there is no other, so 0 stays; in the last case an index of -1
  // falls back to 0.
  EXPECT_EQ(ChooseSlideshowScreen(One, 0, true), 0);
  EXPECT_EQ(ChooseSlideshowScreen(Two, 0, true), 1);
  EXPECT_EQ(ChooseSlideshowScreen(Two, 1, true), 0);
  EXPECT_EQ(ChooseSlideshowScreen(Two, 1, false), 1);
  EXPECT_EQ(ChooseSlideshowScreen(Two, -1, false), 0);
}

TEST_F(TWindowFixture, NoValidEffectMeansNoTransitions) {
  Settings.SS_EffectList = AnsiString("0\r\n157");
  AddFiles({"a.jpg", "b.jpg"});
  Open(0, true);
  // Effects were asked for, but the list holds no usable number, so the window switches them off
  // itself.
  EXPECT_FALSE(W->FUseEffects);
  EXPECT_EQ(W->LastEffect(), pxttNone);
  EXPECT_FALSE(W->Img2->TransitionRunning());
}

TEST_F(TWindowFixture, TwoChosenEffectsAlternateInARandomOrderOfTheTwo) {
  Settings.SS_EffectList = AnsiString("1\r\n40");
  Settings.SS_TransitionalTime = 2;
  AddFiles({"a.jpg", "b.jpg"});
  Open(0, true);
  std::vector<std::pair<int, int>> Runs;
  for (int I = 0; I < 4; ++I) {
    // Open has already shown the first slide with an effect, so the first round only records it.
    if (I > 0)
      W->ShowSlide(true);
    Runs.emplace_back(W->LastEffect(), W->LastDuration());
    // The clock stands still, so the transition would never end by itself before the next slide.
    W->Img2->Transition().Stop();
  }
  const std::pair<int, int> Dissolve{pxttCrossDissolve, 2500}, Expand{MapEffectNumber(40), 2260};
  EXPECT_EQ(MapEffectNumber(40), pxttExpandOutFromHorizon);
  // Effects are dealt in rounds of two: each pair holds both effects in either order. Runs 1 and 2
  // belong to different rounds and may be equal, so they are not compared.
  for (int Pair = 0; Pair < 4; Pair += 2) {
    EXPECT_NE(Runs[size_t(Pair)], Runs[size_t(Pair + 1)]);
    for (int I = Pair; I < Pair + 2; ++I)
      EXPECT_TRUE(Runs[size_t(I)] == Dissolve || Runs[size_t(I)] == Expand);
  }
}

TEST_F(TWindowFixture, ShowDelayAndTheFirstSlide) {
  AddFiles({"a.jpg", "b.jpg"});
  Open(3000);
  // The window adjusts the delay as it opens: 3000 grows by 200, as in the table test above.
  EXPECT_EQ(W->FDelay, 3200);
  EXPECT_TRUE(W->FAutoPlay);
  EXPECT_EQ(W->Timer->Interval(), 3200);
  EXPECT_EQ(Shown(), "a.jpg");
  EXPECT_EQ(W->PauseCaption->text(), "  Paused.");
  EXPECT_EQ(W->PauseMessage1->y(), W->height() - 80);
  EXPECT_EQ(Held, 1);
  EXPECT_TRUE(W->CursorHidden());
  W->FormKeyDown(VK_ESCAPE);
  EXPECT_TRUE(W->Closed());
  EXPECT_EQ(Held, 0);
  EXPECT_FALSE(W->CursorHidden());
}

TEST_F(TWindowFixture, TakeSlideImageFitsTheView) {
  AddFiles({"a.jpg"});
  Open(0);
  const int VW = W->Img2->ClientWidth(), VH = W->Img2->ClientHeight();
  ASSERT_EQ(VW, 200);
  ASSERT_EQ(VH, 150);
  struct TCase {
    int W, H;
    bool Stretch;
    int EW, EH;
  };
  // A smaller picture grows only with SS_Stretch, while a larger one always shrinks to fit and
  // keeps its shape. 400x100 is halved to 200x50; 100x400 is scaled by 150 / 400, and its width of
  // 37.5 rounds to 38.
  const TCase Cases[] = {{64, 48, false, 64, 48},   {64, 48, true, 200, 150}, {400, 100, false, 200, 50},
                         {100, 400, false, 38, 150}, {200, 150, true, 200, 150}};
  for (const TCase &C : Cases) {
    SCOPED_TRACE(testing::Message() << C.W << "x" << C.H);
    Settings.SS_Stretch = C.Stretch;
    Frame.ImageW = C.W;
    Frame.ImageH = C.H;
    Frame.Render();
    W->TakeSlideImage();
    EXPECT_EQ(W->FSlideImage->GetWidth(), C.EW);
    EXPECT_EQ(W->FSlideImage->GetHeight(), C.EH);
  }
  // An empty viewer leaves the slide as it was, but the file counts as prepared.
  Frame.View.Clear();
  W->TakeSlideImage();
  // The last case left a slide 200 pixels wide, and that is what remains.
  EXPECT_EQ(W->FSlideImage->GetWidth(), 200);
}

TEST_F(TWindowFixture, GoodUnreadableGoodPlaysThroughTimedAndByHand) {
  AddFiles({"a.jpg", "b.jpg", "c.jpg"});
  Frame.Items[1].Color = QColor(); // b does not load
  for (int Delay : {3000, 0}) {
    SCOPED_TRACE(Delay);
    Frame.Show(0);
    Open(Delay);
    const QRgb First = ShownPixel(10, 10);
    TimedStep();
    EXPECT_EQ(Shown(), "b.jpg");
    // The file name moves on to b although its picture could not be loaded, so the two checks
    // together prove that only the picture was kept.
    EXPECT_EQ(ShownPixel(10, 10), First); // the previous picture stays
    // A manual step goes past the unreadable file.
    W->FormKeyDown(VK_RIGHT);
    // Without a delay the key leaves the step to the timers, so their handlers have to be run
    // before the result can be read.
    if (Delay == 0)
      TimedStep();
    EXPECT_EQ(Shown(), "c.jpg");
    EXPECT_NE(ShownPixel(10, 10), First);
    W->FormKeyDown(VK_LEFT);
    if (Delay == 0)
      TimedStep();
    EXPECT_EQ(Shown(), "b.jpg");
  }
}

TEST_F(TWindowFixture, KeysWheelAndMouse) {
  struct TCase {
    const char *Name;
    int Delay;
    std::function<void(TSlideShowWindow &)> Act;
    QString Shown;
    bool Closed;
    bool Paused;
  };
  // A positive delta is a turn away from the user and steps back; 120 is one notch of a usual
  // wheel.
  auto Wheel = [](int Delta) {
    return [Delta](TSlideShowWindow &Win) {
      QWheelEvent E(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, Delta), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
      QApplication::sendEvent(Win.Img2->viewport(), &E);
    };
  };
  auto Key = [](int K) { return [K](TSlideShowWindow &Win) { Win.FormKeyDown(K); }; };
  auto Press = [](Qt::MouseButton B, QEvent::Type T) {
    return [B, T](TSlideShowWindow &Win) {
      // As in Qt's own events, a release no longer lists its button among those held down.
      QMouseEvent E(T, QPointF(5, 5), Win.Img2->viewport()->mapToGlobal(QPointF(5, 5)), B,
                    T == QEvent::MouseButtonRelease ? Qt::NoButton : B, Qt::NoModifier);
      QApplication::sendEvent(Win.Img2->viewport(), &E);
    };
  };
  const TCase Cases[] = {
      {"escape", 3000, Key(VK_ESCAPE), "b.jpg", true, false},
      {"enter", 3000, Key(VK_RETURN), "b.jpg", true, false},
      {"left", 3000, Key(VK_LEFT), "a.jpg", false, false},
      {"up", 3000, Key(VK_UP), "a.jpg", false, false},
      {"page up", 3000, Key(VK_PRIOR), "a.jpg", false, false},
      {"right", 3000, Key(VK_RIGHT), "c.jpg", false, false},
      {"down", 3000, Key(VK_DOWN), "c.jpg", false, false},
      {"page down", 3000, Key(VK_NEXT), "c.jpg", false, false},
      {"space pauses", 3000, Key(VK_SPACE), "b.jpg", false, true},
      {"space steps by hand", 0, Key(VK_SPACE), "c.jpg", false, false},
      {"other key", 3000, Key('X'), "b.jpg", false, false},
      {"wheel up", 3000, Wheel(120), "a.jpg", false, false},
      {"wheel down", 3000, Wheel(-120), "c.jpg", false, false},
      {"middle press", 3000, Press(Qt::MiddleButton, QEvent::MouseButtonPress), "b.jpg", true, false},
      {"right release", 3000, Press(Qt::RightButton, QEvent::MouseButtonRelease), "b.jpg", true, false},
      {"left press", 3000, Press(Qt::LeftButton, QEvent::MouseButtonPress), "b.jpg", false, true},
      {"left press by hand", 0, Press(Qt::LeftButton, QEvent::MouseButtonPress), "c.jpg", false, false},
  };
  AddFiles({"a.jpg", "b.jpg", "c.jpg"});
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    // Starting on the middle one of three files leaves a neighbour on both sides, so a step in the
    // wrong direction is seen.
    Frame.Show(1);
    Open(C.Delay);
    C.Act(*W);
    // An interval of 100 shows that the action has asked for a step, which is then run here.
    if (C.Delay == 0 && W->Timer->Interval() == 100)
      TimedStep();
    EXPECT_EQ(Shown(), C.Shown);
    EXPECT_EQ(W->Closed(), C.Closed);
    EXPECT_EQ(!W->PauseMessage1->isHidden(), C.Paused);
    if (C.Paused) {
      // Pausing stops the step timer by giving it an interval of 0.
      EXPECT_EQ(W->Timer->Interval(), 0);
      EXPECT_FALSE(W->CursorHidden());
      C.Act(*W); // the same again resumes
      EXPECT_TRUE(W->PauseMessage1->isHidden());
      // The next step comes 100 ms after resuming and does not wait for the whole delay again.
      EXPECT_EQ(W->Timer->Interval(), 100);
    }
  }
}

TEST_F(TWindowFixture, BackslashTogglesTheTagMarkOnlyWhenAllowed) {
  Settings.TagColor = 0x0000FF; // red
  AddFiles({"a.jpg", "b.jpg"});
  // The picture has exactly the size of the view, so it is not scaled and the mark's pixels can be
  // read at fixed places.
  Frame.ImageW = 200;
  Frame.ImageH = 150;
  Frame.Render();
  Open(3000);
  // The mark's top left corner is at 200 - 25, 5; this point lies 10 pixels inside it, in the
  // coloured part.
  const int MX = 200 - 25 + 10, MY = 5 + 10;
  const QRgb Before = ShownPixel(MX, MY);
  W->TagKeyWait = 0;
  W->FormKeyDown(VK_OEM_5);
  // The frame does not allow tagging yet, so the key must leave the item alone.
  EXPECT_FALSE(Frame.Items[0].Tagged);
  W->close();

  Frame.Tagging = true;
  Open(3000);
  W->TagKeyWait = 0;
  W->FormKeyDown(VK_OEM_5);
  EXPECT_TRUE(Frame.Items[0].Tagged);
  EXPECT_EQ(ShownPixel(MX, MY), qRgb(255, 0, 0));
  // From the corner inwards the mark has a grey edge, then white, then the tag colour.
  EXPECT_EQ(ShownPixel(200 - 25, 5), qRgb(128, 128, 128));
  EXPECT_EQ(ShownPixel(200 - 25 + 2, 5 + 2), qRgb(255, 255, 255));
  W->FormKeyDown(VK_OEM_5);
  EXPECT_FALSE(Frame.Items[0].Tagged);
  // Taking the tag off must bring back the picture's own pixel under the mark.
  EXPECT_EQ(ShownPixel(MX, MY), Before);
  // A tagged slide shows its mark when it comes on screen.
  Frame.Items[1].Tagged = true;
  W->FormKeyDown(VK_RIGHT);
  EXPECT_EQ(ShownPixel(MX, MY), qRgb(255, 0, 0));
}

TEST_F(TWindowFixture, StepsDoNothingWhileAnotherStepADrawingOrATransitionRuns) {
  AddFiles({"a.jpg", "b.jpg", "c.jpg"});
  Open(3000, true);
  ASSERT_TRUE(W->Img2->TransitionRunning());
  // Four states are tried in turn. A running transition, a Tag of 1 on Timer and an interval on
  // DrawTimer each hold the step back; only with all three cleared does the frame move.
  W->TimerTimer(true);
  EXPECT_EQ(Frame.Current, 0);
  W->Img2->Transition().Stop();
  W->Timer->SetTag(1);
  W->TimerTimer(true);
  EXPECT_EQ(Frame.Current, 0);
  W->Timer->SetTag(0);
  W->DrawTimer->SetInterval(200);
  W->TimerTimer(true);
  EXPECT_EQ(Frame.Current, 0);
  W->DrawTimer->SetInterval(0);
  W->TimerTimer(true);
  EXPECT_EQ(Frame.Current, 1);
  // The frame is already on b, but its picture waits for the drawing timer, which is why a.jpg is
  // still shown below.
  EXPECT_EQ(W->DrawTimer->Interval(), 200);
  // The drawing waits while paused, and does nothing while it draws already.
  W->TogglePause(mbLeft);
  W->DrawTimerTimer();
  EXPECT_EQ(Shown(), "a.jpg");
  W->TogglePause(mbLeft);
  W->DrawTimer->SetTag(1);
  W->DrawTimerTimer();
  EXPECT_EQ(Shown(), "a.jpg");
  W->DrawTimer->SetTag(0);
  W->DrawTimerTimer();
  EXPECT_EQ(Shown(), "b.jpg");
  // The drawing turns its own timer off, otherwise the next step would be held back.
  EXPECT_EQ(W->DrawTimer->Interval(), 0);
}

TEST_F(TWindowFixture, CursorHidesAfterThreeIdleSecondsAndShowsAfterFiveMoves) {
  AddFiles({"a.jpg"});
  Open(3000);
  // Four moves leave the cursor hidden; the fifth shows it and sets the count back to 0.
  for (int I = 0; I < 4; ++I)
    W->CountMouseMove();
  EXPECT_TRUE(W->CursorHidden());
  W->CountMouseMove();
  EXPECT_FALSE(W->CursorHidden());
  EXPECT_EQ(W->FMoveCount, 0);
  // Each call stands for one idle second, and the third one hides the cursor.
  W->Timer1Timer();
  W->Timer1Timer();
  EXPECT_FALSE(W->CursorHidden());
  W->Timer1Timer();
  EXPECT_TRUE(W->CursorHidden());
  // The same place twice counts once.
  W->Img2MouseMove(3, 4);
  W->Img2MouseMove(3, 4);
  EXPECT_EQ(W->FMoveCount, 1);
  // Nothing hides while paused.
  W->TogglePause(mbLeft);
  for (int I = 0; I < 4; ++I)
    W->Timer1Timer();
  EXPECT_FALSE(W->CursorHidden());
  // A click on the pause message resumes the show, which also hides the cursor at once.
  W->PauseMessage1Click();
  EXPECT_TRUE(W->PauseMessage1->isHidden());
  EXPECT_EQ(W->Timer->Interval(), 100);
  EXPECT_TRUE(W->CursorHidden());
}

TEST_F(TWindowFixture, EscapeMidTransitionLeavesNoTimerAndNoLaterPaint) {
  AddFiles({"a.jpg", "b.jpg"});
  Open(3000, true);
  ASSERT_TRUE(W->Img2->TransitionRunning());
  W->FormKeyDown(VK_ESCAPE);
  EXPECT_FALSE(W->Img2->TransitionRunning());
  EXPECT_FALSE(W->Img2->Transition().TimerEnabled());
  // A timer can only fire when it is enabled and has an interval above 0, so either one being off
  // is enough.
  for (TTimer *T : {W->Timer, W->DrawTimer, W->Timer1, W->KeyTimer})
    EXPECT_FALSE(T->Enabled() && T->Interval() > 0) << T->Name().toStdString();
  // Every lock taken on the view for the transition must have been released, even though it was
  // cut short.
  EXPECT_EQ(W->Img2->LockUpdateCount(), 0);
}

TEST_F(TWindowFixture, TheEndAndAnEmptiedFolderEndTheShowWithS01) {
  AddFiles({"a.jpg", "b.jpg"});
  Open(3000);
  // The first step shows b, and the second finds nothing after it and ends the show.
  TimedStep();
  TimedStep();
  EXPECT_TRUE(W->Closed());
  EXPECT_EQ(Messages, QStringList{"End of the slide show."});

  Messages.clear();
  Frame.Show(0);
  Open(3000);
  // With looping on, reaching the end would not close the window; here it closes because no file
  // is left.
  W->FLoop = true;
  for (const TFakeItem &I : Frame.Items)
    QFile::remove(I.Path);
  TimedStep(); // b is still listed
  EXPECT_FALSE(W->Closed());
  TimedStep();
  EXPECT_TRUE(W->Closed());
  EXPECT_EQ(Messages, QStringList{"End of the slide show."});
}
