// The viewer's tool-bar buttons previous, next and close, the two full-screen items of its
// context menu, the GIF picture's double-click and the delayed entry into full screen.

#include "editing/Editing.h"
#include "viewer/FullScreenRoom.h"
#include "viewer/ViewerInput.h"

#include "app/AppServices.h"
#include "app/MainWin.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"
#include "viewer/Viewer.h"
#include "settings/ProgramSettings.h"
#include "platform/base/Timer.h"

void TEditing::BntPlayPrevClick() {
  try {
    R.ViewInput().ShowPreviousPageOrImage();
  } catch (...) {
  }
}

void TEditing::BntPlayNextClick() {
  try {
    R.ViewInput().ShowNextPageOrImage();
  } catch (...) {
  }
}

// The program was started into full screen when the main window is hidden: closing then
// returns to the browser rather than ending the program.
void TEditing::BntImageExitClick() {
  try {
    TMainWin *Owner = R.App().OwnerWindow();
    if (!Owner->isVisible())
      Owner->FBackToBrowser = true;
    if (R.App().Viewer().IsFullScreen())
      R.Full().ToggleFullScreen();
  } catch (...) {
  }
}

void TEditing::FullScreenMenu1Click() {
  try {
    TMainWin *Owner = R.App().OwnerWindow();
    if (!Owner->isVisible() && !R.App().Settings().AlwaysBackToBrowser)
      Owner->FBackToBrowser = false;
    R.Full().ToggleFullScreen();
  } catch (...) {
  }
}

void TEditing::FullScreenMenu2Click() {
  try {
    R.Full().ToggleFullScreen();
  } catch (...) {
  }
}

void TEditing::GifPicDblClick() {
  R.ViewInput().ImgDblClick();
}

void TEditing::GoFullScreenTimerTimer() {
  if (!R.Form().MainWinReady())
    return;
  TTimer *GoFullScreenTimer = R.W().GoFullScreenTimer;
  GoFullScreenTimer->SetEnabled(false);
  // A double-click that lands while a modal window runs, or a second tick, does nothing.
  if (R.Form().ModalShown() || GoFullScreenTimer->Tag() == 1)
    return;
  GoFullScreenTimer->SetTag(1);
  try {
    R.Full().ToggleFullScreen();
  } catch (...) {
  }
  GoFullScreenTimer->SetTag(0);
}
