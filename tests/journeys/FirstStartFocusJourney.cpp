// The first start in a fresh profile: the thumbnail list has the keyboard, also after the
// window was resized, so that arrows and Page Down move in it at once.

#include "Journey.h"
#include "app/MainWin.h"

namespace journey {
namespace {

using FirstStartFocus = TJourney;

TEST_F(FirstStartFocus, TheListHasTheKeys) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 6);
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(6); })) << "the thumbnails are not drawn";
    // The window manager gives the window another size.
    OnGui([] { MainWin->resize(MainWin->width() - 120, MainWin->height() - 80); });
    EXPECT_TRUE(Eventually([&] { return FocusName() == QStringLiteral("ListViewIcons"); }))
        << "the keyboard is with " << FocusName().toStdString();

    PressKey(Qt::Key_Right);
    const QString First = CurrentItem(QStringLiteral("ListView"));
    EXPECT_FALSE(First.isEmpty()) << "Right focuses no thumbnail";
    PressKey(Qt::Key_Right);
    EXPECT_TRUE(Eventually([&] {
      const QString Now = CurrentItem(QStringLiteral("ListView"));
      return !Now.isEmpty() && Now != First;
    })) << "Right does not move in the list";
    const QString Second = CurrentItem(QStringLiteral("ListView"));
    PressKey(Qt::Key_End);
    EXPECT_TRUE(Eventually([&] { return CurrentItem(QStringLiteral("ListView")) == PhotoName(6); }))
        << "End does not move in the list: " << CurrentItem(QStringLiteral("ListView")).toStdString();
    PressKey(Qt::Key_PageUp);
    EXPECT_TRUE(Eventually([&] { return CurrentItem(QStringLiteral("ListView")) != PhotoName(6); }))
        << "Page Up does not move in the list";
    EXPECT_TRUE(Eventually([&] { return FocusName() == QStringLiteral("ListViewIcons"); }))
        << "the keyboard went to " << FocusName().toStdString();
  });
}

} // namespace
} // namespace journey
