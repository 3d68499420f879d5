// Renaming in the list: a slow second click on the focused item, and F2; the name changes on
// disk and in the list.

#include <QApplication>
#include <QFile>

#include "BrowserSteps.h"
#include "Journey.h"

namespace journey {
namespace {

using Rename = TJourney;

TEST_F(Rename, ASlowSecondClickAndF2RenameOnDisk) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 3);
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(3); })) << "the thumbnails are not drawn";
    // A click, then after a while another on the same item's name: the rename dialog.
    ClickItem(QStringLiteral("ListView"), QStringLiteral("a2.png"));
    ASSERT_EQ(SelectedItems(QStringLiteral("ListView")), QStringList({QStringLiteral("a2.png")}));
    Pause(1200);
    ASSERT_TRUE(ClickItemName(*this, QStringLiteral("ListView"), QStringLiteral("a2.png")));
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("newNameEdit")); })) << "no rename dialog";
    Shot(QStringLiteral("rename dialog"));
    TypeText(QStringLiteral("beach"));
    Click(QStringLiteral("OK"));
    EXPECT_TRUE(Eventually([&] { return QFile::exists(Photos + QStringLiteral("beach.png")); }));
    EXPECT_FALSE(QFile::exists(Photos + QStringLiteral("a2.png")));
    EXPECT_TRUE(Eventually([&] {
      return CurrentItem(QStringLiteral("ListView")) == QStringLiteral("beach.png");
    })) << CurrentItem(QStringLiteral("ListView")).toStdString();

    // A double click renames nothing.
    ClickItem(QStringLiteral("ListView"), QStringLiteral("a3.jpg"));
    Pause(1200);
    DoubleClickItem(QStringLiteral("ListView"), QStringLiteral("a3.jpg"));
    CloseFirstFullScreenTip();
    Pause(QApplication::doubleClickInterval() + 300);
    EXPECT_FALSE(Shown(QStringLiteral("newNameEdit")));
    if (Shown(QStringLiteral("FullScreenWindow"))) { // the double click opened the picture
      PressKey(Qt::Key_Escape);
      ASSERT_TRUE(Eventually([&] { return !Shown(QStringLiteral("FullScreenWindow")); })) << "Escape stays";
      ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("ListView")); })) << "no browser after full screen";
    }

    // F2 on the focused item.
    ClickItem(QStringLiteral("ListView"), QStringLiteral("a1.jpg"));
    PressKey(Qt::Key_F2);
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("newNameEdit")); })) << "no rename dialog";
    TypeText(QStringLiteral("first"));
    PressKey(Qt::Key_Return);
    EXPECT_TRUE(Eventually([&] { return QFile::exists(Photos + QStringLiteral("first.jpg")); }));
    EXPECT_FALSE(QFile::exists(Photos + QStringLiteral("a1.jpg")));
    EXPECT_TRUE(QFile::exists(Photos + QStringLiteral("a3.jpg")));
  });
}

} // namespace
} // namespace journey
