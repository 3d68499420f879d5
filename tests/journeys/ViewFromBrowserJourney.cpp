// From the thumbnails into the viewer and full screen, and back to the browser.

#include "Journey.h"

#include "settings/ProgramSettings.h"

namespace journey {
namespace {

using ViewFromBrowser = TJourney;

// Gives the zoom as the box shows it, a text such as "100%", so the steps below compare texts and
// not numbers.
QString Zoom(TJourney &J) {
  return J.Text(QStringLiteral("ZoomCombo"));
}

TEST_F(ViewFromBrowser, ThumbnailToViewerToFullScreenAndBack) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 4);
  // This user opens images in the windowed viewer.
  PresetSettings([](TProgramSettings &S) { S.LaunchMode = 2; });
  Run({Photos}, [&] {
    EXPECT_TRUE(Eventually([&] { return ThumbnailsDrawn(4); })) << "the thumbnails are not drawn";
    Shot(QStringLiteral("browser"));

    DoubleClickItem(QStringLiteral("ListView"), QStringLiteral("a2.png"));
    ASSERT_TRUE(Eventually([&] { return !Shown(QStringLiteral("ListView")); })) << "no windowed viewer";
    // Caption and colour are asked in one condition: a caption that has moved on while the old
    // picture is still on view does not pass.
    EXPECT_TRUE(Eventually([&] {
      return Caption().contains(QStringLiteral("[ 2 / 4 ]")) && ViewShows(PhotoColor(2));
    })) << "the viewer does not show a2.png: "
        << Caption().toStdString();
    Shot(QStringLiteral("viewer"));

    Click(QStringLiteral("Next Image"));
    EXPECT_TRUE(Eventually([&] {
      return Caption().contains(QStringLiteral("[ 3 / 4 ]")) && ViewShows(PhotoColor(3));
    })) << "Next did not show a3.jpg: "
        << Caption().toStdString();

    // The first zoom is whatever the viewer chose for the picture, so only a change from it can be
    // checked.
    const QString Fit = Zoom(*this);
    Click(QStringLiteral("Zoom In"));
    const QString In = Zoom(*this);
    EXPECT_NE(In, Fit) << "Zoom In left the zoom at " << Fit.toStdString();
    Click(QStringLiteral("Zoom Out"));
    // Compared with the zoom after Zoom In, not with the first one: a step out need not land on
    // the value the viewer began with.
    EXPECT_NE(Zoom(*this), In) << "Zoom Out left the zoom at " << In.toStdString();
    ChooseInCombo(QStringLiteral("ZoomCombo"), QStringLiteral("100%"));
    EXPECT_TRUE(Eventually([&] { return Zoom(*this) == QStringLiteral("100%"); }))
        << Zoom(*this).toStdString();
    Shot(QStringLiteral("zoomed"));

    // The zoom box keeps the keys: the picture takes them back with a click.
    Click(QStringLiteral("Img"));
    PressKey(Qt::Key_F);
    // FirstTimeInFullScreen is not preset here, so the tip is dealt with before the full-screen
    // picture is checked.
    CloseFirstFullScreenTip();
    EXPECT_TRUE(Eventually([&] {
      return Shown(QStringLiteral("FullScreenWindow")) && ViewShows(PhotoColor(3));
    })) << "F did not show a3.jpg full screen";
    Shot(QStringLiteral("fullscreen"));

    // Two Escapes lead back: the first ends full screen and leaves the windowed viewer, the second
    // leaves the viewer for the browser. The waits between them keep the second key from arriving
    // while full screen is still up.
    PressKey(Qt::Key_Escape);
    EXPECT_TRUE(Eventually([&] { return !Shown(QStringLiteral("FullScreenWindow")); }))
        << "full screen stayed";
    EXPECT_TRUE(Eventually([&] { return ViewShows(PhotoColor(3)); })) << "the windowed viewer lost a3.jpg";
    PressKey(Qt::Key_Escape);
    EXPECT_TRUE(Eventually([&] { return Shown(QStringLiteral("ListView")); })) << "not back in the browser";
    // The viewer was entered on a2.png and stepped once, so the browser must have followed to
    // a3.jpg and hold that one item as its selection.
    EXPECT_EQ(CurrentItem(QStringLiteral("ListView")), QStringLiteral("a3.jpg"));
    EXPECT_EQ(Text(QStringLiteral("SelectedNumberPanel")), QStringLiteral("1 Selected"));
    Shot(QStringLiteral("back"));
  });
}

} // namespace
} // namespace journey
