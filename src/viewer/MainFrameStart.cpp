// The file given at start-up in the full-screen and windowed launch modes, making sure the
// preview shows the current file, and the viewer's shutdown.

#include "browser/FolderList.h"
#include "browser/MainFrame.h"
#include "viewer/Viewer.h"
#include "browser/FolderNav.h"
#include "browser/ListInput.h"
#include "editing/Editing.h"
#include "viewer/FullScreenWindow.h"

#include <QCursor>
#include <QFileInfo>
#include <QToolButton>

#include "app/MainWin.h"
#include "browser/FolderListComboBox.h"
#include "browser/PreviewSwitch.h"
#include "controls/HistogramBox.h"
#include "controls/ShellFolderTree.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgProc.h"
#include "platform/WindowUtils.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/Stream.h"
#include "platform/base/Timer.h"
#include "viewer/InfoPanel.h"

void TMainFrame::OpenStartFileFullScreen(const QString &FileName) {
  const QString Folder = AddTrailingBackslash(QFileInfo(FileName).path());
  if (!FolderExistsQuiet(Folder))
    return;
  FRooms.List().SetFocusFileAfterFill(FileName);
  FRooms.List().RequestFocusScroll();
  ShowImageFile(FileName, 0, 0, 0, 0, 0, true, QString(), 0, 0, true, true, false, true);
  FRooms.View().SetStartFileUnmatched(true); // until the folder's list holds it
  if (IsFullScreen()) {
    if (FFullScreenWindow)
      FFullScreenWindow->BringToFront();
    if (!IsSameFolder(Folder, Rooms().Nav().CurrentFolder())) {
      FRooms.List().SetFocusFileAfterFill(FileName);
      Rooms().Nav().OpenFolderKeepTree(Folder);
    }
    return;
  }
  // The full-screen window opens the folder when it is shown.
  FOwner->FStartFileForBrowser = FileName;
  GoFullScreenTimer->SetInterval(5);
  GoFullScreenTimer->SetEnabled(true);
}

void TMainFrame::OpenStartFileWindowed(const QString &FileName) {
  if (BntTree->isChecked())
    BntTreeClick(BntTree);
  repaint();
  HistroyList->LoadItemsFromFile(FOwner->ConfigFolder() + QStringLiteral("HisFolderList.db"));
  const QString Folder = AddTrailingBackslash(QFileInfo(FileName).path());
  if (FolderExistsQuiet(Folder)) {
    FRooms.List().SetFocusFileAfterFill(FileName);
    FRooms.List().RequestFocusScroll();
    ShowImageFile(FileName, 0, 0, 0, 0, 0, true, QString(), 0, 0, true, true, false, true);
    FRooms.View().SetStartFileUnmatched(true);
    if (!IsSameFolder(Folder, Rooms().Nav().CurrentFolder())) {
      DirTree->RootAtDesktopUnlessHeld(Folder);
      Rooms().Nav().OpenFolderKeepTree(Folder);
      FRooms.View().SetStartFileUnmatched(false);
      UpdateImageCaption();
    }
  }
  if (!IsFullScreen())
    FOwner->ActivateMainWindow();
  if (Img.isVisible())
    SafeSetFocus(&Img);
}

void TMainFrame::HideFullScreenPanelsOutsideRect() {
  TFullScreenWindow *FS = FFullScreenWindow.get();
  if (!IsFullScreen() || FOwner->FScreenRect.width() < 30 || FS->geometry().contains(QCursor::pos()))
    return;
  try {
    FS->HideThumbnailPanel();
    if (FS->ControlPanelOut())
      FRooms.Editing().HideImageControlPanel();
    if (FRooms.Info().InfoPanelSlidIn())
      FRooms.Info().ShowInfoPanelInFullScreen(false);
    if (FS->FunctionBarShown())
      FS->HideFunctionBar();
  } catch (...) {
  }
}

void TMainFrame::EnsurePreviewShown(bool Refresh) {
  if (IsBrowserView() && PreviewIsMinimized() && !GetCurrentFile().isEmpty() && FileExistsNotDir(GetCurrentFile()))
    PreviewSwitch->SetRolled(true);
  FinishPendingLoad(Refresh);
}

void TMainFrame::FinishPendingLoad(bool AlsoFlush) {
  if (TTimer *DrawImageTimer = FRooms.View().GetDrawImageTimer(); DrawImageTimer->Enabled()) {
    Rooms().ListInput().SetListMouseDown(false);
    DrawImageTimer->SetEnabled(false);
    FRooms.View().DrawImageTimerTimer(DrawImageTimer);
  }
  // A command about to change, save or hand on the image works on the full-quality one: a
  // second stage swapped in later would drop its work.
  if (AlsoFlush)
    FlushDelayedImageUpdates(true);
}

void TMainFrame::ShutDownViewer() {
  if (UpdateEXIFTableTimer)
    UpdateEXIFTableTimer->SetEnabled(false);
  FRooms.View().ShutDown();
  if (FRooms.Info().HistogramBox())
    FRooms.Info().HistogramBox()->SetAttachedImageProc(nullptr);
  Img.SetNavigator(nullptr);
  // Widgets destroyed after the frame's own members must not reach its handlers.
  delete ViewerInputFilter;
  if (CtrlUpInSelectModeTimer)
    CtrlUpInSelectModeTimer->SetEnabled(false);
  for (TImgView *V : {&Img, &NavImg}) {
    V->OnMouseEnter = V->OnMouseLeave = nullptr;
    V->OnMouseMove = nullptr;
    V->OnKeyUp = V->OnKeyDown = nullptr;
  }
}
