// The full-screen window's panels as the browser keeps them: the function bar's captions, the
// status bar's counts, the history box, the panels outside a command-line rectangle, and the
// owner of file operations.

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "ViewerFixture.h"
#include "viewer/Viewer.h"
#include "browser/FolderList.h"
#include "browser/FileCommands.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "browser/FolderListComboBox.h"
#include "controls/FileListModel.h"
#include "controls/ThumbnailDelegate.h"
#include "platform/Messager.h"
#include "platform/ModalForm.h"
#include "viewer/FullScreenStrip.h"
#include "viewer/FullScreenWindow.h"
#include "viewer/FullScreenRoom.h"
#include "browser/FolderNav.h"
#include "browser/ThumbCacheLink.h"

using namespace viewertest;

namespace {

// Drives a started frame into full screen and checks that the window's panels agree with the
// browser behind it: captions, counts, history, focus, cursor and dialog owner. A test first calls
// StartViewer, which fills and opens a folder with b.png shown, then Enter, which switches to full
// screen and hands back the window to examine. Thumbnails are made in the background, so tests
// that depend on them pump events in WaitForThumbnails. The order matters, as Enter toggles: a
// second call would leave full screen again.
class FullScreenPanelsTest : public TViewerTest {
protected:
  void StartViewer(const std::function<void(TProgramSettings &)> &Adjust = {}) {
    Start([&](TProgramSettings &S) {
      // Marks the first-time tip as already seen, so no message comes up on entry. Adjust runs
      // afterwards and may override this.
      S.FirstTimeInFullScreen = true;
      // The default Adjust is empty, and calling an empty std::function throws.
      if (Adjust)
        Adjust(S);
    });
    Win->resize(900, 700);
    Win->ShowAtStart();
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_TRUE(Win->isVisible());
    for (const char *Name : {"a.png", "b.png", "c.png"})
      MakeImage(Dir.file(Name), 160, 120);
    OpenFolder();
    Fr->Rooms().View().SelectAndShowFile(Dir.file("b.png"));
  }
  TFullScreenWindow &Enter() {
    Fr->Rooms().Full().ToggleFullScreen();
    // EXPECT, because ASSERT needs a method returning void and this one returns a reference.
    EXPECT_TRUE(Fr->IsFullScreen());
    return *Fr->Rooms().Full().FullScreenWindow();
  }
  void WaitForThumbnails() {
    QElapsedTimer T;
    T.start();
    // Stops as soon as the thumbnails are done, or after 20 seconds; the ASSERT below then tells a
    // timeout from success.
    while (T.elapsed() < 20000 && !Fr->Rooms().ThumbLink().ThumbThreadDone())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(Fr->Rooms().ThumbLink().ThumbThreadDone());
  }
};

} // namespace

TEST_F(FullScreenPanelsTest, FunctionBarGroupCaptionsReadAsWritten) {
  StartViewer();
  TFullScreenWindow &FS = Enter();
  QStringList Captions;
  for (QToolButton *B : FS.FunctionBar->findChildren<QToolButton *>())
    if (B->isCheckable())
      Captions << QAccessible::queryAccessibleInterface(B)->text(QAccessible::Name);
  // Qt reads a single & in a button's text as a mnemonic mark and drops it. The accessible name
  // shows the caption as the user reads it, so a caption with an unescaped & fails here.
  EXPECT_EQ(Captions, QStringList({"File & Slideshow", "Rotation, Resize & Text", "Adjustments", "Effects",
                                   "Undo & Redo"}));
}

TEST_F(FullScreenPanelsTest, StatusCountsAndHistoryBoxFollowTheBrowser) {
  StartViewer();
  // Made after the folder was listed, so the first count is still 0 folders; "inner" is the one
  // folder counted later inside "other".
  ASSERT_TRUE(QDir().mkpath(Dir.file("other/inner")));
  MakeImage(Dir.file("other/x.png"), 40, 30);
  TFullScreenWindow &FS = Enter();
  EXPECT_EQ(FS.FolderNumberPanel->text(), "0 Folders");
  // Only the count and the plural are compared, since the text goes on after the bracket.
  EXPECT_TRUE(FS.FileNumberPanel->text().startsWith("3 Files (")) << FS.FileNumberPanel->text().toStdString();
  EXPECT_EQ(FS.HistroyList->currentText(), Dir.path() + "/");

  Fr->Rooms().Nav().GoToFolder(Dir.file("other"));
  EXPECT_EQ(FS.FolderNumberPanel->text(), "1 Folder");
  EXPECT_TRUE(FS.FileNumberPanel->text().startsWith("1 File (")) << FS.FileNumberPanel->text().toStdString();
  EXPECT_EQ(FS.HistroyList->itemText(0), Dir.file("other/"));
  EXPECT_EQ(FS.HistroyList->currentText(), Dir.file("other/"));
  EXPECT_EQ(FS.HistroyList->count(), Fr->HistroyList->count());
}

TEST_F(FullScreenPanelsTest, PanelsGoBackWhileTheMouseIsOutsideTheCommandLineRectangle) {
  StartViewer();
  // Set before Enter, which places the window by it.
  Win->FScreenRect = QRect(10, 20, 300, 200);
  TFullScreenWindow &FS = Enter();
  ASSERT_EQ(FS.geometry(), Win->FScreenRect);
  // Inside comes first: (100, 100) lies within x 10 to 309 and y 20 to 219, so the panels stay.
  // (500, 500) lies beyond both ranges, so they go.
  for (const bool Outside : {false, true}) {
    FS.ShowThumbnailPanel();
    FS.ShowFunctionBar();
    QCursor::setPos(Outside ? QPoint(500, 500) : QPoint(100, 100));
    // Called directly, so the test needn't wait for the timer.
    Fr->Rooms().List().SmartRefreshTimerTimer();
    EXPECT_EQ(FS.ThumbnailPanelShown(), !Outside);
    EXPECT_EQ(FS.FunctionBarShown(), !Outside);
  }
}

TEST_F(FullScreenPanelsTest, ThumbnailSizeChangeSlidesTheStripIn) {
  StartViewer();
  WaitForThumbnails();
  TFullScreenWindow &FS = Enter();
  FS.HideThumbnailPanel();
  ASSERT_FALSE(FS.ThumbnailPanelShown());
  QStringList Asked;
  TMessager::SetAnswerHook([&](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
    Asked << Text;
    return mrYes;
  });
  Fr->Rooms().ThumbLink().ChangeThumbnailSize(4); // as the settings dialog (F12) calls it
  // The hook holds a reference to the local Asked, so it must be gone before the test returns.
  TMessager::SetAnswerHook(nullptr);
  EXPECT_EQ(Asked, QStringList({"Do you want to change the thumbnail size to 200 x 150 ?"}));
  EXPECT_TRUE(FS.ThumbnailPanelShown());
  EXPECT_EQ(FS.focusWidget(), FS.StripView());
  WaitForThumbnails();
  EXPECT_EQ(Fr->Rooms().List().GetThumbnailWidth(), 200);
}

TEST_F(FullScreenPanelsTest, FileOperationsBelongToTheFullScreenWindow) {
  StartViewer();
  EXPECT_EQ(Fr->Rooms().Files().GetOperationOwnerHandle(), Win.get());
  TFullScreenWindow &FS = Enter();
  EXPECT_EQ(Fr->Rooms().Files().GetOperationOwnerHandle(), &FS);
}

// With "no hourglass in full screen" the busy cursor stays away only while the thumbnail strip
// is hidden; over the strip the user sees it.
TEST_F(FullScreenPanelsTest, NoHourglassSettingHoldsOnlyWhileTheStripIsHidden) {
  StartViewer([](TProgramSettings &S) { S.NoHourglassCursorInFullScreen = true; });
  TFullScreenWindow &FS = Enter();
  FS.HideThumbnailPanel();
  Win->ShowBusyCursor();
  EXPECT_FALSE(QApplication::overrideCursor());
  FS.ShowThumbnailPanel();
  ASSERT_TRUE(FS.ThumbnailPanelShown());
  Win->ShowBusyCursor();
  ASSERT_TRUE(QApplication::overrideCursor());
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  // One call is enough after two of ShowBusyCursor, since the first showed nothing.
  Win->HideBusyCursor();
  EXPECT_FALSE(QApplication::overrideCursor());
}

TEST_F(FullScreenPanelsTest, TheStripLeadsThumbnailsAndShowsNewFiles) {
  StartViewer();
  // Two-digit numbers keep m00 to m39 in numeric order by name, and the count makes the strip
  // longer than its view.
  for (int I = 0; I < 40; ++I)
    MakeImage(Dir.file(QStringLiteral("m%1.png").arg(I, 2, 10, QChar('0'))), 16, 12);
  OpenFolder();
  TFullScreenWindow &FS = Enter();
  QAbstractItemView *Strip = FS.StripView();
  ASSERT_TRUE(Strip);
  QScrollBar *Bar = Strip->horizontalScrollBar();
  ASSERT_GT(Bar->maximum(), 0);
  Bar->setValue(Bar->maximum()); // the user drags the strip to its end
  const int First = Strip->indexAt(QPoint(20, 30)).row();
  // Also catches a miss: indexAt on an empty spot gives row -1.
  ASSERT_GT(First, 10);
  // The first item of the strip leads, not the hidden browser list's top.
  EXPECT_EQ(Fr->Rooms().List().TopItemIndex(), First);
  // A file that arrives in the folder is listed last, and the strip scrolls to it.
  Bar->setValue(0);
  MakeImage(Dir.file("zz.png"), 16, 12);
  // The last row is looked up on each call, because the count grows when the file arrives.
  const auto LastInView = [&] {
    const int Last = Strip->model()->rowCount() - 1;
    return Strip->model()->index(Last, 0).data(Qt::AccessibleTextRole).toString() == "zz.png" &&
           Strip->viewport()->rect().intersects(Strip->visualRect(Strip->model()->index(Last, 0)));
  };
  QElapsedTimer T;
  T.start();
  while (T.elapsed() < 20000 && !LastInView())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_TRUE(LastInView());
}

// A long job started in full screen (Alt+W collects the strip's selection) holds the strip and
// the folder-tree panel meanwhile; switching tagging on from the menu shows the tagged count.
TEST_F(FullScreenPanelsTest, LongJobsHoldTheStripAndTaggingShowsItsCount) {
  StartViewer([](TProgramSettings &S) { S.EnableImageTagging = false; });
  WaitForThumbnails();
  TFullScreenWindow &FS = Enter();
  FS.ShowThumbnailPanel();
  FS.StripView()->setFocus();
  // Both start as true, so the checks fail if the timer's lambda never runs.
  bool StripEnabled = true, TreeEnabled = true;
  // Queued before the key press, so that it fires when the job handles events and sees the panels
  // as they are meanwhile.
  QTimer::singleShot(0, Fr, [&] {
    StripEnabled = FS.ShellPanel->isEnabled();
    TreeEnabled = FS.FolderTreePanel->isEnabled();
  });
  {
    // Answers the modal form with Cancel and records its name, so keyClick returns.
    twtest::TModalForms Forms(mrCancel);
    QTest::keyClick(FS.StripView(), Qt::Key_W, Qt::AltModifier);
    EXPECT_EQ(Forms.Shown, QStringList{"WallpaperAnywhere"});
  }
  EXPECT_FALSE(StripEnabled);
  EXPECT_FALSE(TreeEnabled);
  EXPECT_TRUE(FS.ShellPanel->isEnabled());

  // isHidden reads the panel's own state, whatever its parents show.
  ASSERT_TRUE(FS.TaggedNumberPanel->isHidden());
  Win->AllowImageTagging1->trigger();
  EXPECT_FALSE(FS.TaggedNumberPanel->isHidden());
}

// An empty folder opened in full screen says so in the middle of the strip's panel.
TEST_F(FullScreenPanelsTest, NoItemsMessageIsCentredOnTheStrip) {
  StartViewer();
  ASSERT_TRUE(QDir(Dir.path()).mkdir("empty"));
  TFullScreenWindow &FS = Enter();
  FS.ShowThumbnailPanel();
  Fr->Rooms().Nav().GoToFolder(Dir.file("empty"));
  QLabel *Message = Fr->NoItemsMessage;
  ASSERT_TRUE(Message->isVisible());
  EXPECT_EQ(Message->parentWidget(), FS.ShellPanel);
  // Both values are in the panel's coordinates. The tolerance absorbs integer rounding: a label
  // 200 wide at x 350 has its centre at 449, against 450 for a panel 900 wide.
  EXPECT_NEAR(Message->geometry().center().x(), FS.ShellPanel->width() / 2, 2);
}
