// The full-screen window's keys (it sees every key first), its wheel, and the close and
// terminate commands.

#include "FullScreenWindow.h"
#include "browser/FrameWidgets.h"
#include "app/AppServices.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QToolButton>
#include <QWheelEvent>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "browser/FileCommands.h"
#include "browser/FrameRooms.h"
#include "viewer/Viewer.h"
#include "editing/Editing.h"
#include "controls/GifPicture.h"
#include "platform/KeyMapping.h"
#include "platform/ShellUtils.h"
#include "platform/base/VirtualKeys.h"
#include "viewer/FullScreenRoom.h"
#include "browser/ToolLaunchers.h"
#include "viewer/InfoPanel.h"

namespace {
// Drops every other bit of the state, so FormKeyDown can compare the result with ==. Ctrl alone
// equals ssCtrl, while Ctrl+Shift equals neither ssCtrl nor the empty state.
TShiftState Modifiers(TShiftState Shift) {
  return Shift & (TShiftState(ssShift) | ssCtrl | ssAlt);
}
} // namespace

// Returns true when the key is used up; on false the command must not have run, because the caller
// then lets the key go on. Escape and Alt+X are tested first and work in every state of the
// window.
bool TFullScreenWindow::FormKeyDown(int &Key, TShiftState Shift) {
  if (!FRooms)
    return false;
  TFrameRooms &F = *FRooms;
  TMainWin *Main = F.Form().OwnerWindow();
  const TShiftState M = Modifiers(Shift);
  try {
    if (Key == VK_ESCAPE) {
      FlushKeyboardMessages();
      // Ending the program with full screen asks first, as Escape in the main window does.
      const bool Ends =
          Main && (!Main->FBackToBrowser || (!Main->isVisible() && !F.App().Settings().AlwaysBackToBrowser));
      // A refused confirmation still counts as a taken key, and the window stays open with nothing
      // changed.
      if (Ends && !F.App().ConfirmEscExit())
        return true;
      // Must come before close(), which runs FormCloseQuery at once, and that reads the flag to
      // decide whether unsaved changes need a question. The flag can still be true here when the
      // main window is hidden and AlwaysBackToBrowser is off.
      if (Ends)
        Main->FBackToBrowser = false;
      close();
      return true;
    }
    if (Key == 'X' && M == TShiftState(ssAlt)) {
      BntExitAppClick();
      return true;
    }
    // With the thumbnail panel out, or no GIF picture visible, the keys below belong to the
    // focused widget, so typing and list navigation there keep working.
    if (!F.View().GetGifPic() || !F.View().GetGifPic()->isVisible() || ThumbnailPanelShown())
      return false;
    FlushKeyboardMessages();
    const bool Wrap = F.App().Settings().RepeatMode;
    // Both tests are exact: Shift+Left sets neither, so the case below runs nothing and returns
    // false.
    const bool None = M == TShiftState(), Ctrl = M == TShiftState(ssCtrl);
    switch (Key) {
    case VK_RETURN:
    case 'F':
      if (None)
        F.Full().ToggleFullScreen();
      return None;
    case VK_BACK:
    case VK_PRIOR:
    case VK_LEFT:
      if (None)
        F.App().Viewer().ShowPreviousImage(Wrap);
      return None;
    case VK_NEXT:
    case VK_RIGHT:
    case VK_SPACE:
      if (None)
        F.App().Viewer().ShowNextImage(Wrap);
      return None;
    case VK_HOME:
      if (None)
        F.View().First1Click();
      return None;
    case VK_END:
      if (None)
        F.View().Last1Click();
      return None;
    case 'I':
      if (None)
        F.Info().Properties1Click();
      else if (Ctrl)
        F.Editing().Nagetive1Click();
      // This key has two commands, so it is taken plain or with Ctrl; any other combination goes
      // on.
      return None || Ctrl;
    case 'O':
      if (Ctrl)
        F.View().BntOpenClick();
      return Ctrl;
    case VK_F1:
      if (None && Main)
        Main->Help3Click(this);
      return None;
    case VK_DELETE:
      if (None)
        F.Files().Delete2Click();
      return None;
    case 'C':
      if (None)
        F.Files().CopytoFolder1Click();
      return None;
    case 'M':
      if (None)
        F.Files().MovetoFolder1Click();
      return None;
    case 'E':
      if (!None)
        return false;
      if (F.W().BntTree->isChecked() && !F.App().Settings().PreviewMinimized)
        F.Files().EditSelectedWithProgram(0);
      else
        F.Files().EditWithFirstProgram();
      return true;
    case 'S':
      if (None)
        F.Tools().StartSlideshow();
      return None;
    case VK_F12:
      if (None && Main)
        Main->Settings1Click(this);
      return None;
    default:
      return false;
    }
  } catch (...) {
    // A command that threw may have done part of its work, so the key counts as taken and no other
    // widget acts on it as well.
    return true;
  }
}

void TFullScreenWindow::FormMouseWheelDown(TShiftState Shift, QPoint, bool &Handled) {
  FormMouseWheel(false, Shift, Handled);
}

void TFullScreenWindow::FormMouseWheelUp(TShiftState Shift, QPoint, bool &Handled) {
  FormMouseWheel(true, Shift, Handled);
}

// A Ctrl notch goes to the focused strip; over a GIF the wheel browses (by MouseWheelFunction).
void TFullScreenWindow::FormMouseWheel(bool Up, TShiftState Shift, bool &Handled) {
  if (!FRooms)
    return;
  TFrameRooms &F = *FRooms;
  const bool Ctrl = Shift & ssCtrl;
  if (Ctrl && ThumbnailPanelShown() && StripView() && StripView()->hasFocus()) {
    SendStripWheelNotch(Up);
    Handled = true;
    return;
  }
  // A Ctrl notch that did not go to the strip fails this test too and stays unhandled, so the
  // widget under the mouse gets it. Without Ctrl the notch is taken even if MouseWheelFunction is
  // not 0; it then changes no image.
  if (!ThumbnailPanelShown() && F.View().GetGifPic() && F.View().GetGifPic()->isVisible() && !Ctrl) {
    Handled = true;
    FlushMouseMessages();
    if (F.App().Settings().MouseWheelFunction == 0) {
      if (Up)
        F.App().Viewer().ShowPreviousImage(F.App().Settings().RepeatMode);
      else
        F.App().Viewer().ShowNextImage(F.App().Settings().RepeatMode);
    }
  }
}

// One wheel notch to the strip, as a wheel message at (100, 100).
void TFullScreenWindow::SendStripWheelNotch(bool Up) {
  // The strip must exist: FormMouseWheel has tested StripView() before it calls this.
  QWidget *Port = StripView()->viewport();
  const QPoint At(100, 100);
  // 120 is one notch in Qt's units. The event must carry no Ctrl: it passes the application's
  // event filter again, and with Ctrl set FormMouseWheel would send another notch from inside this
  // one, without end. Unmodified, and with the thumbnail panel shown, it is left unhandled and
  // reaches the strip.
  QWheelEvent Notch(At, Port->mapToGlobal(At), QPoint(), QPoint(0, Up ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(Port, &Notch);
}

void TFullScreenWindow::BntExitAppClick() {
  if (!FRooms)
    return;
  // Cleared before the toggle, because FormCloseQuery reads a false flag as the end of the program
  // and asks about unsaved changes.
  if (TMainWin *Main = FRooms->Form().OwnerWindow())
    Main->FBackToBrowser = false;
  FRooms->Full().ToggleFullScreen();
}

void TFullScreenWindow::BntImageExitClick() {
  if (!FRooms)
    return;
  TMainWin *Main = FRooms->Form().OwnerWindow();
  // Set before close(), since FormCloseQuery reads the flag during that call. With a visible main
  // window the flag keeps its value.
  if (Main && !Main->isVisible())
    Main->FBackToBrowser = true;
  close();
}

void TFullScreenWindow::BntSlideShowClick() {
  if (!FRooms)
    return;
  HideFunctionBar();
  FRooms->Tools().StartSlideshow();
}

void TFullScreenWindow::keyPressEvent(QKeyEvent *Event) {
  TShiftState Shift;
  int Key = KeyEventToVirtualKey(*Event, Shift);
  // A key without a virtual key code comes back as 0 and goes straight to the base class.
  if (Key && FormKeyDown(Key, Shift))
    return;
  QWidget::keyPressEvent(Event);
}

void TFullScreenWindow::wheelEvent(QWheelEvent *Event) {
  bool Handled = false;
  const TShiftState Shift = ShiftStateOf(Event->modifiers());
  // A purely horizontal turn has a y of 0, calls neither handler and falls through to the base
  // class.
  if (Event->angleDelta().y() < 0)
    FormMouseWheelDown(Shift, Event->position().toPoint(), Handled);
  else if (Event->angleDelta().y() > 0)
    FormMouseWheelUp(Shift, Event->position().toPoint(), Handled);
  if (!Handled)
    QWidget::wheelEvent(Event);
}

// Key preview: the application's key and wheel events for widgets on this window come here first.
bool TFullScreenWindow::PreviewEvent(QObject *Watched, QEvent *Event) {
  auto *W = qobject_cast<QWidget *>(Watched);
  // The filter is installed on the application and so sees the events of all widgets. isAncestorOf
  // is false across window borders, so a dialog opened over this window keeps its own keys and
  // wheel.
  if (!W || !isVisible() || (W != this && !isAncestorOf(W)))
    return false;
  if (Event->type() == QEvent::KeyPress) {
    auto *K = static_cast<QKeyEvent *>(Event);
    TShiftState Shift;
    int Key = KeyEventToVirtualKey(*K, Shift);
    return Key && FormKeyDown(Key, Shift);
  }
  // A wheel event aimed at the window itself is left to wheelEvent, which does the same
  // conversion.
  if (Event->type() == QEvent::Wheel && W != this) {
    auto *Wh = static_cast<QWheelEvent *>(Event);
    bool Handled = false;
    const TShiftState Shift = ShiftStateOf(Wh->modifiers());
    if (Wh->angleDelta().y() < 0)
      FormMouseWheelDown(Shift, Wh->position().toPoint(), Handled);
    else if (Wh->angleDelta().y() > 0)
      FormMouseWheelUp(Shift, Wh->position().toPoint(), Handled);
    return Handled;
  }
  return false;
}
