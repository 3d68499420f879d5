// The frame's viewer routines beside full screen: the command state of the image tool bar, the
// pending load a command finishes first, the viewer's shutdown, and the end of a pending list drag.

#include "browser/MainFrame.h"

#include <QAction>
#include <QMenuBar>
#include <QTableWidget>

#include "app/CommandRules.h"
#include "app/MainWin.h"
#include "browser/PreviewSwitch.h"
#include "controls/HistogramBox.h"
#include "imagecore/ImgIO.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/Timer.h"
#include "viewer/ViewerInput.h"

void TMainFrame::UpdateImageControlsEnabled() {
  const TCommandState State = CommandStateOf(*this, false);
  ApplyCommandRules(TCommandPlace::ViewerToolbar, ImageControlPanel, State);
  ApplyCommandRules(TCommandPlace::ViewerToolbar, Grid, State);
  if (FOwner->SaveAs1) {
    ApplyCommandRules(TCommandPlace::MainMenu, FOwner->SaveAs1, State);
    // menuWidget(): menuBar() would replace the window's own menu bar with a new one.
    if (FOwner->menuWidget())
      FOwner->menuWidget()->update();
  }
}

void TMainFrame::ResetMouseTracking() {
  FDragOriginIndex = -1;
  FDropIndex = -1;
  FDragAnchor = QPoint(-1, -1);
}

void TMainFrame::EnsurePreviewShown(bool Refresh) {
  if (IsBrowserView() && PreviewIsMinimized() && !CurrentFile.isEmpty() && FileExistsNotDir(CurrentFile))
    PreviewSwitch->SetRolled(true);
  FinishPendingLoad(Refresh);
}

void TMainFrame::FinishPendingLoad(bool AlsoFlush) {
  if (DrawImageTimer->Enabled()) {
    FListMouseDown = false;
    DrawImageTimer->SetEnabled(false);
    DrawImageTimerTimer(DrawImageTimer);
  }
  // A command about to change, save or hand on the image works on the full-quality one: a
  // second stage swapped in later would drop its work.
  if (AlsoFlush)
    FlushDelayedImageUpdates(true);
}

void TMainFrame::ShutDownViewer() {
  for (TTimer *T : {DrawImageTimer, CacheTimer, JPEGLoadTimer, UpdateImageTimer, UpdateEXIFTableTimer})
    if (T)
      T->SetEnabled(false);
  if (ImgCacheNext)
    ImgCacheNext->WaitThreads(true);
  if (ImgCache2)
    ImgCache2->WaitThreads(true);
  if (HistogramBox)
    HistogramBox->SetAttachedImageProc(nullptr);
  Img.SetNavigator(nullptr);
  if (FViewInput)
    FViewInput->ReleaseInput();
  for (TImgView *V : {&Img, &NavImg}) {
    V->OnMouseEnter = V->OnMouseLeave = nullptr;
    V->OnMouseMove = nullptr;
    V->OnKeyUp = V->OnKeyDown = nullptr;
  }
}
