// The window system's part of drag and drop where the platform has none (offscreen): while the
// program's drag runs, the user's mouse moves over a widget bring it the drag's enter and move
// events, and the release there its drop, as Qt's own drag does on a desktop.

#include "Journey_p.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>

#include "app/MainWin.h"
#include "platform/DropFileSource.h"

namespace journey::detail {

namespace {

class TDragLoop : public QObject {
public:
  // The program's file drags offer copy and move (TDropFileSource::Execute); the drag says so
  // itself only inside the exec() this loop stands in for.
  explicit TDragLoop(QDrag &Drag) : FDrag(Drag) {}

  Qt::DropAction Run() {
    qApp->installEventFilter(this);
    FLoop.exec();
    qApp->removeEventFilter(this);
    return FResult;
  }

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override {
    auto *W = qobject_cast<QWidget *>(Watched);
    switch (Event->type()) {
    case QEvent::MouseMove:
      if (W)
        Move(W, *static_cast<QMouseEvent *>(Event));
      return true;
    case QEvent::MouseButtonRelease:
      if (W)
        Drop(W, *static_cast<QMouseEvent *>(Event));
      FLoop.quit();
      return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: return true;
    default: return false;
    }
  }

private:
  // The widget that takes drops at the mouse: the one under it or the nearest parent that does.
  static QWidget *Target(QWidget *W) {
    while (W && !W->acceptDrops() && !W->isWindow())
      W = W->parentWidget();
    return W && W->acceptDrops() ? W : nullptr;
  }

  void Move(QWidget *Under, const QMouseEvent &M) {
    QWidget *T = Target(Under);
    if (T != FOver) {
      if (FOver) {
        QDragLeaveEvent Leave;
        QCoreApplication::sendEvent(FOver, &Leave);
      }
      FOver = nullptr;
      FAction = Qt::IgnoreAction;
      if (T) {
        QDragEnterEvent Enter(T->mapFromGlobal(M.globalPosition().toPoint()), FActions, FDrag.mimeData(),
                              M.buttons(), M.modifiers());
        QCoreApplication::sendEvent(T, &Enter);
        if (Enter.isAccepted())
          FOver = T;
      }
    }
    if (!FOver)
      return;
    QDragMoveEvent Over(FOver->mapFromGlobal(M.globalPosition().toPoint()), FActions, FDrag.mimeData(),
                        M.buttons(), M.modifiers());
    QCoreApplication::sendEvent(FOver, &Over);
    FAction = Over.isAccepted() ? Over.dropAction() : Qt::IgnoreAction;
  }

  void Drop(QWidget *Under, const QMouseEvent &M) {
    Move(Under, M);
    if (!FOver)
      return;
    if (FAction == Qt::IgnoreAction) {
      QDragLeaveEvent Leave;
      QCoreApplication::sendEvent(FOver, &Leave);
      return;
    }
    QDropEvent Dropped(QPointF(FOver->mapFromGlobal(M.globalPosition().toPoint())), FActions,
                       FDrag.mimeData(), M.buttons(), M.modifiers());
    Dropped.setDropAction(FAction);
    QCoreApplication::sendEvent(FOver, &Dropped);
    FResult = Dropped.isAccepted() ? Dropped.dropAction() : Qt::IgnoreAction;
  }

  QDrag &FDrag;
  const Qt::DropActions FActions = Qt::CopyAction | Qt::MoveAction;
  QEventLoop FLoop;
  QPointer<QWidget> FOver;
  Qt::DropAction FAction = Qt::IgnoreAction;
  Qt::DropAction FResult = Qt::IgnoreAction;
};

} // namespace

void DeliverDragsLikeTheWindowSystem() {
  if (QGuiApplication::platformName() != u"offscreen" || !MainWin)
    return;
  for (TDropFileSource *Source : MainWin->findChildren<TDropFileSource *>())
    if (!Source->DragRunner)
      Source->DragRunner = [](QDrag &Drag) { return TDragLoop(Drag).Run(); };
}

} // namespace journey::detail
