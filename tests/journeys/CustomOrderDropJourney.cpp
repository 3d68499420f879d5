// A thumbnail dragged to another place of the list puts the list in custom order: the shown
// picture's place "[ n / m ]" follows it, and the next image is the one now after it.

#include <QDir>

#include "BrowserSteps.h"
#include "Journey.h"
#include "WindowSteps.h"
#include "settings/ProgramSettings.h"

namespace journey {
namespace {

using CustomOrderDrop = TJourney;

TEST_F(CustomOrderDrop, TheShownPlaceFollowsTheDrop) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 4);
  PresetSettings([](TProgramSettings &S) {
    S.LaunchMode = 0;
    S.RepeatMode = false;
  });
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(4); })) << "the thumbnails are not drawn";
    const auto Listed = [&](std::initializer_list<int> Numbers) {
      QStringList Names;
      for (int N : Numbers)
        Names << PhotoName(N);
      return Eventually([&] { return ListedItems(*this, QStringLiteral("ListView")) == Names; });
    };
    const auto Showing = [&](int Number, int Place) {
      const QString Text = PhotoName(Number) + QStringLiteral(" [ %1 / 4 ]").arg(Place);
      return Eventually([&] { return Caption() == Text && ViewShows(PhotoColor(Number)); });
    };
    ClickItem(QStringLiteral("ListView"), PhotoName(2));
    ASSERT_TRUE(Showing(2, 2)) << Caption().toStdString();

    // The last picture dropped before the first: the dragged picture shows at its new place.
    ASSERT_TRUE(DragItemOntoItem(*this, QStringLiteral("ListView"), PhotoName(4), PhotoName(1), true));
    MoveMouse(QStringLiteral("ListViewIcons"), QPoint(12, 12)); // the hand moves on
    ASSERT_TRUE(Listed({4, 1, 2, 3}))
        << ListedItems(*this, QStringLiteral("ListView")).join(u' ').toStdString();
    EXPECT_TRUE(Showing(4, 1)) << Caption().toStdString();

    // The shown picture dropped after the last: its place follows at once, and Previous Image
    // goes on in the new order.
    ASSERT_TRUE(DragItemOntoItem(*this, QStringLiteral("ListView"), PhotoName(4), PhotoName(3), false));
    MoveMouse(QStringLiteral("ListViewIcons"), QPoint(12, 12));
    ASSERT_TRUE(Listed({1, 2, 3, 4}))
        << ListedItems(*this, QStringLiteral("ListView")).join(u' ').toStdString();
    Click(QStringLiteral("BntPlayPrev"));
    EXPECT_TRUE(Showing(3, 3)) << Caption().toStdString();
  });
}

// The hand rests where it let go, folders before the files: the dropped picture is shown, its
// place counts files only, and the highlighted item is the shown one.
TEST_F(CustomOrderDrop, TheDroppedPictureIsShownWhileTheHandRests) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 4);
  Folder(QStringLiteral("photos/sub1"));
  Folder(QStringLiteral("photos/sub2"));
  PresetSettings([](TProgramSettings &S) {
    S.LaunchMode = 0;
    S.RepeatMode = false;
  });
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(4); })) << "the thumbnails are not drawn";
    const auto Showing = [&](int Number, int Place) {
      const QString Text = PhotoName(Number) + QStringLiteral(" [ %1 / 4 ]").arg(Place);
      return Eventually([&] {
        return Caption() == Text && ViewShows(PhotoColor(Number)) &&
               CurrentItem(QStringLiteral("ListView")) == PhotoName(Number);
      });
    };
    ClickItem(QStringLiteral("ListView"), PhotoName(2));
    ASSERT_TRUE(Showing(2, 2)) << Caption().toStdString();

    // The hand rests where it let go.
    ASSERT_TRUE(DragItemOntoItem(*this, QStringLiteral("ListView"), PhotoName(4), PhotoName(1), true));
    const QStringList Order{QStringLiteral("sub1"), QStringLiteral("sub2"), PhotoName(4), PhotoName(1),
                            PhotoName(2), PhotoName(3)};
    ASSERT_TRUE(Eventually([&] { return ListedItems(*this, QStringLiteral("ListView")) == Order; }))
        << ListedItems(*this, QStringLiteral("ListView")).join(u' ').toStdString();
    EXPECT_TRUE(Showing(4, 1)) << Caption().toStdString() << " current "
                               << CurrentItem(QStringLiteral("ListView")).toStdString();
    // The next picture is the one now after it.
    Click(QStringLiteral("BntPlayNext"));
    EXPECT_TRUE(Showing(1, 2)) << Caption().toStdString();
  });
}

// A folder made from outside while the list is in custom order goes before the files, and
// stepping through the pictures never stops at it.
TEST_F(CustomOrderDrop, ANewFolderGoesBeforeTheFiles) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 3);
  PresetSettings([](TProgramSettings &S) {
    S.LaunchMode = 0;
    S.RepeatMode = false;
  });
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(3); })) << "the thumbnails are not drawn";
    const auto Listed = [&](const QStringList &Names) {
      return Eventually([&] { return ListedItems(*this, QStringLiteral("ListView")) == Names; });
    };
    ASSERT_TRUE(DragItemOntoItem(*this, QStringLiteral("ListView"), PhotoName(3), PhotoName(1), true));
    MoveMouse(QStringLiteral("ListViewIcons"), QPoint(12, 12));
    ASSERT_TRUE(Listed({PhotoName(3), PhotoName(1), PhotoName(2)}))
        << ListedItems(*this, QStringLiteral("ListView")).join(u' ').toStdString();

    ASSERT_TRUE(QDir().mkdir(Photos + QStringLiteral("zz")));
    EXPECT_TRUE(Listed({QStringLiteral("zz"), PhotoName(3), PhotoName(1), PhotoName(2)}))
        << ListedItems(*this, QStringLiteral("ListView")).join(u' ').toStdString();
    ClickItem(QStringLiteral("ListView"), PhotoName(3));
    EXPECT_TRUE(Eventually([&] { return Caption() == PhotoName(3) + QStringLiteral(" [ 1 / 3 ]"); }))
        << Caption().toStdString();
    for (int Place : {2, 3}) {
      Click(QStringLiteral("BntPlayNext"));
      const QString Want = PhotoName(Place - 1) + QStringLiteral(" [ %1 / 3 ]").arg(Place);
      EXPECT_TRUE(Eventually([&] { return Caption() == Want; })) << Caption().toStdString();
    }
  });
}

} // namespace
} // namespace journey
