/*
 * Checks where a hint is placed and what text it shows, then a few window helpers of the main
 * window. PlaceHint is called directly with made-up rectangles, so its arithmetic needs no window;
 * THintFilter is then driven by tooltip events sent by hand, and its hint window is read back. The
 * remaining tests go through a window from CreateMainWin for centring, the busy cursor and the
 * music list. Event filters and override cursors belong to the whole application, so what one test
 * leaves behind can reach the next.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QListWidget>
#include <QScreen>

#include "MainWinTestUtils.h"
#include "TestUtils.h"
#include "app/XPHintWindow.h"
#include "platform/WindowPlacement.h"

using namespace twtest;

// The expected height is 20, 4 more than the 16 passed in. In a ready window a leading @ marks a
// thumbnail hint: it is dropped from the caption and the thumbnail size picks an offset, so size
// 120 moves (100, 100) by 37 and 108 to (137, 208). Hidden names lift the hint by 15, to 193, even
// for a size that has no offset (100 to 85).
TEST(HintWindow, PlacementOfPlainAndThumbnailHints) {
  const QRect Desktop(0, 0, 1280, 1024);
  const QRect R(100, 100, 80, 16); // a hint of 80 x 16 below the mouse at (100, 100)
  const struct {
    const char *Name;
    QString Hint;
    bool Ready;
    int Size;
    bool ShowFileName;
    QRect Rect;
    QRect Expected;
    QString Caption;
  } Cases[] = {
      {"plain", "Open", true, 120, true, R, {100, 100, 80, 20}, "Open"},
      {"size 60", "@a.jpg", true, 60, true, R, {107, 148, 80, 20}, "a.jpg"},
      {"size 80", "@a.jpg", true, 80, true, R, {113, 175, 80, 20}, "a.jpg"},
      {"size 120", "@a.jpg", true, 120, true, R, {137, 208, 80, 20}, "a.jpg"},
      {"size 160", "@a.jpg", true, 160, true, R, {158, 238, 80, 20}, "a.jpg"},
      {"size 200", "@a.jpg", true, 200, true, R, {175, 268, 80, 20}, "a.jpg"},
      {"other size", "@a.jpg", true, 100, true, R, {100, 100, 80, 20}, "a.jpg"},
      {"names hidden", "@a.jpg", true, 120, false, R, {137, 193, 80, 20}, "a.jpg"},
      {"other size, names hidden", "@a.jpg", true, 100, false, R, {100, 85, 80, 20}, "a.jpg"},
      {"@ alone", "@", true, 120, true, R, {137, 208, 80, 20}, ""},
      {"@ before the window is ready", "@a.jpg", false, 120, true, R, {100, 100, 80, 20}, "@a.jpg"},
      // Off the bottom: lifted to 32 above the desktop's edge; off the right: 5 from it.
      {"bottom", "Open", true, 120, true, {100, 1010, 80, 16}, {100, 1024 - 20 - 32, 80, 20}, "Open"},
      {"right", "Open", true, 120, true, {1250, 100, 80, 16}, {1280 - 80 - 5, 100, 80, 20}, "Open"},
      {"left edge", "Open", true, 120, true, {-30, 100, 80, 16}, {0, 100, 80, 20}, "Open"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    const THintContext Context{C.Ready, C.Size, C.ShowFileName, Desktop};
    // The old caption "old" matches no expected one, not even the empty one, so Changed has to be
    // true in each row.
    const THintPlacement P = PlaceHint(C.Rect, C.Hint, QStringLiteral("old"), Context);
    EXPECT_EQ(P.Bounds, C.Expected);
    EXPECT_EQ(P.Caption, C.Caption);
    EXPECT_TRUE(P.Changed);
  }
  // A caption that stays the same is not marked changed; thumbnail texts are cut at 300.
  EXPECT_FALSE(PlaceHint(R, "Open", "Open", {true, 120, true, Desktop}).Changed);
  // The @ is removed first; the 400 characters left are then cut to 300.
  EXPECT_EQ(PlaceHint(R, '@' + QString(400, u'x'), "", {true, 120, true, Desktop}).Caption.size(), 300);
}

TEST(HintWindow, ToolTipEventsShowTheHintWindow) {
  THintFilter Filter;
  Filter.ContextProvider = [] { return THintContext{true, 120, true, QRect(0, 0, 1280, 1024)}; };
  qApp->installEventFilter(&Filter);
  QWidget Top;
  Top.resize(300, 200);
  auto *Button = new QWidget(&Top);
  Button->setToolTip("Refresh");
  auto *List = new QListWidget(&Top);
  List->setGeometry(0, 50, 200, 100);
  List->addItem("a.jpg");
  List->item(0)->setData(Qt::ToolTipRole, "@a.jpg\r2026-01-02");
  Top.show();

  QHelpEvent OnButton(QEvent::ToolTip, QPoint(2, 2), QPoint(50, 60));
  QApplication::sendEvent(Button, &OnButton);
  TXPHintWindow *Hint = Filter.Window();
  ASSERT_TRUE(Hint->isVisible());
  EXPECT_EQ(Hint->Caption(), "Refresh");
  // The hint opens 20 below the mouse: 60 + 20 = 80.
  EXPECT_EQ(Hint->pos(), QPoint(50, 80));
  EXPECT_FALSE(Hint->isActiveWindow());

  // A key hides it; an item view's hint comes from the hovered item and is placed by the
  // thumbnail size.
  QKeyEvent Key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
  QApplication::sendEvent(&Top, &Key);
  EXPECT_FALSE(Hint->isVisible());
  // Item rectangles are in viewport coordinates, and so the event must go to the viewport, not to
  // the list itself.
  const QPoint OnItem = List->visualItemRect(List->item(0)).center();
  QHelpEvent OnList(QEvent::ToolTip, OnItem, QPoint(400, 300));
  QApplication::sendEvent(List->viewport(), &OnList);
  ASSERT_TRUE(Hint->isVisible());
  EXPECT_EQ(Hint->Caption(), "a.jpg\r2026-01-02");
  EXPECT_EQ(Hint->pos(), QPoint(400 + 37, 300 + 20 + 108));
  EXPECT_GT(Hint->height(), Hint->fontMetrics().height() * 2); // two lines
  // Nothing under the mouse: no hint.
  QHelpEvent Empty(QEvent::ToolTip, QPoint(190, 95), QPoint(10, 10));
  QApplication::sendEvent(List->viewport(), &Empty);
  EXPECT_FALSE(Hint->isVisible());
}

TEST(WindowRoutines, CentringAndTheOtherMonitor) {
  // Centred across but 12 above the middle: (1024 - 300) / 2 is 362, and 350 is expected. On the
  // next line the 759.5 across becomes 760.
  EXPECT_EQ(CenteredOnMonitor(QRect(0, 0, 1280, 1024), QSize(400, 300)), QPoint(440, 350));
  EXPECT_EQ(CenteredOnMonitor(QRect(1280, 0, 1920, 1080), QSize(401, 300)), QPoint(1280 + 760, 378));
  // The arguments are the number of monitors and the current index; -1 means there is no other
  // monitor.
  EXPECT_EQ(OtherMonitorIndex(1, 0), -1);
  EXPECT_EQ(OtherMonitorIndex(2, 1), 0);
  EXPECT_EQ(OtherMonitorIndex(2, 0), 1);
  EXPECT_EQ(OtherMonitorIndex(3, 2), 0);
  auto Win = CreateMainWin();
  EXPECT_EQ(Win->GetOtherMonitorIndex(), QGuiApplication::screens().size() < 2 ? -1 : 0);
  QWidget Dialog;
  Win->SetFormClientSize(&Dialog, 400, 300);
  EXPECT_EQ(Dialog.size(), QSize(400, 300));
  Win->CenterOnMainMonitor(&Dialog);
  EXPECT_EQ(Dialog.pos(), CenteredOnMonitor(MainFormScreen()->geometry(), Dialog.frameGeometry().size()));
}

TEST(WindowRoutines, BusyCursorIsOneOverrideCursor) {
  auto Win = CreateMainWin();
  Win->ShowBusyCursor();
  Win->ShowBusyCursor();
  ASSERT_TRUE(QApplication::overrideCursor());
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  // One hide must undo both shows. Qt stacks override cursors, so a second push would leave a wait
  // cursor behind here.
  Win->HideBusyCursor();
  EXPECT_FALSE(QApplication::overrideCursor());
  // Another's cursor stays when the busy one goes, and a second hide takes nothing.
  QApplication::setOverrideCursor(Qt::BlankCursor);
  Win->ShowBusyCursor();
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  Win->HideBusyCursor();
  Win->HideBusyCursor();
  ASSERT_TRUE(QApplication::overrideCursor());
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BlankCursor);
  QApplication::restoreOverrideCursor();
  // The quick full-screen form keeps its hidden cursor.
  QWidget Quick;
  Win->FQuickLaunchForm = &Quick;
  Win->ShowBusyCursor();
  EXPECT_FALSE(QApplication::overrideCursor());
  // Quick is destroyed before Win, so the window must not keep a pointer to it.
  Win->FQuickLaunchForm = nullptr;
}

TEST(WindowRoutines, MusicFileByIndex) {
  TempDir D;
  WriteFile(D.file("a.mp3"), "x");
  auto Win = CreateMainWin();
  Win->MusicFiles() = {{"A", D.file("a.mp3"), -1}, {"Gone", D.file("gone.mp3"), -1}};
  EXPECT_EQ(Win->GetMusicFileName(0), D.file("a.mp3"));
  // A listed file that does not exist gives an empty name, just like an index past the end or
  // below zero.
  EXPECT_EQ(Win->GetMusicFileName(1), "");
  EXPECT_EQ(Win->GetMusicFileName(2), "");
  EXPECT_EQ(Win->GetMusicFileName(-1), "");
}
