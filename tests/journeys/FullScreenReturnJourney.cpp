// Leaving full screen or a slide show as a user does and going on with the keys at once: the
// keyboard is back where they were entered from, the windowed viewer or the browser's list.

#include "Journey.h"
#include "ViewerSteps.h"
#include "settings/ProgramSettings.h"

namespace journey {
namespace {

class FullScreenReturn : public TJourney, public ::testing::WithParamInterface<bool> {};

TEST_P(FullScreenReturn, KeysActAtOnceWhereFullScreenWasEntered) {
  const bool FromViewer = GetParam();
  const QString Photos = MakePhotos(QStringLiteral("photos"), 3);
  PresetSettings([](TProgramSettings &S) {
    S.FirstTimeInFullScreen = true; // the tip was read on an earlier day
    S.LaunchMode = 0;
  });
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(3); })) << "the thumbnails are not drawn";
    if (FromViewer) {
      Click(QStringLiteral("Switch to Windowed View"));
      ASSERT_TRUE(Eventually([&] { return !Shown(QStringLiteral("ListView")); })) << "no windowed viewer";
    } else {
      ClickItem(QStringLiteral("ListView"), PhotoName(1));
    }
    ASSERT_TRUE(Eventually([&] { return Caption().endsWith(QStringLiteral("[ 1 / 3 ]")); }))
        << Caption().toStdString();
    PressKey(Qt::Key_Return);
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("FullScreenWindow")); })) << "no full screen";
    PressKey(Qt::Key_Escape);
    ASSERT_TRUE(Eventually([&] { return !Shown(QStringLiteral("FullScreenWindow")); })) << "Escape stays";
    // The viewer pages with Page Down, the list moves with Right; either shows the next photo.
    PressKey(FromViewer ? Qt::Key_PageDown : Qt::Key_Right);
    EXPECT_TRUE(Eventually([&] { return Caption().endsWith(QStringLiteral("[ 2 / 3 ]")); }, 10000))
        << "the key went nowhere: " << Caption().toStdString() << ", the keyboard is with "
        << FocusName().toStdString();
    PressKey(Qt::Key_Home);
    EXPECT_TRUE(Eventually([&] { return Caption().endsWith(QStringLiteral("[ 1 / 3 ]")); }, 10000))
        << Caption().toStdString();
  });
}

// The windowed viewer reached by keys alone; a show of two photos ends on the second, and Page Up
// after its end message pages back.
TEST_F(FullScreenReturn, KeysActAtOnceAfterASlideShowsEnd) {
  const QString Photos = MakePhotos(QStringLiteral("show"), 2);
  PresetSettings([](TProgramSettings &S) {
    S.LaunchMode = 0;
    PresetPlainSlideShow(S, 1);
  });
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(2); })) << "the thumbnails are not drawn";
    Click(QStringLiteral("Switch to Windowed View"));
    ASSERT_TRUE(Eventually([&] { return !Shown(QStringLiteral("ListView")); })) << "no windowed viewer";
    PressKey(Qt::Key_S);
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("Play")); })) << "no slide show options";
    Click(QStringLiteral("Play"));
    EXPECT_EQ(AnswerQuestion(QStringLiteral("OK")), QStringLiteral("End of the slide show."));
    ASSERT_TRUE(Eventually([&] { return Caption().endsWith(QStringLiteral("[ 2 / 2 ]")); }))
        << Caption().toStdString();
    PressKey(Qt::Key_PageUp);
    EXPECT_TRUE(Eventually([&] { return Caption().endsWith(QStringLiteral("[ 1 / 2 ]")); }, 10000))
        << "the key went nowhere: " << Caption().toStdString() << ", the keyboard is with "
        << FocusName().toStdString();
  });
}

INSTANTIATE_TEST_SUITE_P(Entered, FullScreenReturn, ::testing::Values(true, false),
                         [](const auto &Info) { return Info.param ? "FromTheViewer" : "FromTheList"; });

} // namespace
} // namespace journey
