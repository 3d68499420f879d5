// The frame's viewer routines beside full screen: the command state of the image tool bar, the
// pending load a command finishes first, the viewer's shutdown, and the end of a pending list drag.

#include "browser/FolderList.h"
#include "browser/CustomOrderRoom.h"
#include "browser/MainFrame.h"
#include "viewer/Viewer.h"
#include "browser/FolderNav.h"
#include "browser/ListInput.h"
#include "editing/Editing.h"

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
#include "viewer/InfoPanel.h"

void TMainFrame::UpdateImageControlsEnabled() {
  const TCommandState State = CommandStateOf(Rooms(), false);
  ApplyCommandRules(TCommandPlace::ViewerToolbar, ImageControlPanel, State);
  ApplyCommandRules(TCommandPlace::ViewerToolbar, FRooms.Info().Grid(), State);
  if (FOwner->SaveAs1) {
    ApplyCommandRules(TCommandPlace::MainMenu, FOwner->SaveAs1, State);
    for (const QString &Name : PictureCommands())
      ApplyCommandRules(TCommandPlace::MainMenu, FOwner->MenuItem(Name), State);
    // menuWidget(): menuBar() would replace the window's own menu bar with a new one.
    if (FOwner->menuWidget())
      FOwner->menuWidget()->update();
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
  if (FViewInput)
    FViewInput->ReleaseInput();
  for (TImgView *V : {&Img, &NavImg}) {
    V->OnMouseEnter = V->OnMouseLeave = nullptr;
    V->OnMouseMove = nullptr;
    V->OnKeyUp = V->OnKeyDown = nullptr;
  }
}
