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

namespace {
QString TagOf(QObject *Item) {
  return Item ? Item->property("Tag").toString() : QString();
}
} // namespace

void TMainFrame::ToggleFullScreen() {
  NoteStub("TMainFrame::ToggleFullScreen");
  if (FFullScreenWindow)
    FFullScreenWindow.reset();
  else
    FFullScreenWindow = std::make_unique<TFullScreenWindow>(this);
}

void TMainFrame::Folder_ExplorerClick(QObject *Sender) {
  NoteStub("TMainFrame::Folder_ExplorerClick", Sender ? Sender->objectName() : QString());
}

void TMainFrame::EXProgramMenuClick2(QObject *Item) {
  NoteStub("TMainFrame::EXProgramMenuClick2", TagOf(Item));
}

void TMainFrame::EXProgramMenuClick3(QObject *Item) {
  NoteStub("TMainFrame::EXProgramMenuClick3", TagOf(Item));
}
