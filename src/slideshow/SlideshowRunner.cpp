// Running the slideshow: starting it (TToolLaunchers::StartSlideshow) and the frame as the
// slideshow window sees it (TSlideshowFrame over the frame's rooms).

#include <QFileInfo>
#include "viewer/ViewerDocument.h"
#include "browser/BrowserFolder.h"
#include "controls/ImgView.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "app/AppServices.h"
#include <QGuiApplication>
#include <QCheckBox>
#include <QScreen>
#include <QSlider>
#include <QToolButton>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "browser/FrameRooms.h"
#include "viewer/Viewer.h"
#include "browser/FolderNav.h"
#include "browser/ListTags.h"
#include "editing/Editing.h"
#include "browser/ToolLaunchers.h"
#include "controls/FileListModel.h"
#include "controls/MyMCThumbnail.h"
#include "controls/ShellFolderTree.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "platform/Messager.h"
#include "platform/ShellUtils.h"
#include "platform/base/AppPaths.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/Timer.h"
#include "app/SettingsWindow.h"
#include "slideshow/SlideShowOptions.h"
#include "slideshow/SlideShowWindow.h"
#include "slideshow/SlideshowFrame.h"
#include "viewer/FullScreenWindow.h"
#include "viewer/FullScreenRoom.h"

namespace {

// Lets paths with and without a trailing slash compare as equal.
QString WithSlash(const QString &Folder) {
  return Folder.endsWith(QLatin1Char('/')) ? Folder : Folder + QLatin1Char('/');
}

// Answers the slideshow window's questions from the frame's live objects and keeps no copy of the
// list or the position. It holds only a reference to the rooms, so it must not outlive them. Calls
// that depend on the current index first bring that index in line with the shown file.
class TMainFrameSlideshowLink : public TSlideshowFrame {
public:
  explicit TMainFrameSlideshowLink(TFrameRooms &Rooms) : F(Rooms) {}

  QString ShownFileName() const override { return F.App().Viewer().GetCurrentFile(); }
  int ShownIndex() const override {
    SyncShownIndex();
    return F.App().Viewer().GetCurrentIndex();
  }
  // Walks the whole list on each call, so the count follows changes to the list. Rows without a
  // record count as folders and are left out.
  int ImageItemCount() const override {
    int N = 0;
    for (int I = 0; I < ItemCount(); ++I)
      N += ItemIsFolder(I) ? 0 : 1;
    return N;
  }
  bool SlideshowTagging() const override { return F.Tools().SlideshowTagging(); }
  // A list click still waiting for the display timer would show a file behind the show's back.
  void ClearListClickPending() override { F.View().GetDrawImageTimer()->SetEnabled(false); }
  TImgView *SourceView() override { return &F.W().Img; }
  int ItemCount() const override { return F.Form().GetActiveListView()->Count(); }
  // A row without a record is reported as a folder, so it is not taken for a slide.
  bool ItemIsFolder(int Index) const override {
    const TMyMCThumbnail *R = Record(Index);
    return !R || R->IsFolder;
  }
  QString ItemPath(int Index) const override {
    const TMyMCThumbnail *R = Record(Index);
    return R ? R->FullPath() : QString();
  }
  // Looks only at selected rows: a tagged file that is not selected gives false.
  bool SelectedItemTagged(const QString &FileName) const override {
    const TFileListView *List = F.Form().GetActiveListView();
    for (int Row : List->SelectedRows()) {
      const TMyMCThumbnail *R = Record(Row);
      if (R && R->FullPath() == FileName && R->IsTagged)
        return true;
    }
    return false;
  }
  void SelectItem(int Index) override { F.View().SelectItem(Index, true, true); }
  bool HasNextImage() const override {
    SyncShownIndex();
    return F.View().HasNextImage();
  }
  bool HasPreviousImage() const override {
    SyncShownIndex();
    return F.View().HasPreviousImage();
  }
  void ShowNextImage(bool Wrap) override {
    SyncShownIndex();
    F.App().Viewer().ShowNextImage(Wrap);
  }
  void ShowPreviousImage(bool Wrap) override {
    SyncShownIndex();
    F.App().Viewer().ShowPreviousImage(Wrap);
  }
  bool ShowListedFile(const QString &FileName) override { return F.View().ShowListedFile(FileName); }
  void ToggleTagOfShownImage() override { F.Tags().ToggleTagOfShownImage(); }
  bool IsMultiPageTiff() override { return F.View().IsMultiPageTiff(); }
  int PageIndex() const override { return F.W().Img.IO()->IOParams()->TIFF_IMAGEINDEX; }
  int PageCount() const override { return F.W().Img.IO()->IOParams()->TIFF_IMAGECOUNT; }
  void ShowNextPage() override { F.View().ShowNextPage(); }
  void ShowPreviousPage() override { F.View().ShowPreviousPage(); }
  QString SelectedFolder() const override { return F.W().DirTree->SelectedFolder(); }
  // The "x" is a made-up file name: absolutePath() of "/a/b/x" gives "/a/b" in the same form as
  // for the current file, so the two folders can be compared. If the viewer already shows a file
  // from the new folder, it is kept; a folder without images shows nothing new.
  void GoToFolder(const QString &Folder) override {
    F.Nav().GoToFolder(Folder);
    // The new folder's first image is the next slide.
    if (ImageItemCount() > 0 && QFileInfo(F.App().Viewer().GetCurrentFile()).absolutePath() != QFileInfo(WithSlash(Folder) + "x").absolutePath())
      F.View().ShowFirstImage();
  }
  // Hidden folders are visited only if the settings show them.
  QString NextTreeFolder(const QString &Folder) const override {
    return NextFolderDepthFirst(Folder, F.App().Settings().ShowHiddenFiles);
  }

private:
  // The list index of the shown file: a file shown without a list change (the start file, a
  // click that left no current item) may leave the frame's index behind.
  void SyncShownIndex() const {
    // The usual case ends here, without a scan: no file is shown, or the index already points at
    // it.
    if (F.App().Viewer().GetCurrentFile().isEmpty() || ItemPath(F.App().Viewer().GetCurrentIndex()) == F.App().Viewer().GetCurrentFile())
      return;
    for (int I = 0; I < ItemCount(); ++I)
      if (!ItemIsFolder(I) && ItemPath(I) == F.App().Viewer().GetCurrentFile()) {
        // Stores the found row as the shown index. If the file is not in the list, the loop ends
        // and the old index stays.
        F.View().ShownFileAt(I);
        return;
      }
  }
  const TMyMCThumbnail *Record(int Index) const { return F.Form().GetActiveListView()->Model()->Record(Index); }
  TFrameRooms &F;
};

} // namespace

void TToolLaunchers::BindSlideshowCommands() {
  connect(R.W().BntSlideShow, &QToolButton::clicked, this, [this] { BntSlideShowClick(); });
  FSampleJPEGImage1.load(DataFolder() + QStringLiteral("samples/SampleJPEGImage1.jpg"));
  FSampleJPEGImage2.load(DataFolder() + QStringLiteral("samples/SampleJPEGImage2.jpg"));
}

void TToolLaunchers::Slideshow1Click() {
  StartSlideshow();
}

void TToolLaunchers::BntSlideShowClick() {
  R.Editing().HideImageControlPanel();
  StartSlideshow();
  R.Form().FormWidget().unsetCursor();
}

// Runs the whole show: it settles the folder, the image and unsaved changes, asks for the options,
// then blocks in the modal window and afterwards undoes what it changed. The early returns all
// come before the flags, the lock and the window hiding, so they leave none of those to restore.
void TToolLaunchers::StartSlideshow() {
  if (!R.Form().MainWinReady())
    return;
  TProgramSettings &S = R.App().Settings();
  TMainWin *const FOwner = R.App().OwnerWindow();
  TImgView &Img = R.W().Img;
  // The tree follows the list's folder.
  const QString CurrentFolder = R.App().Browser().GetCurrentFolder();
  // The folder is checked for existence first, so the tree is not sent to one that has gone.
  if (WithSlash(R.W().DirTree->SelectedFolder()) != WithSlash(CurrentFolder) && FolderExistsQuiet(CurrentFolder))
    R.Nav().DirTreeSynchronizeTimerTimer();
  R.Form().ReloadShownImage(false, false);
  R.Editing().HideImageControlPanel();
  // Changes are saved or dropped first; a cancelled or failed Save As keeps them and the show
  // does not start.
  if (R.App().Viewer().HasUnsavedChanges()) {
    if (!R.App().Viewer().SaveChangesPrompt())
      return;
    // Reached only once the changes are settled, so the undo steps are no longer needed.
    R.Editing().ClearUndoRedo();
  }
  // The options dialog; every close stores its values, only Play plays.
  R.App().Viewer().FlushDelayedImageUpdates(false);
  TSlideShowOptions Options(S, &R.App(), FOwner);
  Options.FormShow();
  R.App().ShowModalForm(&Options);
  Options.FormClose();
  R.App().LoadCursors();
  if (!Options.FPlayPressed)
    return;
  // Declared before the window, which keeps a plain pointer to it, so the link outlives the window
  // on every way out.
  TMainFrameSlideshowLink Link(R);
  auto Window = std::make_unique<TSlideShowWindow>(S, FOwner);
  Window->FMainFrame = &Link;
  Window->FSourceView = &Img;
  // The slider counts seconds and the delay is in milliseconds: 5 gives 5000. Without autoplay the
  // delay is 0.
  Window->FDelay = Options.AutoPlay->isChecked() ? Options.AutoSlide->value() * 1000 : 0;
  Window->FRandomOrder = Options.RandomPlay->isChecked();
  Window->FUseEffects = Options.UseEffects->isChecked();
  Window->FLoop = Options.UseRepeat->isChecked();
  Window->FAutoNextFolder = S.SS_AutoNextFolder;
  Window->Color = Options.ColorSelector->Color();
  // Needs both the program setting and the dialog's box; the link reports this value to the
  // window.
  FSlideshowTagging = S.EnableImageTagging && Options.ChkAllowTagging->isChecked();
  // The thumbnail thread waits while a show runs without tagging.
  FSlideshowRunning = true;
  FSlideshowActive = true;
  R.Editing().SetModalToolOpen(true);
  const bool OtherScreen = S.SlideshowOn2ndScreen && QGuiApplication::screens().size() >= 2;
  // Both states are remembered before anything is hidden, so that only what was visible is shown
  // again.
  const bool OwnerWasVisible = FOwner->isVisible();
  const bool InFullScreen = R.App().Viewer().IsFullScreen();
  if (OtherScreen && InFullScreen) {
    R.Full().SetFullScreenHidden(true); // still the layout while the show runs on the other screen
    R.Full().FullScreenWindow()->hide();
  }
  if (OtherScreen && OwnerWasVisible)
    FOwner->hide();
  // Holds back painting of the frame's view while the show moves it from file to file; the
  // matching unlock follows the zoom reset below.
  Img.LockUpdate();
  // An exception from the show is swallowed, so the unlock and the restoring steps below still
  // run.
  try {
    if (FSlideshowRunner)
      FSlideshowRunner(*Window);
    else
      R.App().ShowModalForm(Window.get());
  } catch (...) {
  }
  // The view paints its image afresh at its zoom.
  if (R.App().Viewer().IsBrowserView() && Img.Zoom() != 100) {
    // Going to 100 and back makes the zoom really change, since setting the same value might do
    // nothing. A view already at 100 skips this. The delayed filter is switched on for the two
    // changes and then put back as it was.
    const double Zoom = Img.Zoom();
    const bool Delayed = Img.DelayZoomFilter();
    Img.SetDelayZoomFilter(true);
    Img.SetZoom(100);
    Img.SetZoom(Zoom);
    Img.SetDelayZoomFilter(Delayed);
  }
  Img.UnlockUpdate();
  // The full-screen window is asked for again, as it may no longer exist after the show.
  if (OtherScreen && InFullScreen && R.Full().FullScreenWindow()) {
    R.Full().FullScreenWindow()->show();
    R.Full().SetFullScreenHidden(false);
    ForceForegroundWindow(R.Full().FullScreenWindow());
  }
  if (OtherScreen && OwnerWasVisible)
    FOwner->show();
  // The flags are cleared only after the windows are back, so the frame counts as being in a show
  // until then.
  FSlideshowActive = false;
  R.Editing().SetModalToolOpen(false);
  FSlideshowTagging = false;
  FSlideshowRunning = false;
  if (R.App().Viewer().IsBrowserView() && R.App().Viewer().PreviewIsMinimized())
    R.View().UnloadPreviewImage();
  R.Form().UpdateImageControlsEnabled();
  R.Form().FormWidget().unsetCursor();
  // The window is destroyed while the link it points to still exists, and the cursors are loaded
  // afterwards.
  Window.reset();
  R.App().LoadCursors();
}
