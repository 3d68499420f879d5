// The tool launchers: each collects its files from the list and hands them to its tool window;
// copying one image to the clipboard. Each runs only while its window exists.

#include "browser/ToolLaunchers.h"

#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"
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
#include "browser/FolderNav.h"

namespace {

// Sets a flag for a scope.
class TFlagScope {
public:
  // The flag is cleared when the scope ends by any road, an early return or an exception included.
  // The end sets false, not the value from before, so two scopes on one flag must not be nested.
  explicit TFlagScope(std::function<void(bool)> Set) : FSet(std::move(Set)) { FSet(true); }
  ~TFlagScope() { FSet(false); }
  // A copy would clear the flag a second time, possibly while the first scope is still running.
  TFlagScope(const TFlagScope &) = delete;
  TFlagScope &operator=(const TFlagScope &) = delete;

private:
  // Called again from the destructor, so whatever the function captured has to outlive the scope.
  std::function<void(bool)> FSet;
};

} // namespace

TToolLaunchers::TToolLaunchers(TFrameRooms &Rooms) : R(Rooms) {}

QStringList TToolLaunchers::LauncherSelection(bool OrShownFile) const {
  QStringList Files;
  const TFileListView *List = R.App().Browser().GetActiveListView();
  // Inside the loop R is the record and hides the member R of the same name. Rows without a record
  // and folders are passed over.
  for (int Row : List->SelectedRows())
    if (const TMyMCThumbnail *R = List->Model()->Record(Row); R && !R->IsFolder)
      Files << R->FullPath();
  const QString CurrentFile = R.App().Viewer().GetCurrentFile();
  // The viewer's file steps in only when no file was selected, which includes a selection made up
  // of folders alone.
  if (Files.isEmpty() && OrShownFile && !CurrentFile.isEmpty() && FileExistsNotDir(CurrentFile))
    Files << CurrentFile;
  return Files;
}

// An empty selection counts as ready. Folders are tested like files here, so a selected folder
// whose thumbnail is not ready gives false.
bool TToolLaunchers::SelectedThumbnailsReady() const {
  const TFileListView *List = R.App().Browser().GetActiveListView();
  for (int Row : List->SelectedRows())
    if (const TMyMCThumbnail *R = List->Model()->Record(Row); R && !R->ThumbReady)
      return false;
  return true;
}

void TToolLaunchers::BntCompareImageClick() {
  try {
    // The first four selected files, in list order, with their rows.
    QStringList Files;
    // Filled in step with Files, so that the same index in both stands for the same image.
    QList<int> Rows;
    const TFileListView *List = R.App().Browser().GetActiveListView();
    for (int Row : List->SelectedRows()) {
      const TMyMCThumbnail *R = List->Model()->Record(Row);
      if (!R || R->IsFolder)
        continue;
      Files << R->FullPath();
      Rows << Row;
      // Only files count towards the limit. With five rows selected and a folder in second place,
      // rows one, three, four and five are taken.
      if (Files.size() == TCompareImagesWindow::PaneCount)
        break;
    }
    if (Files.size() < 2) {
      R.W().Messager->MessageDlg(R.App().Msg(25), mtInformation, mbOKOnly);
      return;
    }
    TMainWin *Owner = R.App().OwnerWindow();
    TCompareImagesWindow Window(&R.App(), Owner);
    Window.SetFiles(Files, Rows);
    bool Cancelled = false;
    {
      // The block around this scope covers the loading only, so the browser's controls are on
      // again before the compare window opens.
      TFlagScope Controls([this](bool On) { R.App().Browser().SetControlsEnabled(!On); });
      R.App().LoadCursors();
      Owner->ShowBusyCursor();
      R.Form().InitProgressDialog(R.App().Msg(61), R.App().Msg(36));
      Owner->HideBusyCursor();
      R.Form().SharedProgressDialog()->show();
      for (int I = 0; I < Files.size() && !Cancelled; ++I) {
        // The index stays within Window.Img because the collecting loop stopped at PaneCount
        // files.
        R.App().Viewer().LoadFileIntoView(Files[I], Window.Img[size_t(I)], 0);
        // Counts finished files: three files give 33, 66 and 100.
        R.Form().SharedProgressDialog()->setValue(int((I + 1) * 100 / Files.size()));
        QCoreApplication::processEvents();
        // Read after processEvents, so that a cancel made during the load is seen before the next
        // file starts. A load already running is finished first.
        Cancelled = R.Form().SharedProgressDialog()->property("Tag").toInt() == 1;
      }
      R.Form().SharedProgressDialog()->setValue(100);
      R.Form().SharedProgressDialog()->hide();
      R.App().LoadCursors();
      Owner->HideBusyCursor();
    }
    if (Cancelled)
      return;
    R.Editing().HideImageControlPanel();
    R.App().ShowModalForm(&Window);
    // The window may have changed files that the browser still lists, so a rescan is asked for
    // once it has closed.
    if (Window.FFilesChanged)
      R.App().Browser().MarkQuietRescan();
  } catch (...) {
  }
}

void TToolLaunchers::CompareSelectedImages1Click() {
  BntCompareImageClick();
}

void TToolLaunchers::EmailImages1Click() {
  try {
    // Comes before the files are collected, because LauncherSelection may fall back on the
    // viewer's current file.
    R.Form().FinishPendingLoad(true);
    const QStringList Files = LauncherSelection(true);
    TFlagScope Tool([this](bool On) { FToolWindowShown = On; });
    RunEmailImagesWindow(R.App(), Files);
  } catch (...) {
  }
}

void TToolLaunchers::EmailImages2Click() {
  EmailImages1Click();
}

void TToolLaunchers::OpenContactSheet() {
  try {
    const TFileListView *List = R.App().Browser().GetActiveListView();
    const QList<int> Rows = List->SelectedRows();
    const TMyMCThumbnail *Only = Rows.size() == 1 ? List->Model()->Record(Rows.first()) : nullptr;
    QStringList Paths;
    // No selection, or a single selected file, stands for all files in the list; any other
    // selection is taken as it is, folders included. One image selected among 30 gives 30 paths,
    // three selected rows give three, and one selected folder gives just that folder.
    if (Rows.isEmpty() || (Only && !Only->IsFolder)) {
      for (const TMyMCThumbnail *R : List->Model()->Records())
        if (!R->IsFolder)
          Paths << R->FullPath();
    } else {
      for (int Row : Rows)
        if (const TMyMCThumbnail *R = List->Model()->Record(Row))
          Paths << R->FullPath();
    }
    TFlagScope Busy([this](bool On) { R.App().Browser().SetBusy(On); });
    // Both flags last until RunContactSheet returns and are cleared in reverse order, this one
    // first.
    TFlagScope Tool([this](bool On) { FToolWindowShown = On; });
    RunContactSheet(R.App(), Paths);
  } catch (...) {
  }
}

void TToolLaunchers::OpenPhotoDownload(const QString &Folder) {
  try {
    TFlagScope Busy([this](bool On) { R.App().Browser().SetBusy(On); });
    TMainWin *Owner = R.App().OwnerWindow();
    // Declared after Busy, so the window is destroyed before the browser stops being busy.
    TDownloadMemoryCard Window(&R.App(), Owner->ProgramSettings(), Folder, Owner);
    R.App().ShowModalForm(&Window);
  } catch (...) {
  }
}

void TToolLaunchers::DownloadPhotosHere1Click() {
  const QString Folder = R.App().Browser().GetCurrentFolder();
  // A virtual folder has no place on disk to download into, and the path may have vanished since
  // it was listed.
  if (!R.Nav().VirtualFolder() && FolderExistsQuiet(Folder))
    OpenPhotoDownload(Folder);
}

void TToolLaunchers::DownloadPhotosHere2Click() {
  try {
    const QString ContextFolder = R.Nav().TreeContextFolder();
    const QString Folder = RemoveTrailingBackslash(ContextFolder);
    // The top folder of a volume is refused as a target. "/media/card/" loses its trailing slash
    // above and then equals the root path of a volume mounted there, while "/media/card/photos"
    // differs from it and is accepted. With the slash left on, the comparison would not match.
    if (FolderExistsQuiet(Folder) && Folder != u"/" && QStorageInfo(Folder).rootPath() != Folder)
      OpenPhotoDownload(ContextFolder);
  } catch (...) {
  }
}

void TToolLaunchers::OpenMultipageBuilder(int Mode) {
  try {
    // Mode 1 passes true; any other value passes false.
    RunMultipageBuilder(R.App(), LauncherSelection(true), Mode == 1);
  } catch (...) {
  }
}

void TToolLaunchers::OpenSlideshowBuilder() {
  try {
    // The builder is given the decoded thumbnails along with the files, so they have to be made
    // before it can start.
    if (!SelectedThumbnailsReady()) {
      R.W().Messager->MessageDlg(R.App().Msg(8), mtInformation, mbOKOnly);
      return;
    }
    TSlideShowEXE Window(&R.App(), R.App().Settings(), R.App().OwnerWindow());
    QStringList Files;
    std::vector<const TPxBitmap *> Pictures;
    std::vector<std::unique_ptr<TPxBitmap>> Held; // copies: the next picture may evict one
    const TFileListView *List = R.App().Browser().GetActiveListView();
    for (int Row : List->SelectedRows())
      if (const TMyMCThumbnail *R = List->Model()->Record(Row); R && !R->IsFolder) {
        Files << R->FullPath();
        const TPxBitmap *Picture = List->Model()->Pictures().Picture(*R);
        if (Picture) {
          Held.push_back(std::make_unique<TPxBitmap>());
          // The cast is needed only because Assign takes a non-const pointer; the picture is the
          // source here.
          Held.back()->Assign(const_cast<TPxBitmap *>(Picture));
          // Points at the bitmap itself, which stays in place when Held grows, since only the
          // unique_ptr is moved.
          Picture = Held.back().get();
        }
        // A missing picture is added as null, so that Pictures keeps the same length and order as
        // Files for the loop below.
        Pictures.push_back(Picture);
      }
    bool Cancelled = false;
    // Without selected files the builder opens empty, and no progress is shown.
    if (!Files.isEmpty()) {
      TFlagScope Controls([this](bool On) { R.App().Browser().SetControlsEnabled(!On); });
      QProgressDialog *Progress = R.Form().SharedProgressDialog();
      R.Form().InitProgressDialog(R.App().Msg(61), R.App().Msg(62));
      Progress->show();
      QCoreApplication::processEvents();
      for (int I = 0; I < Files.size() && !Cancelled; ++I) {
        // Files are added one at a time, so that the progress can move and a cancel can take
        // effect between two of them.
        Window.addFiles({Files[I]}, {Pictures[size_t(I)]});
        Progress->setValue(int((I + 1) * 100 / Files.size()));
        QCoreApplication::processEvents();
        Cancelled = Progress->property("Tag").toInt() == 1;
      }
      Progress->setValue(100);
      Progress->hide();
    }
    if (Cancelled)
      return;
    TFlagScope Busy([this](bool On) { R.App().Browser().SetBusy(On); });
    R.App().Viewer().ClearNextImageCache();
    ShowModal(&Window);
  } catch (...) {
  }
}

void TToolLaunchers::Context_ImageCopyClick() {
  try {
    const TFileListView *List = R.App().Browser().GetActiveListView();
    const QList<int> Rows = List->SelectedRows();
    const TMyMCThumbnail *Rec = Rows.size() == 1 ? List->Model()->Record(Rows.first()) : nullptr;
    // Copying needs exactly one selected row, and it must be a file that still exists.
    if (!Rec || Rec->IsFolder || !FileExistsNotDir(Rec->FullPath()))
      return;
    // A view of its own loads the file, so the picture shown in the viewer is not replaced.
    TImgView View;
    R.App().Viewer().LoadFileIntoView(Rec->FullPath(), &View, 0);
    // When the load gave no picture, the clipboard keeps what it held.
    if (!View.PxBitmap()->IsEmpty())
      View.Proc()->CopyToClipboard();
  } catch (...) {
  }
}
