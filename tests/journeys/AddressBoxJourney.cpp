// The address box above the list: a typed folder and Return, a folder that is not there, and a
// folder picked from the box's history.

#include "BrowserSteps.h"
#include "Journey.h"

namespace journey {
namespace {

using AddressBox = TJourney;

// Types a second folder into the box and waits for the list to follow. The file count, the colour
// of a drawn thumbnail and the box's own text must all belong to the new folder.
TEST_F(AddressBox, ReturnOpensTheTypedFolderInTheWindow) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 3);
  const QString Other = Folder(QStringLiteral("other"));
  MakeImage(Other + QStringLiteral("b1.jpg"), PhotoColor(4));
  MakeImage(Other + QStringLiteral("b2.png"), PhotoColor(5));
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(3); })) << "the thumbnails are not drawn";
    // HistroyList is the address box. It shows the folder with its closing slash, as Photos and
    // Other are written here.
    ASSERT_EQ(Text(QStringLiteral("HistroyList")), Photos);
    TypeIntoAddressBox(*this, Other);
    EXPECT_TRUE(Eventually([&] {
      return Text(QStringLiteral("FileNumberPanel")).startsWith(QStringLiteral("2 Files"));
    })) << Text(QStringLiteral("FileNumberPanel")).toStdString();
    EXPECT_TRUE(Eventually([&] {
      // A fifth of the item's area in the picture's colour is enough, since the thumbnail does not
      // fill the item.
      return ColorShare(GrabItem(QStringLiteral("ListView"), QStringLiteral("b1.jpg")), PhotoColor(4)) > 0.2;
    })) << "the typed folder's pictures are not shown";
    // The folder must open in the browser, not as a picture in the full screen window.
    EXPECT_FALSE(Shown(QStringLiteral("FullScreenWindow")));
    EXPECT_EQ(Text(QStringLiteral("HistroyList")), Other);
    Shot(QStringLiteral("typed folder"));
  });
}

// The message has to be answered before the box is checked. After that the box goes back to the
// open folder, whose three files are still listed.
TEST_F(AddressBox, AMissingFolderIsNamedAndTheBoxShowsTheOpenOne) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 3);
  const QString Missing = Home + QStringLiteral("/not here/");
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(3); })) << "the thumbnails are not drawn";
    TypeIntoAddressBox(*this, Missing);
    EXPECT_EQ(AnswerQuestion(QStringLiteral("OK")),
              QStringLiteral("Folder \"%1\" does not exist.").arg(Missing));
    EXPECT_TRUE(Eventually([&] { return Text(QStringLiteral("HistroyList")) == Photos; }))
        << Text(QStringLiteral("HistroyList")).toStdString();
    EXPECT_TRUE(Text(QStringLiteral("FileNumberPanel")).startsWith(QStringLiteral("3 Files")));
    EXPECT_FALSE(Shown(QStringLiteral("FullScreenWindow")));
  });
}

// Starting in Other puts it into the history. Typing Photos then moves away from it, so that
// picking Other is a real change of folder.
TEST_F(AddressBox, AFolderPickedFromTheHistoryOpens) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 3);
  const QString Other = Folder(QStringLiteral("other"));
  MakeImage(Other + QStringLiteral("b1.jpg"), PhotoColor(4));
  Run({Other}, [&] {
    ASSERT_TRUE(Eventually([&] { return Text(QStringLiteral("HistroyList")) == Other; }));
    TypeIntoAddressBox(*this, Photos);
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(3); })) << "the thumbnails are not drawn";
    ChooseInCombo(QStringLiteral("HistroyList"), Other);
    EXPECT_TRUE(Eventually([&] {
      // The bracket is part of the check: it holds the caption to the singular, where "1 File"
      // alone would also match "1 Files".
      return Text(QStringLiteral("FileNumberPanel")).startsWith(QStringLiteral("1 File ("));
    })) << Text(QStringLiteral("FileNumberPanel")).toStdString();
    EXPECT_EQ(Text(QStringLiteral("HistroyList")), Other);
    Shot(QStringLiteral("picked from the history"));
  });
}

} // namespace
} // namespace journey
