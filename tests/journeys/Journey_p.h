#pragma once
// The harness's look at widgets and its mouse, shared by its finding, acting and seeing and by
// the journeys' own steps (GUI thread).

#include <QList>
#include <QModelIndex>
#include <QPoint>
#include <QString>

class QAbstractItemView;
class QAction;
class QWidget;

namespace journey::detail {

// A caption without its mnemonic marks.
QString Plain(QString Caption);
// The widget shows at least a part of itself inside its window.
bool OnScreen(const QWidget *W);
// A label's, button's, edit's, spin box's or combo box's text.
QString TextOf(const QWidget *W);
// The item view a user means by the list Key: the view itself, or the one it shows.
QAbstractItemView *ListOf(const QString &Key);
// What the item shows as its caption.
QString CaptionOf(const QModelIndex &Item);
QModelIndex ItemOf(QAbstractItemView *View, const QString &Caption);
// The item's centre on the viewport, when the item is on screen.
bool ItemPoint(QAbstractItemView *View, const QString &Caption, QPoint &Point);
QAction *ActionIn(const QList<QAction *> &Actions, const QString &Caption);
// The mouse through the window system's queue, on the window system's clock (JourneyInput.cpp).
void MouseClick(QWidget *W, Qt::MouseButton Button, Qt::KeyboardModifiers Modifiers, QPoint At);
void MouseDClick(QWidget *W, Qt::MouseButton Button, Qt::KeyboardModifiers Modifiers, QPoint At);
void MouseMove(QWidget *W, QPoint At);
void MousePress(QWidget *W, Qt::MouseButton Button, QPoint At);
void MouseRelease(QWidget *W, Qt::MouseButton Button, QPoint At);
// The hand's pause after a click, so that the next click makes no double click.
void ClickPause();
// The window system's part of the program's drags where the platform plays none (offscreen):
// enter, move and drop events where the user's mouse goes (JourneyDrag.cpp).
void DeliverDragsLikeTheWindowSystem();

} // namespace journey::detail
