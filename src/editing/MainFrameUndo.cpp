// The viewer's undo and redo: the two commands, their enabled state, clearing, the unsaved-changes
// test with its question, the image-change hook and the size information.

#include "browser/MainFrame.h"
#include "viewer/FullScreenWindow.h"

#include <QAction>

#include "app/CommandRules.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "viewer/InfoPanel.h"

namespace {

int64_t PixelCount(TImgView &View) {
  TPxBitmap *B = View.PxBitmap();
  return !B || B->IsEmpty() ? 0 : int64_t(B->GetWidth()) * B->GetHeight();
}

} // namespace

// Undo and redo are one step in two directions: the current image goes onto the other stack
// under the restored entry's caption, so a caption travels with its image.
static void StepHistory(TMainFrame &F, bool Undo) {
  TImgProc *P = F.Img.Proc();
  if ((Undo ? P->UndoCount() : P->RedoCount()) == 0)
    return;
  const int64_t Before = PixelCount(F.Img);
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
  if (PixelCount(F.Img) != Before)
    F.ZoomBestFit(true);
  F.UpdateMagnifierSource(true);
  if (Undo)
    F.Rooms().Info().UpdateFileInfoPanel();
  F.UpdateUndoRedoCommands();
}

void TMainFrame::ImageUndoClick() {
  try {
    EnsurePreviewShown(true);
    StepHistory(*this, true);
  } catch (...) {
  }
  UpdateUndoRedoCommands();
}

void TMainFrame::ImageRedoClick() {
  try {
    EnsurePreviewShown(true);
    StepHistory(*this, false);
  } catch (...) {
  }
  UpdateUndoRedoCommands();
}

void TMainFrame::UpdateUndoRedoCommands() {
  TCommandState State;
  State.UndoCount = Img.Proc()->UndoCount();
  State.RedoCount = Img.Proc()->RedoCount();
  for (const char *Name : {"Undo1", "Redo1"})
    ApplyCommandRules(TCommandPlace::MainMenu, FOwner->MenuItem(QLatin1String(Name)), State);
}

void TMainFrame::ClearUndoRedo() {
  Img.Proc()->ClearUndo();
  Img.Proc()->ClearRedo();
  // The draw board's kept objects go with the history that names them.
  KeptObjectStreams.clear();
  UpdateUndoRedoCommands();
}

bool TMainFrame::HasUnsavedChanges() const {
  try {
    return Img.Proc() && Img.Proc()->UndoCount() > 0 && Settings().RemindChanges;
  } catch (...) {
    return false;
  }
}

bool TMainFrame::SaveChangesPrompt() {
  if (!HasUnsavedChanges())
    return true;
  const int Answer = Messager->MessageDlg(Msg(2), mtConfirmation, MsgButtons({mbYes, mbNo, mbCancel}));
  if (Answer == mrYes)
    return BntSaveAsClick(); // a cancelled or failed save keeps the image: as Cancel
  return Answer == mrNo;
}

void TMainFrame::ImgImageChange() {
  if (!MainWinReady())
    return;
  try {
    UpdateUndoRedoCommands();
    UpdateImageSizeInfo();
  } catch (...) {
  }
}

void TMainFrame::UpdateImageSizeInfo() {
  if (ReducedFromWidth > 0) {
    FullWidth = ReducedFromWidth;
    FullHeight = ReducedFromHeight;
  } else {
    TPxBitmap *B = Img.PxBitmap();
    FullWidth = !B || B->IsEmpty() ? 0 : B->GetWidth();
    FullHeight = !B || B->IsEmpty() ? 0 : B->GetHeight();
  }
  InfoWidth = FullWidth;
  InfoHeight = FullHeight;
  FRooms.Info().UpdateFileInfoPanel();
  UpdateImageCaption();
}

void TMainFrame::ResetIOParams() {
  TIOParamsVals *P = Img.IO()->IOParams();
  P->SetDefaultParams();
  P->SetImageIndex(0);
  P->JPEG_QUALITY = Settings().JPEGQuality;
}

void TMainFrame::HideImageControlPanel() {
  if (!IsFullScreen() || !FFullScreenWindow->ControlPanelOut())
    return;
  ImageControlPanel->move(ImageControlPanel->x(), -300);
  FFullScreenWindow->PlaceNavigatorPanel(false);
  ImagePanel->repaint();
  LinkNavigator(false);
}
