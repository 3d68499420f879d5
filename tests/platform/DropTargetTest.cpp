// TDropTarget and TDropFileTarget under synthesized drag events, and TDropFileSource's data.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QListWidget>
#include <QMimeData>
#include <QScrollBar>

#include "platform/DropFileSource.h"
#include "platform/DropTarget.h"
#include "platform/FileListMime.h"

namespace {

// What the handlers set by Bind saw. FilesSeen is a copy taken during the event, since the target
// empties its own Files after a drop or a leave. LastEffect stays -1 until a handler that gets an
// effect has run.
struct TRecorder {
  QStringList Calls;
  QStringList FilesSeen;
  QPoint LastPoint;
  int LastEffect = -1;
};

// Both objects are captured by reference, so they must outlive the events sent to the target. The
// handlers read Effect without changing it, which leaves the target's own choice in force.
void Bind(TDropFileTarget &T, TRecorder &R) {
  const auto Record = [&T, &R](const char *Name) {
    return [&T, &R, Name](QObject *, TShiftState, QPoint P, int &Effect) {
      R.Calls << QString::fromLatin1(Name);
      R.FilesSeen = T.Files;
      R.LastPoint = P;
      R.LastEffect = Effect;
    };
  };
  T.OnEnter = Record("enter");
  T.OnDragOver = Record("over");
  T.OnDrop = Record("drop");
  T.OnLeave = [&R](QObject *) { R.Calls << QStringLiteral("leave"); };
}

// The result has no parent: the caller owns it, and the tests hold it in a unique_ptr that
// outlives the drag.
QMimeData *FilesData(const QStringList &Paths) {
  auto *D = new QMimeData;
  WriteFileList(*D, Paths);
  return D;
}

// Sends enter, move and drop (or leave) at P to the widget as Qt delivers them.
struct TDragDriver {
  // Both pointers are borrowed, so the widget and the data must outlive the driver.
  QWidget *Target;
  const QMimeData *Data;
  Qt::DropActions Offered = Qt::CopyAction | Qt::MoveAction;

  // sendEvent returns after the widget has handled the event, so E then holds the target's answer.
  // Action is filled in for a refused event too; the return value tells whether it counts.
  bool Enter(QPoint P, Qt::KeyboardModifiers M = Qt::NoModifier, Qt::DropAction *Action = nullptr) {
    QDragEnterEvent E(P, Offered, Data, Qt::LeftButton, M);
    QCoreApplication::sendEvent(Target, &E);
    if (Action)
      *Action = E.dropAction();
    return E.isAccepted();
  }
  bool Move(QPoint P, Qt::KeyboardModifiers M = Qt::NoModifier, Qt::DropAction *Action = nullptr) {
    QDragMoveEvent E(P, Offered, Data, Qt::LeftButton, M);
    QCoreApplication::sendEvent(Target, &E);
    if (Action)
      *Action = E.dropAction();
    return E.isAccepted();
  }
  // A refused drop comes back as IgnoreAction, so one comparison covers both refusal and the
  // chosen action.
  Qt::DropAction Drop(QPoint P, Qt::KeyboardModifiers M = Qt::NoModifier) {
    QDropEvent E(QPointF(P), Offered, Data, Qt::LeftButton, M);
    QCoreApplication::sendEvent(Target, &E);
    return E.isAccepted() ? E.dropAction() : Qt::IgnoreAction;
  }
  void Leave() {
    QDragLeaveEvent E;
    QCoreApplication::sendEvent(Target, &E);
  }
};

// The offered effects are first cut down to the allowed types, then the keys pick one: Shift asks
// for a move, Shift with Ctrl for a link. If the wanted effect is not left, the first allowed one
// is taken. With copy and move allowed, 7 offered and Shift with Ctrl held, link is masked out and
// copy results. With copy allowed and only move offered, nothing remains and the answer is none.
TEST(DropTarget, GetValidDropEffectMasksThenFollowsTheKeys) {
  struct Case {
    TDragTypes Types;
    TShiftState Shift;
    int Offered, Want;
  } Cases[] = {
      {dtCopy | dtMove | dtLink, {}, 7, DROPEFFECT_COPY},
      {dtCopy | dtMove | dtLink, ssShift, 7, DROPEFFECT_MOVE},
      {dtCopy | dtMove | dtLink, ssShift | ssCtrl, 7, DROPEFFECT_LINK},
      {dtCopy | dtMove | dtLink, ssShift | ssCtrl | ssAlt, 7, DROPEFFECT_LINK}, // other keys ignored
      {dtCopy | dtMove, ssShift | ssCtrl, 7, DROPEFFECT_COPY},                 // no link: first allowed
      {dtMove, {}, 7, DROPEFFECT_MOVE},
      {dtCopy, ssShift, 7, DROPEFFECT_COPY},
      {dtCopy, {}, DROPEFFECT_MOVE, DROPEFFECT_NONE},
      {dtLink, {}, DROPEFFECT_COPY | DROPEFFECT_LINK, DROPEFFECT_LINK},
      {{}, {}, 7, DROPEFFECT_NONE},
  };
  TDropFileTarget T;
  for (const Case &C : Cases) {
    SCOPED_TRACE(::testing::Message() << C.Types.toInt() << " " << C.Shift.toInt() << " " << C.Offered);
    T.Dragtypes = C.Types;
    EXPECT_EQ(T.GetValidDropEffect(C.Shift, QPoint(), C.Offered), C.Want);
  }
  // A handler decides, given the masked effects.
  int Seen = -1;
  T.Dragtypes = dtCopy | dtMove;
  // The handler starts from the full mask, copy and move here, not from a single effect picked by
  // the keys. Its answer replaces the key rule, which would have given copy with no key held.
  T.OnGetDropEffect = [&Seen](QObject *, TShiftState, QPoint, int &E) {
    Seen = E;
    E = DROPEFFECT_MOVE;
  };
  EXPECT_EQ(T.GetValidDropEffect({}, QPoint(), 7), DROPEFFECT_MOVE);
  EXPECT_EQ(Seen, DROPEFFECT_COPY | DROPEFFECT_MOVE);
}

TEST(DropTarget, FilesEnterMoveAndDrop) {
  QListWidget List;
  TDropFileTarget T;
  T.Dragtypes = dtCopy | dtMove;
  T.GetDataOnEnter = true;
  TRecorder R;
  Bind(T, R);
  // A scrolling widget gets its drag events on the viewport, so registering the list has to reach
  // that inner widget. The driver below sends its events there for the same reason.
  T.RegisterControl(&List);
  EXPECT_TRUE(List.viewport()->acceptDrops());
  std::unique_ptr<QMimeData> Data(FilesData({"/p/a.jpg", "/p/b.jpg"}));
  TDragDriver D{List.viewport(), Data.get()};

  Qt::DropAction Action;
  EXPECT_TRUE(D.Enter(QPoint(5, 6), Qt::NoModifier, &Action));
  EXPECT_EQ(Action, Qt::CopyAction);
  EXPECT_EQ(R.Calls, QStringList{"enter"});
  EXPECT_EQ(R.FilesSeen, (QStringList{"/p/a.jpg", "/p/b.jpg"})); // read on enter
  EXPECT_EQ(R.LastPoint, QPoint(5, 6));
  EXPECT_TRUE(T.Dragging());

  // The effect is worked out anew for each move, so pressing Shift halfway through the drag turns
  // the copy into a move.
  EXPECT_TRUE(D.Move(QPoint(7, 8), Qt::ShiftModifier, &Action));
  EXPECT_EQ(Action, Qt::MoveAction);
  EXPECT_EQ(R.LastEffect, DROPEFFECT_MOVE);

  EXPECT_EQ(D.Drop(QPoint(9, 9), Qt::ShiftModifier), Qt::MoveAction);
  EXPECT_EQ(R.Calls, (QStringList{"enter", "over", "drop"}));
  EXPECT_EQ(R.FilesSeen.size(), 2);
  EXPECT_TRUE(T.Files.isEmpty()); // cleared after the drop
  EXPECT_FALSE(T.Dragging());
}

TEST(DropTarget, ReadsOnDropWhenNotOnEnterAndAHandlerCanRefuse) {
  QWidget W;
  TDropFileTarget T;
  TRecorder R;
  Bind(T, R);
  T.RegisterControl(&W);
  std::unique_ptr<QMimeData> Data(FilesData({"/p/a.jpg"}));
  TDragDriver D{&W, Data.get()};
  // GetDataOnEnter is left at its default here, so the enter handler runs with an empty file list.
  ASSERT_TRUE(D.Enter(QPoint(1, 1)));
  EXPECT_TRUE(R.FilesSeen.isEmpty());
  // This replaces the recording handler and refuses the move. The drop still succeeds because it
  // works out its effect again and asks OnDrop, which leaves the copy as it is.
  T.OnDragOver = [](QObject *, TShiftState, QPoint, int &E) { E = DROPEFFECT_NONE; };
  EXPECT_FALSE(D.Move(QPoint(2, 2)));
  EXPECT_EQ(D.Drop(QPoint(2, 2)), Qt::CopyAction);
  EXPECT_EQ(R.FilesSeen, QStringList{"/p/a.jpg"});
}

TEST(DropTarget, TextOrNonLocalFilesAreRefusedAtEnterWithoutEvents) {
  QWidget W;
  TDropFileTarget T;
  T.GetDataOnEnter = true;
  TRecorder R;
  Bind(T, R);
  T.RegisterControl(&W);
  QMimeData Text;
  Text.setText(QStringLiteral("just text"));
  QMimeData Remote;
  Remote.setData(UriListMime, "http://example.com/a.jpg\r\nfile://elsewhere.example/b.jpg\r\n");
  // Neither holds a local file: the first has no list, and the second names a web address and a
  // file on another host. Once the enter is refused, the later move, drop and leave must stay
  // silent too.
  for (const QMimeData *Data : {&Text, &Remote}) {
    TDragDriver D{&W, Data};
    EXPECT_FALSE(D.Enter(QPoint(1, 1)));
    EXPECT_FALSE(D.Move(QPoint(2, 2)));
    EXPECT_EQ(D.Drop(QPoint(2, 2)), Qt::IgnoreAction);
    D.Leave();
  }
  EXPECT_TRUE(R.Calls.isEmpty());
}

TEST(DropTarget, LeaveClearsAndUnregisterStopsListening) {
  QWidget W;
  TDropFileTarget T;
  T.GetDataOnEnter = true;
  TRecorder R;
  Bind(T, R);
  T.RegisterControl(&W);
  EXPECT_TRUE(W.acceptDrops());
  std::unique_ptr<QMimeData> Data(FilesData({"/p/a.jpg"}));
  TDragDriver D{&W, Data.get()};
  D.Enter(QPoint(1, 1));
  D.Leave();
  EXPECT_EQ(R.Calls, (QStringList{"enter", "leave"}));
  EXPECT_TRUE(T.Files.isEmpty());
  T.UnregisterControl();
  EXPECT_FALSE(W.acceptDrops());
  EXPECT_EQ(T.Control(), nullptr);
  // The recorder is still bound, so a count that stays at two shows that the target no longer
  // hears the widget.
  D.Enter(QPoint(1, 1));
  EXPECT_EQ(R.Calls.size(), 2);
}

TEST(DropTarget, ScrollsOnlyWhenAHandlerAsksForIt) {
  QListWidget List;
  for (int I = 0; I < 200; ++I)
    List.addItem(QStringLiteral("item %1").arg(I));
  // 200 items in a height of 120 overflow the list, and it has to be shown for the scroll bar to
  // get its range.
  List.resize(200, 120);
  List.show();
  ASSERT_TRUE(List.verticalScrollBar()->isVisible());
  TDropFileTarget T;
  T.RegisterControl(&List);
  std::unique_ptr<QMimeData> Data(FilesData({"/p/a.jpg"}));
  TDragDriver D{List.viewport(), Data.get()};
  // Three pixels above the lower edge, close enough to scroll down. The first move shows that the
  // position alone starts nothing.
  const QPoint NearBottom(50, List.viewport()->height() - 3);

  D.Enter(NearBottom);
  D.Move(NearBottom);
  EXPECT_FALSE(T.Scrolling());

  T.OnDragOver = [](QObject *, TShiftState, QPoint, int &E) { E |= DROPEFFECT_SCROLL; };
  Qt::DropAction Action;
  EXPECT_TRUE(D.Move(NearBottom, Qt::NoModifier, &Action));
  EXPECT_EQ(Action, Qt::CopyAction); // the scroll bit is not an action
  EXPECT_TRUE(T.Scrolling());
  const int Before = List.verticalScrollBar()->value();
  // Calling the timer's handler directly gives one scroll step without waiting for real time to
  // pass.
  T.ScrollTimerTimer();
  EXPECT_GT(List.verticalScrollBar()->value(), Before);
  // The latest position sets the direction, so the next step goes up and undoes the one before.
  D.Move(QPoint(2, 2)); // near the top now
  T.ScrollTimerTimer();
  EXPECT_EQ(List.verticalScrollBar()->value(), Before);
  D.Leave();
  EXPECT_FALSE(T.Scrolling());
}

TEST(DropFileSource, CarriesTheFilesAndReportsACancel) {
  TDropFileSource S;
  int Cancels = 0;
  S.OnDragCancel = [&Cancels](QObject *) { ++Cancels; };
  QStringList Seen;
  bool Own = false;
  Qt::DropAction Outcome = Qt::IgnoreAction;
  // Takes the place of the real drag, which would wait for a user. The mime data is read inside
  // the call, while the QDrag exists, and Outcome is captured by reference so that the test can
  // change the result between runs.
  S.DragRunner = [&](QDrag &Drag) {
    Seen = ReadFileList(*Drag.mimeData()).Paths;
    Own = IsOwnListDrag(*Drag.mimeData());
    return Outcome;
  };
  EXPECT_EQ(S.Execute(), Qt::IgnoreAction); // nothing to drag: no drag, no cancel
  EXPECT_EQ(Cancels, 0);

  S.Folder = QStringLiteral("/photos");
  S.Files = QStringList{"a.jpg", "sub dir"};
  S.OwnListDrag = true;
  // A drag that ends without an action counts as a cancel, unlike the call above that had no files
  // to start with.
  EXPECT_EQ(S.Execute(), Qt::IgnoreAction);
  EXPECT_EQ(Seen, (QStringList{"/photos/a.jpg", "/photos/sub dir"}));
  EXPECT_TRUE(Own);
  EXPECT_EQ(Cancels, 1);

  Outcome = Qt::MoveAction;
  // The closing slash must not be doubled: this folder and a.jpg still join to /photos/a.jpg. A
  // finished move also leaves the cancel count at 1.
  S.Folder = QStringLiteral("/photos/");
  EXPECT_EQ(S.Execute(), Qt::MoveAction);
  EXPECT_EQ(Seen.front(), QStringLiteral("/photos/a.jpg"));
  EXPECT_EQ(Cancels, 1);
}

} // namespace
