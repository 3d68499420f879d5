// The main window's launcher of the batch window: created once, shown modally on the requested
// page, then the browser brought up to date with what the run changed.

#include "MainWin.h"
#include "viewer/ViewerDocument.h"
#include "browser/FrameWidgets.h"

#include <QGuiApplication>
#include <QScreen>

#include "settings/ResizerSettings.h"
#include "batch/BatchConvert.h"
#include "browser/FrameRooms.h"
#include "browser/FrameShell.h"
#include "viewer/Viewer.h"
#include "browser/FolderNav.h"
#include "controls/ShellFolderTree.h"

void TMainWin::ShowBatchConvertWindow(int Mode) {
  if (!FFrameShell)
    return;
  try {
    FBatchMode = Mode;
    auto *Window = qobject_cast<TBatchConvert *>(FBatchConvert);
    if (!Window) {
      Window = new TBatchConvert(this, &FFrameShell->Rooms().App());
      FBatchConvert = Window;
      const QScreen *M = screen() ? screen() : QGuiApplication::primaryScreen();
      if ((M && M->geometry().width() < 1024) || (Window->Settings && Window->Settings->WinMaximized))
        Window->setWindowState(Window->windowState() | Qt::WindowMaximized);
    }
    // The task bar names the batch window while it is open, then the main window again.
    HoldCaption(Window->windowTitle() + QStringLiteral(" - Tallowick"));
    FFrameShell->Rooms().Form().FinishPendingLoad(false);
    FFrameShell->Rooms().Form().SetImmediateDisplay(true);
    try {
      FFrameShell->Rooms().Form().ShowModalForm(Window);
    } catch (...) {
    }
    FFrameShell->Rooms().Form().SetImmediateDisplay(false);
    ReleaseCaption();
    if (Window->FoldersCreated) {
      Window->FoldersCreated = false;
      try {
        FFrameShell->W().DirTree->RefreshAll();
        FFrameShell->W().DirTree->RefreshAll();
      } catch (...) {
      }
    }
    if (Window->RefreshFolder) {
      Window->RefreshFolder = false;
      try {
        FFrameShell->Rooms().Nav().BntRefreshFolderClick();
      } catch (...) {
      }
    }
    if (Window->ShownFileReplaced) {
      Window->ShownFileReplaced = false;
      try {
        FFrameShell->Rooms().View().ForgetLastLoadedName();
        FFrameShell->Viewer().ShowImageFile(FFrameShell->Viewer().GetCurrentFile(), 0, 0, 0, 0, 0, true, QString(), 0, 0, true, false, false,
                                  false);
      } catch (...) {
      }
    }
    FFrameShell->Rooms().Form().LoadCursors();
  } catch (...) {
  }
}
