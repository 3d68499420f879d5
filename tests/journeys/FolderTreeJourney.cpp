// The folder tree beside the list: arrows only where folders have sub-folders, folders made or
// removed outside the program come and go through the folder monitor, on F5 and on opening a
// folder, the tree selects the folder the list shows after every way of getting there, and its
// mouse: the focus on hover, full screen on the middle button.

#include <QApplication>
#include <QDir>
#include <QFile>

#include "BrowserSteps.h"
#include "Journey.h"
#include "settings/ProgramSettings.h"

namespace journey {
namespace {

using FolderTree = TJourney;

// Two photos and an album folder beside them holding one picture; the album's path.
QString PhotosWithAlbum(TJourney &J, QString &Photos) {
  Photos = J.MakePhotos(QStringLiteral("photos"), 2);
  const QString Album = Photos + QStringLiteral("album/");
  EXPECT_TRUE(QDir().mkpath(Album));
  J.MakeImage(Album + QStringLiteral("inside.jpg"), Qt::darkGreen);
  return Album;
}

// The album opened at the start shows selected in the tree.
bool AlbumSelected(TJourney &J) {
  const bool Selected = J.Eventually([&J] { return TreeSelection(J) == QStringLiteral("album"); });
  EXPECT_TRUE(Selected) << TreeSelection(J).toStdString();
  return Selected;
}

TEST_F(FolderTree, FollowsTheDiskAndStaysInStepWithTheList) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 2);
  ASSERT_TRUE(QDir().mkpath(Photos + QStringLiteral("deep/inner")));
  ASSERT_TRUE(QDir().mkpath(Photos + QStringLiteral("empty")));
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(2); })) << "the thumbnails are not drawn";
    ASSERT_TRUE(Eventually([&] { return TreeSelection(*this) == QStringLiteral("photos"); }))
        << TreeSelection(*this).toStdString();

    // Arrows only where there is something to open.
    OpenTreeNode(*this, QStringLiteral("photos"));
    ASSERT_TRUE(Eventually([&] { return TreeShows(*this, QStringLiteral("empty")); }))
        << "photos does not open";
    EXPECT_TRUE(Eventually([&] { return TreeArrowShown(*this, QStringLiteral("deep")); }))
        << "no arrow on a folder with a sub-folder";
    EXPECT_FALSE(TreeArrowShown(*this, QStringLiteral("empty")));
    Shot(QStringLiteral("arrows"));

    // Another program makes and removes a folder in the open one: the monitor brings both.
    ASSERT_TRUE(QDir().mkpath(Photos + QStringLiteral("made outside")));
    EXPECT_TRUE(Eventually([&] { return TreeShows(*this, QStringLiteral("made outside")); }))
        << "the new folder is not in the tree";
    EXPECT_TRUE(Eventually([&] {
      return Text(QStringLiteral("FolderNumberPanel")) == QStringLiteral("3 Folders");
    })) << Text(QStringLiteral("FolderNumberPanel")).toStdString();
    ASSERT_TRUE(QDir(Photos + QStringLiteral("made outside")).removeRecursively());
    EXPECT_TRUE(Eventually([&] { return !TreeShows(*this, QStringLiteral("made outside")); }))
        << "the removed folder stays in the tree";

    // A sub-folder made deeper down, where no monitor looks: F5 in the tree shows its arrow.
    ASSERT_TRUE(QDir().mkpath(Photos + QStringLiteral("empty/new inside")));
    ASSERT_TRUE(ClickTreeNode(*this, QStringLiteral("photos")));
    PressKey(Qt::Key_F5);
    EXPECT_TRUE(Eventually([&] { return TreeArrowShown(*this, QStringLiteral("empty")); }))
        << "no arrow after F5";
    EXPECT_EQ(TreeSelection(*this), QStringLiteral("photos"));

    // Opened from the list, the tree selects it too; F5 in the tree keeps it open.
    DoubleClickItem(QStringLiteral("ListView"), QStringLiteral("deep"));
    EXPECT_TRUE(Eventually([&] {
      return Text(QStringLiteral("HistroyList")) == Photos + QStringLiteral("deep/");
    })) << Text(QStringLiteral("HistroyList")).toStdString();
    EXPECT_TRUE(Eventually([&] { return TreeSelection(*this) == QStringLiteral("deep"); }))
        << TreeSelection(*this).toStdString();
    ASSERT_TRUE(ClickTreeNode(*this, QStringLiteral("deep")));
    PressKey(Qt::Key_F5);
    EXPECT_TRUE(Eventually([&] {
      return Text(QStringLiteral("FolderNumberPanel")) == QStringLiteral("1 Folder");
    })) << Text(QStringLiteral("FolderNumberPanel")).toStdString();
    EXPECT_EQ(Text(QStringLiteral("HistroyList")), Photos + QStringLiteral("deep/"));
    EXPECT_EQ(TreeSelection(*this), QStringLiteral("deep"));

    // Back, Forward, and a folder typed in the address box: the tree follows each.
    Click(QStringLiteral("BntFolderPrev"));
    EXPECT_TRUE(Eventually([&] { return TreeSelection(*this) == QStringLiteral("photos"); }))
        << TreeSelection(*this).toStdString();
    EXPECT_TRUE(Eventually([&] { return ThumbnailsDrawn(2); })) << "Back does not show photos";
    // Forward goes to the folder Back left, and has nowhere further to go then.
    EXPECT_TRUE(Enabled(QStringLiteral("BntFolderNext"))) << "Forward is disabled after Back";
    Click(QStringLiteral("BntFolderNext"));
    EXPECT_TRUE(Eventually([&] {
      return TreeSelection(*this) == QStringLiteral("deep") &&
             Text(QStringLiteral("HistroyList")) == Photos + QStringLiteral("deep/");
    })) << TreeSelection(*this).toStdString();
    EXPECT_TRUE(Eventually([&] { return !Enabled(QStringLiteral("BntFolderNext")); }))
        << "Forward stays enabled at the end of the history";
    Click(QStringLiteral("BntFolderPrev"));
    EXPECT_TRUE(Eventually([&] {
      return TreeSelection(*this) == QStringLiteral("photos") && ThumbnailsDrawn(2);
    })) << "Back after Forward does not show photos";

    // The mouse over the tree gives it the focus; its middle button goes full screen.
    ClickItem(QStringLiteral("ListView"), PhotoName(2));
    MoveMouse(QStringLiteral("DirTree"), QPoint(20, 20));
    EXPECT_TRUE(Eventually([&] { return FocusName() == QStringLiteral("DirTree"); }))
        << FocusName().toStdString();
    ASSERT_TRUE(ClickTreeNode(*this, QStringLiteral("photos"), false, Qt::MiddleButton));
    CloseFirstFullScreenTip();
    EXPECT_TRUE(Eventually([&] { return Shown(QStringLiteral("FullScreenWindow")); })) << "no full screen";
    PressKey(Qt::Key_Escape);
    ASSERT_TRUE(Eventually([&] { return !Shown(QStringLiteral("FullScreenWindow")); })) << "Escape stays";
    EXPECT_EQ(TreeSelection(*this), QStringLiteral("photos"));
    TypeIntoAddressBox(*this, Photos + QStringLiteral("empty/new inside/"));
    EXPECT_TRUE(Eventually([&] { return TreeSelection(*this) == QStringLiteral("new inside"); }))
        << TreeSelection(*this).toStdString();
    Shot(QStringLiteral("typed folder in the tree"));
  });
}

// A folder another program makes beside the open one, where the monitor does not look: F5 brings
// it into the tree, and so does opening the parent for one made after that.
TEST_F(FolderTree, AFolderMadeBesideTheOpenOneShowsOnF5AndOnOpeningTheParent) {
  QString Photos;
  const QString Album = PhotosWithAlbum(*this, Photos);
  Run({Album}, [&] {
    ASSERT_TRUE(AlbumSelected(*this));
    ASSERT_EQ(TreeChildren(*this, QStringLiteral("photos")), QStringList{QStringLiteral("album")});
    ASSERT_TRUE(QDir().mkdir(Photos + QStringLiteral("made outside")));
    ASSERT_TRUE(ClickTreeNode(*this, QStringLiteral("album")));
    PressKey(Qt::Key_F5);
    const QStringList Both{QStringLiteral("album"), QStringLiteral("made outside")};
    EXPECT_TRUE(Eventually([&] { return TreeChildren(*this, QStringLiteral("photos")) == Both; }))
        << TreeChildren(*this, QStringLiteral("photos")).join(u',').toStdString();
    EXPECT_EQ(TreeSelection(*this), QStringLiteral("album"));
    Shot(QStringLiteral("made outside after F5"));

    // Made after that; Backspace in the list opens the parent.
    ASSERT_TRUE(QDir().mkdir(Photos + QStringLiteral("made later")));
    ClickItem(QStringLiteral("ListView"), QStringLiteral("inside.jpg"));
    PressKey(Qt::Key_Backspace);
    ASSERT_TRUE(Eventually([&] { return Text(QStringLiteral("HistroyList")) == Photos; }))
        << Text(QStringLiteral("HistroyList")).toStdString();
    EXPECT_TRUE(Eventually([&] {
      return TreeSelection(*this) == QStringLiteral("photos") &&
             TreeChildren(*this, QStringLiteral("photos")) ==
                 QStringList{QStringLiteral("album"), QStringLiteral("made later"), QStringLiteral("made outside")};
    })) << TreeChildren(*this, QStringLiteral("photos")).join(u',').toStdString();
  });
}

// The open folder deleted from its own node: the parent opens, and nothing claims the folder
// has gone missing.
TEST_F(FolderTree, DeletingTheOpenFolderOpensItsParentWithoutAnError) {
  QString Photos;
  const QString Album = PhotosWithAlbum(*this, Photos);
  Run({Album}, [&] {
    ASSERT_TRUE(AlbumSelected(*this));
    ASSERT_TRUE(ClickTreeNode(*this, QStringLiteral("album"), false, Qt::RightButton));
    PopupCommand({QStringLiteral("Delete")});
    EXPECT_TRUE(AnswerQuestion(QStringLiteral("Yes")).contains(QStringLiteral("trash")));
    EXPECT_TRUE(Eventually([&] { return !QDir(Album).exists(); })) << "the folder stays";
    EXPECT_TRUE(Eventually([&] {
      return TreeSelection(*this) == QStringLiteral("photos") && Text(QStringLiteral("HistroyList")) == Photos &&
             ThumbnailsDrawn(2);
    })) << TreeSelection(*this).toStdString() << " " << Text(QStringLiteral("HistroyList")).toStdString();
    if (WaitUntil([] { return QApplication::activeModalWidget() != nullptr; }, 2000))
      ADD_FAILURE() << "after the delete: " << AnswerQuestion(QStringLiteral("OK")).toStdString();
  });
}

// A photo pressed and dragged onto a tree folder: the copy lands there, and the preview shows the
// photo the press chose once the drop is over.
TEST_F(FolderTree, APhotoDraggedOntoAFolderIsShownAfterTheDrop) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 2);
  ASSERT_TRUE(QDir().mkpath(Photos + QStringLiteral("album")));
  PresetSettings([](TProgramSettings &S) { S.DragBehavior = 2; }); // always copy
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(2); }));
    ClickItem(QStringLiteral("ListView"), PhotoName(1));
    ASSERT_TRUE(Eventually([&] { return ViewShows(PhotoColor(1)); }));
    OpenTreeNode(*this, QStringLiteral("photos"));
    ASSERT_TRUE(Eventually([&] { return TreeShows(*this, QStringLiteral("album")); }));
    ASSERT_TRUE(DragItemToTreeNode(*this, QStringLiteral("ListView"), PhotoName(2), QStringLiteral("album")));
    EXPECT_TRUE(Eventually([&] { return QFile::exists(Photos + QStringLiteral("album/") + PhotoName(2)); }))
        << "nothing dropped";
    EXPECT_EQ(CurrentItem(QStringLiteral("ListView")), PhotoName(2));
    EXPECT_TRUE(Eventually([&] { return ViewShows(PhotoColor(2)) && Caption().contains(QStringLiteral("[ 2 / 2 ]")); }))
        << Caption().toStdString();
  });
}

} // namespace
} // namespace journey
