// What the screen shows after a delete: full screen ends with its last picture, an emptied folder
// says so at once, a folder without pictures clears the preview, and a delete that fails for one
// file leaves the list as the disk is.

#include <cerrno>

#include <QDir>
#include <QFile>

#include "BrowserSteps.h"
#include "Journey.h"
#include "platform/FileOpFaults.h"
#include "settings/ProgramSettings.h"

namespace journey {
namespace {

using WhatADeleteLeaves = TJourney;

const QString List = QStringLiteral("ListView");
// Compared for equality with the label, so a change of its wording in the program must be made
// here too.
const QString NoItems = QStringLiteral("No supported files in the selected folder");

// Looks for the exact name under the trash of the run's own home folder. It proves where a file
// went: false after a permanent delete, true after an ordinary one.
bool InTrash(const QString &Home, const QString &Name) {
  return QFile::exists(Home + QStringLiteral("/.local/share/Trash/files/") + Name);
}

// Shift+Delete in full screen on a folder's sole picture. With nothing left to show, the program
// has to return to the browser, whose list then says that the folder is empty.
TEST_F(WhatADeleteLeaves, FullScreenEndsWhenItsLastPictureIsDeletedForGood) {
  const QString Photos = MakePhotos(QStringLiteral("one"), 1);
  PresetSettings([](TProgramSettings &S) { S.FirstTimeInFullScreen = true; });
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(1); })) << "the thumbnail is not drawn";
    ClickItem(List, PhotoName(1));
    PressKey(Qt::Key_Return);
    // The window being up does not mean the picture is drawn, so both are waited for before the
    // key that deletes it.
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("FullScreenWindow")) && ViewShows(PhotoColor(1)); }))
        << "no full screen";
    // Shift asks for a permanent delete, and the question must say so. Without Shift, as in the
    // next test, it speaks of the trash.
    PressKey(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_TRUE(AnswerQuestion(QStringLiteral("Yes")).contains(QStringLiteral("permanently")));
    EXPECT_TRUE(Eventually([&] { return !Shown(QStringLiteral("FullScreenWindow")) && Shown(List); }, 10000))
        << "full screen stays with no picture left";
    EXPECT_TRUE(Eventually([&] { return Shown(QStringLiteral("NoItemsMessage")); }, 10000))
        << "the empty folder does not say so";
    EXPECT_EQ(Text(QStringLiteral("NoItemsMessage")), NoItems);
    // Gone from the folder and absent from the trash: together these tell a real removal from a
    // move.
    EXPECT_FALSE(QFile::exists(Photos + PhotoName(1)));
    EXPECT_FALSE(InTrash(Home, PhotoName(1)));
  });
}

// The last picture deleted from the list, by the key and by the pop-up menu.
TEST_F(WhatADeleteLeaves, AnEmptiedFolderSaysSoAtOnce) {
  // Each round has a folder of its own ("key", then "menu") and a new run of the program, as the
  // first round leaves its folder empty.
  for (const bool ByMenu : {false, true}) {
    const QString Photos = MakePhotos(ByMenu ? QStringLiteral("menu") : QStringLiteral("key"), 1);
    Run({Photos}, [&] {
      ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(1); })) << "the thumbnail is not drawn";
      if (ByMenu) {
        ClickItem(List, PhotoName(1), Qt::RightButton);
        PopupCommand({QStringLiteral("Delete")});
      } else {
        ClickItem(List, PhotoName(1));
        PressKey(Qt::Key_Delete);
      }
      EXPECT_TRUE(AnswerQuestion(QStringLiteral("Yes")).contains(QStringLiteral("to the trash")));
      // The disk is waited for first, so the wait that follows measures just the list's catching
      // up with a delete already done.
      ASSERT_TRUE(Eventually([&] { return !QFile::exists(Photos + PhotoName(1)); }));
      EXPECT_TRUE(Eventually([&] { return Shown(QStringLiteral("NoItemsMessage")); }, 10000))
          << (ByMenu ? "menu" : "key") << ": the emptied folder does not say so";
      EXPECT_EQ(Text(QStringLiteral("NoItemsMessage")), NoItems);
      EXPECT_TRUE(InTrash(Home, PhotoName(1)));
    });
  }
}

// Goes from a folder whose picture fails to load to one that holds no files. No new picture
// arrives there to replace the failure text, so the preview has to drop it by itself.
TEST_F(WhatADeleteLeaves, AFolderWithoutPicturesClearsThePreviewsFailure) {
  const QString Bad = Folder(QStringLiteral("bad"));
  const QString Empty = Folder(QStringLiteral("nothing here"));
  MakeImage(Bad + QStringLiteral("broken.jpg"), PhotoColor(1), 640, 480);
  {
    // Cuts the file to 60 % of its length, say from 10000 bytes to 6000. The beginning with the
    // JPEG header stays, but the picture data ends early, so the load starts and then fails.
    QFile F(Bad + QStringLiteral("broken.jpg"));
    ASSERT_TRUE(F.resize(F.size() * 6 / 10));
  }
  Run({Bad}, [&] {
    // The failure has to be seen before the folder changes. Otherwise the last check, that the
    // text is gone, would pass with nothing to clear.
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("ImageStatusText")); }))
        << "no failure: " << Text(QStringLiteral("ImageStatusText")).toStdString();
    TypeIntoAddressBox(*this, Empty);
    // Folder's paths end in a slash (the file name above is appended directly), and the address
    // box must show exactly that path before the new folder's effects are judged.
    ASSERT_TRUE(Eventually([&] { return Text(QStringLiteral("HistroyList")) == Empty; }));
    EXPECT_TRUE(Eventually([&] { return Shown(QStringLiteral("NoItemsMessage")); }, 10000));
    EXPECT_TRUE(Eventually([&] { return !Shown(QStringLiteral("ImageStatusText")); }, 10000))
        << "the preview still says: " << Text(QStringLiteral("ImageStatusText")).toStdString();
  });
}

// Four files deleted for good, the second cannot go: the other three go, the message names the
// one left and why, and the list shows what the disk holds.
TEST_F(WhatADeleteLeaves, AStoppedDeleteLeavesTheRowsOfTheFilesLeft) {
  const QString Photos = MakePhotos(QStringLiteral("four"), 4);
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(4); })) << "the thumbnails are not drawn";
    TFileOpFaults Faults;
    // The second remove reports EACCES without the file's rights being touched. As PhotoName(2) is
    // expected to stay, the test also relies on the files being deleted in the list's order.
    Faults.Fail(TFileOpFaults::Remove, 2, EACCES);
    // The program gets a pointer to a local object, so it must be cleared before this function
    // ends. Between here and the clearing use EXPECT, not ASSERT: an ASSERT that fails returns at
    // once and would leave the pointer dangling.
    SetFileOpFaults(&Faults);
    PressKey(Qt::Key_A, Qt::ControlModifier);
    PressKey(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_TRUE(AnswerQuestion(QStringLiteral("Yes")).contains(QStringLiteral("permanently delete these 4 items")));
    // The report comes up once the delete has run through. Its text is kept, and the faults are
    // taken away before anything is checked.
    const QString Said = AnswerQuestion(QStringLiteral("OK"));
    SetFileOpFaults(nullptr);
    // The first letter of "ermission denied" is left out so that the text matches with a capital
    // or a small P.
    EXPECT_TRUE(Said.contains(QStringLiteral("1 of the 4 items was not deleted:")) && Said.contains(PhotoName(2)) &&
                Said.contains(QStringLiteral("ermission denied")))
        << Said.toStdString();
    const QStringList OnDisk = QDir(Photos).entryList(QDir::Files);
    EXPECT_EQ(OnDisk, QStringList{PhotoName(2)});
    // The count and the rows may change at different moments, so they are tested together until
    // they agree: one file counted, row 2 present, and a null grab for rows 1, 3 and 4.
    EXPECT_TRUE(Eventually([&] {
      return Text(QStringLiteral("FileNumberPanel")).startsWith(QStringLiteral("1 File (")) &&
             !GrabItem(List, PhotoName(2)).isNull() && GrabItem(List, PhotoName(1)).isNull() &&
             GrabItem(List, PhotoName(3)).isNull() && GrabItem(List, PhotoName(4)).isNull();
    }, 10000)) << "the list shows " << Text(QStringLiteral("FileNumberPanel")).toStdString();
  });
}

} // namespace
} // namespace journey
