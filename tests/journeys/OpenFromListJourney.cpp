// The other ways from the list into the viewer: Enter, S, the list's pop-up menu and the
// middle button.

#include "Journey.h"

#include "settings/ProgramSettings.h"

namespace journey {
namespace {

using OpenFromList = TJourney;

const QString List = QStringLiteral("ListView");
const QString FullScreen = QStringLiteral("FullScreenWindow");

// No launch mode is preset here, unlike in the tests that open the windowed viewer, so the three
// ways run on the profile's own setting and all must end in full screen.
TEST_F(OpenFromList, EnterPopupAndMiddleClickGoFullScreen) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 4);
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(4); }));
    // Waits for the list as well as for the end of full screen, because the next way starts with a
    // click on a list item.
    const auto Back = [&](const char *Way) {
      PressKey(Qt::Key_Escape);
      EXPECT_TRUE(Eventually([&] { return !Shown(FullScreen) && Shown(List); }))
          << Way << ": full screen stayed";
    };

    ClickItem(List, PhotoName(2));
    PressKey(Qt::Key_Return);
    // Only the first entry into full screen closes the tip; the two ways below rely on it being
    // gone.
    CloseFirstFullScreenTip();
    EXPECT_TRUE(Eventually([&] { return Shown(FullScreen) && ViewShows(PhotoColor(2)); })) << "Enter";
    Back("Enter");

    // The right click must also move the selection: photo 2 was opened last, so the colour of
    // photo 3 shows that the menu acted on the item under the mouse.
    ClickItem(List, PhotoName(3), Qt::RightButton);
    PopupCommand({QStringLiteral("Full Screen")});
    EXPECT_TRUE(Eventually([&] { return Shown(FullScreen) && ViewShows(PhotoColor(3)); })) << "pop-up menu";
    Back("pop-up menu");

    // Photo 3 again, so its colour alone proves little; the full-screen window, which Back saw
    // closed, is what shows that the click worked.
    ClickItem(List, PhotoName(3), Qt::MiddleButton);
    EXPECT_TRUE(Eventually([&] { return Shown(FullScreen) && ViewShows(PhotoColor(3)); })) << "middle button";
    Back("middle button");
  });
}

TEST_F(OpenFromList, SStartsTheSlideshow) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 3);
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(3); }));
    // Not the first photo: it is selected at start, and a click on it would rename it.
    ClickItem(List, PhotoName(2));
    PressKey(Qt::Key_S);
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("SlideShowOptions")); }))
        << "S showed no slideshow";
    // S did not jump to another item by type-ahead.
    EXPECT_EQ(CurrentItem(List), PhotoName(2));
    // S only brings up the options; the show's own window is expected after Play.
    Click(QStringLiteral("Play"));
    EXPECT_TRUE(Eventually([&] { return Shown(QStringLiteral("SlideShowWindow")); }))
        << "Play showed nothing";
    PressKey(Qt::Key_Escape);
    EXPECT_TRUE(Eventually([&] { return !Shown(QStringLiteral("SlideShowWindow")) && Shown(List); }));
  });
}

TEST_F(OpenFromList, MiddleClickOnTheTreeGoesFullScreen) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 2);
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(2); }));
    ClickItem(List, PhotoName(2));
    // Waiting for photo 2 in the preview makes sure the selection has taken effect before the
    // click on the tree, which names no photo itself.
    EXPECT_TRUE(Eventually([&] { return ViewShows(PhotoColor(2)); })) << "the preview shows nothing";
    Click(QStringLiteral("DirTree"), Qt::MiddleButton);
    CloseFirstFullScreenTip();
    EXPECT_TRUE(Eventually([&] { return Shown(FullScreen) && ViewShows(PhotoColor(2)); }));
    PressKey(Qt::Key_Escape);
    EXPECT_TRUE(Eventually([&] { return !Shown(FullScreen); }));
  });
}

} // namespace
} // namespace journey
