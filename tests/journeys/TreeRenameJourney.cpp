// Renaming a folder in the tree by F2: typing the new name and Return renames it on disk, and
// Return does nothing more (no full screen, the browser stays).

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "BrowserSteps.h"
#include "Journey.h"
#include "settings/ProgramSettings.h"

namespace journey {
namespace {

using TreeRename = TJourney;

TEST_F(TreeRename, ReturnEndsTheRenameOnly) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 2);
  // The folder is made before Run, so it is already on disk when the tree node of photos is
  // opened, and it stays empty: the count of two thumbnails is not changed by it.
  ASSERT_TRUE(QDir().mkpath(Photos + QStringLiteral("old")));
  PresetSettings([](TProgramSettings &S) { S.LaunchMode = 0; });
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(2); })) << "the thumbnails are not drawn";
    OpenTreeNode(*this, QStringLiteral("photos"));
    ASSERT_TRUE(Eventually([&] { return TreeShows(*this, QStringLiteral("old")); }));
    ASSERT_TRUE(ClickTreeNode(*this, QStringLiteral("old")));
    // The path shown with its closing slash proves that the click has made "old" the current
    // folder before F2 goes out.
    ASSERT_TRUE(
        Eventually([&] { return Text(QStringLiteral("HistroyList")) == Photos + QStringLiteral("old/"); }));

    PressKey(Qt::Key_F2);
    // The editor is known only by the focus leaving DirTree. Typing before that would send the
    // letters to the tree itself.
    ASSERT_TRUE(Eventually([&] { return FocusName() != QStringLiteral("DirTree"); }))
        << "no editor in the tree";
    // Selects the whole old name, so that the typed text replaces it instead of being added to it.
    PressKey(Qt::Key_A, Qt::ControlModifier);
    TypeText(QStringLiteral("renamed"));
    PressKey(Qt::Key_Return);
    EXPECT_TRUE(Eventually([&] { return QFileInfo(Photos + QStringLiteral("renamed")).isDir(); }))
        << "the folder is not renamed";
    EXPECT_TRUE(Eventually([&] { return TreeShows(*this, QStringLiteral("renamed")); }));
    bool Over = false;
    OnGui([&Over] { Over = QApplication::activeModalWidget() != nullptr; });
    EXPECT_FALSE(Over) << "a window came up over the browser (full screen's first-time tip)";
    // The check above does not end the test, so a window that did come up is closed before the
    // next checks.
    if (Over)
      CloseFirstFullScreenTip();
    EXPECT_FALSE(Shown(QStringLiteral("FullScreenWindow"))) << "Return also opened full screen";
    EXPECT_TRUE(Shown(QStringLiteral("ListView"))) << "the browser is gone";
  });
}

} // namespace
} // namespace journey
