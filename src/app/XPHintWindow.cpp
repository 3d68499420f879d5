/*
 * Turns tool-tip events into one reused hint window. The filter finds the text, has HintSize
 * measure it and passes the rectangle to ActivateHint, where PlaceHint works out the final bounds
 * and caption that paintEvent then draws. The filter also remembers the widget and item index a
 * hint belongs to, so that later mouse, key and leave events know whether there is a hint to hide.
 */
#include "XPHintWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "controls/ThumbnailDelegate.h"

namespace {

constexpr int HideAfterMs = 60000;
constexpr int MaxThumbnailHint = 300;

QString DisplayText(const QString &Caption) {
  QString T = Caption;
  // Pairs go first; otherwise each "\r\n" would become two line breaks.
  T.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  T.replace(u'\r', u'\n');
  return T;
}

} // namespace

QPoint ThumbnailHintOffset(int ThumbnailSize, bool ShowFileName) {
  QPoint P;
  switch (ThumbnailSize) {
  case 60: P = {7, 48}; break;
  case 80: P = {13, 75}; break;
  case 120: P = {37, 108}; break;
  case 160: P = {58, 138}; break;
  case 200: P = {75, 168}; break;
  // Other sizes start from (0, 0), which becomes (0, -15) without file names.
  default: break;
  }
  if (!ShowFileName)
    P.ry() -= 15;
  return P;
}

THintPlacement PlaceHint(QRect R, const QString &Hint, const QString &Caption, const THintContext &Context) {
  THintPlacement P;
  P.Caption = Caption;
  if (Hint.startsWith(u'@') && Context.MainReady) {
    // The same cut as in HintSize, so the measured text and the drawn text agree.
    const QString T = Hint.mid(1, MaxThumbnailHint);
    if (T != P.Caption) {
      P.Caption = T;
      P.Changed = true;
    }
    R.translate(ThumbnailHintOffset(Context.ThumbnailSize, Context.ShowFileName));
  } else if (Hint != P.Caption) {
    P.Caption = Hint;
    P.Changed = true;
  }
  R.setHeight(R.height() + 4);
  // Keep it on the desktop.
  const QRect &D = Context.Desktop;
  // Top plus height, because QRect::bottom() is one less: 1079 for a desktop 1080 high from 0.
  const int DesktopBottom = D.top() + D.height(), DesktopRight = D.left() + D.width();
  // With a desktop bottom of 1080, a hint 24 high at 1070 ends at 1094, beyond 1085, and moves up
  // to 1080 - 24 - 32 = 1024.
  if (DesktopBottom + 5 < R.height() + R.top())
    R.moveTop(DesktopBottom - R.height() - 32);
  if (DesktopRight - 5 < R.width() + R.left())
    R.moveLeft(DesktopRight - R.width() - 5);
  // Comes last, so a hint wider than the desktop keeps its left edge, where the text starts, in
  // view.
  if (R.left() < D.left())
    R.moveLeft(D.left());
  P.Bounds = R;
  return P;
}

TXPHintWindow::TXPHintWindow() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("XPHintWindow"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setBackgroundRole(QPalette::ToolTipBase);
  setForegroundRole(QPalette::ToolTipText);
  setAutoFillBackground(true);
  FHideTimer = new QTimer(this);
  FHideTimer->setSingleShot(true);
  FHideTimer->setInterval(HideAfterMs);
  connect(FHideTimer, &QTimer::timeout, this, &QWidget::hide);
}

QSize TXPHintWindow::HintSize(const QString &Hint) const {
  QString T = Hint.startsWith(u'@') ? Hint.mid(1, MaxThumbnailHint) : Hint;
  const QRect Text = fontMetrics().boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft | Qt::TextExpandTabs,
                                                DisplayText(T));
  // The 6 extra pixels are the 3 that paintEvent leaves free on each side; the 2 above and below
  // come from the 4 that PlaceHint adds to the height.
  return {Text.width() + 6, Text.height()};
}

void TXPHintWindow::ActivateHint(const QRect &R, const QString &Hint, const THintContext &Context) {
  FActivating = true;
  const THintPlacement P = PlaceHint(R, Hint, FCaption, Context);
  FCaption = P.Caption;
  setGeometry(P.Bounds);
  show();
  raise();
  // A window already visible with unchanged bounds would not repaint by itself when only the text
  // differs.
  if (P.Changed)
    update();
  // Starting a running timer restarts it, so each hint gets its full time.
  FHideTimer->start();
  FActivating = false;
}

void TXPHintWindow::paintEvent(QPaintEvent *) {
  QPainter P(this);
  // The etched frame in one colour.
  P.setPen(palette().color(QPalette::Dark));
  // A one-pixel pen draws the right and bottom edges just outside the given rectangle, hence the
  // -1.
  P.drawRect(rect().adjusted(0, 0, -1, -1));
  P.setPen(palette().color(QPalette::ToolTipText));
  P.drawText(rect().adjusted(3, 2, -3, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs,
             DisplayText(FCaption));
}

THintFilter::THintFilter(QObject *Parent) : QObject(Parent), FWindow(new TXPHintWindow) {}

THintFilter::~THintFilter() {
  // The window has no parent to delete it; the QPointer is null if it is already gone, and
  // deleting null does nothing.
  delete FWindow.data();
}

void THintFilter::HideHint() {
  if (FWindow && FWindow->isVisible())
    FWindow->hide();
  FTipWidget = nullptr;
  FTipIndex = QPersistentModelIndex();
}

bool THintFilter::eventFilter(QObject *Watched, QEvent *Event) {
  switch (Event->type()) {
  case QEvent::ToolTip: {
    auto *W = qobject_cast<QWidget *>(Watched);
    if (!W || !FWindow)
      return false;
    auto *Help = static_cast<QHelpEvent *>(Event);
    QString Text;
    QModelIndex Index;
    auto *View = qobject_cast<QAbstractItemView *>(W->parentWidget());
    // Item views receive tool-tip events on their viewport, so the view itself is the parent, and
    // the event position already suits indexAt().
    if (View && View->viewport() == W) {
      Index = View->indexAt(Help->pos());
      auto *Thumbs = qobject_cast<TThumbnailDelegate *>(View->itemDelegateForIndex(Index));
      if (!Thumbs || Thumbs->ShowTips)
        Text = Index.data(Qt::ToolTipRole).toString();
    } else {
      // A widget without a tip shows its parent's, as tool tips do.
      for (QWidget *P = W; P && Text.isEmpty(); P = P->isWindow() ? nullptr : P->parentWidget())
        Text = P->toolTip();
    }
    if (Text.isEmpty()) {
      HideHint();
      // Widgets with tips of their own (tab bars, menus) keep them.
      return false;
    }
    THintContext C = ContextProvider ? ContextProvider() : THintContext();
    if (C.Desktop.isEmpty())
      if (const QScreen *S = W->screen())
        C.Desktop = S->virtualGeometry();
    FWindow->ActivateHint(QRect(Help->globalPos() + QPoint(0, 20), FWindow->HintSize(Text)), Text, C);
    FTipWidget = W;
    FTipIndex = Index;
    // Consuming the event keeps Qt from showing its own tool tip as well.
    return true;
  }
  case QEvent::MouseMove:
    // Only item hints follow the mouse: leaving the item hides the hint while the pointer is still
    // inside the same viewport.
    if (FTipWidget && Watched == FTipWidget && FTipIndex.isValid()) {
      auto *View = qobject_cast<QAbstractItemView *>(FTipWidget->parentWidget());
      const auto *Move = static_cast<QMouseEvent *>(Event);
      if (View && View->indexAt(Move->position().toPoint()) != FTipIndex)
        HideHint();
    }
    return false;
  case QEvent::Leave:
    if (Watched == FTipWidget)
      HideHint();
    return false;
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonDblClick:
  case QEvent::KeyPress:
  case QEvent::Wheel:
  case QEvent::WindowDeactivate:
    if (FTipWidget)
      HideHint();
    return false;
  default: return false;
  }
}
