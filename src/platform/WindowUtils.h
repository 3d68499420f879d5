#pragma once
// Small routines the windows use on their widgets, list views and menus. None raises. GUI
// thread only. A widget's Tag is its "Tag" property (as TComponent's), an item's image index
// its "ImageIndex" property.

#include <QString>

#include "platform/base/Colors.h"
#include "platform/base/Events.h"
#include "platform/base/Types.h"

class QAction;
class QCursor;
class QFont;
class QListView;
class QListWidget;
class QMenu;
class QObject;
class QPainter;
class QPushButton;
class QTreeWidget;
class QWidget;

// ---- Naming

// The widget (or object) given its object name, for chaining at creation.
template <class T> T *Named(T *Widget, const char *Name) {
  Widget->setObjectName(QString::fromLatin1(Name));
  return Widget;
}

// ---- Drawing and focus

// Suspend: stop repainting the widget and its children; else repaint them again. Nothing for
// nullptr or a widget whose native window was never created (none is created).
void SetWindowRedraw(QWidget *Control, bool Suspend);
// Gives the control the focus, only while this application is active and the control visible,
// enabled and not focused already.
void SafeSetFocus(QWidget *Control);
// Sets the cursor only when it differs from the current one.
void SetControlCursor(QWidget *Control, const QCursor &Cursor);
// Every label in Control and below gets the text colour TaggedColor when its Tag is 18298,
// else Color.
void SetLabelColors(QWidget *Control, TColor Color, TColor TaggedColor);

// A narrow button of one or a few characters: the skins' wide side padding is narrowed so its
// caption shows whole, and it is MinWidth wide or as wide as the caption needs.
void FitSmallButton(QPushButton *Button, int MinWidth);

// ---- Cursor and window geometry

TPoint SafeGetCursorPos();
// True when the cursor lies within 0..width and 0..height of the control (edges included).
bool IsCursorOverControl(QWidget *Control);
// True when the cursor lies left of, right of or above the panel, or below Height (the panel's
// own height when Height is below 1), in the panel's coordinates.
bool IsCursorOutsidePanel(QWidget *Panel, int Height);
// The window's restored (normal-state) geometry; Rect unchanged for nullptr.
void GetNormalWindowRect(QWidget *Window, TRect &Rect);
// Sets the window's normal geometry and normal state without showing it.
void SetNormalWindowRect(QWidget *Window, int Left, int Top, int Width, int Height);

// ---- List views and fonts

// Exchanges all data of items I and J; nothing when either index is outside the list.
void SwapListViewItems(QListWidget *ListView, int I, int J);
void SwapListViewItems(QTreeWidget *ListView, int I, int J);
// The icon grid of an icon-mode list view, in pixels.
void SetListViewIconSpacing(QListView *ListView, int Horizontal, int Vertical);
void SetFontAntialiased(QFont &Font);
// The painter's font with antialiasing on or off for the text drawn next (a value copy: nothing
// to release).
void SetCanvasFontSmoothing(QPainter *Canvas, bool On);
// Average width of "A".."Z" and "a".."z" in the painter's font (total / 52) and the text height.
void GetAverageCharWidth(QPainter *Canvas, TSize &Size);

// ---- Menus

// A new item with Caption ("-" makes a separator) owned by and added to the pop-up menu, or
// added as a sub-item of the menu item. When WithHandler, triggering it calls OnClick with the
// new item as Sender, for as long as Owner (when given) lives.
QAction *AddMenuItem(QMenu *Parent, const QString &Caption, bool WithHandler, TNotifyEvent OnClick,
                     QObject *Owner = nullptr);
QAction *AddMenuItem(QAction *Parent, const QString &Caption, bool WithHandler, TNotifyEvent OnClick,
                     QObject *Owner = nullptr);
// For every item of Source from StartIndex on: a new item in Target with the same caption, tag,
// shortcut, click handler and (when above 0) image index and icon.
void CopyMenuItems(int StartIndex, QMenu *Source, QMenu *Target);
