// Full screen: entering and leaving, giving the borrowed panels back, the image tool bar's mode,
// the edge panels' cursor, the window the viewer repaints, and the file given at start-up.

#include "viewer/FullScreenRoom.h"
#include "viewer/Viewer.h"
#include "viewer/InfoPanel.h"
#include "editing/Editing.h"
#include "browser/FolderNav.h"
#include "browser/FolderList.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QBoxLayout>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include "app/MainWin.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/ListInput.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"
#include "settings/ProgramSettings.h"
#include "browser/FolderListComboBox.h"
#include "controls/FileListView.h"
#include "controls/ShellFolderTree.h"
#include "platform/Graphics.h"
#include "platform/WindowUtils.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/Timer.h"
#include "viewer/FullScreenWindow.h"
#include "viewer/ViewerInput.h"

// Moves the viewer between the browser frame and a full-screen window that borrows the frame's own
// panels. ToggleFullScreen lends the panels and shows the window; on the way out
// RestoreAfterFullScreen puts the panels and the frame's settings back, and AfterFullScreen,
// hooked up as OnClosed, settles focus and visibility. The owner window's FBackToBrowser decides
// whether leaving ends in the browser or closes the program. The smoothing setting and the focused
// control are kept in members from entry to exit. The start-up openers feed the same path, or show
// the file in the frame.
TFullScreenRoom::TFullScreenRoom(TFrameRooms &Rooms) : R(Rooms) {}

// Defaulted here and not in the header, because deleting the unique_ptr's window needs the
// complete TFullScreenWindow and the header only declares that class.
TFullScreenRoom::~TFullScreenRoom() = default;

bool TFullScreenRoom::IsFullScreen() const {
  // A window that was made but closed again gives false, while one hidden on purpose still counts.
  // True implies the pointer is set, and callers dereference the window on the strength of that.
  return FFullScreenWindow && (FFullScreenWindow->isVisible() || FFullScreenHidden);
}

TFullScreenWindow &TFullScreenRoom::MakeFullScreenWindow() {
  if (!FFullScreenWindow) {
    FFullScreenWindow = std::make_unique<TFullScreenWindow>(R);
    // Set once per window, so a window that is closed and entered again still runs the after-close
    // step.
    FFullScreenWindow->OnClosed = [this] { AfterFullScreen(); };
    R.Editing().UpdateUndoRedoCommands();
  }
  return *FFullScreenWindow;
}

void TFullScreenRoom::FreeFullScreenWindow() {
  // The next MakeFullScreenWindow builds a new window. A leave request still queued by
  // LeaveWhenNoPictureLeft is dropped too, since the window is its context object.
  FFullScreenWindow.reset();
}

void TFullScreenRoom::ToggleFullScreen() {
  if (IsFullScreen()) {
    // Its close hands the panels back (FormCloseQuery), and may be refused.
    FFullScreenWindow->close();
    return;
  }
  TFullScreenWindow &FS = MakeFullScreenWindow();
  // The pointers are handed over at each entry, before the window is shown; the panels themselves
  // still belong to the frame.
  FS.FImagePanel = R.W().ImagePanel;
  FS.FImageControlPanel = R.W().ImageControlPanel;
  FS.FImageStatusBar = R.View().GetImageStatusBar();
  FS.FImageInfoPanel = R.Info().ImageInfoPanel();
  // A failure while preparing the magnifier or the picture is swallowed, so full screen is entered
  // all the same.
  try {
    // RestoreAfterFullScreen sets the size back to 100. A magnifier that is open now is closed and
    // not carried over.
    R.ViewInput().SetMagnifierSize(500);
    if (R.ViewInput().MagnifierShown())
      R.ViewInput().CloseMagnifier();
    // The rolled-up preview had released the image.
    if (!R.View().IsImageDecoded() && !R.App().Viewer().GetCurrentFile().isEmpty()) {
      R.View().GetCacheTimer()->SetInterval(100);
      R.View().GetCacheTimer()->SetEnabled(true);
      R.Form().ReloadShownImage(false, true);
    }
  } catch (...) {
  }
  R.ListInput().ResetMouseTracking();
  // AfterFullScreen writes this value back, so a change made to the setting meanwhile does not
  // outlast full screen unless KeepSmoothBeforeShown replaced the kept value.
  FSmoothBeforeShownKept = R.App().Settings().SmoothBeforeShown;
  QWidget *Focused = QApplication::focusWidget();
  // Only a control in the main window is remembered; focus in another window counts as none. The
  // member is a QPointer, so a control destroyed during full screen reads as null later.
  FFocusBeforeFullScreen = Focused && Focused->window() == R.App().OwnerWindow() ? Focused : nullptr;
  FS.ShowModal();
}

// When the modal show has returned: the browser again, or the end of the program.
void TFullScreenRoom::AfterFullScreen() {
  TProgramSettings &S = R.App().Settings();
  // Done outside the try block, so the setting comes back even when a later step throws.
  S.SmoothBeforeShown = FSmoothBeforeShownKept;
  R.ListInput().ResetMouseTracking();
  try {
    if (!R.App().OwnerWindow()->FBackToBrowser)
      R.App().OwnerWindow()->hide();
    // The counterpart of the reload in ToggleFullScreen: with the preview rolled up again the
    // browser has no use for the image.
    if (R.App().Viewer().IsBrowserView() && R.App().Viewer().PreviewIsMinimized())
      R.View().UnloadPreviewImage();
    R.Form().UpdateImageControlsEnabled();
    if (R.App().OwnerWindow()->FBackToBrowser && !R.App().OwnerWindow()->isVisible()) {
      R.App().OwnerWindow()->show();
      R.List().ScrollFocusedIntoView();
    }
    // The list's message came back as it was when full screen began: it says what the list
    // holds now.
    if (R.App().OwnerWindow()->FBackToBrowser)
      R.List().ShowNoItemsMessage(R.W().ListView->Count() == 0 && !R.Nav().VirtualFolder());
    // The keyboard goes back where full screen was entered: the borrowed view lost it on the way.
    if (R.App().OwnerWindow()->FBackToBrowser && R.App().OwnerWindow()->isVisible()) {
      QWidget *Back = FFocusBeforeFullScreen;
      // The remembered control wins if it still exists and is visible, then the image view if that
      // is visible. With neither, the focus is left alone.
      if (!Back || !Back->isVisible())
        Back = R.W().Img.isVisible() ? static_cast<QWidget *>(&R.W().Img) : nullptr;
      R.App().OwnerWindow()->activateWindow();
      if (Back)
        SafeSetFocus(Back);
    }
    FFocusBeforeFullScreen = nullptr;
    R.App().LoadCursors();
    // Queued: the close frees the full-screen window, whose close handler may still run.
    if (!R.App().OwnerWindow()->FBackToBrowser)
      QMetaObject::invokeMethod(R.App().OwnerWindow(), &QWidget::close, Qt::QueuedConnection);
  } catch (...) {
  }
}

void TFullScreenRoom::LeaveWhenNoPictureLeft() {
  // Tested here and again in the queued call, because by then the window may have closed or the
  // list may hold files again.
  if (!FFullScreenWindow || !FFullScreenWindow->isVisible() || R.List().GetFileCount() > 0)
    return;
  // A zero delay runs the call once control is back in the event loop, after the caller has
  // finished. With the window as context, Qt drops the call if the window is destroyed first.
  QTimer::singleShot(0, FFullScreenWindow.get(), [this] {
    if (!FFullScreenWindow || !FFullScreenWindow->isVisible() || R.List().GetFileCount() > 0)
      return;
    // As the close button: back to the browser also when full screen was the program's start.
    if (TMainWin *Main = R.App().OwnerWindow())
      Main->FBackToBrowser = true;
    FFullScreenWindow->close();
  });
}

void TFullScreenRoom::RestoreAfterFullScreen() {
  TProgramSettings &S = R.App().Settings();
  TFullScreenWindow *FS = FFullScreenWindow.get();
  // The full-screen window is still shown: the layout coming back is the tree button's.
  const bool BrowserLayout = R.W().BntTree->isChecked();
  // Each stage has its own try block, so a failure in one does not stop the later ones from
  // handing their panels back. Direction 1 copies from the strip to the browser list.
  try {
    ExchangeListWithFullScreen(1);
  } catch (...) {
  }
  try {
    R.ViewInput().LinkNavigator(false);
    R.W().Img.SetBackground(S.NormalBKColor);
    QPalette Pal = R.W().ImagePanel->palette();
    Pal.setColor(QPalette::Window, ToQColor(S.NormalBKColor));
    R.W().ImagePanel->setPalette(Pal);
  } catch (...) {
  }
  try {
    // Moves the panel's left edge to 350 pixels left of its parent's and keeps its height on the
    // screen.
    R.Info().ImageInfoPanel()->move(-350, R.Info().ImageInfoPanel()->y());
    if (FS)
      FS->GiveBackAll();
    // The preview goes back to the second monitor when the browser takes over again.
    if (SecondMonitorPreviewWanted() && BrowserLayout && R.App().OwnerWindow()->FBackToBrowser)
      SetPreviewOnSecondMonitor(true);
    // The information panel's home is the properties window, if there is one. Qt hides a widget
    // when its parent changes, hence the show() below; the Exif grid is filled only if that window
    // can be seen.
    if (R.Info().PropertiesWindow()) {
      R.Info().ImageInfoPanel()->setParent(R.Info().PropertiesWindow());
      if (R.Info().PropertiesWindow()->layout())
        R.Info().PropertiesWindow()->layout()->addWidget(R.Info().ImageInfoPanel());
      R.Info().ImageInfoPanel()->show();
      if (R.Info().PropertiesWindow()->isVisible())
        R.Info().FillExifGrid();
    }
  } catch (...) {
  }
  try {
    R.W().Img.SetScrollBars(ivsbNone);
    R.ViewInput().CloseMagnifier();
    R.ViewInput().SetMagnifierSize(100);
    R.App().OwnerWindow()->HideBusyCursor();
    SetViewerToolbarMode(false);
    // An action that is not found under its name is skipped.
    for (const char *Name : {"FullScreen1", "FullScreenMenu1"})
      if (auto *A = R.App().OwnerWindow()->findChild<QAction *>(QLatin1String(Name)))
        A->setIcon(QIcon());
  } catch (...) {
  }
  try {
    if (!R.ViewInput().MagnifierSourceValid())
      R.ViewInput().InvalidateMagnifierSource();
    // The browser layout fits the picture and has no scroll bars. The viewer layout has both bars
    // and follows BestFitWhenOpen: 0 gives a zoom of 100, any other value the fit.
    if (BrowserLayout) {
      R.App().Viewer().ZoomBestFit();
      R.W().Img.SetScrollBars(ivsbNone);
    } else {
      R.W().Img.SetScrollBars(ivsbBoth);
      if (S.BestFitWhenOpen != 0)
        R.App().Viewer().ZoomBestFit();
      else
        R.View().ZoomTo(100, false);
    }
    // The tree is synchronized only if it is in view and stands on another folder. The existence
    // test keeps a folder that is not on disk from starting the timer.
    if (R.App().OwnerWindow()->FBackToBrowser && BrowserLayout && R.W().DirTree->SelectedFolder() != R.Nav().CurrentFolder() &&
        QFileInfo::exists(R.Nav().CurrentFolder())) {
      R.W().DirTreeSynchronizeTimer->SetInterval(100);
      R.W().DirTreeSynchronizeTimer->SetEnabled(true);
    }
    // The width ends where it began, for instance 200 to 201 to 200; the two steps make the
    // control go through its resize handling.
    R.W().HistroyList->resize(R.W().HistroyList->width() + 1, R.W().HistroyList->height());
    R.W().HistroyList->resize(R.W().HistroyList->width() - 1, R.W().HistroyList->height());
  } catch (...) {
  }
}

void TFullScreenRoom::HideCursorInFullScreen() {
  TFullScreenWindow *FS = FFullScreenWindow.get();
  // The order matters: IsFullScreen must have proved the window exists before FS is dereferenced.
  if (!R.App().Settings().AutoHideMouseCursorInFullScreen || !IsFullScreen() || !FS->isActiveWindow())
    return;
  // A drag, a pressed button, a selection or a held modifier key means the mouse is in use.
  // queryKeyboardModifiers asks for the keys' present state, not the state at the last event.
  if (R.ListInput().DragOriginIndex() >= 0 || R.ViewInput().ViewMouseDown() || R.W().Img.Selected() ||
      QGuiApplication::queryKeyboardModifiers() != Qt::NoModifier)
    return;
  // One edge panel being out is enough to keep the cursor, since the user needs it there.
  if (FS->ThumbnailPanelShown() || FS->ControlPanelOut() || R.Info().InfoPanelSlidIn() || FS->FunctionBarShown())
    return;
  R.ViewInput().HideViewCursor();
}

void TFullScreenRoom::SetViewerToolbarMode(bool FullScreen) {
  R.W().BntImageExit->setVisible(FullScreen);
  R.W().BntTree->setVisible(!FullScreen);
  R.W().BntFullScreen2->setVisible(!FullScreen);
  // 30 high in full screen; the frame's own layout keeps its taller bar.
  R.W().ImageControlPanel->setFixedHeight(FullScreen ? 30 : 34);
  // Over the picture the bar draws its own face.
  R.W().ImageControlPanel->setAutoFillBackground(FullScreen);
  // While the preview is on the second monitor the panel's bevel is left untouched.
  if (auto *Frame = qobject_cast<QFrame *>(R.W().ImagePanel); Frame && !FPreviewOnSecondMonitor)
    Frame->setFrameShadow(FullScreen ? QFrame::Plain : QFrame::Sunken);
}

void TFullScreenRoom::ShowImageControlPanel() {
  TFullScreenWindow *FS = FFullScreenWindow.get();
  if (!IsFullScreen() || !FS->FImageControlPanel || FS->ControlPanelOut())
    return;
  // Sets the bar on the panel's bottom edge: a panel 1080 high and a bar 30 high give y = 1050. It
  // must then be raised, or the picture could cover it.
  R.W().ImageControlPanel->move(0, R.W().ImagePanel->height() - R.W().ImageControlPanel->height());
  R.W().ImageControlPanel->raise();
  R.W().ImageControlPanel->update();
  FS->PlaceNavigatorPanel(true);
}

void TFullScreenRoom::RepaintHostWindow() {
  // repaint() paints at once instead of queueing an update for the event loop.
  if (IsFullScreen())
    FFullScreenWindow->repaint();
  else
    R.App().OwnerWindow()->repaint();
}

// ---- The file given at start-up in the full-screen and windowed launch modes, and the edge
// panels of full screen on a "-TW=" rectangle.

void TFullScreenRoom::OpenStartFileFullScreen(const QString &FileName) {
  const QString Folder = AddTrailingBackslash(QFileInfo(FileName).path());
  if (!FolderExistsQuiet(Folder))
    return;
  // Set before any folder is filled, so that the fill can find the file to focus. A missing folder
  // has already ended the call, with nothing shown.
  R.List().SetFocusFileAfterFill(FileName);
  R.List().RequestFocusScroll();
  // The picture is shown straight from its path, without waiting for the folder's list.
  R.App().Viewer().ShowImageFile(FileName, 0, 0, 0, 0, 0, true, QString(), 0, 0, true, true, false, true);
  R.View().SetStartFileUnmatched(true); // until the folder's list holds it
  if (IsFullScreen()) {
    if (FFullScreenWindow)
      FFullScreenWindow->BringToFront();
    // If the folder is already current it is not opened again. Otherwise the focus file is named
    // once more just before the fill that uses it.
    if (!IsSameFolder(Folder, R.Nav().CurrentFolder())) {
      R.List().SetFocusFileAfterFill(FileName);
      R.Nav().OpenFolderKeepTree(Folder);
    }
    return;
  }
  // The full-screen window opens the folder when it is shown.
  R.App().OwnerWindow()->FStartFileForBrowser = FileName;
  // Full screen is entered from the timer, after this call has returned to the event loop.
  R.W().GoFullScreenTimer->SetInterval(5);
  R.W().GoFullScreenTimer->SetEnabled(true);
}

void TFullScreenRoom::OpenStartFileWindowed(const QString &FileName) {
  // A checked button stands for the browser layout, so the click handler runs only when there is a
  // tree to put away.
  if (R.W().BntTree->isChecked())
    R.Form().BntTreeClick(R.W().BntTree);
  // Paints the frame now, before the history, the picture and the folder are loaded.
  R.Form().FormWidget().repaint();
  R.W().HistroyList->LoadItemsFromFile(R.App().OwnerWindow()->ConfigFolder() + QStringLiteral("HisFolderList.db"));
  const QString Folder = AddTrailingBackslash(QFileInfo(FileName).path());
  if (FolderExistsQuiet(Folder)) {
    R.List().SetFocusFileAfterFill(FileName);
    R.List().RequestFocusScroll();
    R.App().Viewer().ShowImageFile(FileName, 0, 0, 0, 0, 0, true, QString(), 0, 0, true, true, false, true);
    R.View().SetStartFileUnmatched(true);
    // Opening the folder ends the unmatched state, and the caption is then rebuilt. If the folder
    // was already current, the mark set above stays.
    if (!IsSameFolder(Folder, R.Nav().CurrentFolder())) {
      R.W().DirTree->RootAtDesktopUnlessHeld(Folder);
      R.Nav().OpenFolderKeepTree(Folder);
      R.View().SetStartFileUnmatched(false);
      R.App().Viewer().UpdateImageCaption();
    }
  }
  // Reached for a missing folder too, so the window still comes up. In full screen the main window
  // must not be brought in front.
  if (!IsFullScreen())
    R.App().OwnerWindow()->ActivateMainWindow();
  if (R.W().Img.isVisible())
    SafeSetFocus(&R.W().Img);
}

void TFullScreenRoom::HideFullScreenPanelsOutsideRect() {
  TFullScreenWindow *FS = FFullScreenWindow.get();
  // A rectangle narrower than 30 counts as none: width 0 returns, 800 goes on. Window geometry and
  // cursor position are both in global coordinates, so they compare directly.
  if (!IsFullScreen() || R.App().OwnerWindow()->FScreenRect.width() < 30 || FS->geometry().contains(QCursor::pos()))
    return;
  try {
    FS->HideThumbnailPanel();
    if (FS->ControlPanelOut())
      R.Editing().HideImageControlPanel();
    if (R.Info().InfoPanelSlidIn())
      R.Info().ShowInfoPanelInFullScreen(false);
    if (FS->FunctionBarShown())
      FS->HideFunctionBar();
  } catch (...) {
  }
}
