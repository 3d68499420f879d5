// Full screen follows what the program itself did to the folder: a copy of the shown picture
// into its own folder counts at once in the caption's "[ n / m ]".

#include "Journey.h"

#include <QApplication>
#include <QFile>
#include <QImage>

#include "settings/ProgramSettings.h"

namespace journey {
namespace {

using FullScreenCount = TJourney;

TEST_F(FullScreenCount, ACopyIntoTheSameFolderCountsAtOnce) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 4);
  PresetSettings([](TProgramSettings &S) { S.FirstTimeInFullScreen = true; });
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(4); })) << "the thumbnails are not drawn";
    ClickItem(QStringLiteral("ListView"), PhotoName(2));
    MenuCommand({QStringLiteral("View"), QStringLiteral("Full Screen")});
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("FullScreenWindow")) && ViewShows(PhotoColor(2)); }));
    ASSERT_TRUE(Eventually([&] { return Caption().contains(QStringLiteral("[ 2 / 4 ]")); })) << Caption().toStdString();

    // The picture with its caption line as on screen before the copy.
    const QImage Before = Grab(QStringLiteral("Img"));
    PressKey(Qt::Key_C);
    ASSERT_TRUE(WaitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
    TypeText(Photos);
    PressKey(Qt::Key_Return);
    ASSERT_TRUE(Eventually([&] { return QFile::exists(Photos + QStringLiteral("a2 (2).png")); }));
    EXPECT_TRUE(Eventually([&] {
      return Caption().startsWith(PhotoName(2)) && Caption().contains(QStringLiteral(" / 5 ]"));
    })) << Caption().toStdString();
    // The caption drawn over the picture says so too: the view is drawn anew.
    EXPECT_TRUE(Eventually([&] { return Grab(QStringLiteral("Img")) != Before; }, 10000))
        << "full screen still draws the old count";
  });
}

} // namespace
} // namespace journey
