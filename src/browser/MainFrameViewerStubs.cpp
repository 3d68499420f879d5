// The image viewer's routines as the main window calls them, until the viewer replaces them.

#include "MainFrame.h"

#include "app/StubLog.h"

#define TW_VIEWER_STUB(Name)                                                                                 \
  void TMainFrame::Name() {                                                                                  \
    NoteStub("TMainFrame::" #Name);                                                                          \
  }

void TImgViewStub::SelectAll() {
  NoteStub("TImgView::SelectAll");
}
void TImgViewStub::InvertSelection() {
  NoteStub("TImgView::InvertSelection");
}
void TImgViewStub::ZoomSelection() {
  NoteStub("TImgView::ZoomSelection");
}
void TImgViewStub::LockUpdate() {
  NoteStub("TImgView::LockUpdate");
}
void TImgViewStub::UnlockUpdate() {
  NoteStub("TImgView::UnlockUpdate");
}
void TImgViewStub::Update() {
  NoteStub("TImgView::Update");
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

TW_VIEWER_STUB(UpdateImageCaption)
TW_VIEWER_STUB(BntOpenClick)
TW_VIEWER_STUB(Reload1Click)
TW_VIEWER_STUB(Slideshow1Click)
TW_VIEWER_STUB(Properties1Click)
TW_VIEWER_STUB(FileProperties1Click)
TW_VIEWER_STUB(Comment1Click)
TW_VIEWER_STUB(Magnifier1Click)

void TMainFrame::ShowImageFile(const QString &FileName, int64_t, int, int, TDateTime, int, bool Force,
                               const QString &, int, int, bool ApplyOpenZoom, bool LockView,
                               bool DecodeWhenMinimised, bool ForViewer) {
  QStringList Flags;
  const std::pair<bool, const char *> Named[] = {{Force, "Force"},
                                                 {ApplyOpenZoom, "ApplyOpenZoom"},
                                                 {LockView, "LockView"},
                                                 {DecodeWhenMinimised, "DecodeWhenMinimised"},
                                                 {ForViewer, "ForViewer"}};
  for (const auto &[On, Name] : Named)
    if (On)
      Flags << QString::fromLatin1(Name);
  NoteStub("TMainFrame::ShowImageFile", FileName + u'|' + Flags.join(u' '));
  CurrentFile = FileName;
}

bool TMainFrame::SelectAndShowFile(const QString &FileName) {
  NoteStub("TMainFrame::SelectAndShowFile", FileName);
  return false;
}

void TMainFrame::PrepareNewImage(int Width, int Height, uint32_t Color) {
  NoteStub("TMainFrame::PrepareNewImage",
           QStringLiteral("%1,%2,%3").arg(Width).arg(Height).arg(Color, 6, 16, QLatin1Char('0')));
}

void TMainFrame::Zoom_MenuClick(QObject *Item) {
  NoteStub("TMainFrame::Zoom_MenuClick", Item ? Item->property("Tag").toString() : QString());
}

bool TMainFrame::SelectAndShowFileNoScroll(const QString &FileName) {
  NoteStub("TMainFrame::SelectAndShowFileNoScroll", FileName);
  return false;
}

TW_VIEWER_STUB(ClearViewer)
TW_VIEWER_STUB(UpdateImageControlsEnabled)
TW_VIEWER_STUB(UnloadPreviewImage)
TW_VIEWER_STUB(ZoomBestFit)
TW_VIEWER_STUB(LoadCursors)
TW_VIEWER_STUB(ListViewChange)

bool TMainFrame::HasUnsavedChanges() const {
  return Img.UndoCount > 0;
}
