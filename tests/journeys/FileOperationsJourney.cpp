// Copy, move and delete of several items as a user meets them: a move into the files' own
// folder is refused with its reason and leaves the history alone; a paste whose one item cannot
// go goes on with the others and says which one did not; after a delete the item after the first
// deleted one has the focus.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTreeWidget>

#include "BrowserSteps.h"
#include "Journey.h"
#include "TestUtils.h"
#include "settings/ProgramSettings.h"

namespace journey {
namespace fileops {

using FileOperations = TJourney;

const QString List = QStringLiteral("ListView");

TEST_F(FileOperations, MoveIntoItsOwnFolderIsRefusedAndNotRemembered) {
  const QString Moves = MakePhotos(QStringLiteral("moves"), 2);
  const auto HistoryCount = [&] {
    int N = -1;
    OnGui([&N] {
      if (auto *H = qobject_cast<QTreeWidget *>(TJourney::Find(QStringLiteral("HisListView"))))
        N = H->topLevelItemCount();
    });
    return N;
  };
  const auto DialogShown = [&] {
    bool Shown = false;
    OnGui([&Shown] { Shown = TJourney::Find(QStringLiteral("FolderText")) != nullptr; });
    return Shown;
  };
  Run({Moves}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(2); }));
    // M, the file's own folder typed, Return: refused with the reason, nothing added to the
    // history.
    ClickItem(List, PhotoName(1));
    PressKey(Qt::Key_M);
    ASSERT_TRUE(Eventually(DialogShown)) << "no Move to Folder dialog";
    EXPECT_EQ(HistoryCount(), 0);
    TypeText(Moves);
    PressKey(Qt::Key_Return);
    EXPECT_TRUE(AnswerQuestion(QStringLiteral("OK")).contains(QStringLiteral("source and destination folders are the same")));
    EXPECT_TRUE(DialogShown()) << "the dialog closed as if the move were done";
    PressKey(Qt::Key_Escape);
    EXPECT_TRUE(Eventually([&] { return !DialogShown(); }));
    ClickItem(List, PhotoName(1));
    PressKey(Qt::Key_M);
    ASSERT_TRUE(Eventually(DialogShown));
    EXPECT_EQ(HistoryCount(), 0) << "the refused folder went into the history";
    PressKey(Qt::Key_Escape);
    EXPECT_TRUE(Eventually([&] { return !DialogShown(); }));
    EXPECT_TRUE(QFile::exists(Moves + PhotoName(1)));
  });
}

TEST_F(FileOperations, PasteGoesOnPastAnItemThatCannotGo) {
  const QString Pics = MakePhotos(QStringLiteral("pics2"), 3);
  ASSERT_TRUE(QDir().mkpath(Pics + QStringLiteral("zz_dir")));
  Run({Pics}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(3); }));
    // Ctrl+A (the folder first), Ctrl+C, into that folder, Ctrl+V: the folder cannot go into
    // itself; the files still arrive, and the message says what was not copied.
    PressKey(Qt::Key_A, Qt::ControlModifier);
    PressKey(Qt::Key_C, Qt::ControlModifier);
    DoubleClickItem(List, QStringLiteral("zz_dir"));
    EXPECT_TRUE(Eventually([&] { return Text(QStringLiteral("HistroyList")) == Pics + QStringLiteral("zz_dir/"); }));
    PressKey(Qt::Key_V, Qt::ControlModifier);
    const QString Said = AnswerQuestion(QStringLiteral("OK"));
    EXPECT_TRUE(Said.contains(QStringLiteral("into itself")) && Said.contains(QStringLiteral("1 of the 4 items")))
        << Said.toStdString();
    for (int N = 1; N <= 3; ++N)
      EXPECT_TRUE(Eventually([&] {
        return twtest::ReadFile(Pics + QStringLiteral("zz_dir/") + PhotoName(N)) == twtest::ReadFile(Pics + PhotoName(N));
      })) << PhotoName(N).toStdString() << " was not copied";
  });
}

TEST_F(FileOperations, AfterADeleteTheItemAfterTheFirstDeletedHasTheFocus) {
  const QString Dels = MakePhotos(QStringLiteral("dels"), 6);
  Run({Dels}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(6); }));
    // Three of six picked with Shift+Right and deleted: the fifth has the focus and is shown.
    ClickItem(List, PhotoName(2));
    PressKey(Qt::Key_Right, Qt::ShiftModifier);
    PressKey(Qt::Key_Right, Qt::ShiftModifier);
    PressKey(Qt::Key_Delete);
    EXPECT_TRUE(AnswerQuestion(QStringLiteral("Yes")).contains(QStringLiteral("these 3 items")));
    EXPECT_TRUE(Eventually([&] { return !QFile::exists(Dels + PhotoName(4)); }));
    EXPECT_TRUE(Eventually([&] {
      return CurrentItem(List) == PhotoName(5) && SelectedItems(List) == QStringList{PhotoName(5)} &&
             ViewShows(PhotoColor(5));
    })) << "focused " << CurrentItem(List).toStdString();
  });
}

} // namespace fileops
} // namespace journey
