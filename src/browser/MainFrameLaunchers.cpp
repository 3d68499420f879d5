// The tool launchers: each collects its files from the list and hands them to its tool window;
// splitting a multi-page file, copying one image to the clipboard and the forwarders of the
// context menus.

#include "MainFrame.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>

#include "app/MainWin.h"
#include "app/MyBrowseForFolder.h"
#include "app/ProgramSettings.h"
#include "app/StubLog.h"
#include "controls/FileListModel.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"
#include "viewer/MainFrameViewer_p.h"

namespace {

// The tool windows come with the output, slideshow and viewer tools; until then the launcher
// notes the window and what it hands it, one path a line.
void ShowToolWindow(const char *Window, const QStringList &Files, const QString &Extra = {}) {
  QStringList Detail = Files;
  if (!Extra.isEmpty())
    Detail.prepend(Extra);
  NoteStub(Window, Detail.join(QLatin1Char('\n')));
}

// Sets a flag for a scope.
class TFlagScope {
public:
  explicit TFlagScope(std::function<void(bool)> Set) : FSet(std::move(Set)) { FSet(true); }
  ~TFlagScope() { FSet(false); }
  TFlagScope(const TFlagScope &) = delete;
  TFlagScope &operator=(const TFlagScope &) = delete;

private:
  std::function<void(bool)> FSet;
};

} // namespace

QStringList TMainFrame::LauncherSelection(bool OrShownFile) const {
  QStringList Files;
  const TFileListView *List = GetActiveListView();
  for (int Row : List->SelectedRows())
    if (const TMyMCThumbnail *R = List->Model()->Record(Row); R && !R->IsFolder)
      Files << R->FullPath();
  if (Files.isEmpty() && OrShownFile && !CurrentFile.isEmpty() && FileExistsNotDir(CurrentFile))
    Files << CurrentFile;
  return Files;
}

bool TMainFrame::SelectedThumbnailsReady() const {
  const TFileListView *List = GetActiveListView();
  for (int Row : List->SelectedRows())
    if (const TMyMCThumbnail *R = List->Model()->Record(Row); R && !R->ThumbReady)
      return false;
  return true;
}

void TMainFrame::BntCompareImageClick() {
  try {
    QStringList Files = LauncherSelection(false);
    if (Files.size() < 2) {
      Messager->MessageDlg(Msg(25), mtInformation, mbOKOnly);
      return;
    }
    Files = Files.mid(0, 4);
    HideImageControlPanel();
    ShowToolWindow("TCompareImagesWindow::ShowModal", Files);
  } catch (...) {
  }
}

void TMainFrame::CompareSelectedImages1Click() {
  BntCompareImageClick();
}

void TMainFrame::EmailImages1Click() {
  try {
    FinishPendingLoad(true);
    ShowToolWindow("TEmailImagesWindow::ShowModal", LauncherSelection(true));
  } catch (...) {
  }
}

void TMainFrame::EmailImages2Click() {
  EmailImages1Click();
}

void TMainFrame::OpenContactSheet() {
  try {
    const TFileListView *List = GetActiveListView();
    const QList<int> Rows = List->SelectedRows();
    const TMyMCThumbnail *Only = Rows.size() == 1 ? List->Model()->Record(Rows.first()) : nullptr;
    QStringList Paths;
    if (Rows.isEmpty() || (Only && !Only->IsFolder)) {
      for (const TMyMCThumbnail *R : List->Model()->Records())
        if (!R->IsFolder)
          Paths << R->FullPath();
    } else {
      for (int Row : Rows)
        if (const TMyMCThumbnail *R = List->Model()->Record(Row))
          Paths << R->FullPath();
    }
    TFlagScope Busy([this](bool On) { SetBusy(On); });
    TFlagScope Tool([this](bool On) { FToolWindowShown = On; });
    ShowToolWindow("TContactSheet::ShowModal", Paths);
  } catch (...) {
  }
}

void TMainFrame::OpenPhotoDownload(const QString &Folder) {
  try {
    TFlagScope Busy([this](bool On) { SetBusy(On); });
    ShowToolWindow("TDownloadMemoryCard::ShowModal", {}, Folder);
  } catch (...) {
  }
}

void TMainFrame::DownloadPhotosHere1Click() {
  if (!FVirtualFolder && FolderExistsQuiet(FCurrentFolder))
    OpenPhotoDownload(FCurrentFolder);
}

void TMainFrame::OpenMultipageBuilder(int Mode) {
  try {
    ShowToolWindow("TMultipageBuilder::ShowModal", LauncherSelection(true), QString::number(Mode));
  } catch (...) {
  }
}

void TMainFrame::OpenSlideshowBuilder() {
  try {
    if (!SelectedThumbnailsReady()) {
      Messager->MessageDlg(Msg(8), mtInformation, mbOKOnly);
      return;
    }
    TFlagScope Busy([this](bool On) { SetBusy(On); });
    ClearNextImageCache();
    ShowToolWindow("TSlideShowEXE::ShowModal", LauncherSelection(false));
  } catch (...) {
  }
}

void TMainFrame::Context_BatchConvertClick() {
  FOwner->ShowBatchConvertWindow(1);
}

void TMainFrame::Context_BatchRenameClick() {
  FOwner->ShowBatchConvertWindow(2);
}

void TMainFrame::Context_ImageCopyClick() {
  try {
    const TFileListView *List = GetActiveListView();
    const QList<int> Rows = List->SelectedRows();
    const TMyMCThumbnail *R = Rows.size() == 1 ? List->Model()->Record(Rows.first()) : nullptr;
    if (!R || R->IsFolder || !FileExistsNotDir(R->FullPath()))
      return;
    TImgView View;
    LoadFileIntoView(R->FullPath(), &View, 0);
    if (!View.PxBitmap()->IsEmpty())
      View.Proc()->CopyToClipboard();
  } catch (...) {
  }
}

// ---- Forwarders of the context menus

void TMainFrame::Context_FullScreenClick() {
  ToggleFullScreen();
}

void TMainFrame::Folder_FullScreenClick() {
  BntFullScreenClick();
}

void TMainFrame::Folder_NewFolderClick() {
  NewFolderButtonClick();
}

void TMainFrame::Context_NewFolderClick() {
  NewFolderButtonClick();
}

void TMainFrame::Folder_RefreshClick() {
  BntRefreshFolderClick();
}

void TMainFrame::Context_RefreshClick() {
  BntRefreshFolderClick();
}

void TMainFrame::Context_SlideshowClick() {
  BntSlideShowClick();
}

void TMainFrame::Context_PrintClick() {
  BntImagePrintClick();
}
