// Nothing a user does in the viewer is lost and every way in reaches the picture: an edit made
// while a large JPEG still shows its quick first stage, full-screen stepping with the browser's
// preview rolled up, the browser's sizes after a full-screen start, a tag box clicked before full
// screen was ever opened, the video menu's Full Screen, and a bare second start during full
// screen.

#include <QFile>
#include <QProcess>
#include <QWidget>

#include "BrowserSteps.h"
#include "Journey.h"
#include "ViewerSteps.h"
#include "WindowSteps.h"
#include "settings/ProgramSettings.h"

namespace journey {
namespace {

using ViewerState = TJourney;

// More than twice the offscreen screen (800 x 600) wide: the viewer shows it reduced first and
// reads the full image a second later.
const int BigWidth = 1700, BigHeight = 1100;

// R pressed at once and Ctrl+S: the file saved is the turned full image, and the view keeps the
// turn.
TEST_F(ViewerState, TurnedAtOnceAndSavedStaysTurned) {
  const QString Photos = Folder(QStringLiteral("large"));
  MakeImage(Photos + QStringLiteral("big.jpg"), PhotoColor(1), BigWidth, BigHeight);
  PresetSettings([](TProgramSettings &S) { S.LaunchMode = 2; }); // the windowed viewer
  Run({Photos + QStringLiteral("big.jpg")}, [&] {
    ASSERT_TRUE(Eventually([&] { return ViewShows(PhotoColor(1)); })) << "the viewer shows nothing";
    PressKey(Qt::Key_R);
    EXPECT_TRUE(Eventually([&] { return !ShownWide(PhotoColor(1)); })) << "R did not turn the picture";
    PressKey(Qt::Key_S, Qt::ControlModifier);
    SaveAsTyped(*this, QStringLiteral("turned.jpg"));
    ASSERT_TRUE(Eventually([&] { return StoredSize(Photos + QStringLiteral("turned.jpg")).isValid(); }))
        << "nothing saved";
    EXPECT_EQ(StoredSize(Photos + QStringLiteral("turned.jpg")), QSize(BigHeight, BigWidth));
    EXPECT_FALSE(ShownWide(PhotoColor(1))) << "the full image replaced the turned one";
  });
}

// The preview rolled up: full screen still steps through the pictures.
TEST_F(ViewerState, FullScreenStepsWithThePreviewRolledUp) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 3);
  PresetSettings([](TProgramSettings &S) {
    S.LaunchMode = 0;
    S.PreviewMinimized = true;
    S.FirstTimeInFullScreen = true;
  });
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ListedItems(*this, QStringLiteral("ListView")).size() == 3; }));
    ClickItem(QStringLiteral("ListView"), PhotoName(2));
    ClickItem(QStringLiteral("ListView"), PhotoName(1));
    PressKey(Qt::Key_Return);
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("FullScreenWindow")) && ViewShows(PhotoColor(1)); }))
        << "no full screen of the first photo";
    PressKey(Qt::Key_PageDown);
    EXPECT_TRUE(Eventually([&] { return ViewShows(PhotoColor(2)) && !ViewShows(PhotoColor(1)); }))
        << "Page Down left the picture";
    PressKey(Qt::Key_Space);
    EXPECT_TRUE(Eventually([&] { return ViewShows(PhotoColor(3)); })) << "Space left the picture";
    // An image command works there too.
    const QColor Photo = PhotoColor(3);
    PressKey(Qt::Key_I, Qt::ControlModifier);
    EXPECT_TRUE(Eventually([&] {
      return ViewShows(QColor(255 - Photo.red(), 255 - Photo.green(), 255 - Photo.blue()));
    })) << "Ctrl+I did nothing";
    PressKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Eventually([&] { return ViewShows(Photo); })) << "Ctrl+Z did nothing";
  });
}

// A full-screen start ended by Escape leaves the browser's stored sizes as they were.
TEST_F(ViewerState, AFullScreenStartKeepsTheBrowsersSizes) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 2);
  PresetSettings([](TProgramSettings &S) {
    S.FirstTimeInFullScreen = true;
    S.LeftPanelW = 300;
    S.ImageMainPanelH = 260;
  });
  Run({Photos + PhotoName(1)}, [&] {
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("FullScreenWindow")) && ViewShows(PhotoColor(1)); }));
    PressKey(Qt::Key_Escape);
    AnswerQuestion(QStringLiteral("OK")); // leave the program
    EXPECT_TRUE(Eventually([&] { return !Shown(QStringLiteral("FullScreenWindow")); }));
  });
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("ListView")); }));
    int Tree = 0, Preview = 0;
    OnGui([&] {
      if (QWidget *W = Find(QStringLiteral("LeftPanel")))
        Tree = W->width();
      if (QWidget *W = Find(QStringLiteral("ImageMainPanel")))
        Preview = W->height();
    });
    EXPECT_NEAR(Tree, 300, 10) << "the folder tree lost its width";
    EXPECT_NEAR(Preview, 260, 10) << "the preview lost its height";
  });
}

// The tag box of a browser thumbnail tags at once, full screen never opened.
TEST_F(ViewerState, TagBoxTagsBeforeFullScreenWasOpened) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 3);
  PresetSettings([](TProgramSettings &S) {
    S.LaunchMode = 0;
    S.EnableImageTagging = true;
  });
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(3); }));
    ClickItem(QStringLiteral("ListView"), PhotoName(2));
    ASSERT_TRUE(ClickInItem(*this, QStringLiteral("ListView"), PhotoName(3), QPoint(14, 110)));
    EXPECT_TRUE(Eventually([&] { return Text(QStringLiteral("TaggedNumberPanel")) == QStringLiteral("1 Tagged"); }))
        << Text(QStringLiteral("TaggedNumberPanel")).toStdString();
    EXPECT_EQ(SelectedItems(QStringLiteral("ListView")), QStringList({PhotoName(2)}));
  });
}

// The video pop-up's Full Screen goes full screen.
TEST_F(ViewerState, VideoMenuFullScreenGoesFullScreen) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 1);
  {
    QFile Video(Photos + QStringLiteral("clip.avi"));
    ASSERT_TRUE(Video.open(QIODevice::WriteOnly));
    Video.write("RIFF");
  }
  PresetSettings([](TProgramSettings &S) {
    S.LaunchMode = 0;
    S.FirstTimeInFullScreen = true;
  });
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("ListView")); }));
    ChooseInCombo(QStringLiteral("BrowserContentList"), QStringLiteral("Both"));
    ASSERT_TRUE(Eventually([&] { return !ListedItems(*this, QStringLiteral("ListView")).filter(QStringLiteral("clip")).isEmpty(); }));
    ClickItem(QStringLiteral("ListView"), QStringLiteral("clip.avi"));
    ASSERT_TRUE(Eventually([&] { return Caption().contains(QStringLiteral("clip.avi")); })) << Caption().toStdString();
    Click(QStringLiteral("Img"), Qt::RightButton);
    PopupCommand({QStringLiteral("Full Screen")});
    EXPECT_TRUE(Eventually([&] { return Shown(QStringLiteral("FullScreenWindow")); })) << "no full screen";
  });
}

// A bare second start while full screen runs leaves the main window hidden.
TEST_F(ViewerState, BareSecondStartKeepsFullScreenInFront) {
  ASSERT_FALSE(ProgramFile.isEmpty()) << "the built program is missing";
  const QString Photos = MakePhotos(QStringLiteral("photos"), 2);
  PresetSettings([](TProgramSettings &S) { S.FirstTimeInFullScreen = true; });
  Run({Photos + PhotoName(1)}, [&] {
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("FullScreenWindow")) && ViewShows(PhotoColor(1)); }));
    const auto SecondStart = [&](const QStringList &Args) {
      QProcess P;
      P.start(ProgramFile, Args);
      EXPECT_TRUE(P.waitForFinished(30000)) << "the second start did not end";
    };
    SecondStart({});
    // A file handed over after it: its picture shows once both were received.
    SecondStart({Photos + PhotoName(2)});
    EXPECT_TRUE(Eventually([&] { return ViewShows(PhotoColor(2)); }));
    EXPECT_TRUE(Shown(QStringLiteral("FullScreenWindow")));
    EXPECT_FALSE(Shown(QStringLiteral("ListView"))) << "the main window came out behind full screen";
  });
}

} // namespace
} // namespace journey
