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

TW_BROWSER_STUB(EmailImages1Click)
TW_BROWSER_STUB(Context_FileProperityClick)
TW_BROWSER_STUB(OpenSlideshowBuilder)
TW_BROWSER_STUB(OpenContactSheet)
TW_BROWSER_STUB(SplitMultipageFile)
TW_BROWSER_STUB(BntCompareImageClick)
TW_BROWSER_STUB(OpenWallpaperAnywhere)
TW_BROWSER_STUB(Context_ClearClick)

void TMainFrame::ToggleFullScreen() {
  NoteStub("TMainFrame::ToggleFullScreen");
  if (FFullScreenWindow)
    FFullScreenWindow.reset();
  else
    FFullScreenWindow = std::make_unique<TFullScreenWindow>(this);
}

void TMainFrame::OpenPhotoDownload(const QString &Folder) {
  NoteStub("TMainFrame::OpenPhotoDownload", Folder);
}

void TMainFrame::OpenMultipageBuilder(int Mode) {
  NoteStub("TMainFrame::OpenMultipageBuilder", QString::number(Mode));
}

void TMainFrame::SetWallpaper1Click(QObject *) {
  NoteStub("TMainFrame::SetWallpaper1Click");
}
