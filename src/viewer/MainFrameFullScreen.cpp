// The frame's side of full screen: entering and leaving, giving the borrowed panels back, the
// image tool bar's mode and the enabled state of the image commands.

#include "browser/FolderList.h"
#include "browser/MainFrame.h"
#include "viewer/Viewer.h"
#include "browser/FolderNav.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>

#include "app/CommandRules.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "browser/FolderListComboBox.h"
#include "controls/FileListView.h"
#include "controls/ShellFolderTree.h"
#include "platform/Graphics.h"
#include "platform/base/Timer.h"
#include "viewer/FullScreenWindow.h"
#include "viewer/InfoPanel.h"

bool TMainFrame::IsFullScreen() const {
  return FFullScreenWindow && (FFullScreenWindow->isVisible() || FFullScreenHidden);
}

void TMainFrame::ToggleFullScreen() {
  if (IsFullScreen()) {
    // Its close hands the panels back (FormCloseQuery), and may be refused.
    FFullScreenWindow->close();
    return;
  }
  if (!FFullScreenWindow) {
    FFullScreenWindow = std::make_unique<TFullScreenWindow>(this);
    FFullScreenWindow->OnClosed = [this] { AfterFullScreen(); };
  }
  TFullScreenWindow &FS = *FFullScreenWindow;
  FS.FImagePanel = ImagePanel;
  FS.FImageControlPanel = ImageControlPanel;
  FS.FImageStatusBar = FRooms.View().GetImageStatusBar();
  FS.FImageInfoPanel = FRooms.Info().ImageInfoPanel();
  try {
    SetMagnifierSize(500);
    if (MagnifierShown())
      CloseMagnifier();
    // The rolled-up preview had released the image.
    if (!FRooms.View().IsImageDecoded() && !GetCurrentFile().isEmpty()) {
      FRooms.View().GetCacheTimer()->SetInterval(100);
      FRooms.View().GetCacheTimer()->SetEnabled(true);
      ReloadShownImage(false, true);
    }
  } catch (...) {
  }
  ResetMouseTracking();
  FSmoothBeforeShownKept = Settings().SmoothBeforeShown;
  FS.ShowModal();
}

// When the modal show has returned: the browser again, or the end of the program.
void TMainFrame::AfterFullScreen() {
  TProgramSettings &S = Settings();
  S.SmoothBeforeShown = FSmoothBeforeShownKept;
  ResetMouseTracking();
  try {
    if (!FOwner->FReturnFromFullScreen)
      FOwner->hide();
    if (IsBrowserView() && PreviewIsMinimized())
      FRooms.View().UnloadPreviewImage();
    UpdateImageControlsEnabled();
    if (FOwner->FReturnFromFullScreen && !FOwner->isVisible()) {
      FOwner->show();
      FRooms.List().ScrollFocusedIntoView();
    }
    LoadCursors();
    // Queued: the close frees the full-screen window, whose close handler may still run.
    if (!FOwner->FReturnFromFullScreen)
      QMetaObject::invokeMethod(FOwner, &QWidget::close, Qt::QueuedConnection);
  } catch (...) {
  }
}

void TMainFrame::RestoreAfterFullScreen() {
  TProgramSettings &S = Settings();
  TFullScreenWindow *FS = FFullScreenWindow.get();
  // The full-screen window is still shown: the layout coming back is the tree button's.
  const bool BrowserLayout = BntTree->isChecked();
  try {
    ExchangeListWithFullScreen(1);
  } catch (...) {
  }
  try {
    LinkNavigator(false);
    Img.SetBackground(S.NormalBKColor);
    QPalette Pal = ImagePanel->palette();
    Pal.setColor(QPalette::Window, ToQColor(S.NormalBKColor));
    ImagePanel->setPalette(Pal);
  } catch (...) {
  }
  try {
    FRooms.Info().ImageInfoPanel()->move(-350, FRooms.Info().ImageInfoPanel()->y());
    if (FS)
      FS->GiveBackAll();
    // The preview goes back to the second monitor when the browser takes over again.
    if (SecondMonitorPreviewWanted() && BrowserLayout && FOwner->FReturnFromFullScreen)
      SetPreviewOnSecondMonitor(true);
    if (FRooms.Info().PropertiesWindow()) {
      FRooms.Info().ImageInfoPanel()->setParent(FRooms.Info().PropertiesWindow());
      if (FRooms.Info().PropertiesWindow()->layout())
        FRooms.Info().PropertiesWindow()->layout()->addWidget(FRooms.Info().ImageInfoPanel());
      FRooms.Info().ImageInfoPanel()->show();
      if (FRooms.Info().PropertiesWindow()->isVisible())
        FRooms.Info().FillExifGrid();
    }
  } catch (...) {
  }
  try {
    Img.SetScrollBars(ivsbNone);
    CloseMagnifier();
    SetMagnifierSize(100);
    FOwner->HideBusyCursor();
    SetViewerToolbarMode(false);
    for (const char *Name : {"FullScreen1", "FullScreenMenu1"})
      if (auto *A = FOwner->findChild<QAction *>(QLatin1String(Name)))
        A->setIcon(QIcon());
  } catch (...) {
  }
  try {
    if (!MagnifierSourceValid)
      InvalidateMagnifierSource();
    if (BrowserLayout) {
      ZoomBestFit();
      Img.SetScrollBars(ivsbNone);
    } else {
      Img.SetScrollBars(ivsbBoth);
      if (S.BestFitWhenOpen != 0)
        ZoomBestFit();
      else
        FRooms.View().ZoomTo(100, false);
    }
    if (FOwner->FReturnFromFullScreen && BrowserLayout && DirTree->SelectedFolder() != Rooms().Nav().CurrentFolder() &&
        QFileInfo::exists(Rooms().Nav().CurrentFolder())) {
      DirTreeSynchronizeTimer->SetInterval(100);
      DirTreeSynchronizeTimer->SetEnabled(true);
    }
    HistroyList->resize(HistroyList->width() + 1, HistroyList->height());
    HistroyList->resize(HistroyList->width() - 1, HistroyList->height());
  } catch (...) {
  }
}

void TMainFrame::HideCursorInFullScreen() {
  TFullScreenWindow *FS = FFullScreenWindow.get();
  if (!Settings().AutoHideMouseCursorInFullScreen || !IsFullScreen() || !FS->isActiveWindow())
    return;
  if (FDragOriginIndex >= 0 || ViewMouseDown || Img.Selected() ||
      QGuiApplication::queryKeyboardModifiers() != Qt::NoModifier)
    return;
  if (FS->ThumbnailPanelShown() || FS->ControlPanelOut() || FRooms.Info().InfoPanelSlidIn() || FS->FunctionBarShown())
    return;
  Img.SetCursorNumber(-1);
  ViewMoveCount = 0;
  CursorIdleCount = 0;
}

void TMainFrame::SetViewerToolbarMode(bool FullScreen) {
  BntImageExit->setVisible(FullScreen);
  BntTree->setVisible(!FullScreen);
  BntFullScreen2->setVisible(!FullScreen);
  // 30 high in full screen; the frame's own layout keeps its taller bar.
  ImageControlPanel->setFixedHeight(FullScreen ? 30 : 34);
  // Over the picture the bar draws its own face.
  ImageControlPanel->setAutoFillBackground(FullScreen);
  if (auto *Frame = qobject_cast<QFrame *>(ImagePanel); Frame && !PreviewOnSecondMonitor)
    Frame->setFrameShadow(FullScreen ? QFrame::Plain : QFrame::Sunken);
}

void TMainFrame::UpdateImageControlsEnabled() {
  const TCommandState State = CommandStateOf(*this, false);
  ApplyCommandRules(TCommandPlace::ViewerToolbar, ImageControlPanel, State);
  ApplyCommandRules(TCommandPlace::ViewerToolbar, FRooms.Info().Grid(), State);
  if (FOwner->SaveAs1) {
    ApplyCommandRules(TCommandPlace::MainMenu, FOwner->SaveAs1, State);
    // menuWidget(): menuBar() would replace the window's own menu bar with a new one.
    if (FOwner->menuWidget())
      FOwner->menuWidget()->update();
  }
}

void TMainFrame::ShowImageControlPanel() {
  TFullScreenWindow *FS = FFullScreenWindow.get();
  if (!IsFullScreen() || !FS->FImageControlPanel || FS->ControlPanelOut())
    return;
  ImageControlPanel->move(0, ImagePanel->height() - ImageControlPanel->height());
  ImageControlPanel->raise();
  ImageControlPanel->update();
  FS->PlaceNavigatorPanel(true);
}
