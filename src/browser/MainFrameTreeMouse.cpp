// The folder tree's mouse: full screen on the middle button and the focus following the mouse.

#include "MainFrame.h"
#include "editing/Editing.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

#include "settings/ProgramSettings.h"
#include "browser/FolderListComboBox.h"
#include "controls/ShellFolderTree.h"
#include "platform/Graphics.h"
#include "platform/WindowUtils.h"

void TMainFrame::DirTreeMouseEvent(const QMouseEvent &Event) {
  if (!MainWinReady())
    return;
  try {
    switch (Event.type()) {
    case QEvent::MouseButtonPress:
      FListMouseDown = false;
      LastActivityTick = TickCount();
      // After the press is delivered: full screen shown inside it would leave the tree holding
      // the mouse and the keys.
      if (Event.button() == Qt::MiddleButton)
        QTimer::singleShot(0, this, [this] {
          if (MainWinReady())
            FRooms.Editing().FullScreenMenu1Click();
        });
      break;
    case QEvent::MouseButtonRelease: FListMouseDown = false; break;
    case QEvent::MouseMove: {
      const Qt::KeyboardModifiers Mods =
          Event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
      if (Mods != Qt::NoModifier && Mods != Qt::ControlModifier)
        break;
      FListMouseDown = false;
      const QWidget *Focus = QApplication::focusWidget();
      const bool HistoryFocused = Focus && (Focus == HistroyList || HistroyList->isAncestorOf(Focus));
      if (!DirTree->hasFocus() && !HistoryFocused && DirTree->isVisible())
        SafeSetFocus(DirTree);
      break;
    }
    default: break;
    }
  } catch (...) {
  }
}
