// Busy state and the pause of background work around long operations: the three switches and
// the fixed pause and resume sequences.

#include "MainFrame.h"
#include "viewer/Viewer.h"
#include "browser/ThumbCacheLink.h"

#include <QAbstractItemView>
#include <QThread>

#include "browser/FolderList.h"
#include "app/MainWin.h"
#include "imagecore/ImgIO.h"
#include "platform/base/Timer.h"
#include "browser/FolderNav.h"
#include "browser/ListInput.h"
#include "viewer/FullPreviewOn2ndMonitor.h"
#include "viewer/FullScreenRoom.h"
#include "viewer/FullScreenStrip.h"
#include "viewer/FullScreenWindow.h"

// Holds the frame still around long operations and brings it back afterwards. Three switches do
// the work: the controls, the busy flag and the preload, the last kept both here and in the
// viewer. The pause and resume sequences throw them in a fixed order together with the folder
// monitor and the delayed image updates, and a resume ends by reading the folder again or marking
// that for later. Each pause needs its matching resume, or the panels stay disabled.
void TMainFrame::SetControlsEnabled(bool Enabled) {
  // Disabled panels lose the focus; it comes back where it was unless the list takes it.
  try {
    FControlsEnabled = Enabled;
    ControlsEnabled = Enabled;
    if (TFullScreenWindow *Full = FRooms.Full().FullScreenWindow(); Full && IsFullScreen()) {
      // Only the first disable records the focus. A second one before the enable would find it
      // already moved off the disabled panels.
      if (!Enabled && !FFocusBeforeHold && Full->focusWidget())
        FFocusBeforeHold = Full->focusWidget();
      for (QWidget *W : {Full->ShellPanel, Full->FolderTreePanel, ImagePanel})
        if (W)
          W->setEnabled(Enabled);
      // In full screen the list takes the focus only when the shell panel's top edge is at 0 or
      // lower; at y = -200, for instance, the remembered widget gets it.
      if (Enabled && Full->ShellPanel && Full->ShellPanel->y() >= 0 && Full->ListView)
        Full->ListView->ActiveView()->setFocus();
      else if (Enabled && FFocusBeforeHold && FFocusBeforeHold->isEnabled() && FFocusBeforeHold->isVisible())
        FFocusBeforeHold->setFocus();
      // Clearing it lets the next hold record its own widget.
      if (Enabled)
        FFocusBeforeHold = nullptr;
      return;
    }
    if (!Enabled && !FFocusBeforeHold && window()->focusWidget())
      FFocusBeforeHold = window()->focusWidget();
    for (QWidget *W : {ShellPanel, ImageControlPanel, LeftPanel, FOwner->MenuPanel})
      if (W)
        W->setEnabled(Enabled);
    if (QWidget *Preview = FRooms.Full().SecondMonitorPreview(); Preview && Preview->isVisible())
      Preview->setEnabled(Enabled);
    // The panels are enabled by now, which matters because a disabled widget cannot take the
    // focus.
    if (Enabled && !IsWindowedViewer() && ListView->isVisible())
      ListView->setFocus();
    else if (Enabled && FFocusBeforeHold && FFocusBeforeHold->isEnabled() && FFocusBeforeHold->isVisible())
      FFocusBeforeHold->setFocus();
    if (Enabled)
      FFocusBeforeHold = nullptr;
  } catch (...) {
  }
}

void TMainFrame::SetBusy(bool Busy) {
  FBusy = Busy;
}

void TMainFrame::SuspendPreload(bool Suspend) {
  FNoPreload = Suspend;
  FRooms.View().SuspendPreload(Suspend);
}

void TMainFrame::PauseBackgroundWork(bool StopMonitor) {
  if (StopMonitor)
    Rooms().Nav().StopFolderMonitor();
  SuspendPreload(true);
  PauseDelayedImageUpdates(true, 0);
  SetBusy(true);
  SetControlsEnabled(false);
}

// Lifts the switches before the folder is read again. ResumeDelay goes to the delayed image
// updates; the rest of the sequence does not wait for it.
void TMainFrame::ResumeBackgroundWork(bool RestartMonitor, int ResumeDelay) {
  SetControlsEnabled(true);
  SetBusy(false);
  SuspendPreload(false);
  if (RestartMonitor)
    Rooms().Nav().RestartFolderMonitor();
  PauseDelayedImageUpdates(false, ResumeDelay);
  // While the thumbnail thread is busy the folder is not refreshed here; the list is marked for a
  // quiet rescan instead.
  if (FRooms.ThumbLink().ThumbThreadBusy()) {
    FRooms.List().MarkQuietRescan();
    return;
  }
  FRooms.ThumbLink().WaitForThumbThread();
  RefreshCurrentFolder();
}

void TMainFrame::PauseForTreeDrop() {
  try {
    PauseBackgroundWork(true);
  } catch (...) {
  }
}

void TMainFrame::ResumeAfterTreeDrop() {
  try {
    // The value returned by the hold is handed back to ResumeDrawImage at the end, so the two
    // calls belong together.
    const int Interval = FRooms.View().HoldDrawImage();
    SetControlsEnabled(true);
    SetBusy(false);
    SuspendPreload(false);
    QThread::msleep(150); // the tree's nodes settle after the drop
    Rooms().Nav().RestartFolderMonitor();
    PauseDelayedImageUpdates(false, 0);
    if (FRooms.ThumbLink().ThumbThreadBusy()) {
      FRooms.List().MarkQuietRescan();
    } else {
      FRooms.ThumbLink().WaitForThumbThread();
      const int Before = ListView->Count();
      RefreshCurrentFolder();
      // Going from 12 items to 11 selects and scrolls to the focused row; an equal count leaves
      // selection and scroll position alone.
      if (ListView->Count() != Before) {
        FRooms.List().SelectFocusedIfNone();
        FRooms.List().ScrollFocusedIntoView();
      }
    }
    Rooms().ListInput().SetListMouseDown(false);
    FRooms.View().ResumeDrawImage(Interval);
  } catch (...) {
  }
}
