// A slide show of three photos at one second a slide, watched on screen: the slides come in
// order, each stays its delay after it is drawn (the next step comes the delay after the
// drawing, which follows the step by a fifth of a second), and the show tells its end after
// the last.

#include <chrono>
#include <vector>

#include <QApplication>
#include <QMessageBox>

#include "Journey.h"
#include "ViewerSteps.h"
#include "Journey_p.h"
#include "WindowSteps.h"
#include "settings/ProgramSettings.h"

namespace journey {
namespace {

using SlideShow = TJourney;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration D) {
  return std::chrono::duration<double>(D).count();
}

// The photo (1-based) whose colour C is, 0 for none.
int PhotoOf(const QColor &C) {
  for (int N = 1; N <= 3; ++N)
    if (TJourney::Near(C, TJourney::PhotoColor(N), 30))
      return N;
  return 0;
}

TEST_F(SlideShow, ThreeSlidesAtOneSecondComeInOrderAndStayTheirTime) {
  const QString Photos = MakePhotos(QStringLiteral("show"), 3);
  PresetSettings([](TProgramSettings &S) {
    PresetPlainSlideShow(S, 1);
  });
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(3); })) << "the thumbnails are not drawn";
    // The first photo, reached from another: a click on the one selected at start would rename it.
    ClickItem(QStringLiteral("ListView"), PhotoName(2));
    ClickItem(QStringLiteral("ListView"), PhotoName(1));
    PressKey(Qt::Key_S);
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("Play")); })) << "no slide show options";
    // Play, and the watching starts at once (no pause after the click).
    OnGui([] {
      if (QWidget *Play = Find(QStringLiteral("Play")))
        detail::MouseClick(Play, Qt::LeftButton, Qt::NoModifier, Play->rect().center());
    });

    // When each photo first shows in the middle of the show, and when the show tells its end.
    std::vector<std::pair<int, Clock::time_point>> Slides;
    Clock::time_point Ended{};
    for (const auto Give = Clock::now() + std::chrono::seconds(30); Clock::now() < Give; Pause(5)) {
      bool Told = false;
      OnGui([&Told] { Told = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr; });
      const QColor C = MiddleColor(*this, QStringLiteral("Img2"));
      const auto Now = Clock::now();
      if (Told) {
        Ended = Now;
        break;
      }
      const int N = C.isValid() ? PhotoOf(C) : 0;
      if (N > 0 && (Slides.empty() || Slides.back().first != N))
        Slides.push_back({N, Now});
    }
    ASSERT_EQ(Slides.size(), 3u) << "slides seen: " << Slides.size();
    for (int I = 0; I < 3; ++I)
      EXPECT_EQ(Slides[size_t(I)].first, I + 1) << "slide " << I + 1;
    ASSERT_NE(Ended, Clock::time_point{}) << "the show did not end";
    const double First = Seconds(Slides[1].second - Slides[0].second);
    const double Second = Seconds(Slides[2].second - Slides[1].second);
    const double Last = Seconds(Ended - Slides[2].second);
    RecordProperty("slide1", QString::number(First, 'f', 3).toStdString());
    RecordProperty("slide2", QString::number(Second, 'f', 3).toStdString());
    RecordProperty("slide3", QString::number(Last, 'f', 3).toStdString());
    // Nominally 1.2, 1.2 and 1.0 s. A change is seen up to one look late, which a busy machine
    // makes longer: the bounds are loose on both sides.
    for (const double D : {First, Second}) {
      EXPECT_GE(D, 1.0) << "a slide changed before its delay";
      EXPECT_LE(D, 3.0);
    }
    EXPECT_GE(Last, 0.8) << "the show ended before the last slide's delay";
    EXPECT_LE(Last, 3.0);
    AnswerQuestion(QStringLiteral("OK"));
    EXPECT_TRUE(Eventually([&] { return Shown(QStringLiteral("ListView")); })) << "no browser after the show";
  });
}

// The options open with the keyboard on their first setting, Auto-Play: Space turns it off (its
// seconds go), where the keyboard on the colour panel would open a colour dialog.
TEST_F(SlideShow, OptionsOpenWithTheKeyboardOnAutoPlay) {
  const QString Photos = MakePhotos(QStringLiteral("show"), 2);
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(2); })) << "the thumbnails are not drawn";
    ClickItem(QStringLiteral("ListView"), PhotoName(2));
    PressKey(Qt::Key_S);
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("Play")); })) << "no slide show options";
    ASSERT_TRUE(Shown(QStringLiteral("Seconds")));
    EXPECT_EQ(FocusName().toStdString(), "AutoPlay");
    PressKey(Qt::Key_Space);
    EXPECT_TRUE(Eventually([&] { return !Shown(QStringLiteral("Seconds")); }, 10000))
        << "Space did not turn Auto-Play off; the keyboard is with " << FocusName().toStdString();
    PressKey(Qt::Key_Escape);
    EXPECT_TRUE(Eventually([&] { return !Shown(QStringLiteral("Play")); })) << "Escape did not close the options";
  });
}

} // namespace
} // namespace journey
