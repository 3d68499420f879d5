// The main window's routines whose behaviour comes with the batch window and the small shared
// windows. Until then they note their calls.

#include "MainWin.h"

#include "app/StubLog.h"
#include "browser/MainFrame.h"

void TMainWin::ShowBatchConvertWindow(int Mode) {
  if (FMainFrame && FMainFrame->ToolWindowAvailable(TMainFrame::TToolWindow::BatchConvert))
    NoteStub("TMainWin::ShowBatchConvertWindow", QString::number(Mode));
}

