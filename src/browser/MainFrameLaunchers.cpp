// The tool launchers: each collects its files from the list and hands them to its tool window;
// copying one image to the clipboard. Each runs only while its window exists.

#include "MainFrame.h"
#include "editing/Editing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QStorageInfo>

#include "app/MainWin.h"
#include "app/MyBrowseForFolder.h"
#include "settings/ProgramSettings.h"
#include "controls/FileListModel.h"
#include "controls/FileListView.h"
#include "controls/MyMCThumbnail.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"
#include "platform/ModalForm.h"
#include "slideshow/SlideShowEXE.h"
#include "tools/contactsheet/ContactSheet.h"
#include "tools/email/EmailImagesWindow.h"
#include "tools/multipage/MultipageBuilder.h"
#include "tools/download/DownloadMemoryCard.h" // capture: download window
#include "viewer/CompareImagesWindow.h"
#include "viewer/MainFrameViewer_p.h"

namespace {

// Sets a flag for a scope.
class TFlagScope {
public:
  // Raises the flag at once and lowers it in the destructor, so an early return or an exception
  // lowers it too. The end value is a fixed false, not the value found at the start.
  explicit TFlagScope(std::function<void(bool)> Set) : FSet(std::move(Set)) { FSet(true); }
  ~TFlagScope() { FSet(false); }
  TFlagScope(const TFlagScope &) = delete;
  TFlagScope &operator=(const TFlagScope &) = delete;

private:
  std::function<void(bool)> FSet;
};

} // namespace

// Returns the paths of the selected files and skips folders. CurrentFile stands in only when no
// file came out of the selection, which includes a selection of folders alone, and only if it
// still exists on disk. The result can be empty.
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

// True when no selected row has a record that still waits for its thumbnail, so an empty selection
// counts as ready. Folders are not skipped here, unlike in LauncherSelection.
bool TMainFrame::SelectedThumbnailsReady() const {
  const TFileListView *List = GetActiveListView();
  for (int Row : List->SelectedRows())
    if (const TMyMCThumbnail *R = List->Model()->Record(Row); R && !R->ThumbReady)
      return false;
  return true;
}

void TMainFrame::BntCompareImageClick() {
  try {
    // The first four selected files, in list order, with their rows.
    QStringList Files;
    QList<int> Rows;
    const TFileListView *List = GetActiveListView();
    for (int Row : List->SelectedRows()) {
      const TMyMCThumbnail *R = List->Model()->Record(Row);
      // Folders are passed over before anything is counted, so they take up none of the panes.
      if (!R || R->IsFolder)
        continue;
      Files << R->FullPath();
      Rows << Row;
      // The load loop below uses a file's position in Files as its index into Window.Img, so the
      // list must not grow past PaneCount.
      if (Files.size() == TCompareImagesWindow::PaneCount)
        break;
    }
    if (Files.size() < 2) {
      Messager->MessageDlg(Msg(25), mtInformation, mbOKOnly);
      return;
    }
    TCompareImagesWindow Window(this, FOwner);
    Window.SetFiles(Files, Rows);
    bool Cancelled = false;
    {
      // The flag is inverted: the controls are off while the scope lives. They come back at the
      // closing brace, before the window is shown.
      TFlagScope Controls([this](bool On) { SetControlsEnabled(!On); });
      LoadCursors();
      FOwner->ShowBusyCursor();
      InitProgressDialog(Msg(61), Msg(36));
      ProgressDialog->show();
      for (int I = 0; I < Files.size() && !Cancelled; ++I) {
        LoadFileIntoView(Files[I], Window.Img[size_t(I)], 0);
        // Whole percent of the files done: with three files the steps are 33, 66 and 100.
        ProgressDialog->setValue(int((I + 1) * 100 / Files.size()));
        // Lets the progress dialog react, so that a Tag of 1 set there is seen before the next
        // file is begun.
        QCoreApplication::processEvents();
        Cancelled = ProgressDialog->property("Tag").toInt() == 1;
      }
      ProgressDialog->setValue(100);
      ProgressDialog->hide();
      LoadCursors();
      FOwner->HideBusyCursor();
    }
    // Leaves only after the inner block has hidden the dialog, reset the cursor and enabled the
    // controls.
    if (Cancelled)
      return;
    FRooms.Editing().HideImageControlPanel();
    ShowModalForm(&Window);
    if (Window.FFilesChanged)
      MarkQuietRescan();
  } catch (...) {
  }
}

void TMainFrame::CompareSelectedImages1Click() {
  BntCompareImageClick();
}

void TMainFrame::EmailImages1Click() {
  try {
    FinishPendingLoad(true);
    const QStringList Files = LauncherSelection(true);
    // Held until RunEmailImagesWindow comes back, and dropped as well if it throws.
    TFlagScope Tool([this](bool On) { FToolWindowShown = On; });
    RunEmailImagesWindow(*this, Files);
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
    // No selection, or just one selected file, means all the files of the list. Several rows, or
    // one folder, are taken as they stand, folders included. In a list of 40 files, one selected
    // file gives 40 paths and two selected files give two.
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
    RunContactSheet(*this, Paths);
  } catch (...) {
  }
}

void TMainFrame::OpenPhotoDownload(const QString &Folder) {
  try {
    TFlagScope Busy([this](bool On) { SetBusy(On); });
    TDownloadMemoryCard Window(this, FOwner->ProgramSettings(), Folder, FOwner);
    ShowModalForm(&Window);
  } catch (...) {
  }
}

void TMainFrame::DownloadPhotosHere1Click() {
  // A virtual folder has no single directory to download into, so it is refused along with one
  // that no longer exists.
  if (!FVirtualFolder && FolderExistsQuiet(FCurrentFolder))
    OpenPhotoDownload(FCurrentFolder);
}

void TMainFrame::DownloadPhotosHere2Click() {
  try {
    const QString Folder = RemoveTrailingBackslash(FTreeContextFolder);
    // Refuses the file system root and the root of a mounted volume: a folder mounted at
    // /media/card is its own rootPath. The comparison needs the path without its trailing
    // separator, while the window gets the path as the tree gave it.
    if (FolderExistsQuiet(Folder) && Folder != u"/" && QStorageInfo(Folder).rootPath() != Folder)
      OpenPhotoDownload(FTreeContextFolder);
  } catch (...) {
  }
}

void TMainFrame::OpenMultipageBuilder(int Mode) {
  try {
    // Mode 1 passes true and other values false; the short-cut table sends 0 for Alt+M and 1 for
    // Alt+P.
    RunMultipageBuilder(*this, LauncherSelection(true), Mode == 1);
  } catch (...) {
  }
}

void TMainFrame::OpenSlideshowBuilder() {
  try {
    // Tested before the busy flag is set and the cache cleared, because the loop below takes its
    // pictures from the list's thumbnails.
    if (!SelectedThumbnailsReady()) {
      Messager->MessageDlg(Msg(8), mtInformation, mbOKOnly);
      return;
    }
    TFlagScope Busy([this](bool On) { SetBusy(On); });
    ClearNextImageCache();
    TSlideShowEXE Window(this, Settings(), FOwner);
    QStringList Files;
    std::vector<const TPxBitmap *> Pictures;
    std::vector<std::unique_ptr<TPxBitmap>> Held; // copies: the next picture may evict one
    const TFileListView *List = GetActiveListView();
    for (int Row : List->SelectedRows())
      if (const TMyMCThumbnail *R = List->Model()->Record(Row); R && !R->IsFolder) {
        Files << R->FullPath();
        const TPxBitmap *Picture = List->Model()->Pictures().Picture(*R);
        if (Picture) {
          // Each copy has its own allocation, so the raw pointers in Pictures stay valid when Held
          // grows. Held lasts until the modal window has closed.
          Held.push_back(std::make_unique<TPxBitmap>());
          Held.back()->Assign(const_cast<TPxBitmap *>(Picture));
          Picture = Held.back().get();
        }
        // A file without a picture adds a null, which keeps Pictures and Files in step by index.
        Pictures.push_back(Picture);
      }
    // The window opens even with nothing selected; it is then just given no files.
    if (!Files.isEmpty())
      Window.addFiles(Files, Pictures);
    ShowModal(&Window);
  } catch (...) {
  }
}

void TMainFrame::Context_ImageCopyClick() {
  try {
    const TFileListView *List = GetActiveListView();
    const QList<int> Rows = List->SelectedRows();
    const TMyMCThumbnail *R = Rows.size() == 1 ? List->Model()->Record(Rows.first()) : nullptr;
    // Copies exactly one existing file; no selection, several rows or a folder end the command
    // silently.
    if (!R || R->IsFolder || !FileExistsNotDir(R->FullPath()))
      return;
    TImgView View;
    LoadFileIntoView(R->FullPath(), &View, 0);
    // A load that yields no pixels leaves the clipboard as it was.
    if (!View.PxBitmap()->IsEmpty())
      View.Proc()->CopyToClipboard();
  } catch (...) {
  }
}
