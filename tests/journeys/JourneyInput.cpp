// The harness's finding and acting: widgets found as a user finds them, and input events at
// their places on screen.

// Mouse input through the window system's queue, as a real mouse's arrives: two clicks in time
// make a double click, and moves make enter and leave events.
#define QTEST_QPA_MOUSE_HANDLING

#include "Journey.h"
#include "Journey_p.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QHeaderView>
#include <QMessageBox>
#include <QTest>
#include <QTreeView>

#include "app/MainWin.h"

namespace journey {

namespace {

// The window system's clock: input events carry times that follow real time, as an X server's
// do (the program drops queued input by those times). QTest moves its own clock on by half a
// second after each release so that two clicks make no double click; each action waits as long
// (ClickPause) before the next one.
int EventClock() {
  static const QElapsedTimer Started = [] {
    QElapsedTimer T;
    T.start();
    return T;
  }();
  return int(Started.elapsed());
}

void SyncClock() {
  QTest::lastMouseTimestamp = std::max(QTest::lastMouseTimestamp, EventClock());
}

} // namespace

namespace detail {

QString Plain(QString Caption) {
  // "&" marks the next character; "&&" shows one "&".
  QString Shown;
  for (qsizetype I = 0; I < Caption.size(); ++I) {
    if (Caption[I] == u'&' && ++I == Caption.size())
      break;
    Shown += Caption[I];
  }
  return Shown;
}

// The widget shows at least a part of itself inside its window.
bool OnScreen(const QWidget *W) {
  if (!W->isVisible() || W->width() <= 0 || W->height() <= 0)
    return false;
  const QWidget *Win = W->window();
  const QRect InWindow(W->mapTo(Win, QPoint(0, 0)), W->size());
  return InWindow.intersects(Win->rect());
}

QString TextOf(const QWidget *W) {
  if (const auto *B = qobject_cast<const QAbstractButton *>(W))
    return Plain(B->text());
  if (const auto *L = qobject_cast<const QLabel *>(W))
    return L->text();
  if (const auto *E = qobject_cast<const QLineEdit *>(W))
    return E->text();
  if (const auto *S = qobject_cast<const QAbstractSpinBox *>(W))
    return S->text();
  if (const auto *C = qobject_cast<const QComboBox *>(W))
    return C->currentText();
  return {};
}

bool Matches(const QWidget *W, const QString &Key) {
  return W->objectName() == Key || W->accessibleName() == Key || W->toolTip() == Key ||
         (!Key.isEmpty() && TextOf(W) == Key);
}

QWidget *FindIn(QWidget *Top, const QString &Key) {
  if (!Top || !Top->isVisible())
    return nullptr;
  if (Matches(Top, Key))
    return Top;
  for (QWidget *W : Top->findChildren<QWidget *>())
    if (Matches(W, Key) && OnScreen(W))
      return W;
  return nullptr;
}

// The item view a user means by the list Key: the view itself, or the one it shows.
QAbstractItemView *ListOf(const QString &Key) {
  QWidget *W = TJourney::Find(Key);
  if (!W)
    return nullptr;
  if (auto *V = qobject_cast<QAbstractItemView *>(W))
    return V;
  for (QAbstractItemView *V : W->findChildren<QAbstractItemView *>())
    if (OnScreen(V))
      return V;
  return nullptr;
}

// What the item shows as its caption.
QString CaptionOf(const QModelIndex &Item) {
  const QString Shown = Item.siblingAtColumn(0).data(Qt::DisplayRole).toString();
  return Shown.trimmed().isEmpty() ? Item.siblingAtColumn(0).data(Qt::AccessibleTextRole).toString() : Shown;
}

QModelIndex ItemOf(QAbstractItemView *View, const QString &Caption) {
  if (!View || !View->model())
    return {};
  // The caption shown, or the accessible text of a cell that draws its caption itself.
  for (const int Role : {int(Qt::DisplayRole), int(Qt::AccessibleTextRole)}) {
    const QModelIndexList Found =
        View->model()->match(View->model()->index(0, 0), Role, Caption, 1, Qt::MatchExactly);
    if (!Found.isEmpty())
      return Found.first();
  }
  return {};
}

// The item's centre on the viewport, when the item is on screen.
bool ItemPoint(QAbstractItemView *View, const QString &Caption, QPoint &Point) {
  const QModelIndex I = ItemOf(View, Caption);
  if (!I.isValid())
    return false;
  const QRect R = View->visualRect(I);
  if (!View->viewport()->rect().contains(R.center()))
    return false;
  Point = R.center();
  return true;
}

QAction *ActionIn(const QList<QAction *> &Actions, const QString &Caption) {
  // A shortcut written after a tab ("Exit\tEsc") is not part of the caption.
  for (QAction *A : Actions)
    if (A->isVisible() && !A->isSeparator() && Plain(A->text()).section(u'\t', 0, 0) == Caption)
      return A;
  return nullptr;
}

// What a window manager does when a user clicks into a window and none is active (a dialog
// just closed): that window becomes active. The offscreen platform leaves none active.
static void ActivateClickedWindow(QWidget *W) {
  QWidget *Win = W->window();
  if (QApplication::activeWindow() || QApplication::activePopupWidget() || Win->windowType() == Qt::Popup ||
      !Win->isVisible() || (QApplication::activeModalWidget() && QApplication::activeModalWidget() != Win))
    return;
  Win->activateWindow();
  (void)QTest::qWaitForWindowActive(Win, 10000);
}

void MouseClick(QWidget *W, Qt::MouseButton Button, Qt::KeyboardModifiers Modifiers, QPoint At) {
  SyncClock();
  ActivateClickedWindow(W);
  QTest::mouseClick(W, Button, Modifiers, At);
}

void MouseDClick(QWidget *W, Qt::MouseButton Button, Qt::KeyboardModifiers Modifiers, QPoint At) {
  SyncClock();
  ActivateClickedWindow(W);
  QTest::mouseDClick(W, Button, Modifiers, At);
}

void MouseMove(QWidget *W, QPoint At) {
  SyncClock();
  QTest::mouseMove(W, At);
}

void MousePress(QWidget *W, Qt::MouseButton Button, QPoint At) {
  SyncClock();
  ActivateClickedWindow(W);
  QTest::mousePress(W, Button, Qt::NoModifier, At);
}

void MouseRelease(QWidget *W, Qt::MouseButton Button, QPoint At) {
  SyncClock();
  QTest::mouseRelease(W, Button, Qt::NoModifier, At);
}

void ClickPause() {
  TJourney::Pause(QTest::mouseDoubleClickInterval + 10);
}

} // namespace detail

using namespace detail;

// ---- Finding (GUI thread)

QWidget *TJourney::ActiveWindow() {
  if (QWidget *M = QApplication::activeModalWidget())
    return M;
  if (QWidget *A = QApplication::activeWindow(); A && A->isVisible())
    return A;
  // No window is active yet: full screen covers the main window.
  for (QWidget *W : QApplication::topLevelWidgets())
    if (W->isVisible() && W->objectName() == u"FullScreenWindow")
      return W;
  return MainWin;
}

QWidget *TJourney::Find(const QString &Key) {
  if (QWidget *W = FindIn(ActiveWindow(), Key))
    return W;
  for (QWidget *Top : QApplication::topLevelWidgets())
    if (Top->isVisible() && !qobject_cast<QMenu *>(Top))
      if (QWidget *W = FindIn(Top, Key))
        return W;
  return nullptr;
}

// ---- Acting

void TJourney::Click(const QString &Key, Qt::MouseButton Button) {
  bool Found = false;
  OnGui([Key, Button, &Found] {
    QWidget *W = Find(Key);
    Found = W != nullptr;
    // A list or tree takes its clicks on its viewport.
    if (auto *Area = qobject_cast<QAbstractScrollArea *>(W))
      W = Area->viewport();
    if (W)
      MouseClick(W, Button, Qt::NoModifier, W->rect().center());
  });
  ClickPause();
  EXPECT_TRUE(Found) << "nothing shown called " << Key.toStdString();
}

void TJourney::MoveMouse(const QString &Key, QPoint At) {
  bool Found = false;
  OnGui([Key, At, &Found] {
    QWidget *W = Find(Key);
    Found = W != nullptr;
    if (auto *Area = qobject_cast<QAbstractScrollArea *>(W))
      W = Area->viewport();
    if (!W)
      return;
    const QPoint P(At.x() < 0 ? W->width() + At.x() : At.x(), At.y() < 0 ? W->height() + At.y() : At.y());
    MouseMove(W, P);
  });
  EXPECT_TRUE(Found) << "nothing shown called " << Key.toStdString();
}

namespace {
// What a window manager does when the active window goes (a closed dialog): the window on top
// becomes active. The offscreen platform leaves no window active.
void ActivateTopWindow() {
  if (QApplication::activeWindow() && QApplication::activeWindow()->isVisible())
    return;
  QWidget *Top = TJourney::ActiveWindow();
  if (Top && Top->isVisible()) {
    Top->activateWindow();
    (void)QTest::qWaitForWindowActive(Top, 10000);
  }
}

// Where a key goes: an open pop-up menu, else the focused widget, else the active window.
QWidget *KeyTarget() {
  ActivateTopWindow();
  if (QWidget *P = QApplication::activePopupWidget())
    return P;
  if (QApplication::focusWidget())
    return QApplication::focusWidget();
  // A window the platform did not activate still has its focused widget.
  QWidget *Win = TJourney::ActiveWindow();
  return Win && Win->focusWidget() ? Win->focusWidget() : Win;
}
} // namespace

void TJourney::PressKey(int Key, Qt::KeyboardModifiers Modifiers) {
  OnGui([Key, Modifiers] { QTest::keyClick(KeyTarget(), Qt::Key(Key), Modifiers); });
}

void TJourney::TypeText(const QString &Text) {
  OnGui([Text] { QTest::keyClicks(KeyTarget(), Text); });
}

void TJourney::ClickItem(const QString &ListKey, const QString &Caption, Qt::MouseButton Button) {
  bool Found = false;
  OnGui([ListKey, Caption, Button, &Found] {
    QAbstractItemView *V = ListOf(ListKey);
    QPoint At;
    Found = ItemPoint(V, Caption, At);
    if (Found)
      MouseClick(V->viewport(), Button, Qt::NoModifier, At);
  });
  ClickPause();
  EXPECT_TRUE(Found) << Caption.toStdString() << " is not shown in " << ListKey.toStdString();
}

void TJourney::ClickHeader(const QString &ListKey, const QString &Title) {
  bool Found = false;
  OnGui([ListKey, Title, &Found] {
    auto *V = qobject_cast<QTreeView *>(ListOf(ListKey));
    QHeaderView *H = V ? V->header() : nullptr;
    if (!H || !H->isVisible())
      return;
    for (int C = 0; C < H->count() && !Found; ++C)
      if (!H->isSectionHidden(C) && V->model()->headerData(C, Qt::Horizontal).toString() == Title) {
        Found = true;
        MouseClick(H->viewport(), Qt::LeftButton, Qt::NoModifier,
                   QPoint(H->sectionViewportPosition(C) + H->sectionSize(C) / 2, H->height() / 2));
      }
  });
  ClickPause();
  EXPECT_TRUE(Found) << "no column " << Title.toStdString() << " shown in " << ListKey.toStdString();
}

void TJourney::DoubleClickItem(const QString &ListKey, const QString &Caption) {
  bool Found = false;
  OnGui([ListKey, Caption, &Found] {
    QAbstractItemView *V = ListOf(ListKey);
    QPoint At;
    Found = ItemPoint(V, Caption, At);
    if (Found)
      MouseDClick(V->viewport(), Qt::LeftButton, Qt::NoModifier, At);
  });
  ClickPause();
  EXPECT_TRUE(Found) << Caption.toStdString() << " is not shown in " << ListKey.toStdString();
}

void TJourney::MenuCommand(const QStringList &Path) {
  bool Found = false;
  OnGui([Path, &Found] {
    auto *Bar = MainWin ? MainWin->findChild<QMenuBar *>() : nullptr;
    QAction *A = Bar ? ActionIn(Bar->actions(), Path.value(0)) : nullptr;
    Found = A != nullptr;
    if (!A)
      return;
    const QPoint At = Bar->actionGeometry(A).center();
    MouseMove(Bar, At);
    MouseClick(Bar, Qt::LeftButton, Qt::NoModifier, At);
  });
  ClickPause();
  ASSERT_TRUE(Found) << "no menu " << Path.value(0).toStdString();
  PopupCommand(Path.mid(1));
}

void TJourney::PopupCommand(const QStringList &Path) {
  for (const QString &Caption : Path) {
    ASSERT_TRUE(WaitUntil([Caption] {
      auto *M = qobject_cast<QMenu *>(QApplication::activePopupWidget());
      return M && M->isVisible() && ActionIn(M->actions(), Caption);
    })) << "no menu item "
        << Caption.toStdString();
    OnGui([Caption] {
      auto *M = qobject_cast<QMenu *>(QApplication::activePopupWidget());
      QAction *A = M ? ActionIn(M->actions(), Caption) : nullptr;
      if (!A)
        return;
      const QPoint At = M->actionGeometry(A).center();
      MouseMove(M, At);
      MouseClick(M, Qt::LeftButton, Qt::NoModifier, At);
    });
    ClickPause();
  }
}

void TJourney::ChooseInCombo(const QString &Key, const QString &Text) {
  bool Found = false;
  OnGui([Key, &Found] {
    auto *C = qobject_cast<QComboBox *>(Find(Key));
    Found = C != nullptr;
    // On the arrow: an editable box takes a click on its text as a click into the text.
    if (C)
      MouseClick(C, Qt::LeftButton, Qt::NoModifier, QPoint(C->width() - 6, C->height() / 2));
  });
  ClickPause();
  ASSERT_TRUE(Found) << "no combo box " << Key.toStdString();
  ASSERT_TRUE(WaitUntil([Key] {
    auto *C = qobject_cast<QComboBox *>(Find(Key));
    return C && C->view() && C->view()->isVisible();
  })) << Key.toStdString()
      << " did not open";
  OnGui([Key, Text, &Found] {
    auto *C = qobject_cast<QComboBox *>(Find(Key));
    QAbstractItemView *V = C ? C->view() : nullptr;
    QPoint At;
    Found = ItemPoint(V, Text, At);
    if (Found)
      MouseClick(V->viewport(), Qt::LeftButton, Qt::NoModifier, At);
  });
  ClickPause();
  EXPECT_TRUE(Found) << "no entry " << Text.toStdString() << " in " << Key.toStdString();
}

void TJourney::CloseFirstFullScreenTip() {
  EXPECT_TRUE(AnswerQuestion(QStringLiteral("OK")).startsWith(QStringLiteral("This is the first time")));
}

QString TJourney::AnswerQuestion(const QString &Button) {
  // The question, not a modal window it will open over: a dialog with that button.
  const auto Asked = [Button] {
    auto *D = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    if (!D)
      return false;
    for (QAbstractButton *B : D->findChildren<QAbstractButton *>())
      if (B->isVisible() && Plain(B->text()) == Button)
        return true;
    return false;
  };
  if (!WaitUntil(Asked)) {
    ADD_FAILURE() << "no question with a button " << Button.toStdString() << " was asked";
    return {};
  }
  QString Text;
  bool Found = false;
  OnGui([Button, &Text, &Found] {
    QWidget *D = QApplication::activeModalWidget();
    if (auto *Box = qobject_cast<QMessageBox *>(D)) {
      Text = Box->text();
    } else {
      QStringList Lines;
      for (QLabel *L : D->findChildren<QLabel *>())
        if (L->isVisible() && !L->text().isEmpty())
          Lines << L->text();
      Text = Lines.join(u'\n');
    }
    for (QAbstractButton *B : D->findChildren<QAbstractButton *>())
      if (B->isVisible() && Plain(B->text()) == Button) {
        Found = true;
        MouseClick(B, Qt::LeftButton, Qt::NoModifier, B->rect().center());
        return;
      }
  });
  ClickPause();
  EXPECT_TRUE(Found) << "the question has no button " << Button.toStdString();
  return Text;
}

} // namespace journey
