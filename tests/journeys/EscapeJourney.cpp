// Escape asks once whether to leave the program, also in full screen when that ends it; in the
// windowed viewer it goes back to the browser.

#include "Journey.h"

#include <QApplication>

#include "settings/ProgramSettings.h"

namespace journey {
namespace {

using Escape = TJourney;

bool QuestionOpen() {
  return QApplication::activeModalWidget() != nullptr;
}

TEST_F(Escape, AsksOnceAndCancelStaysInTheBrowser) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 3);
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(3); }));
    ClickItem(QStringLiteral("ListView"), PhotoName(2));
    PressKey(Qt::Key_Escape);
    EXPECT_EQ(AnswerQuestion(QStringLiteral("Cancel")),
              QStringLiteral("Do you want to exit Tallowick Image Viewer ?"));
    // No second question, and the program stays.
    EXPECT_FALSE(WaitUntil(QuestionOpen, 1000)) << "the question came back";
    EXPECT_TRUE(Shown(QStringLiteral("ListView")));
    EXPECT_EQ(CurrentItem(QStringLiteral("ListView")), PhotoName(2));
  });
}

TEST_F(Escape, LeavesTheWindowedViewerForTheBrowser) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 3);
  PresetSettings([](TProgramSettings &S) { S.LaunchMode = 2; });
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(3); }));
    DoubleClickItem(QStringLiteral("ListView"), PhotoName(2));
    ASSERT_TRUE(Eventually([&] { return !Shown(QStringLiteral("ListView")) && ViewShows(PhotoColor(2)); }))
        << "no windowed viewer";
    PressKey(Qt::Key_Escape);
    EXPECT_TRUE(Eventually([&] { return Shown(QStringLiteral("ListView")); }))
        << "Escape stayed in the viewer";
    EXPECT_FALSE(WaitUntil(QuestionOpen, 500)) << "Escape asked to leave the program";
    EXPECT_EQ(CurrentItem(QStringLiteral("ListView")), PhotoName(2));
  });
}

// Started on a file into full screen, with no way back to the browser: Escape ends the program,
// after the question. Cancel keeps full screen; OK ends.
TEST_F(Escape, AFullScreenStartAsksBeforeEnding) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 2);
  PresetSettings([](TProgramSettings &S) {
    S.FirstTimeInFullScreen = true;
    S.AlwaysBackToBrowser = false;
    S.ConfirmOnESCExit = true;
  });
  Run({Photos + PhotoName(1)}, [&] {
    ASSERT_TRUE(Eventually([&] {
      return Shown(QStringLiteral("FullScreenWindow")) && ViewShows(PhotoColor(1));
    })) << "no full screen";
    PressKey(Qt::Key_Escape);
    EXPECT_EQ(AnswerQuestion(QStringLiteral("Cancel")),
              QStringLiteral("Do you want to exit Tallowick Image Viewer ?"));
    EXPECT_FALSE(WaitUntil(QuestionOpen, 1000)) << "the question came back";
    EXPECT_TRUE(Shown(QStringLiteral("FullScreenWindow"))) << "Cancel left full screen";
    EXPECT_TRUE(ViewShows(PhotoColor(1)));

    PressKey(Qt::Key_Escape);
    EXPECT_EQ(AnswerQuestion(QStringLiteral("OK")),
              QStringLiteral("Do you want to exit Tallowick Image Viewer ?"));
    EXPECT_TRUE(Eventually([&] {
      return !Shown(QStringLiteral("FullScreenWindow")) && !Shown(QStringLiteral("ListView"));
    })) << "the program goes on";
  });
}

} // namespace
} // namespace journey
