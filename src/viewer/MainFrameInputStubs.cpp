// Routines of later areas (editing commands, file commands, tools, the full-screen window's
// panels) that the viewer's keys and mouse reach, until those areas replace them. Each notes its
// call (StubLog.h) and keeps the least state it implies.

#include "browser/MainFrame.h"

#include <QAction>

#include "app/MainWin.h"
#include "app/StubLog.h"
#include "imagecore/ImgProc.h"

#define TW_INPUT_STUB(Name)                                                                                  \
  void TMainFrame::Name() {                                                                                  \
    NoteStub("TMainFrame::" #Name);                                                                          \
  }

TW_INPUT_STUB(ResizeToView)

void TMainFrame::FastResize(const QString &Caption) {
  NoteStub("TMainFrame::FastResize", Caption);
}
