/*
 * Translates Qt's drag events on a registered widget into effects, handler calls and edge
 * scrolling. The event filter hands each event to DragEnter, DragOver, DragLeave or Drop; an enter
 * with a valid format sets FDragging, without which moves and drops are refused.
 * GetValidDropEffect proposes the effect, the handlers may change it, and the result goes back
 * into the event. DragOver also leaves the last point for the scroll timer. Reading and clearing
 * the data is left to the derived class, here one that keeps a list of files.
 */
#include "DropTarget.h"

#include <QAbstractScrollArea>
#include <QDropEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include "platform/FileListMime.h"
#include "platform/KeyMapping.h"

namespace {

// Width in pixels of the strip along each edge of the receiver where scrolling starts.
constexpr int EdgeMargin = 15;

// Qt wants one action, so with several bits set copy wins over move and move over link. The scroll
// bit alone gives IgnoreAction.
Qt::DropAction ActionOf(int Effect) {
  if (Effect & DROPEFFECT_COPY)
    return Qt::CopyAction;
  if (Effect & DROPEFFECT_MOVE)
    return Qt::MoveAction;
  if (Effect & DROPEFFECT_LINK)
    return Qt::LinkAction;
  return Qt::IgnoreAction;
}

QAbstractScrollArea *ScrollAreaOf(QWidget *Control) {
  return qobject_cast<QAbstractScrollArea *>(Control);
}

} // namespace

TDropTarget::TDropTarget(QObject *Owner) : QObject(Owner), FScrollTimer(new QTimer(this)) {
  FScrollTimer->setInterval(100);
  connect(FScrollTimer, &QTimer::timeout, this, [this] { ScrollTimerTimer(); });
}

TDropTarget::~TDropTarget() {
  UnregisterControl();
}

void TDropTarget::RegisterControl(QWidget *Control) {
  if (Control == FControl)
    return;
  UnregisterControl();
  if (!Control)
    return;
  FControl = Control;
  QAbstractScrollArea *Area = ScrollAreaOf(Control);
  // A scroll area gets its drag events at the viewport, so the filter must sit there.
  FReceiver = Area ? Area->viewport() : Control;
  FReceiver->setAcceptDrops(true);
  FReceiver->installEventFilter(this);
}

void TDropTarget::UnregisterControl() {
  if (FReceiver) {
    FReceiver->removeEventFilter(this);
    FReceiver->setAcceptDrops(false);
  }
  // Ends a drag still in progress, so that OnLeave runs and the timer stops before the control is
  // forgotten.
  if (FDragging)
    DragLeave();
  FReceiver = nullptr;
  FControl = nullptr;
}

bool TDropTarget::Scrolling() const {
  return FScrollTimer->isActive();
}

int TDropTarget::GetValidDropEffect(TShiftState Shift, QPoint Point, int Offered) {
  // With copy and move offered (3) and Dragtypes at dtCopy (1), only copy (1) is left; holding
  // Shift then finds no move and falls through to copy.
  int Effect = Offered & static_cast<int>(Dragtypes.toInt());
  if (OnGetDropEffect) {
    OnGetDropEffect(this, Shift, Point, Effect);
    return Effect;
  }
  const TShiftState Keys = Shift & (ssShift | ssCtrl);
  if (Keys == (ssShift | ssCtrl) && (Effect & DROPEFFECT_LINK))
    return DROPEFFECT_LINK;
  if (Keys == TShiftState(ssShift) && (Effect & DROPEFFECT_MOVE))
    return DROPEFFECT_MOVE;
  for (int E : {DROPEFFECT_COPY, DROPEFFECT_MOVE, DROPEFFECT_LINK})
    if (Effect & E)
      return E;
  return DROPEFFECT_NONE;
}

bool TDropTarget::eventFilter(QObject *Watched, QEvent *Event) {
  if (Watched != FReceiver)
    return QObject::eventFilter(Watched, Event);
  try {
    switch (Event->type()) {
    case QEvent::DragEnter: DragEnter(static_cast<QDropEvent *>(Event)); return true;
    case QEvent::DragMove: DragOver(static_cast<QDropEvent *>(Event)); return true;
    case QEvent::DragLeave:
      if (FDragging)
        DragLeave();
      return true;
    case QEvent::Drop: Drop(static_cast<QDropEvent *>(Event)); return true;
    default: break;
    }
  } catch (...) {
  }
  return QObject::eventFilter(Watched, Event);
}

void TDropTarget::ApplyEffect(QDropEvent *Event, int Effect) {
  const Qt::DropAction Action = ActionOf(Effect);
  if (Action == Qt::IgnoreAction) {
    Event->setDropAction(Qt::IgnoreAction);
    Event->ignore();
  } else {
    Event->setDropAction(Action);
    Event->accept();
  }
}

void TDropTarget::DragEnter(QDropEvent *Event) {
  ClearData();
  FDragging = false;
  const QMimeData *Data = Event->mimeData();
  if (!Data || !HasValidFormat(*Data)) {
    Event->setDropAction(Qt::IgnoreAction);
    Event->ignore();
    return;
  }
  FDragging = true;
  const QAbstractScrollArea *Area = ScrollAreaOf(FControl);
  // Taken once per drag; bars that appear while it is over the control do not enable scrolling.
  FHasScrollBars = Area && (Area->verticalScrollBar()->isVisible() || Area->horizontalScrollBar()->isVisible());
  if (GetDataOnEnter)
    ReadDropData(*Data);
  const TShiftState Shift = ShiftStateOf(Event->modifiers());
  FLastPoint = Event->position().toPoint();
  int Effect = GetValidDropEffect(Shift, FLastPoint, static_cast<int>(Event->possibleActions().toInt()));
  if (OnEnter)
    OnEnter(this, Shift, FLastPoint, Effect);
  // The enter is taken whatever the effect, so that the moves that follow can change it.
  Event->setDropAction(ActionOf(Effect));
  Event->accept();
}

void TDropTarget::DragOver(QDropEvent *Event) {
  if (!FDragging) {
    Event->ignore();
    return;
  }
  const TShiftState Shift = ShiftStateOf(Event->modifiers());
  const QPoint Point = Event->position().toPoint();
  int Effect = GetValidDropEffect(Shift, Point, static_cast<int>(Event->possibleActions().toInt()));
  if (OnDragOver)
    OnDragOver(this, Shift, Point, Effect);
  FLastPoint = Point;
  // Dragtypes has no scroll bit, so it comes from a handler. The timer goes on scrolling while the
  // pointer rests at an edge and no moves arrive.
  if (FHasScrollBars && (Effect & DROPEFFECT_SCROLL)) {
    if (!FScrollTimer->isActive())
      FScrollTimer->start();
  } else {
    FScrollTimer->stop();
  }
  ApplyEffect(Event, Effect);
}

void TDropTarget::DragLeave() {
  // The data goes before OnLeave runs, so that handler no longer finds it.
  ClearData();
  FScrollTimer->stop();
  FDragging = false;
  if (OnLeave)
    OnLeave(this);
}

void TDropTarget::Drop(QDropEvent *Event) {
  FScrollTimer->stop();
  if (!FDragging) {
    Event->ignore();
    return;
  }
  // Cleared before OnDrop, so a handler that unregisters the control raises no OnLeave. A drop
  // does not raise OnLeave either.
  FDragging = false;
  const TShiftState Shift = ShiftStateOf(Event->modifiers());
  const QPoint Point = Event->position().toPoint();
  int Effect = GetValidDropEffect(Shift, Point, static_cast<int>(Event->possibleActions().toInt()));
  const QMimeData *Data = Event->mimeData();
  // Data read at the enter is used as it is; otherwise it is read now, and a failed read refuses
  // the drop without calling OnDrop.
  if (!GetDataOnEnter && (!Data || !ReadDropData(*Data)))
    Effect = DROPEFFECT_NONE;
  else if (OnDrop)
    OnDrop(this, Shift, Point, Effect);
  ApplyEffect(Event, Effect);
  // The data lives only until OnDrop returns; a handler that needs it later must copy it.
  ClearData();
}

void TDropTarget::ScrollTimerTimer() {
  QAbstractScrollArea *Area = ScrollAreaOf(FControl);
  if (!Area || !FReceiver)
    return;
  const QSize Size = FReceiver->size();
  // In a receiver 200 high, y below 15 steps up and y above 185 steps down. The two axes are
  // tested separately, so a corner scrolls both ways.
  if (FLastPoint.y() < EdgeMargin)
    Area->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  else if (FLastPoint.y() > Size.height() - EdgeMargin)
    Area->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  if (FLastPoint.x() < EdgeMargin)
    Area->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  else if (FLastPoint.x() > Size.width() - EdgeMargin)
    Area->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

bool TDropFileTarget::ReadDropData(const QMimeData &Data) {
  Files = ReadFileList(Data).Paths;
  return !Files.isEmpty();
}

void TDropFileTarget::ClearData() {
  Files.clear();
}

bool TDropFileTarget::HasValidFormat(const QMimeData &Data) {
  // An offered list that yields no paths is refused at the enter already.
  return OffersFileList(Data) && !ReadFileList(Data).Paths.isEmpty();
}

#include "moc_DropTarget.cpp"
