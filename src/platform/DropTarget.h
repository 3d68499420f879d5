#pragma once
// TDropTarget: turns one widget into a drop target on Qt's drag and drop. RegisterControl
// installs an event filter on the widget (its viewport for a scroll area) and switches drops on;
// the filter takes the drag events before the widget, so the widget's own drop handling (an
// item view's drop indicator and edge scrolling) never runs. Effects are DROPEFFECT values: the
// TDragType bits, plus DROPEFFECT_SCROLL, which an OnDragOver handler adds to have the control
// scrolled at its edges. The drag image is the source's (QDrag's pixmap). GUI thread only.
//
// TDropFileTarget takes lists of local files (FileListMime.h) into Files.

#include <cstdint>
#include <functional>

#include <QFlags>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "platform/base/Events.h"

class QDropEvent;
class QMimeData;
class QTimer;

enum TDragType { dtCopy = 0x1, dtMove = 0x2, dtLink = 0x4 };
Q_DECLARE_FLAGS(TDragTypes, TDragType)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDragTypes)

constexpr int DROPEFFECT_NONE = 0;
constexpr int DROPEFFECT_COPY = 1;
constexpr int DROPEFFECT_MOVE = 2;
constexpr int DROPEFFECT_LINK = 4;
constexpr int DROPEFFECT_SCROLL = int(0x80000000u);

// Sender, held keys, the point in the control's client coordinates, the effect (in and out).
using TDropTargetEvent = std::function<void(QObject *Sender, TShiftState Shift, QPoint Point, int &Effect)>;

class TDropTarget : public QObject {
  Q_OBJECT

public:
  explicit TDropTarget(QObject *Owner = nullptr);
  ~TDropTarget() override;

  TDragTypes Dragtypes = dtCopy;
  bool GetDataOnEnter = false; // read the data already when the drag enters
  bool ShowImage = true;       // kept for the forms; the source's pixmap is the drag image
  TDropTargetEvent OnEnter, OnDragOver, OnDrop, OnGetDropEffect;
  TNotifyEvent OnLeave;

  // Unregisters the old control and registers Control (nothing when it is the same).
  void RegisterControl(QWidget *Control);
  void UnregisterControl();
  QWidget *Control() const { return FControl; }

  // The offered effects masked by Dragtypes; OnGetDropEffect decides when set, else Shift+Ctrl
  // links, Shift moves, otherwise the first allowed of copy, move, link.
  int GetValidDropEffect(TShiftState Shift, QPoint Point, int Offered);

  // True between an accepted enter and the leave or drop.
  bool Dragging() const { return FDragging; }
  // The scroll timer runs (an OnDragOver handler asked for edge scrolling).
  bool Scrolling() const;
  // One step of the edge scrolling at the last point (the scroll timer's work).
  void ScrollTimerTimer();

protected:
  virtual bool ReadDropData(const QMimeData &Data) = 0;
  virtual void ClearData() = 0;
  virtual bool HasValidFormat(const QMimeData &Data) = 0;
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  void DragEnter(QDropEvent *Event);
  void DragOver(QDropEvent *Event);
  void DragLeave();
  void Drop(QDropEvent *Event);
  // The effect into the event: accepted with its action, or refused when none.
  static void ApplyEffect(QDropEvent *Event, int Effect);

  QPointer<QWidget> FControl;  // as registered
  QPointer<QWidget> FReceiver; // where the drag events arrive (a scroll area's viewport)
  QTimer *FScrollTimer;
  QPoint FLastPoint{-1, -1};
  bool FHasScrollBars = false;
  bool FDragging = false;
};

class TDropFileTarget : public TDropTarget {
  Q_OBJECT

public:
  explicit TDropFileTarget(QObject *Owner = nullptr) : TDropTarget(Owner) {}

  QStringList Files; // absolute local paths of the dropped files

protected:
  bool ReadDropData(const QMimeData &Data) override;
  void ClearData() override;
  bool HasValidFormat(const QMimeData &Data) override;
};
