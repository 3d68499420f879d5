// Full screen as a user meets it: the function bar's group captions, the thumbnail panel's
// status bar counts, its focused item, a tag box clicked in the strip, and the history box after
// Clear History and after another folder was opened from the strip; an edit from the function
// bar, undone by its short-cut.

#include <QFile>
#include <QScreen>
#include <QWidget>

#include "BrowserSteps.h"
#include "Journey.h"
#include "WindowSteps.h"
#include "settings/ProgramSettings.h"

namespace journey {
namespace {

using FullScreen = TJourney;

// In a cell of the 120-pixel thumbnails, the tag box lies in the icon box's lower left corner.
const QPoint TagBox(14, 110);

TEST_F(FullScreen, PanelsShowTheFolderAndTakeTagClicks) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 4);
  const QString Sub = Folder(QStringLiteral("photos/more"));
  MakeImage(Sub + QStringLiteral("c1.jpg"), PhotoColor(6));
  PresetSettings([](TProgramSettings &S) {
    S.EnableImageTagging = true;
    S.FirstTimeInFullScreen = true; // the tip was read on an earlier day
  });
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(4); })) << "the thumbnails are not drawn";
    ClickItem(QStringLiteral("ListView"), PhotoName(2));
    MenuCommand({QStringLiteral("View"), QStringLiteral("Full Screen")});
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("FullScreenWindow")); })) << "no full screen";
    EXPECT_TRUE(Eventually([&] { return ViewShows(PhotoColor(2)); }));

    // The left edge: the function bar's groups, "&" written as such.
    PointAtEdge(*this, Qt::LeftEdge);
    EXPECT_TRUE(Eventually([&] { return Shown(QStringLiteral("File & Slideshow")); })) << "no function bar";
    EXPECT_TRUE(Shown(QStringLiteral("Rotation, Resize & Text")));
    EXPECT_TRUE(Shown(QStringLiteral("Undo & Redo")));
    Shot(QStringLiteral("function bar"));

    // The top edge: the strip with the shown file focused, and the folder's counts.
    PointAtEdge(*this, Qt::TopEdge);
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("FolderNumberPanel")); }))
        << "no thumbnail panel";
    EXPECT_EQ(Text(QStringLiteral("FolderNumberPanel")), QStringLiteral("1 Folder"));
    EXPECT_TRUE(Text(QStringLiteral("FileNumberPanel")).startsWith(QStringLiteral("4 Files")))
        << Text(QStringLiteral("FileNumberPanel")).toStdString();
    EXPECT_EQ(CurrentItem(QStringLiteral("ListViewStrip")), PhotoName(2));
    EXPECT_EQ(Text(QStringLiteral("HistroyList")), Photos);
    EXPECT_TRUE(ItemShownWhole(*this, QStringLiteral("ListViewStrip"), PhotoName(1)))
        << "the strip cuts its cells";

    // A click on a cell's tag box tags that file and leaves the selection.
    ASSERT_TRUE(ClickInItem(*this, QStringLiteral("ListViewStrip"), PhotoName(3), TagBox));
    EXPECT_TRUE(Eventually([&] {
      return Text(QStringLiteral("TaggedNumberPanel")) == QStringLiteral("1 Tagged");
    })) << Text(QStringLiteral("TaggedNumberPanel")).toStdString();
    EXPECT_GT(ColorShare(GrabItem(QStringLiteral("ListViewStrip"), PhotoName(3)), QColor(255, 0, 128), 30),
              0.001);
    EXPECT_EQ(SelectedItems(QStringLiteral("ListViewStrip")), QStringList({PhotoName(2)}));
    Shot(QStringLiteral("strip with a tag"));
    ASSERT_TRUE(ClickInItem(*this, QStringLiteral("ListViewStrip"), PhotoName(3), TagBox));
    EXPECT_TRUE(Eventually([&] {
      return Text(QStringLiteral("TaggedNumberPanel")) == QStringLiteral("0 Tagged");
    })) << Text(QStringLiteral("TaggedNumberPanel")).toStdString();

    // Back in the browser, the history cleared: full screen's box is empty too.
    PressKey(Qt::Key_Escape);
    ASSERT_TRUE(Eventually([&] { return !Shown(QStringLiteral("FullScreenWindow")); })) << "Escape stays";
    Click(QStringLiteral("Clear History"));
    EXPECT_EQ(AnswerQuestion(QStringLiteral("Yes")),
              QStringLiteral("Do you want to clear the History List?"));
    EXPECT_TRUE(Eventually([&] { return Text(QStringLiteral("HistroyList")).isEmpty(); }));
    MenuCommand({QStringLiteral("View"), QStringLiteral("Full Screen")});
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("FullScreenWindow")); })) << "no full screen";
    PointAtEdge(*this, Qt::TopEdge);
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("FolderNumberPanel")); }))
        << "no thumbnail panel";
    EXPECT_EQ(Text(QStringLiteral("HistroyList")), QString());

    // Another folder from the strip: the history box and the counts follow.
    DoubleClickItem(QStringLiteral("ListViewStrip"), QStringLiteral("more"));
    EXPECT_TRUE(Eventually([&] { return Text(QStringLiteral("HistroyList")) == Sub; }))
        << Text(QStringLiteral("HistroyList")).toStdString();
    EXPECT_TRUE(Eventually([&] {
      return Text(QStringLiteral("FileNumberPanel")).startsWith(QStringLiteral("1 File ("));
    })) << Text(QStringLiteral("FileNumberPanel")).toStdString();
    EXPECT_EQ(Text(QStringLiteral("FolderNumberPanel")), QStringLiteral("0 Folders"));
    Shot(QStringLiteral("another folder"));
  });
}

// Started on a file, full screen shows it and its strip has it focused.
TEST_F(FullScreen, StartedOnAFileTheStripFocusesIt) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 4);
  PresetSettings([](TProgramSettings &S) { S.FirstTimeInFullScreen = true; });
  Run({Photos + PhotoName(3)}, [&] {
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("FullScreenWindow")); })) << "no full screen";
    EXPECT_TRUE(Eventually([&] { return ViewShows(PhotoColor(3)); }));
    PointAtEdge(*this, Qt::TopEdge);
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("FolderNumberPanel")); }))
        << "no thumbnail panel";
    EXPECT_TRUE(Eventually([&] { return CurrentItem(QStringLiteral("ListViewStrip")) == PhotoName(3); }))
        << CurrentItem(QStringLiteral("ListViewStrip")).toStdString();
    EXPECT_TRUE(Eventually([&] {
      return Text(QStringLiteral("FileNumberPanel")).startsWith(QStringLiteral("4 Files"));
    })) << Text(QStringLiteral("FileNumberPanel")).toStdString();
    EXPECT_EQ(Text(QStringLiteral("HistroyList")), Photos);
    Shot(QStringLiteral("strip after a full-screen start"));
  });
}

// Escape typed at once after a full-screen start, while the quick form may still stand in for
// the viewer, leaves full screen for the browser.
TEST_F(FullScreen, EscapeAtOnceAfterAFullScreenStartGoesToTheBrowser) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 2);
  PresetSettings([](TProgramSettings &S) {
    S.FirstTimeInFullScreen = true;
    S.AlwaysBackToBrowser = true;
  });
  Run({Photos + PhotoName(1)}, [&] {
    PressKey(Qt::Key_Escape);
    EXPECT_TRUE(Eventually([&] { return Shown(QStringLiteral("ListView")) && !Shown(QStringLiteral("FullScreenWindow")); }))
        << "Escape did not leave full screen";
  });
}

// An edit from the function bar shows at once, Ctrl+Z takes it back, and the file stays as it was.
TEST_F(FullScreen, AFunctionBarEditIsUndoneByCtrlZ) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 2);
  const QString File = Photos + PhotoName(1);
  QFile Before(File);
  ASSERT_TRUE(Before.open(QIODevice::ReadOnly));
  const QByteArray Stored = Before.readAll();
  const QColor Photo = PhotoColor(1);
  const QColor Negative(255 - Photo.red(), 255 - Photo.green(), 255 - Photo.blue());
  PresetSettings([](TProgramSettings &S) { S.FirstTimeInFullScreen = true; });
  Run({File}, [&] {
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("FullScreenWindow")) && ViewShows(Photo); }))
        << "no full screen";
    PointAtEdge(*this, Qt::LeftEdge);
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("Negative")); })) << "no function bar";
    Click(QStringLiteral("Negative"));
    EXPECT_TRUE(Eventually([&] { return ViewShows(Negative) && !ViewShows(Photo); })) << "no negative shown";
    Shot(QStringLiteral("negative"));
    PressKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Eventually([&] { return ViewShows(Photo) && !ViewShows(Negative); })) << "Ctrl+Z undid nothing";
    QFile After(File);
    ASSERT_TRUE(After.open(QIODevice::ReadOnly));
    EXPECT_EQ(After.readAll(), Stored) << "the file changed";
  });
}

// Typing the first letters of a name into the strip selects that file and shows it, as in the
// browser's list. (Names start with letters that are no strip command.)
TEST_F(FullScreen, TheStripSelectsATypedName) {
  const QString Photos = Folder(QStringLiteral("animals"));
  const char *const Names[] = {"bear.jpg", "goat.jpg", "gull.jpg"};
  for (int I = 0; I < 3; ++I)
    MakeImage(Photos + QString::fromLatin1(Names[I]), PhotoColor(I + 1));
  PresetSettings([](TProgramSettings &S) { S.FirstTimeInFullScreen = true; });
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ListedItems(*this, QStringLiteral("ListView")).size() == 3; }));
    ClickItem(QStringLiteral("ListView"), QStringLiteral("goat.jpg"));
    ClickItem(QStringLiteral("ListView"), QStringLiteral("bear.jpg"));
    MenuCommand({QStringLiteral("View"), QStringLiteral("Full Screen")});
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("FullScreenWindow")) && ViewShows(PhotoColor(1)); }))
        << "no full screen";
    PointAtEdge(*this, Qt::TopEdge);
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("FolderNumberPanel")); })) << "no thumbnail panel";
    TypeText(QStringLiteral("gu"));
    EXPECT_TRUE(Eventually([&] { return CurrentItem(QStringLiteral("ListViewStrip")) == u"gull.jpg"; }, 10000))
        << "the strip is at " << CurrentItem(QStringLiteral("ListViewStrip")).toStdString();
    EXPECT_TRUE(Eventually([&] { return ViewShows(PhotoColor(3)); })) << "gull.jpg is not shown";
    EXPECT_EQ(SelectedItems(QStringLiteral("ListViewStrip")), QStringList{QStringLiteral("gull.jpg")});
  });
}

} // namespace
} // namespace journey
