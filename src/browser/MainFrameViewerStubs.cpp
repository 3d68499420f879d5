// Routines of the viewer's later parts (zoom text, information panel, EXIF grid, magnifier,
// saving, undo state, image commands, slideshow) as the viewer and the main window
// call them, until those parts replace them.

#include "MainFrame.h"

#include <QLabel>

#include "app/StubLog.h"
#include "imagecore/ImgProc.h"

#define TW_VIEWER_STUB(Name)                                                                                 \
  void TMainFrame::Name() {                                                                                  \
    NoteStub("TMainFrame::" #Name);                                                                          \
  }

void TFullScreenWindow::FitToMonitor() {
  NoteStub("TFullScreenWindow::FitToMonitor");
}

void TFullScreenWindow::HistroyListNavigateUrl(QObject *Sender, const QString &Folder) {
  NoteStub("TFullScreenWindow::HistroyListNavigateUrl", Folder);
  if (auto *Frame = qobject_cast<TMainFrame *>(parent())) {
    Frame->HistroyListNavigateUrl(Sender, Folder);
  }
}

void TFullScreenWindow::BringToFront() {
  NoteStub("TFullScreenWindow::BringToFront");
}

TW_VIEWER_STUB(Comment1Click)
TW_VIEWER_STUB(UpdateImageControlsEnabled)

// Save As comes with the editing tools: nothing is saved, so callers treat it as cancelled.
bool TMainFrame::RunSaveAs() {
  NoteStub("TMainFrame::RunSaveAs");
  return false;
}

// The folder is rescanned quietly at the next smart refresh.
void TMainFrame::MarkQuietRescan() {
  FRescanPending = true;
}

void TMainFrame::ClearUndoRedo() {
  Img.Proc()->ClearUndo();
  Img.Proc()->ClearRedo();
}

bool TMainFrame::HasUnsavedChanges() const {
  return Img.Proc()->UndoCount() > 0;
}
