// Every command a user can reach runs something: each item of every menu and pop-up menu of the
// main window, the full-screen window, the folder tree and the file list, and each tool-bar
// button, is connected to a handler or opens a sub-menu.

#include "Journey.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMetaMethod>
#include <QToolButton>

#include "app/MainWin.h"

namespace journey {
namespace {

// QObject's own test for a connected signal (protected, reached through a member pointer).
struct TPeek : QObject {
  using QObject::isSignalConnected;
};

bool Connected(const QObject *O, const QMetaMethod &Signal) {
  bool (QObject::*Test)(const QMetaMethod &) const = &TPeek::isSignalConnected;
  return (O->*Test)(Signal);
}

QString PathOf(const QObject *O) {
  QStringList Names;
  for (; O; O = O->parent())
    Names.prepend(O->objectName().isEmpty() ? QString::fromLatin1(O->metaObject()->className())
                                            : O->objectName());
  return Names.join(u'/');
}

// The actions of Menu (its sub-menus too) that run nothing.
void DeadItems(const QMenu *Menu, QStringList &Dead) {
  const bool MenuRuns = Connected(Menu, QMetaMethod::fromSignal(&QMenu::triggered));
  for (const QAction *A : Menu->actions()) {
    if (A->isSeparator())
      continue;
    if (A->menu()) {
      DeadItems(A->menu(), Dead);
      continue;
    }
    if (!MenuRuns && !Connected(A, QMetaMethod::fromSignal(&QAction::triggered)) &&
        !Connected(A, QMetaMethod::fromSignal(&QAction::toggled)))
      Dead << PathOf(Menu) + u':' + (A->objectName().isEmpty() ? A->text() : A->objectName());
  }
}

void DeadButtons(const QWidget *Window, QStringList &Dead) {
  for (const QToolButton *B : Window->findChildren<QToolButton *>()) {
    if (B->menu() || B->defaultAction())
      continue;
    if (!Connected(B, QMetaMethod::fromSignal(&QAbstractButton::clicked)) &&
        !Connected(B, QMetaMethod::fromSignal(&QAbstractButton::pressed)) &&
        !Connected(B, QMetaMethod::fromSignal(&QAbstractButton::released)) &&
        !Connected(B, QMetaMethod::fromSignal(&QAbstractButton::toggled)))
      Dead << PathOf(B);
  }
}

using CommandWalk = TJourney;

TEST_F(CommandWalk, EveryMenuItemAndButtonRunsSomething) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 2);
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(2); }));
    // The full-screen window, its menus and its tool bar exist once it has been shown. (The first
    // photo is selected at start: a click on it would rename it.)
    ClickItem(QStringLiteral("ListView"), PhotoName(2));
    PressKey(Qt::Key_Return);
    CloseFirstFullScreenTip();
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("FullScreenWindow")); }));
    QStringList Dead;
    int Menus = 0;
    OnGui([&] {
      QList<QWidget *> Windows{MainWin};
      for (QWidget *Top : QApplication::topLevelWidgets())
        if (Top->objectName() == u"FullScreenWindow")
          Windows << Top;
      for (const QWidget *W : Windows) {
        for (const QMenu *M : W->findChildren<QMenu *>()) {
          ++Menus;
          DeadItems(M, Dead);
        }
        DeadButtons(W, Dead);
      }
    });
    EXPECT_GT(Menus, 10);
    EXPECT_TRUE(Dead.isEmpty()) << Dead.join(u'\n').toStdString();
    PressKey(Qt::Key_Escape);
  });
}

} // namespace
} // namespace journey
