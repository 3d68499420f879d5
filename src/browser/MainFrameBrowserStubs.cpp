// Browser routines of areas built later (folder monitor, history, file
// operations, list keys and full screen), as the frame and the main window call them.

#include "MainFrame.h"

#include <QFileInfo>
#include <QToolButton>

#include "app/MainWin.h"
#include "app/StubLog.h"
#include "platform/base/OstrelUtils.h"

#define TW_BROWSER_STUB(Name)                                                                                \
  void TMainFrame::Name() {                                                                                  \
    NoteStub("TMainFrame::" #Name);                                                                          \
  }


