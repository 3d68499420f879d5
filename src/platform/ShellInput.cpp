// Keyboard and mouse state, flushing queued input, window activation (ShellUtils.h).

#include "ShellUtils.h"

#include <chrono>
#include <set>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include "KeyMapping.h"
#include "platform/base/VirtualKeys.h"

namespace {

// Reads the steady clock, so a change of the wall-clock time cannot shift the learned offset or
// the five-second limit.
qint64 MonotonicMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool IsMouseEvent(QEvent::Type T) {
  return T == QEvent::MouseMove || T == QEvent::MouseButtonPress || T == QEvent::MouseButtonRelease ||
         T == QEvent::MouseButtonDblClick || T == QEvent::Wheel;
}

bool IsKeyEvent(QEvent::Type T) {
  return T == QEvent::KeyPress || T == QEvent::KeyRelease || T == QEvent::ShortcutOverride;
}

// Event timestamps come from the window system's clock (X server or compositor time). The
// filter learns the smallest difference between the monotonic clock at delivery and the
// timestamp, and turns "now" into that clock when flushing.
class TInputFilter : public QObject {
public:
  // Armed means the kind was flushed and no newer event has come yet. Stamp is the flush moment in
  // event time, ArmedAt the same moment in monotonic time.
  struct TFlush {
    bool Armed = false;
    quint64 Stamp = 0;
    qint64 ArmedAt = 0;
  };

  // Before any timed input event was seen the event clock is unknown: nothing is dropped.
  void Flush(TFlush &F) {
    if (!FHaveOffset)
      return;
    const qint64 Now = MonotonicMs();
    F.Armed = true;
    F.ArmedAt = Now;
    // With a smallest offset of 1000 and a monotonic time of 51000, Stamp becomes 50000. The clamp
    // at 0 keeps a negative result from wrapping to a huge unsigned stamp that would match every
    // event.
    F.Stamp = static_cast<quint64>(std::max<qint64>(0, Now - FMinOffset));
  }

  bool IsDown(int VirtualKey) const { return FDown.count(VirtualKey) > 0; }

  TFlush FMouse, FKeys;

protected:
  // Runs for events sent to any object of the application; returning true stops delivery. The
  // order matters: the clock offset is learned first, then the key state is updated, and the drop
  // is decided last.
  bool eventFilter(QObject *Obj, QEvent *E) override {
    const QEvent::Type T = E->type();
    if (T == QEvent::ApplicationStateChange && QGuiApplication::applicationState() != Qt::ApplicationActive)
      FDown.clear(); // releases are not seen while another program has the keyboard
    const bool Mouse = IsMouseEvent(T), Key = IsKeyEvent(T);
    if (!Mouse && !Key)
      return QObject::eventFilter(Obj, E);
    const quint64 Stamp = static_cast<QInputEvent *>(E)->timestamp();
    if (Stamp != 0) {
      // Delay in delivery can only enlarge this difference, so the smallest one seen lies closest
      // to the real gap between the clocks. Offsets of 4003 and then 4001 leave 4001.
      const qint64 Offset = MonotonicMs() - static_cast<qint64>(Stamp);
      if (!FHaveOffset || Offset < FMinOffset)
        FMinOffset = Offset;
      FHaveOffset = true;
    }
    // Tracked before the drop test, so the release of a flushed key still leaves FDown.
    // ShortcutOverride only announces a press that has its own event.
    if (Key && T != QEvent::ShortcutOverride)
      Track(static_cast<QKeyEvent *>(E));
    if (Stamp != 0 && Drop(Mouse ? FMouse : FKeys, Stamp)) {
      if (T == QEvent::ShortcutOverride)
        E->accept(); // accepted: no shortcut fires for a dropped key
      return true;
    }
    return QObject::eventFilter(Obj, E);
  }

private:
  // Events of a flushed kind are dropped until a newer one arrives (or, should the clocks
  // disagree, for at most five seconds).
  static bool Drop(TFlush &F, quint64 Stamp) {
    if (!F.Armed)
      return false;
    // With a Stamp of 50000, events stamped 49990 and 50000 are dropped. One stamped 50001 disarms
    // the flush, and later events pass without a comparison.
    if (Stamp <= F.Stamp && MonotonicMs() - F.ArmedAt < 5000)
      return true;
    F.Armed = false;
    return false;
  }

  void Track(QKeyEvent *K) {
    // Auto-repeat can report releases of a key that is still held; counting them would make the
    // key look up.
    if (K->isAutoRepeat())
      return;
    TShiftState Shift;
    const int VK = KeyEventToVirtualKey(*K, Shift);
    if (VK == 0)
      return;
    // One press may pass the application filter several times, for the window and then for
    // widgets. A set makes the repeats harmless.
    if (K->type() == QEvent::KeyPress)
      FDown.insert(VK);
    else
      FDown.erase(VK);
  }

  bool FHaveOffset = false;
  qint64 FMinOffset = 0;
  std::set<int> FDown;
};

QPointer<TInputFilter> GFilter;

// Creates the filter on first use and returns null while there is no application object. The
// application owns the filter, and the QPointer turns null with it, so a later application gets a
// new filter that has learned nothing.
TInputFilter *Filter() {
  if (!GFilter && QCoreApplication::instance()) {
    GFilter = new TInputFilter;
    GFilter->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(GFilter);
  }
  return GFilter;
}

Qt::KeyboardModifiers (*GKeyboardState)() = nullptr;

Qt::KeyboardModifiers Modifiers() {
  if (GKeyboardState)
    return GKeyboardState();
  // The window system can be asked only through a GUI application; with a plain core application
  // no modifier counts as held.
  return qobject_cast<QGuiApplication *>(QCoreApplication::instance())
             ? QGuiApplication::queryKeyboardModifiers()
             : Qt::NoModifier;
}

// Delivery is synchronous, so W may be deleted by its own handler before this returns. The event
// has no timestamp, so an armed mouse flush does not drop it. A release lists no button as held,
// because Qt leaves out the one just let go.
void SendClick(QWidget *W, const QPoint &Global, QEvent::Type Type) {
  const QPointF Local = W->mapFromGlobal(Global);
  const Qt::MouseButtons Buttons = Type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
  QMouseEvent E(Type, Local, Local, QPointF(Global), Qt::LeftButton, Buttons, Modifiers());
  QCoreApplication::sendEvent(W, &E);
}

} // namespace

void InstallInputFilter() {
  Filter();
}

bool ForceForegroundWindow(QWidget *Window) {
  if (!Window)
    return false;
  QWidget *W = Window->window();
  // Clears only the minimised bit, so a maximised window comes back maximised.
  if (W->isMinimized())
    W->setWindowState(W->windowState() & ~Qt::WindowMinimized);
  if (!W->isVisible())
    return false;
  if (W->isActiveWindow())
    return true;
  W->raise();
  W->activateWindow();
  // Gives the activation a chance to arrive before the result is read. User input is excluded so
  // that no click or key handler runs inside this call.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
  return W->isActiveWindow();
}

TShiftState CurrentShiftState() {
  return ShiftStateOf(Modifiers());
}

bool IsKeyDown(int VirtualKey) {
  switch (VirtualKey) {
  // Qt's modifiers do not tell left from right, so VK_LSHIFT is also true while the right Shift is
  // held.
  case VK_SHIFT:
  case VK_LSHIFT:
  case VK_RSHIFT: return Modifiers() & Qt::ShiftModifier;
  case VK_CONTROL:
  case VK_LCONTROL:
  case VK_RCONTROL: return Modifiers() & Qt::ControlModifier;
  case VK_MENU:
  case VK_LMENU:
  case VK_RMENU: return Modifiers() & Qt::AltModifier;
  case VK_LWIN:
  case VK_RWIN: return Modifiers() & Qt::MetaModifier;
  // Qt updates mouseButtons() as it processes mouse events, so a press still waiting in the queue
  // does not show yet.
  case VK_LBUTTON: return QGuiApplication::mouseButtons() & Qt::LeftButton;
  case VK_RBUTTON: return QGuiApplication::mouseButtons() & Qt::RightButton;
  case VK_MBUTTON: return QGuiApplication::mouseButtons() & Qt::MiddleButton;
  default: return Filter() && Filter()->IsDown(VirtualKey);
  }
}

bool IsModifierDown() {
  return Modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}
bool IsCtrlDown() {
  return Modifiers() & Qt::ControlModifier;
}
bool IsShiftDown() {
  return Modifiers() & Qt::ShiftModifier;
}
bool IsAltDown() {
  return Modifiers() & Qt::AltModifier;
}

TShiftState EventShiftState() {
  // keyboardModifiers() follows the events Qt has handed out, whereas Modifiers() asks for the
  // state at this moment.
  return qobject_cast<QGuiApplication *>(QCoreApplication::instance())
             ? ShiftStateOf(QGuiApplication::keyboardModifiers())
             : TShiftState();
}

bool EventShiftHeld() {
  return EventShiftState().testFlag(ssShift);
}

void SetKeyboardStateSource(Qt::KeyboardModifiers (*Source)()) {
  GKeyboardState = Source;
}

void FlushMouseMessages() {
  // If this call is the one that creates the filter, no offset is known and nothing is dropped, so
  // InstallInputFilter has to come well before the first flush.
  if (TInputFilter *F = Filter())
    F->Flush(F->FMouse);
}

void FlushKeyboardMessages() {
  if (TInputFilter *F = Filter())
    F->Flush(F->FKeys);
}

void KeepMessageQueueAlive() {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers |
                                  QEventLoop::ExcludeSocketNotifiers);
}

void SimulateLeftClick() {
  if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
    return;
  const QPoint Pos = QCursor::pos();
  QPointer<QWidget> W = QApplication::widgetAt(Pos);
  if (!W)
    return;
  // The press may close or delete the widget, so the release is sent only if the QPointer still
  // holds it.
  SendClick(W, Pos, QEvent::MouseButtonPress);
  if (W)
    SendClick(W, Pos, QEvent::MouseButtonRelease);
}

// Blocks for at least 100 ms. Without AtOrigin, a form 800 by 600 is clicked at its own point
// (799, 599).
void ClickToActivateForm(QWidget *Form, bool AtOrigin) {
  if (!Form || !qobject_cast<QApplication *>(QCoreApplication::instance()))
    return;
  QPointer<QWidget> F = Form;
  // Pushed on Qt's cursor stack, so each path from here on has to reach the
  // restoreOverrideCursor() at the end.
  QGuiApplication::setOverrideCursor(Qt::BlankCursor);
  // The frame belongs to the window manager here, so the last pixel of the client area.
  const QPoint Point =
      AtOrigin ? QPoint(0, 0) : Form->mapToGlobal(QPoint(Form->width() - 1, Form->height() - 1));
  QThread::msleep(100);
  bool Found = false;
  QElapsedTimer Clock;
  Clock.start();
  // processEvents() below may delete the form, hence the test of F on every pass and again after
  // the loop.
  while (F && Clock.elapsed() < 1000) {
    const QWidget *At = QApplication::widgetAt(Point);
    if (At && At->window() == F) {
      Found = true;
      break;
    }
    QCoreApplication::processEvents();
    QThread::msleep(10);
  }
  if (Found && F) {
    const QPoint Old = QCursor::pos();
    // SimulateLeftClick aims at QCursor::pos(), so the pointer has to be moved first.
    QCursor::setPos(Point);
    SimulateLeftClick();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    FlushMouseMessages();
    QCursor::setPos(Old);
    // A synthetic click does not activate a window here; ask the window manager as well.
    if (F)
      ForceForegroundWindow(F);
  }
  QGuiApplication::restoreOverrideCursor();
}
