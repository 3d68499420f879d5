// The viewer's tool-bar buttons previous, next and close, the two full-screen items of its
// context menu, the GIF picture's double-click and the delayed entry into full screen.

#include "browser/MainFrame.h"
#include "viewer/Viewer.h"

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "platform/base/Timer.h"

void TMainFrame::BntPlayPrevClick() {
  try {
    if (FRooms.View().IsMultiPageTiff())
      FRooms.View().ShowPreviousPage();
    else
      ShowPreviousImage(Settings().RepeatMode);
  } catch (...) {
  }
}

void TMainFrame::BntPlayNextClick() {
  try {
    if (FRooms.View().IsMultiPageTiff())
      FRooms.View().ShowNextPage();
    else
      ShowNextImage(Settings().RepeatMode);
  } catch (...) {
  }
}

// The program was started into full screen when the main window is hidden: closing then
// returns to the browser rather than ending the program.
void TMainFrame::BntImageExitClick() {
  try {
    if (!FOwner->isVisible())
      FOwner->FReturnFromFullScreen = true;
    if (IsFullScreen())
      ToggleFullScreen();
  } catch (...) {
  }
}

void TMainFrame::FullScreenMenu1Click() {
  try {
    if (!FOwner->isVisible() && !Settings().AlwaysBackToBrowser)
      FOwner->FReturnFromFullScreen = false;
    ToggleFullScreen();
  } catch (...) {
  }
}

void TMainFrame::FullScreenMenu2Click() {
  try {
    ToggleFullScreen();
  } catch (...) {
  }
}

void TMainFrame::GifPicDblClick() {
  ImgDblClick();
}

void TMainFrame::GoFullScreenTimerTimer() {
  if (!MainWinReady())
    return;
  GoFullScreenTimer->SetEnabled(false);
  // A double-click that lands while a modal window runs, or a second tick, does nothing.
  if (FModalShown || GoFullScreenTimer->Tag() == 1)
    return;
  GoFullScreenTimer->SetTag(1);
  try {
    ToggleFullScreen();
  } catch (...) {
  }
  GoFullScreenTimer->SetTag(0);
}
