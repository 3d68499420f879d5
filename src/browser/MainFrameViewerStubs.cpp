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

// The folder is rescanned quietly at the next smart refresh.
void TMainFrame::MarkQuietRescan() {
  FRescanPending = true;
}
