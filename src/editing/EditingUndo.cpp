// The viewer's undo and redo: the two commands, their enabled state, clearing, the unsaved-changes
// test with its question, the image-change hook and the size information; the room's making.

#include "editing/Editing.h"

#include <QAction>
#include <QWidget>

#include "app/AppServices.h"
#include "app/CommandRules.h"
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
#include "viewer/FullScreenWindow.h"
#include "viewer/ViewerDocument.h"
#include "settings/ProgramSettings.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "viewer/ViewerInput.h"
#include "viewer/FullScreenRoom.h"
#include "platform/base/Stream.h"
#include "viewer/InfoPanel.h"

namespace {

int64_t PixelCount(TImgView &View) {
  TPxBitmap *B = View.PxBitmap();
  return !B || B->IsEmpty() ? 0 : int64_t(B->GetWidth()) * B->GetHeight();
}

} // namespace

TEditing::TEditing(TFrameRooms &Rooms) : R(Rooms) {}

TEditing::~TEditing() = default;

// Undo and redo are one step in two directions: the current image goes onto the other stack
// under the restored entry's caption, so a caption travels with its image.
static void StepHistory(TFrameRooms &R, bool Undo) {
  TImgView &Img = R.W().Img;
  TViewerDocument &Viewer = R.App().Viewer();
  TImgProc *P = Img.Proc();
  if ((Undo ? P->UndoCount() : P->RedoCount()) == 0)
    return;
  const int64_t Before = PixelCount(Img);
  const QString Caption = Undo ? P->GetUndoCaption(0) : P->GetRedoCaption(0);
  const int Pushed = Undo ? P->RedoCount() : P->UndoCount();
  if (Undo)
    P->SaveRedoWithCaption(Caption, 1);
  else
    P->SaveUndoWithCaption(Caption, 1);
  try {
    if (Undo)
      P->Undo();
    else
      P->Redo();
  } catch (...) {
    // The image is as it was: the copy just pushed would only repeat it.
    if ((Undo ? P->RedoCount() : P->UndoCount()) != Pushed) {
      if (Undo)
        P->DiscardLastRedo();
      else
        P->DiscardLastUndo();
    }
    throw;
  }
  if (Undo)
    P->DiscardLastUndo();
  else
    P->DiscardLastRedo();
  // A quarter turn keeps the pixel count and with it the zoom.
  if (PixelCount(Img) != Before)
    Viewer.ZoomBestFit(true);
  Viewer.UpdateMagnifierSource(true);
  if (Undo)
    R.Info().UpdateFileInfoPanel();
  R.Editing().UpdateUndoRedoCommands();
}

void TEditing::ImageUndoClick() {
  try {
    R.Form().EnsurePreviewShown(true);
    StepHistory(R, true);
  } catch (...) {
  }
  UpdateUndoRedoCommands();
}

void TEditing::ImageRedoClick() {
  try {
    R.Form().EnsurePreviewShown(true);
    StepHistory(R, false);
  } catch (...) {
  }
  UpdateUndoRedoCommands();
}

void TEditing::UpdateUndoRedoCommands() {
  TImgView &Img = R.W().Img;
  TCommandState State;
  State.UndoCount = Img.Proc()->UndoCount();
  State.RedoCount = Img.Proc()->RedoCount();
  for (const char *Name : {"Undo1", "Redo1"})
    ApplyCommandRules(TCommandPlace::MainMenu, R.App().OwnerWindow()->MenuItem(QLatin1String(Name)), State);
  if (TFullScreenWindow *FS = R.Full().FullScreenWindow())
    for (const char *Name : {"Undo", "Redo"})
      ApplyCommandRules(TCommandPlace::FullScreenBar, FS->FunctionLabel(QLatin1String(Name)), State);
}

void TEditing::ClearUndoRedo() {
  TImgView &Img = R.W().Img;
  Img.Proc()->ClearUndo();
  Img.Proc()->ClearRedo();
  // The draw board's kept objects go with the history that names them.
  FKeptObjectStreams.clear();
  UpdateUndoRedoCommands();
}

bool TEditing::HasUnsavedChanges() const {
  try {
    const TImgView &Img = R.W().Img;
    return Img.Proc() && Img.Proc()->UndoCount() > 0 && R.App().Settings().RemindChanges;
  } catch (...) {
    return false;
  }
}

bool TEditing::SaveChangesPrompt() {
  if (!HasUnsavedChanges())
    return true;
  const int Answer = R.W().Messager->MessageDlg(R.App().Msg(2), mtConfirmation, MsgButtons({mbYes, mbNo, mbCancel}));
  if (Answer == mrYes)
    return BntSaveAsClick(); // a cancelled or failed save keeps the image: as Cancel
  return Answer == mrNo;
}

void TEditing::ImgImageChange() {
  if (!R.Form().MainWinReady())
    return;
  try {
    UpdateUndoRedoCommands();
    UpdateImageSizeInfo();
  } catch (...) {
  }
}

void TEditing::UpdateImageSizeInfo() {
  R.View().TakeImageSize();
  R.Info().UpdateFileInfoPanel();
  R.App().Viewer().UpdateImageCaption();
}

void TEditing::ResetIOParams() {
  TIOParamsVals *P = R.W().Img.IO()->IOParams();
  P->SetDefaultParams();
  P->SetImageIndex(0);
  P->JPEG_QUALITY = R.App().Settings().JPEGQuality;
}

void TEditing::HideImageControlPanel() {
  if (!R.App().Viewer().IsFullScreen() || !R.Full().FullScreenWindow()->ControlPanelOut())
    return;
  QWidget *ImageControlPanel = R.W().ImageControlPanel;
  ImageControlPanel->move(ImageControlPanel->x(), -300);
  R.Full().FullScreenWindow()->PlaceNavigatorPanel(false);
  R.W().ImagePanel->repaint();
  R.ViewInput().LinkNavigator(false);
}
