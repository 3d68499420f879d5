// The folder tree's mouse: full screen on the middle button and the focus following the mouse.

#include "viewer/Viewer.h"
#include "FolderNav.h"
#include "editing/Editing.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

#include "settings/ProgramSettings.h"
#include "browser/ListInput.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"
#include "browser/FolderListComboBox.h"
#include "controls/ShellFolderTree.h"
#include "platform/Graphics.h"
#include "platform/WindowUtils.h"

void TFolderNav::DirTreeMouseEvent(const QMouseEvent &Event) {
  if (!R.Form().MainWinReady())
    return;
  try {
    switch (Event.type()) {
    case QEvent::MouseButtonPress:
      R.ListInput().SetListMouseDown(false);
      R.View().NoteActivity();
      // After the press is delivered: full screen shown inside it would leave the tree holding
      // the mouse and the keys.
      if (Event.button() == Qt::MiddleButton)
        QTimer::singleShot(0, this, [this] {
          if (R.Form().MainWinReady())
            R.Editing().FullScreenMenu1Click();
        });
      break;
    case QEvent::MouseButtonRelease: R.ListInput().SetListMouseDown(false); break;
    case QEvent::MouseMove: {
      const Qt::KeyboardModifiers Mods =
          Event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
      if (Mods != Qt::NoModifier && Mods != Qt::ControlModifier)
        break;
      R.ListInput().SetListMouseDown(false);
      const QWidget *Focus = QApplication::focusWidget();
      const bool HistoryFocused =
          Focus && (Focus == R.W().HistroyList || R.W().HistroyList->isAncestorOf(Focus));
      if (!R.W().DirTree->hasFocus() && !HistoryFocused && R.W().DirTree->isVisible())
        SafeSetFocus(R.W().DirTree);
      break;
    }
    default: break;
    }
  } catch (...) {
  }
}

