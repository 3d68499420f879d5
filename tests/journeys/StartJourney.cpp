// The program started on a folder: the main window, the folder's thumbnails and counts.

#include "Journey.h"

namespace journey {
namespace {

using Start = TJourney;

TEST_F(Start, OnAFolderShowsItsThumbnailsAndCounts) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 4);
  Run({Photos}, [&] {
    EXPECT_TRUE(Eventually([&] { return Title().startsWith(QStringLiteral("Tallowick")); }))
        << Title().toStdString();
    EXPECT_TRUE(Eventually([&] { return ThumbnailsDrawn(4); })) << "the thumbnails are not drawn";
    EXPECT_TRUE(Text(QStringLiteral("FileNumberPanel")).startsWith(QStringLiteral("4 Files")))
        << Text(QStringLiteral("FileNumberPanel")).toStdString();
    Shot(QStringLiteral("started"));
  });
}

} // namespace
} // namespace journey
