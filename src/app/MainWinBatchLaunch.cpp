// The main window's launcher of the batch window: created once, shown modally on the requested
// page, then the browser brought up to date with what the run changed.

#include "MainWin.h"

#include <QGuiApplication>
#include <QScreen>

#include "settings/ResizerSettings.h"
#include "batch/BatchConvert.h"
#include "browser/MainFrame.h"
#include "viewer/Viewer.h"
#include "browser/FolderNav.h"
#include "controls/ShellFolderTree.h"

void TMainWin::ShowBatchConvertWindow(int Mode) {
  if (!FMainFrame)
    return;
  try {
    FBatchMode = Mode;
    auto *Window = qobject_cast<TBatchConvert *>(FBatchConvert);
    if (!Window) {
      Window = new TBatchConvert(this, FMainFrame);
      FBatchConvert = Window;
      const QScreen *M = screen() ? screen() : QGuiApplication::primaryScreen();
      if ((M && M->geometry().width() < 1024) || (Window->Settings && Window->Settings->WinMaximized))
        Window->setWindowState(Window->windowState() | Qt::WindowMaximized);
    }
    // The task bar names the batch window while it is open, then the main window again.
    HoldCaption(Window->windowTitle() + QStringLiteral(" - Tallowick"));
    FMainFrame->FinishPendingLoad(false);
    FMainFrame->FImmediateDisplay = true;
    try {
      FMainFrame->ShowModalForm(Window);
    } catch (...) {
    }
    FMainFrame->FImmediateDisplay = false;
    ReleaseCaption();
    if (Window->FoldersCreated) {
      Window->FoldersCreated = false;
      try {
        FMainFrame->DirTree->RefreshAll();
        FMainFrame->DirTree->RefreshAll();
      } catch (...) {
      }
    }
    if (Window->RefreshFolder) {
      Window->RefreshFolder = false;
      try {
        FMainFrame->Rooms().Nav().BntRefreshFolderClick();
      } catch (...) {
      }
    }
    if (Window->ShownFileReplaced) {
      Window->ShownFileReplaced = false;
      try {
        FMainFrame->Rooms().View().ForgetLastLoadedName();
        FMainFrame->ShowImageFile(FMainFrame->GetCurrentFile(), 0, 0, 0, 0, 0, true, QString(), 0, 0, true, false, false,
                                  false);
      } catch (...) {
      }
    }
    FMainFrame->LoadCursors();
  } catch (...) {
  }
}
