// The main window's key preview, its mouse-wheel handlers and the application's message hook,
// all behind one application event filter.

#include "MainWin.h"
#include "browser/FrameWidgets.h"
#include "browser/BrowserFolder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>
#include <QSessionManager>
#include <QWheelEvent>

#include "browser/FolderList.h"
#include "settings/ProgramSettings.h"
#include "app/XPHintWindow.h"
#include "browser/FileCommands.h"
#include "browser/FrameRooms.h"
#include "browser/FrameShell.h"
#include "viewer/Viewer.h"
#include "browser/ListInput.h"
#include "browser/ListTags.h"
#include "viewer/FullScreenStrip.h"
#include "viewer/FullScreenWindow.h"
#include "controls/GifPicture.h"
#include "controls/ShellFolderTree.h"
#include "platform/KeyMapping.h"
#include "platform/ShellUtils.h"
#include "platform/base/VirtualKeys.h"
#include "viewer/FullScreenRoom.h"
#include "browser/ToolLaunchers.h"
#include "viewer/InfoPanel.h"

namespace {

// The control itself counts as well as anything nested in it, such as a list's viewport. A
// receiver that is no widget, or a null control, gives false.
bool IsWithin(const QObject *Receiver, const QWidget *Control) {
  const auto *W = qobject_cast<const QWidget *>(Receiver);
  return W && Control && (W == Control || Control->isAncestorOf(W));
}

// Sits on the application and so sees the events of all its windows. An event passes the type
// test, then the first-delivery test, then FilterAppMessage for any window; only what belongs to
// the main window goes on to the key and wheel handlers.
class TMainWinInputFilter : public QObject {
public:
  explicit TMainWinInputFilter(TMainWin *Win) : QObject(Win), FWin(Win) {}
  // Set by FormMouseWheel around the wheel event it sends itself. Without it that event, which
  // carries no Ctrl, would come back through this filter and be handled as a new plain wheel turn.
  bool SendingWheel = false;

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override {
    const QEvent::Type T = Event->type();
    if (T != QEvent::KeyPress && T != QEvent::Wheel && T != QEvent::MouseButtonPress &&
        T != QEvent::MouseButtonRelease && T != QEvent::MouseButtonDblClick)
      return false;
    // FirstDelivery stands last because it records what it is given. Events sent to objects that
    // are not widgets, such as the QWindow that Qt serves first, thus never disturb the record.
    if (!Watched->isWidgetType() || SendingWheel || !FirstDelivery(Event, Watched))
      return false;
    // A handler may run a modal loop (the exit question) whose events pass here too; the event
    // in delivery must stay recognised when it goes on to the receiver's parents afterwards.
    const TKeepDelivery Keep(*this);
    if (FWin->FilterAppMessage(Watched, Event))
      return true;
    // FilterAppMessage has to come before this test, since it also serves the list of the
    // full-screen window, which is a different window.
    if (static_cast<QWidget *>(Watched)->window() != FWin)
      return false;
    if (T == QEvent::KeyPress) {
      // The form's shift state holds the mouse buttons too: Alt alone is Alt without a button.
      TShiftState Shift;
      const int Key = KeyEventToVirtualKey(*static_cast<QKeyEvent *>(Event), Shift);
      Shift |= ShiftStateOf(Qt::NoModifier, QGuiApplication::mouseButtons());
      // Key 0 means there is no virtual key to hand over. The handler only previews the key: false
      // is returned in either case, so the focused widget still receives it.
      if (Key != 0)
        FWin->FormKeyDown(Key, Shift);
      return false;
    }
    if (T == QEvent::Wheel) {
      const auto *W = static_cast<QWheelEvent *>(Event);
      const int Delta = W->angleDelta().y();
      // A purely horizontal turn has no vertical part and is left to the widget.
      if (Delta == 0)
        return false;
      bool Handled = false;
      // Valid only during the call below: FormMouseWheel reads it to learn which widget the wheel
      // was turned over.
      FWin->FWheelReceiver = static_cast<QWidget *>(Watched);
      const TShiftState Shift = ShiftStateOf(W->modifiers(), W->buttons());
      if (Delta < 0)
        FWin->FormMouseWheelDown(Shift, Handled);
      else
        FWin->FormMouseWheelUp(Shift, Handled);
      FWin->FWheelReceiver = nullptr;
      return Handled;
    }
    return false;
  }

private:
  class TKeepDelivery {
  public:
    // Copies the record of the event in delivery, and the destructor puts it back on whichever
    // return is taken. The receiver is held in a QPointer, so one deleted by a handler reads as
    // null afterwards.
    explicit TKeepDelivery(TMainWinInputFilter &F) : FFilter(F), FEvent(F.FLastEvent), FReceiver(F.FLastReceiver) {}
    ~TKeepDelivery() {
      FFilter.FLastEvent = FEvent;
      FFilter.FLastReceiver = FReceiver;
    }
    TKeepDelivery(const TKeepDelivery &) = delete;
    TKeepDelivery &operator=(const TKeepDelivery &) = delete;

  private:
    TMainWinInputFilter &FFilter;
    const QEvent *FEvent;
    QPointer<QObject> FReceiver;
  };

  // An event that nobody accepts goes on to the receiver's parent as the same event object: only
  // its first receiver counts. (A new event may reuse the address of an old one, but it does not
  // start at the parent of the widget the old one last reached.)
  bool FirstDelivery(QEvent *Event, QObject *Receiver) {
    // For example, a press that the list's viewport ignores comes again with the same event
    // address and the list as receiver. The last receiver's parent is that list, so the press
    // counts as propagated and is not handled twice.
    const bool Propagated = Event == FLastEvent && FLastReceiver && Receiver->isWidgetType() &&
                            FLastReceiver->isWidgetType() &&
                            static_cast<QWidget *>(FLastReceiver.data())->parentWidget() == Receiver;
    // Recorded for a propagated event too, so that the next step up, to the parent's parent, is
    // recognised in the same way.
    FLastEvent = Event;
    FLastReceiver = Receiver;
    return !Propagated;
  }

  TMainWin *FWin;
  // Used only as an address to compare and never dereferenced, as the event may be gone by then.
  const QEvent *FLastEvent = nullptr;
  QPointer<QObject> FLastReceiver;
};

} // namespace

void TMainWin::InstallInputFilters() {
  if (FInputFilter)
    return;
  // The flushes' filter first: a filter installed while an event passes the filters makes Qt
  // hand that event to the later ones twice.
  InstallInputFilter();
  // Qt asks the filter installed last first, so the hint filter below sees an event before this
  // one does. Both are children of the window and are deleted with it.
  FInputFilter = new TMainWinInputFilter(this);
  qApp->installEventFilter(FInputFilter);
  auto *Hints = new THintFilter(this);
  // Called for fresh values rather than given them once, because the frame may not exist yet at
  // this point. Until it does the thumbnail size is 0, and without settings file names count as
  // shown.
  Hints->ContextProvider = [this] {
    THintContext C;
    C.MainReady = FReady;
    C.ThumbnailSize = FFrameShell ? FFrameShell->Rooms().List().GetThumbnailWidth() : 0;
    C.ShowFileName = !FProgramSettings || FProgramSettings->ShowFileName;
    return C;
  };
  qApp->installEventFilter(Hints);
  FHintFilter = Hints;
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &M) { CommitDataRequest(M); });
}

void TMainWin::FormKeyDown(int Key, TShiftState Shift) {
  if (!FReady || !MenuPanel->isEnabled() || !FFrameShell || !FProgramSettings)
    return;
  try {
    TFrameShell *Fr = FFrameShell;
    const TProgramSettings &S = *FProgramSettings;
    // Shift also holds the mouse buttons, so a letter typed with a button held down is not
    // NoModifier.
    const bool NoModifier = Shift == TShiftState();
    const bool CtrlAlone = Shift == TShiftState(ssCtrl);
    if (Key == VK_F1)
      Help3Click(nullptr);
    // These keys work only while a picture is visible in the windowed viewer. There is no return
    // after the switch: Escape and Alt+X are tested below in this case too.
    if (Fr->Rooms().View().GetGifPic() && Fr->Rooms().View().GetGifPic()->isVisible() && Fr->Rooms().Form().IsWindowedViewer()) {
      FlushKeyboardMessages();
      switch (Key) {
      case VK_RETURN:
        // Ctrl+Enter goes to BntTreeClick; Enter with any other modifier, or with none, toggles
        // full screen.
        if (CtrlAlone)
          Fr->Rooms().Form().BntTreeClick(nullptr);
        else
          Fr->Rooms().Full().ToggleFullScreen();
        break;
      case 'F': Fr->Rooms().Full().ToggleFullScreen(); break;
      case VK_BACK:
      case VK_PRIOR:
      case VK_LEFT: Fr->Viewer().ShowPreviousImage(S.RepeatMode); break;
      case 'I':
        if (NoModifier)
          Fr->Rooms().Info().Properties1Click();
        break;
      case 'O':
        if (CtrlAlone)
          Fr->Rooms().View().BntOpenClick();
        break;
      case VK_HOME: Fr->Rooms().View().First1Click(); break;
      case VK_END: Fr->Rooms().View().Last1Click(); break;
      case VK_NEXT:
      case VK_RIGHT:
      case VK_SPACE: Fr->Viewer().ShowNextImage(S.RepeatMode); break;
      case VK_DELETE: Fr->Rooms().Files().Delete2Click(); break;
      case 'C':
        if (NoModifier)
          Fr->Rooms().Files().CopytoFolder1Click();
        break;
      case 'M':
        if (NoModifier)
          Fr->Rooms().Files().MovetoFolder1Click();
        break;
      case 'S':
        if (NoModifier)
          Fr->Rooms().Tools().StartSlideshow();
        break;
      case VK_F12: Settings1Click(nullptr); break;
      default: break;
      }
    }
    if (Key == VK_ESCAPE) {
      // Escape undoes one level at a time: it closes the properties window, else leaves a viewer
      // that was opened from the browser, else closes the program.
      if (Fr->Rooms().Info().PropertiesWindow() && Fr->Rooms().Info().PropertiesWindow()->isVisible()) {
        FlushKeyboardMessages();
        Fr->Rooms().Info().PropertiesWindow()->close();
      } else if (Fr->Rooms().Form().IsWindowedViewer() && Fr->OpenedFromBrowser()) {
        Fr->Rooms().Form().BntTreeClick(nullptr);
      } else {
        // While a name is being edited, Escape belongs to the editor and must not close the
        // program.
        if (!Fr->Browser().NameBeingEdited()) {
          FlushKeyboardMessages();
          // The question is asked only when the setting wants it; otherwise || skips it and the
          // window closes at once.
          if (!S.ConfirmOnESCExit || Fr->ConfirmEscExit())
            close();
        }
      }
    }
    if (Key == 'X' && Shift == TShiftState(ssAlt))
      close();
  } catch (...) {
  }
}

void TMainWin::FormMouseWheelDown(TShiftState Shift, bool &Handled) {
  FormMouseWheel(Shift, true, Handled);
}

void TMainWin::FormMouseWheelUp(TShiftState Shift, bool &Handled) {
  FormMouseWheel(Shift, false, Handled);
}

void TMainWin::FormMouseWheel(TShiftState Shift, bool Down, bool &Handled) {
  if (!FReady)
    return;
  // Cleared only once the window is ready; before that the caller's value stays as it was.
  Handled = false;
  if (!FFrameShell || !FProgramSettings)
    return;
  TFrameShell *Fr = FFrameShell;
  if (Shift & ssCtrl) {
    // Ctrl+wheel over the focused list or tree scrolls it by one plain notch.
    const auto Notch = [&](QAbstractScrollArea *Target) {
      // The target needs the keyboard focus, and the wheel must have been turned over it. A null
      // receiver, as when the handler is called from elsewhere, skips the second condition.
      if (!Target || !Target->hasFocus() || (FWheelReceiver && !IsWithin(FWheelReceiver, Target)))
        return;
      QWidget *Port = Target->viewport();
      const QPointF At(100, 100);
      // 120 is one notch in Qt, and its sign gives the direction. The size of the real turn does
      // not matter: a delta of -30 also sends -120.
      QWheelEvent Plain(At, Port->mapToGlobal(At), QPoint(), QPoint(0, Down ? -120 : 120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      auto *Filter = static_cast<TMainWinInputFilter *>(FInputFilter);
      if (Filter)
        Filter->SendingWheel = true;
      QCoreApplication::sendEvent(Port, &Plain);
      if (Filter)
        Filter->SendingWheel = false;
      Handled = true;
    };
    // Only one widget has the keyboard focus, so at most one of these two calls scrolls.
    Notch(Fr->W().ListView->ActiveView());
    Notch(Fr->W().DirTree);
    return;
  }
  if (Fr->Rooms().View().GetGifPic() && Fr->Rooms().View().GetGifPic()->isVisible() && !Fr->W().BntTree->isChecked() && !IsCtrlDown()) {
    // The turn counts as handled even when MouseWheelFunction is not 0 and no other image is
    // shown, so the widget below does not scroll either.
    Handled = true;
    FlushMouseMessages();
    if (FProgramSettings->MouseWheelFunction == 0) {
      if (Down)
        Fr->Viewer().ShowNextImage(FProgramSettings->RepeatMode);
      else
        Fr->Viewer().ShowPreviousImage(FProgramSettings->RepeatMode);
    }
  }
}

bool TMainWin::FilterAppMessage(QObject *Receiver, QEvent *Event) {
  try {
    if (!FReady || !FFrameShell)
      return false;
    TFrameShell *Fr = FFrameShell;
    switch (Event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
      if (static_cast<QMouseEvent *>(Event)->button() != Qt::LeftButton)
        return false;
      const bool OnList = IsWithin(Receiver, Fr->W().ListView);
      const bool OnStrip = Fr->Rooms().Full().FullScreenWindow() && IsWithin(Receiver, Fr->Rooms().Full().FullScreenWindow()->ListView);
      // A release and a double click both arrive with Down false, so they also reach
      // ToggleTagUnderCursor, marked as not being a press.
      const bool Down = Event->type() == QEvent::MouseButtonPress;
      const QPoint At = static_cast<QMouseEvent *>(Event)->globalPosition().toPoint();
      const bool Handled = (OnList || OnStrip) && Fr->Rooms().Tags().ToggleTagUnderCursor(Down, At);
      // Any left-button event other than a press on the list clears the mark, so a press on
      // another widget does not leave it set.
      Fr->Rooms().ListInput().SetListMouseDown(Down && OnList);
      return Handled;
    }
    case QEvent::KeyPress: {
      if (!IsWithin(Receiver, Fr->W().ListView))
        return false;
      // Alt+Left and Alt+Right are Back and Forward of the list's key table, never a row move.
      if (static_cast<QKeyEvent *>(Event)->modifiers() & Qt::AltModifier)
        return false;
      const int Key = static_cast<QKeyEvent *>(Event)->key();
      // True swallows the key because the wrap has moved the row already; false leaves the list
      // its normal step to the right.
      if (Key == Qt::Key_Right)
        return Fr->Rooms().ListInput().WrapToNextRow();
      if (Key == Qt::Key_Left)
        return Fr->Rooms().ListInput().WrapToPreviousRow();
      return false;
    }
    default: return false;
    }
  } catch (...) {
    // After an error the event goes on to its receiver as if it had not been looked at.
    return false;
  }
}
