// Closing the main window ends the program: the close query asks about unsaved edits and stops
// the background work, the close handler stores the geometry and the settings once and frees the
// lists and windows the main window owns.

#include "MainWin.h"
#include "browser/FrameWidgets.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSessionManager>

#include "settings/ProgramSettings.h"
#include "settings/StringCollection10.h"
#include "batch/BatchConvert.h"
#include "browser/FrameRooms.h"
#include "controls/FileListView.h"
#include "browser/FrameShell.h"
#include "browser/ThumbCacheLink.h"
#include "editing/Editing.h"
#include "viewer/FullScreenWindow.h"
#include "platform/Messager.h"
#include "platform/WindowUtils.h"
#include "viewer/FullScreenRoom.h"
#include "viewer/InfoPanel.h"

bool TMainWin::FormCloseQuery() {
  if (!FReady)
    return true;
  if (FFrameShell && isVisible()) {
    try {
      if (FFrameShell->Viewer().HasUnsavedChanges()) {
        // Yes, No and Cancel with Yes as the default (the shared box with a chosen default
        // replaces this call once it exists).
        const int Answer =
            FFrameShell->W().Messager->MessageDlg(MyStringCollection->S04(), mtInformation, mbYesNoCancel);
        if (Answer == mrCancel)
          return false;
        if (Answer == mrYes) {
          FFrameShell->Rooms().Editing().BntSaveAsClick();
          // A cancelled or failed Save As keeps the program open with the edit.
          if (FFrameShell->Viewer().HasUnsavedChanges())
            return false;
        }
      }
    } catch (...) {
    }
    try {
      if (FFrameShell->Rooms().Info().PropertiesWindow() && FFrameShell->Rooms().Info().PropertiesWindow()->isVisible())
        FFrameShell->Rooms().Info().PropertiesWindow()->hide();
    } catch (...) {
    }
  }
  StopForClose();
  return true;
}

void TMainWin::StopForClose() {
  FReady = false;
  try {
    if (FFrameShell) {
      FFrameShell->Rooms().ThumbLink().WaitForThumbThread();
      FFrameShell->Rooms().Full().FreeFullScreenWindow();
    }
  } catch (...) {
  }
  if (FOSClass > 4)
    hide();
}

void TMainWin::FormClose() {
  FReady = false;
  try {
    SaveStateAndRelease();
  } catch (...) {
  }
}

void TMainWin::StoreWindowGeometry() {
  TProgramSettings &S = *FProgramSettings;
  const QScreen *Scr = screen() ? screen() : QGuiApplication::primaryScreen();
  if (Scr) {
    S.lastScreenWidth = Scr->virtualGeometry().width();
    S.lastScreenHeight = Scr->virtualGeometry().height();
  }
  // Borders are the window manager's: the restored bounds come from the normal geometry.
  TRect R(S.lastX, S.lastY, S.lastX + S.lastWidth, S.lastY + S.lastHeight);
  GetNormalWindowRect(this, R);
  // Wayland does not tell a window where it is: the stored position stays.
  if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
    S.lastX = R.Left;
    S.lastY = R.Top;
  }
  S.lastWidth = R.Width();
  S.lastHeight = R.Height();
  S.Maximized = isMaximized();
}

void TMainWin::SaveStateAndRelease() {
  if (FSettingsSaved)
    return;
  FSettingsSaved = true;
  try {
    if (FFrameShell && FProgramSettings) {
      try {
        StoreWindowGeometry();
      } catch (...) {
      }
      try {
        FFrameShell->SaveFrameSettings();
        QObject::disconnect(FFrameShell->W().ListView, &TFileListView::CurrentRowChanged, &FFrameShell->Rooms().Form().FormWidget(), nullptr);
      } catch (...) {
      }
      SaveBatchConvertSettings();
      try {
        if (!SaveSettings())
          MessageDlg(QStringLiteral("The settings could not be saved to \"%1\".")
                         .arg(FConfigFolder + QStringLiteral("TWSettings.db")),
                     mtError, mbOKOnly);
      } catch (...) {
      }
    }
  } catch (...) {
  }
  FreeListsAndWindows();
}

void TMainWin::SaveBatchConvertSettings() {
  try {
    if (auto *Window = qobject_cast<TBatchConvert *>(FBatchConvert))
      Window->SaveSettings();
  } catch (...) {
  }
}

void TMainWin::FreeBatchConvertWindow() {
  try {
    if (auto *Window = qobject_cast<TBatchConvert *>(FBatchConvert))
      Window->FreeTabs();
  } catch (...) {
  }
  try {
    delete FBatchConvert;
  } catch (...) {
  }
  FBatchConvert = nullptr;
}

void TMainWin::FreeListsAndWindows() {
  try {
    FFavorites.clear();
    FExPrograms.clear();
    FMusicFiles.clear();
    FreeBatchConvertWindow();
    delete FConfigWindow;
    FConfigWindow = nullptr;
    delete FCopyMoveFolder;
    FCopyMoveFolder = nullptr;
    // The settings object lives on with the window: the frame's teardown still reads it.
  } catch (...) {
  }
}

void TMainWin::closeEvent(QCloseEvent *Event) {
  if (!FormCloseQuery()) {
    Event->ignore();
    return;
  }
  FormClose();
  Event->accept();
}

void TMainWin::CommitDataRequest(QSessionManager &Manager) {
  // The session ends: the same close query (when the session lets us ask) and close handler.
  if (Manager.allowsInteraction()) {
    const bool CanClose = FormCloseQuery();
    Manager.release();
    if (!CanClose) {
      Manager.cancel();
      return;
    }
  } else if (FReady) {
    StopForClose();
  }
  FormClose();
}
