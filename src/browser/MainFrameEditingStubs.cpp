// The editing tools' routines as the main window calls them, until the editing tools replace
// them.

#include "MainFrame.h"

#include "app/StubLog.h"

#define TW_EDITING_STUB(Name)                                                                                \
  void TMainFrame::Name() {                                                                                  \
    NoteStub("TMainFrame::" #Name);                                                                          \
  }

TW_EDITING_STUB(BntSaveAsClick)
TW_EDITING_STUB(Acquire1Click)
TW_EDITING_STUB(ImageUndoClick)
TW_EDITING_STUB(ImageRedoClick)
TW_EDITING_STUB(SaveSelectiontoFile1Click)
TW_EDITING_STUB(JPEGLosslessCrop1Click)
