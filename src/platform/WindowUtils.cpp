/*
 * Helpers for focus, cursor, window rectangles, list items, fonts and menus; those that take a
 * pointer do nothing, or answer false or null, when it is null. The menu functions work together:
 * AddMenuItem builds an item through NewMenuItem, which hangs the click handler under it as a
 * TMenuClick child. CopyMenuItems looks for that child to give the copy the same handler, and
 * otherwise lets the copy trigger the original.
 */
#include "WindowUtils.h"

#include <algorithm>

#include <QAction>
#include <QCursor>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>

#include "platform/Graphics.h"

namespace {

constexpr int LabelColorTag = 18298;

void SetLabelColor(QLabel *L, const QColor &C) {
  // Starts from the label's present palette, so its other colour roles are kept.
  QPalette P = L->palette();
  P.setColor(QPalette::WindowText, C);
  L->setPalette(P);
}

// The click handler of an item made by AddMenuItem, kept with the item so that copies can
// share it.
class TMenuClick : public QObject {
public:
  TMenuClick(QAction *Item, TNotifyEvent Handler, QObject *Owner)
      : QObject(Item), OnClick(std::move(Handler)) {
    // The context object decides how long the connection lasts: once Owner is destroyed, a click
    // no longer reaches the handler. Without an Owner the item itself serves, and the handler gets
    // the item as its sender.
    QObject::connect(Item, &QAction::triggered, Owner ? Owner : Item, [this, Item] {
      if (OnClick)
        OnClick(Item);
    });
  }
  TNotifyEvent OnClick;

  static TMenuClick *Of(const QAction *Item) {
    // dynamic_cast, because the class has no Q_OBJECT macro and qobject_cast needs one.
    for (QObject *C : Item->children())
      if (auto *M = dynamic_cast<TMenuClick *>(C))
        return M;
    return nullptr;
  }
};

QAction *NewMenuItem(QObject *Owner, const QString &Caption, bool WithHandler, TNotifyEvent OnClick,
                     QObject *HandlerOwner) {
  auto *A = new QAction(Caption, Owner);
  if (Caption == u"-")
    A->setSeparator(true);
  if (WithHandler)
    new TMenuClick(A, std::move(OnClick), HandlerOwner);
  return A;
}

// Swaps contents, not positions: both objects keep their rows, so a pointer held to one of them
// shows the other's data afterwards. Qt's assignment copies data and flags but not the children of
// a tree item, which stay under their old row.
template <class TItem> void SwapItems(TItem *A, TItem *B) {
  TItem Tmp(*A);
  *A = *B;
  *B = Tmp;
}

} // namespace

void SetWindowRedraw(QWidget *Control, bool Suspend) {
  // Before Qt has created the widget's window the call has no effect, whether it suspends or
  // resumes.
  if (!Control || !Control->testAttribute(Qt::WA_WState_Created))
    return;
  Control->setUpdatesEnabled(!Suspend);
  if (!Suspend)
    Control->update();
}

void SafeSetFocus(QWidget *Control) {
  // Qt remembers a setFocus on a hidden widget and grants it on showing, so the visibility test
  // also prevents a late jump of the focus.
  if (!Control || QGuiApplication::applicationState() != Qt::ApplicationActive || Control->hasFocus() ||
      !Control->isVisible() || !Control->isEnabled())
    return;
  Control->setFocus();
}

void SetControlCursor(QWidget *Control, const QCursor &Cursor) {
  if (!Control)
    return;
  const QCursor Current = Control->cursor();
  // All picture cursors share the shape BitmapCursor, so these are also compared by pixmap key and
  // hot spot. Equal pictures loaded separately have different keys and are simply set again.
  const bool Same =
      Current.shape() == Cursor.shape() &&
      (Cursor.shape() != Qt::BitmapCursor ||
       (Current.pixmap().cacheKey() == Cursor.pixmap().cacheKey() && Current.hotSpot() == Cursor.hotSpot()));
  if (!Same)
    Control->setCursor(Cursor);
}

void SetLabelColors(QWidget *Control, TColor Color, TColor TaggedColor) {
  if (!Control)
    return;
  const QColor Plain = ToQColor(Color), Tagged = ToQColor(TaggedColor);
  // findChildren leaves out Control itself, so a label passed in is added by hand.
  QList<QLabel *> Labels = Control->findChildren<QLabel *>();
  if (auto *L = qobject_cast<QLabel *>(Control))
    Labels.prepend(L);
  // A label without a "Tag" property reads as 0 and gets the plain colour.
  for (QLabel *L : Labels)
    SetLabelColor(L, L->property("Tag").toInt() == LabelColorTag ? Tagged : Plain);
}

TPoint SafeGetCursorPos() {
  const QPoint P = QCursor::pos();
  return {P.x(), P.y()};
}

bool IsCursorOverControl(QWidget *Control) {
  if (!Control)
    return false;
  const QPoint P = Control->mapFromGlobal(QCursor::pos());
  // Both edges count as inside: at a width of 100, x from 0 to 100 is accepted.
  return P.x() >= 0 && P.x() <= Control->width() && P.y() >= 0 && P.y() <= Control->height();
}

bool IsCursorOutsidePanel(QWidget *Panel, int Height) {
  if (!Panel)
    return false;
  const QPoint P = Panel->mapFromGlobal(QCursor::pos());
  // A Height below 1 stands for the panel's own. With 30 on a panel 200 high, y = 30 is still
  // inside and y = 31 is outside.
  const int H = Height < 1 ? Panel->height() : Height;
  return P.x() < 0 || P.x() > Panel->width() || P.y() < 0 || P.y() > H;
}

void GetNormalWindowRect(QWidget *Window, TRect &Rect) {
  if (!Window)
    return;
  const bool Restored =
      !(Window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
  const QRect G = Restored ? Window->geometry() : Window->normalGeometry();
  // Without a valid rectangle Rect keeps what the caller put in, so a default can be set
  // beforehand.
  if (G.isValid())
    Rect = Bounds(G.x(), G.y(), G.width(), G.height());
}

void SetNormalWindowRect(QWidget *Window, int Left, int Top, int Width, int Height) {
  if (!Window)
    return;
  // The states are cleared first, so that the rectangle applies to the restored window and not to
  // a maximised or full-screen one.
  Window->setWindowState(Window->windowState() &
                         ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
  Window->setGeometry(Left, Top, std::max(Width, 0), std::max(Height, 0));
}

void SwapListViewItems(QListWidget *ListView, int I, int J) {
  if (!ListView || I == J || std::min(I, J) < 0 || std::max(I, J) >= ListView->count())
    return;
  // The earlier setting is put back rather than plain true, so a caller that has already suspended
  // updates keeps them suspended.
  const bool Updates = ListView->updatesEnabled();
  ListView->setUpdatesEnabled(false);
  SwapItems(ListView->item(I), ListView->item(J));
  ListView->setUpdatesEnabled(Updates);
}

void SwapListViewItems(QTreeWidget *ListView, int I, int J) {
  if (!ListView || I == J || std::min(I, J) < 0 || std::max(I, J) >= ListView->topLevelItemCount())
    return;
  const bool Updates = ListView->updatesEnabled();
  ListView->setUpdatesEnabled(false);
  SwapItems(ListView->topLevelItem(I), ListView->topLevelItem(J));
  ListView->setUpdatesEnabled(Updates);
}

void SetListViewIconSpacing(QListView *ListView, int Horizontal, int Vertical) {
  if (ListView)
    ListView->setGridSize(QSize(Horizontal, Vertical));
}

void SetFontAntialiased(QFont &Font) {
  // The strategy is a set of flags; NoAntialias is taken out because it would contradict the one
  // added.
  Font.setStyleStrategy(
      QFont::StyleStrategy((Font.styleStrategy() & ~QFont::NoAntialias) | QFont::PreferAntialias));
}

void SetCanvasFontSmoothing(QPainter *Canvas, bool On) {
  if (!Canvas)
    return;
  QFont F = Canvas->font();
  const int Others = F.styleStrategy() & ~(QFont::NoAntialias | QFont::PreferAntialias);
  F.setStyleStrategy(QFont::StyleStrategy(Others | (On ? QFont::PreferAntialias : QFont::NoAntialias)));
  Canvas->setFont(F);
  Canvas->setRenderHint(QPainter::TextAntialiasing, On);
}

void GetAverageCharWidth(QPainter *Canvas, TSize &Size) {
  if (!Canvas)
    return;
  const QFontMetrics FM = Canvas->fontMetrics();
  // The mean over the 52 letters, rounded down: a total advance of 400 gives 7.
  Size.cx = FM.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52;
  Size.cy = FM.height();
}

QAction *AddMenuItem(QMenu *Parent, const QString &Caption, bool WithHandler, TNotifyEvent OnClick,
                     QObject *Owner) {
  if (!Parent)
    return nullptr;
  QAction *A = NewMenuItem(Parent, Caption, WithHandler, std::move(OnClick), Owner);
  Parent->addAction(A);
  return A;
}

QAction *AddMenuItem(QAction *Parent, const QString &Caption, bool WithHandler, TNotifyEvent OnClick,
                     QObject *Owner) {
  if (!Parent)
    return nullptr;
  QMenu *Sub = Parent->menu();
  if (!Sub) {
    // setMenu does not take ownership, and the parent is null when the item's own parent is no
    // widget; the connection below then is what frees the sub-menu.
    Sub = new QMenu(qobject_cast<QWidget *>(Parent->parent()));
    // The sub-menu lives with the item.
    QObject::connect(Parent, &QObject::destroyed, Sub, &QObject::deleteLater);
    Parent->setMenu(Sub);
  }
  return AddMenuItem(Sub, Caption, WithHandler, std::move(OnClick), Owner);
}

void CopyMenuItems(int StartIndex, QMenu *Source, QMenu *Target) {
  if (!Source || !Target)
    return;
  const QList<QAction *> Items = Source->actions();
  // A negative start counts as 0, and one past the end copies nothing. Copies are appended after
  // what Target already holds.
  for (qsizetype I = std::max(StartIndex, 0); I < Items.size(); ++I) {
    const QAction *S = Items[I];
    auto *A = new QAction(S->text(), Target);
    A->setSeparator(S->isSeparator());
    A->setShortcut(S->shortcut());
    A->setProperty("Tag", S->property("Tag"));
    const QVariant ImageIndex = S->property("ImageIndex");
    // Where an ImageIndex is set it decides alone, and only values above 0 bring the icon along;
    // without one, any icon present is copied.
    if (ImageIndex.isValid() ? ImageIndex.toInt() > 0 : !S->icon().isNull()) {
      A->setIcon(S->icon());
      if (ImageIndex.isValid())
        A->setProperty("ImageIndex", ImageIndex);
    }
    // The copy holds the handler itself and passes itself as the sender, so it does not depend on
    // the source item.
    if (const TMenuClick *Click = TMenuClick::Of(S))
      new TMenuClick(A, Click->OnClick, nullptr);
    else // a handler connected elsewhere: the copy triggers the original
      QObject::connect(A, &QAction::triggered, S, [S] { const_cast<QAction *>(S)->trigger(); });
    Target->addAction(A);
  }
}

void FitSmallButton(QPushButton *Button, int MinWidth) {
  if (!Button)
    return;
  // Replaces any sheet the button had, and comes first because sizeHint() below must be read with
  // this padding in force.
  Button->setStyleSheet(QStringLiteral("QPushButton { padding-left: 2px; padding-right: 2px; }"));
  // The largest of three wins: with MinWidth 40, a hint height of 24 (giving 32) and a text 50
  // wide (giving 66), the button becomes 66 wide.
  Button->setFixedWidth(std::max({MinWidth, Button->sizeHint().height() + 8,
                                  Button->fontMetrics().horizontalAdvance(Button->text()) + 16}));
}
