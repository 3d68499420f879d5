// The output and sharing tools' routines as the main window calls them, until the tools replace
// them.

#include "MainFrame.h"

#include "app/StubLog.h"

#define TW_TOOLS_STUB(Name)                                                                                  \
  void TMainFrame::Name() {                                                                                  \
    NoteStub("TMainFrame::" #Name);                                                                          \
  }

TW_TOOLS_STUB(CaptureForegroundWIndowMenuClick)
TW_TOOLS_STUB(CaptureAwindowOrObjectMenuClick)
TW_TOOLS_STUB(CaptureRectangleMenuClick)
TW_TOOLS_STUB(CaptureFreeHandMenuClick)
TW_TOOLS_STUB(CapturetheEntireScreenMenuClick)
