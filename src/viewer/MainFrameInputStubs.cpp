// Routines of later areas (editing commands, file commands, tools, the full-screen window's
// panels) that the viewer's keys and mouse reach, until those areas replace them. Each notes its
// call (StubLog.h) and keeps the least state it implies.

#include "browser/MainFrame.h"

#include <QAction>

#include "app/MainWin.h"
#include "app/StubLog.h"
#include "imagecore/ImgProc.h"

void TMainFrame::ShowImageControlPanel() {
  NoteStub("TMainFrame::ShowImageControlPanel");
  if (FFullScreenWindow)
    FFullScreenWindow->ControlPanelOut = true;
}

void TFullScreenWindow::ShowThumbnailPanel() {
  NoteStub("TFullScreenWindow::ShowThumbnailPanel");
  ThumbnailPanelShown = true;
}

void TFullScreenWindow::HideThumbnailPanel() {
  NoteStub("TFullScreenWindow::HideThumbnailPanel");
  ThumbnailPanelShown = false;
}

void TFullScreenWindow::ShowFunctionBar() {
  NoteStub("TFullScreenWindow::ShowFunctionBar");
  FunctionBarShown = true;
}

void TFullScreenWindow::HideFunctionBar() {
  NoteStub("TFullScreenWindow::HideFunctionBar");
  FunctionBarShown = false;
}
