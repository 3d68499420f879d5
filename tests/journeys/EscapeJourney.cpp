// Escape asks once whether to leave the program; in the windowed viewer it goes back to the
// browser.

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

} // namespace
} // namespace journey
