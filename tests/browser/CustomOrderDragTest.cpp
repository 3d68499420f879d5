// Reordering by dragging: the drop target under the cursor, the move of the selection with
// its order file, the list's drop events with the mark, and the drop onto a folder item copying
// or moving the selection into it.

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

#include "BrowserFixture.h"
#include "BrowserInputFixture.h"
#include "browser/CustomOrderRoom.h"
#include "browser/FolderNav.h"
#include "browser/ListInput.h"
#include "settings/ProgramSettings.h"
#include "controls/FileListModel.h"
#include "controls/ThumbnailDelegate.h"
#include "platform/FileListMime.h"
#include "browser/ThumbCacheLink.h"

using namespace browsertest;

namespace {

class CustomOrderDragTest : public TBrowserTest {
protected:
  void SetUp() override {
    TBrowserTest::SetUp();
    MakeEntries(Dir.path(), {"F1/", "F2/"});
    MakePngs(Dir.path(), {"1.png", "2.png", "3.png", "4.png", "5.png", "6.png", "7.png", "8.png"});
    Start();
    Open();
    ASSERT_EQ(Listed(), QStringList({"F1/", "F2/", "1.png", "2.png", "3.png", "4.png", "5.png", "6.png", "7.png",
                                     "8.png"}));
  }
  // The icon box of a row (right and bottom exclusive as the list paints it).
  QRect Icon(int Row) const { return Fr->ListView->ThumbDelegate()->IconRect(Fr->ListView->RowRect(Row)); }
};

} // namespace

TEST_F(CustomOrderDragTest, MovingFiveAndSixBeforeTwo) {
  Select({"5.png", "6.png"});
  Fr->ListView->SetCurrentRow(RowOf("6.png"), false);
  Fr->Rooms().Order().SetDropBefore(true);
  Fr->Rooms().Order().MoveSelectionTo(RowOf("2.png"));
  EXPECT_EQ(Listed(), QStringList({"F1/", "F2/", "1.png", "5.png", "6.png", "2.png", "3.png", "4.png", "7.png",
                                   "8.png"}));
  EXPECT_EQ(ReadAll(Dir.file("twsort.ini")), "1.png\r\n5.png\r\n6.png\r\n2.png\r\n3.png\r\n4.png\r\n7.png\r\n8.png\r\n");
  // The selection and the focus moved with the files; the combo shows the custom order.
  EXPECT_EQ(Fr->ListView->SelectedRows(), QList<int>({3, 4}));
  EXPECT_EQ(Fr->ListView->CurrentRow(), 4);
  EXPECT_EQ(Fr->SortByList->currentIndex(), 10);
  // After the last item; and a drop that changes nothing writes nothing.
  Select({"1.png"});
  Fr->Rooms().Order().SetDropBefore(false);
  Fr->Rooms().Order().MoveSelectionTo(9);
  EXPECT_EQ(Listed().last(), "1.png");
  QFile::remove(Dir.file("twsort.ini"));
  Fr->Rooms().Order().MoveSelectionTo(9);
  EXPECT_FALSE(QFile::exists(Dir.file("twsort.ini")));
  // Refused while the range still waits for thumbnails.
  Fr->Rooms().ThumbLink().SetThumbThreadDone(false);
  Fr->ListView->Model()->Record(5)->ThumbReady = false;
  Messages.clear();
  Select({"3.png"});
  Fr->Rooms().Order().SetDropBefore(true);
  Fr->Rooms().Order().MoveSelectionTo(2);
  EXPECT_EQ(Messages.size(), 1);
  EXPECT_EQ(Listed()[2], "5.png");
  Fr->Rooms().ThumbLink().SetThumbThreadDone(true);
}

TEST_F(CustomOrderDragTest, FindDropTargetUnderTheCursor) {
  const int Three = RowOf("3.png"), Last = Fr->ListView->Count() - 1;
  Select({"3.png", "F1"});
  Fr->Rooms().ListInput().SetDragOrigin(Three, QPoint(-1, -1));
  const QRect A = Icon(RowOf("4.png"));
  const struct {
    const char *What;
    QPoint P;
    int Index;
    bool Before;
  } Cases[] = {
      {"left half", {A.left() + 10, A.center().y()}, RowOf("4.png"), true},
      {"right half", {A.right() - 10, A.center().y()}, RowOf("4.png"), false},
      {"the dragged item", Icon(Three).center(), -1, false},
      {"a selected folder", Icon(RowOf("F1")).center(), -1, false},
      {"an unselected folder", Icon(RowOf("F2")).center(), RowOf("F2"), false},
      {"right of the last item", {Icon(Last).right() + 20, Icon(Last).center().y()}, Last, false},
      {"below the last row", {Icon(Last).left() + 10, Icon(Last).bottom() + 200}, Last, true},
  };
  for (const auto &C : Cases) {
    Fr->Rooms().Order().FindDropTarget(C.P.x(), C.P.y());
    EXPECT_EQ(Fr->Rooms().Order().GetDropIndex(), C.Index) << C.What;
    if (C.Index >= 0 && C.Index != RowOf("F2")) {
      EXPECT_EQ(Fr->Rooms().Order().GetDropBefore(), C.Before) << C.What;
    }
  }
}

TEST_F(CustomOrderDragTest, DropOnAFolderItemMovesOrCopiesTheSelectionIntoIt) {
  Select({"1.png", "2.png"});
  Fr->Rooms().Order().DropIntoFolder(Dir.file("F1/"), 2);
  EXPECT_EQ(QDir(Dir.file("F1")).entryList(QDir::Files), QStringList({"1.png", "2.png"}));
  EXPECT_FALSE(QFile::exists(Dir.file("1.png")));
  EXPECT_FALSE(Listed().contains("1.png"));
  Select({"3.png"});
  Fr->Rooms().Order().DropIntoFolder(Dir.file("F2/"), 1);
  EXPECT_TRUE(QFile::exists(Dir.file("F2/3.png")));
  EXPECT_TRUE(QFile::exists(Dir.file("3.png")));
  // A folder gone meanwhile: nothing happens.
  Fr->Rooms().Order().DropIntoFolder(Dir.file("gone/"), 2);
  EXPECT_TRUE(QFile::exists(Dir.file("3.png")));
}

namespace {

// Drag events as Qt delivers them to the list's viewport, carrying the list's own drag data.
struct TListDrag {
  QWidget *Port;
  QMimeData Data;
  TListDrag(TMainFrame &Fr, const QStringList &Paths, bool Own = true) : Port(Fr.ListView->IconView()->viewport()) {
    WriteFileList(Data, Paths);
    if (Own)
      MarkOwnListDrag(Data);
  }
  bool Enter(QPoint P) {
    QDragEnterEvent E(P, Qt::CopyAction | Qt::MoveAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Port, &E);
    return E.isAccepted() && E.dropAction() != Qt::IgnoreAction;
  }
  Qt::DropAction Move(QPoint P, Qt::KeyboardModifiers M = Qt::NoModifier) {
    QDragMoveEvent E(P, Qt::CopyAction | Qt::MoveAction, &Data, Qt::LeftButton, M);
    QCoreApplication::sendEvent(Port, &E);
    return E.isAccepted() ? E.dropAction() : Qt::IgnoreAction;
  }
  Qt::DropAction Drop(QPoint P, Qt::KeyboardModifiers M = Qt::NoModifier) {
    QDropEvent E(QPointF(P), Qt::CopyAction | Qt::MoveAction, &Data, Qt::LeftButton, M);
    QCoreApplication::sendEvent(Port, &E);
    return E.isAccepted() ? E.dropAction() : Qt::IgnoreAction;
  }
};

} // namespace

TEST_F(CustomOrderDragTest, DropEventsOnTheListReorderAndMarkTheTarget) {
  Select({"5.png", "6.png"});
  Fr->Rooms().ListInput().SetDragOrigin(RowOf("5.png"), QPoint(-1, -1)); // the press that started the drag
  TListDrag Drag(*Fr, {Dir.file("5.png"), Dir.file("6.png")});
  const QRect Two = Icon(RowOf("2.png"));
  const QPoint Before(Two.left() + 10, Two.center().y());
  ASSERT_TRUE(Drag.Enter(Before));
  EXPECT_EQ(Drag.Move(Before, Qt::ControlModifier), Qt::MoveAction); // Ctrl over a file still moves
  EXPECT_EQ(Fr->ListView->ThumbDelegate()->Settings().DropIndex, RowOf("2.png"));
  EXPECT_TRUE(Fr->ListView->ThumbDelegate()->Settings().DropBefore);
  EXPECT_FALSE(Fr->ListView->ThumbDelegate()->ShowTips);
  const QPoint Folder = Icon(RowOf("F2")).center();
  EXPECT_EQ(Drag.Move(Folder, Qt::ControlModifier), Qt::CopyAction);
  EXPECT_EQ(Drag.Move(Folder), Qt::MoveAction);
  EXPECT_EQ(Drag.Drop(Before), Qt::MoveAction);
  EXPECT_EQ(Listed(), QStringList({"F1/", "F2/", "1.png", "5.png", "6.png", "2.png", "3.png", "4.png", "7.png",
                                   "8.png"}));
  EXPECT_EQ(Fr->ListView->ThumbDelegate()->Settings().DropIndex, -1);
  EXPECT_TRUE(Fr->ListView->ThumbDelegate()->ShowTips);
  EXPECT_EQ(Fr->Rooms().ListInput().DragOriginIndex(), -1);

  // Other programs' drags and drags with no press on the list are refused at the enter.
  TListDrag Foreign(*Fr, {Dir.file("1.png")}, false);
  EXPECT_FALSE(Foreign.Enter(Before));
  EXPECT_EQ(Foreign.Move(Before), Qt::IgnoreAction);
  EXPECT_FALSE(Drag.Enter(Before));
  EXPECT_EQ(Drag.Move(Before), Qt::IgnoreAction);
}

TEST_F(CustomOrderDragTest, DropOnAFolderItemMovesAfterTheDragEnds) {
  Select({"7.png", "8.png"});
  Fr->Rooms().ListInput().SetDragOrigin(RowOf("7.png"), QPoint(-1, -1));
  TListDrag Drag(*Fr, {Dir.file("7.png"), Dir.file("8.png")});
  const QPoint Folder = Icon(RowOf("F1")).center();
  ASSERT_TRUE(Drag.Enter(Folder));
  EXPECT_EQ(Drag.Drop(Folder), Qt::MoveAction);
  EXPECT_TRUE(QFile::exists(Dir.file("7.png"))); // not inside the drag loop
  QCoreApplication::processEvents();
  EXPECT_EQ(QDir(Dir.file("F1")).entryList(QDir::Files), QStringList({"7.png", "8.png"}));
  EXPECT_FALSE(Listed().contains("7.png"));
}

// A press on a photo chooses it and starts a drag; the preview waits for the button, so the
// photo's display is still pending when it is dropped. The preview shows it once the drop is
// done, whether the drop moves it or lets go of it where it was.
TEST_F(CustomOrderDragTest, ThePhotoPressedAndDroppedIsShownAfterTheDrop) {
  const QStringList Unmoved = Listed();
  struct TCase {
    const char *Photo, *Onto;
    QStringList After;
  };
  const TCase Cases[] = {
      {"5.png", "5.png", Unmoved},
      {"6.png",
       "2.png",
       {"F1/", "F2/", "1.png", "6.png", "2.png", "3.png", "4.png", "5.png", "7.png", "8.png"}},
  };
  QListView *View = Fr->ListView->IconView();
  for (const TCase &C : Cases) {
    SCOPED_TRACE(std::string(C.Photo) + " onto " + C.Onto);
    const QString Shown = Fr->GetCurrentFile();
    ASSERT_FALSE(Shown.isEmpty());
    ASSERT_NE(Shown, Dir.file(C.Photo));
    Win->activateWindow();
    Settle(0, [&] { return Win->isActiveWindow(); });
    QTest::mousePress(View->viewport(), Qt::LeftButton, Qt::NoModifier, Icon(RowOf(C.Photo)).center());
    ASSERT_EQ(Fr->Rooms().Nav().GetFocusedFilePath(), Dir.file(C.Photo));
    ASSERT_EQ(Fr->GetCurrentFile(), Shown);
    TListDrag Drag(*Fr, {Dir.file(C.Photo)});
    const QRect Onto = Icon(RowOf(C.Onto));
    const QPoint At(Onto.left() + 10, Onto.center().y());
    ASSERT_TRUE(Drag.Enter(At));
    Drag.Drop(At);
    EXPECT_EQ(Listed(), C.After);
    // The hand moves on over the list, the button up.
    const QPointF Next(At + QPoint(3, 3));
    QMouseEvent Moved(QEvent::MouseMove, Next, View->viewport()->mapToGlobal(Next), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(View->viewport(), &Moved);
    Settle(0, [&] { return Fr->GetCurrentFile() == Dir.file(C.Photo); });
    EXPECT_EQ(Fr->Rooms().Nav().GetFocusedFilePath(), Dir.file(C.Photo));
    EXPECT_EQ(Fr->GetCurrentFile(), Dir.file(C.Photo));
    QTest::mouseRelease(View->viewport(), Qt::LeftButton, Qt::NoModifier, At); // QTest's button state
  }
}
