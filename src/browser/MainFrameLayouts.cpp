// The browser and windowed-viewer layouts, the preview's roll, and the viewer tool bar's fitting.

#include "MainFrame.h"
#include "browser/ListInput.h"
#include "viewer/Viewer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSplitter>
#include <QToolButton>

#include "browser/FolderList.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "imagecore/ImgIO.h"
#include "imagecore/IOParamsVals.h"
#include "browser/PreviewSwitch.h"
#include "controls/FileListModel.h"
#include "controls/ShellFolderTree.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/Timer.h"
#include "viewer/ViewerInput.h"
#include "viewer/FullScreenRoom.h"
#include "browser/FolderNav.h"
#include "browser/ToolLaunchers.h"
#include "viewer/InfoPanel.h"

namespace {

// SmoothBeforeShown off for the scope when SmoothView2 is on; restored on every way out.
class TSmoothHold {
public:
  // FKept is read before the setting is changed. With SmoothView2 off nothing changes, and the
  // destructor writes the same value back.
  explicit TSmoothHold(TProgramSettings &S) : FSettings(S), FKept(S.SmoothBeforeShown) {
    if (S.SmoothView2)
      S.SmoothBeforeShown = false;
  }
  ~TSmoothHold() { FSettings.SmoothBeforeShown = FKept; }
  TSmoothHold(const TSmoothHold &) = delete;
  TSmoothHold &operator=(const TSmoothHold &) = delete;

private:
  TProgramSettings &FSettings;
  bool FKept;
};

} // namespace

// The layout is held in BntTree's checked state: checked is the browser, unchecked the windowed
// viewer. Full screen is neither, whatever the button says.
bool TMainFrame::IsBrowserView() const {
  return !IsFullScreen() && BntTree->isChecked();
}

bool TMainFrame::IsWindowedViewer() const {
  return !IsFullScreen() && !BntTree->isChecked();
}

// Rolled() is true while the preview is open, hence the negation. During a layout switch the
// answer is false, so a preview that was rolled up does not count as minimized while its image is
// being brought back.
bool TMainFrame::PreviewIsMinimized() const {
  // Only the browser layout has a preview to roll up: full screen and a slideshow show the image.
  return IsBrowserView() && !PreviewSwitch->Rolled() && !FLayoutSwitching && !FRooms.Tools().SlideshowActive();
}

// Toggles between the two layouts; the checked state on entry is the layout being left. Each
// branch flips BntTree only just before its zoom, because the zoom goes by the layout that
// IsBrowserView reports.
void TMainFrame::BntTreeClick(QObject *) {
  TProgramSettings &S = Settings();
  QAction *Menu = FOwner->ShowFolderBrowserMenu;
  try {
    if (BntTree->isChecked()) { // browser -> windowed viewer
      FLayoutSwitching = true;
      FOpenedFromBrowser = true; // Escape returns to the browser
      Img.LockUpdate();
      // A rolled-up preview has had its image unloaded, so it is fetched again here. If the image
      // is still decoded the call returns at once.
      ReloadShownImage(false, true);
      // Both sizes are read while the panels are still laid out; the way back to the browser
      // restores them.
      FSavedLeftPanelWidth = LeftPanel->width();
      FSavedPreviewHeight = ImageMainPanel->height();
      setUpdatesEnabled(false);
      ShellPanel->hide();
      DirTree->hide();
      PreviewSwitch->hide();
      // Brings a preview shown on the second monitor home before its panel is shown here.
      Rooms().Full().TakePreviewBack();
      ImageMainPanel1->show();
      BntTree->setChecked(false); // the zoom below is the windowed viewer's
      ZoomForWindowedViewer();
      Img.SetScrollBars(ivsbBoth);
      setUpdatesEnabled(true);
      if (Menu)
        Menu->setText(Msg(50));
      BntTree->setToolTip(Msg(51));
      Img.UnlockUpdate();
      FLayoutSwitching = false;
    } else { // windowed viewer -> browser
      // No smoothing pass while the preview takes its fit; the setting comes back at the end.
      const TSmoothHold Smooth(S);
      setUpdatesEnabled(false);
      Img.LockUpdate();
      ShellPanel->show();
      DirTree->show();
      PreviewSwitch->show();
      ImageMainPanel1->setVisible(!S.PreviewMinimized);
      const int Total = VSpliter->width();
      // The tree gets its old width and the list the rest, never less than 1: a saved 300 out of
      // 1000 gives 300 and 700. A saved width of 0 leaves the splitter alone.
      if (FSavedLeftPanelWidth > 0)
        VSpliter->setSizes({FSavedLeftPanelWidth, std::max(Total - FSavedLeftPanelWidth, 1)});
      const int Height = HSpliter->height();
      if (S.PreviewMinimized)
        HSpliter->setSizes({Height, PreviewSwitch->sizeHint().height()});
      else if (FSavedPreviewHeight > 0)
        HSpliter->setSizes({std::max(Height - FSavedPreviewHeight, 1), FSavedPreviewHeight});
      // Without its handle a minimized preview cannot be dragged open past the switch.
      HSpliter->handle(1)->setVisible(!S.PreviewMinimized);
      if (Rooms().Full().SecondMonitorPreviewWanted())
        Rooms().Full().SetPreviewOnSecondMonitor(true);
      BntTree->setChecked(true); // the fit below is the preview's
      ZoomBestFit();
      Img.SetScrollBars(ivsbNone);
      FRooms.View().UpdateZoomText();
      Img.UnlockUpdate();
      setUpdatesEnabled(true);
      if (Menu)
        Menu->setText(Msg(52));
      BntTree->setToolTip(Msg(53));
      FRooms.List().ScrollFocusedIntoView();
      // The tree is moved by a timer 100 ms later, and only if it stands on another folder and the
      // current one still exists.
      if (DirTree->SelectedFolder() != Rooms().Nav().CurrentFolder() && FolderExistsQuiet(Rooms().Nav().CurrentFolder())) {
        DirTreeSynchronizeTimer->SetInterval(100);
        DirTreeSynchronizeTimer->SetEnabled(true);
      }
      ListView->ActiveView()->setFocus();
      if (!PreviewSwitch->Rolled())
        FRooms.View().UnloadPreviewImage();
    }
  } catch (...) {
    // An exception part way would otherwise leave the window without repaints and
    // PreviewIsMinimized false from then on.
    setUpdatesEnabled(true);
    FLayoutSwitching = false;
  }
  UpdateImageControlsEnabled();
  FListInput->ResetMouseTracking();
  if (Img.isVisible() && !BntTree->isChecked())
    Img.setFocus();
}

// Modes 1 and 2 can show a reduced image first and fit it. The other modes complete the delayed
// updates before zooming: mode 0 goes to original size, the rest to best fit.
void TMainFrame::ZoomForWindowedViewer() {
  TProgramSettings &S = Settings();
  const int Mode = S.BestFitWhenOpen;
  if (Mode != 1 && Mode != 2) {
    FlushDelayedImageUpdates(true);
    if (Mode != 0)
      ZoomBestFit();
    else
      ZoomToOriginalSize(S.ResetImagePosition);
    return;
  }
  // A reduced first stage whose full image the monitor shows whole is completed at once.
  const bool Pending = FRooms.View().GetJPEGLoadTimer()->Enabled() || FRooms.View().GetUpdateImageTimer()->Enabled();
  if (S.SmoothView2 && GetReducedFromWidth() > 0 && Pending &&
      (Img.IO()->IOParams()->FILETYPE == ioJPEG || FRooms.View().HasRawPreview())) {
    int W = GetReducedFromWidth(), H = GetReducedFromHeight();
    const QSize Monitor = MonitorSize();
    // Compares as if the image were turned to the monitor's orientation. On a 1920x1080 monitor a
    // 900x1600 image is taken as 1600x900, which fits, so the full image is completed now.
    if ((Monitor.width() > Monitor.height() && H > W) || (Monitor.height() > Monitor.width() && W > H))
      std::swap(W, H);
    if (W < Monitor.width() && H < Monitor.height())
      FlushDelayedImageUpdates(true);
  }
  // A reduced first stage fits the view whatever its size (mode 2) until its full image comes.
  const bool Reduced = GetReducedFromWidth() > 0 && Mode == 1;
  if (Reduced)
    S.BestFitWhenOpen = 2;
  // The fit takes its mode from the setting, which is why mode 2 is written there just for this
  // call and 1 put back after it.
  ZoomBestFit();
  if (Reduced)
    S.BestFitWhenOpen = 1;
}

// Acts on the state before the change: Rolled() true opens the preview, false rolls it up. A Tag
// of 1 on the switch turns the handler off.
void TMainFrame::PreviewSwitchChangeRollState() {
  if (PreviewSwitch->Tag == 1)
    return;
  TProgramSettings &S = Settings();
  const int Height = HSpliter->height();
  if (PreviewSwitch->Rolled()) {
    S.PreviewMinimized = false;
    if (Rooms().Full().SecondMonitorPreviewWanted())
      Rooms().Full().SetPreviewOnSecondMonitor(true);
    HSpliter->handle(1)->show();
    ImageMainPanel1->show();
    ReloadShownImage(false, false);
    // Keeps 60 pixels for the list and at least 5 for the preview. In a height of 800 a stored 900
    // becomes 740, giving sizes 60 and 740; a stored 200 gives 600 and 200.
    const int Preview = std::min(std::max(S.ImageMainPanelH, 5), std::max(Height - 60, 5));
    HSpliter->setSizes({std::max(Height - Preview, 1), Preview});
  } else {
    // Stored before anything is hidden, as the panel height is what the next opening restores.
    S.LeftPanelW = LeftPanel->width();
    S.ImageMainPanelH = ImageMainPanel->height();
    HSpliter->handle(1)->hide();
    ImageMainPanel1->hide();
    HSpliter->setSizes({Height, PreviewSwitch->sizeHint().height()});
    S.PreviewMinimized = true;
    FRooms.View().UnloadPreviewImage();
    Rooms().Full().TakePreviewBack();
    if (FRooms.Info().PropertiesWindow() && FRooms.Info().PropertiesWindow()->isVisible())
      FRooms.Info().PropertiesWindow()->close();
  }
  UpdateImageControlsEnabled();
  PreviewSwitch->update();
}

void TMainFrame::ImageControlPanelResize() {
  const int W = ImageControlPanel->width();
  const int Y = (ImageControlPanel->height() - 27) / 2;
  BntTree->move(W - 64, Y);
  BntFullScreen2->move(W - 34, Y);
  BntImageExit->move(W - 34, Y); // full screen's in the full-screen button's place
  // The buttons stand at fixed places from the left; those that would reach BntTree hide.
  int X = 4;
  // Puts a control at X, centred on a 27 pixel row, and moves X on by Width even if the control is
  // hidden, so the later ones keep their places. Margin is the room it needs before BntTree. In a
  // panel 600 wide BntTree stands at 536: Bnt90 at 503 ends at 528 and shows, while
  // BntCompareImage at 536 hides.
  const auto Place = [&](QWidget *C, int Width, int Margin, bool Rule) {
    C->move(X, Y + (27 - C->height()) / 2);
    if (Rule)
      C->setVisible(IsFullScreen() || X + Margin < BntTree->x());
    X += Width;
  };
  Place(BntDownload, 27, 0, false);
  Place(BntOpen, 27, 0, false);
  Place(BntSaveAs, 27, 0, false);
  Place(BntPlayPrev, 27, 0, false);
  Place(BntPlayNext, 27, 0, false);
  X += 6;
  Place(BntZoomIn, 27, 0, false);
  Place(BntZoomOut, 27, 0, false);
  Place(ZoomCombo, 66, 60, true);
  Place(chkSmooth, 72, 65, true);
  Place(Rooms().ViewInput().PanSelectList(), 52, 45, true);
  X += 6;
  for (QToolButton *B : {BntResize, BntCrop, BntTextBoard, Bnt_90, Bnt90})
    Place(B, 27, 25, true);
  X += 6;
  // Not done through Place, as this button gets no exception for full screen: it hides there too
  // when room is short.
  BntCompareImage->move(X, Y);
  BntCompareImage->setVisible(X + 25 < BntTree->x());
  X += 27;
  for (QToolButton *B : {BntSlideShow, BntScreen, BntEmail, BntImagePrint, BntSettings})
    Place(B, 27, 25, true);
}

// Does nothing if an image is already decoded or the current file is gone, so callers need not
// check first.
void TMainFrame::ReloadShownImage(bool ForceFull, bool LayoutChange) {
  if (FRooms.View().IsImageDecoded() || GetCurrentFile().isEmpty() || !FileExistsNotDir(GetCurrentFile()))
    return;
  const TMyMCThumbnail *R = ListView->Model()->Record(ListView->CurrentRow());
  // The record's size and type are passed on only if the current row still stands for the shown
  // file and has not been released. Otherwise, or with ForceFull, zeros go in their place.
  if (!ForceFull && R && !R->Released && R->FullPath() == GetCurrentFile())
    ShowImageFile(GetCurrentFile(), R->FileSize, R->ImageWidth, R->ImageHeight, 0, R->ImageType, false, QString(), 0,
                  0, false, false, false, LayoutChange);
  else
    ShowImageFile(GetCurrentFile(), 0, 0, 0, 0, 0, false, QString(), 0, 0, false, false, false, LayoutChange);
}
