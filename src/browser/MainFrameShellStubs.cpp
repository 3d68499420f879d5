// Frame routines the main window's keys, the list's keys and the message hook call, until the
// browser's file operations and tagging replace them.

#include "MainFrame.h"

#include "app/StubLog.h"

#define TW_FILEOPS_STUB(Name)                                                                                \
  void TMainFrame::Name() {                                                                                  \
    NoteStub("TMainFrame::" #Name);                                                                          \
  }

TW_FILEOPS_STUB(Delete2Click)
TW_FILEOPS_STUB(CopytoFolder1Click)
TW_FILEOPS_STUB(MovetoFolder1Click)
TW_FILEOPS_STUB(DeleteSelectedFiles)
TW_FILEOPS_STUB(Context_CopyToClick)
TW_FILEOPS_STUB(Context_MoveToClick)
TW_FILEOPS_STUB(CopyFilesToClipboard)
TW_FILEOPS_STUB(CutFilesToClipboard)
TW_FILEOPS_STUB(PasteFilesFromClipboard)
