// Pan and select modes, and the commands on the viewer's selection and the clipboard: select none,
// invert, zoom to the selection, copy, cut, paste, delete and crop.

#include "editing/Editing.h"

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
#include "viewer/ViewerDocument.h"
#include "settings/ProgramSettings.h"
#include "browser/PreviewSwitch.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "platform/base/Colors.h"
#include "viewer/ViewerInput.h"

namespace {

// Holds the view's painting and paints on a white background for a scope: the selection
// commands fill and copy with the background colour.
class TWhitePaintHold {
public:
  // White goes in only after the lock, and the old colour is read in the initialiser list, before
  // SetBackground replaces it.
  explicit TWhitePaintHold(TImgView &View) : FView(View), FOld(View.Background()) {
    FView.LockUpdate();
    FView.SetBackground(clWhite);
  }
  // Undoes the constructor in reverse: the old colour is back before painting resumes, so white is
  // never drawn as the view's background. It also runs when a command throws.
  ~TWhitePaintHold() {
    FView.SetBackground(FOld);
    FView.UnlockUpdate();
  }
  // A copy would have its own destructor and release the lock a second time.
  TWhitePaintHold(const TWhitePaintHold &) = delete;
  TWhitePaintHold &operator=(const TWhitePaintHold &) = delete;

private:
  TImgView &FView;
  TColor FOld;
};

} // namespace

// Mode 0 is panning, and 1 to 3 are passed on unchanged as the selection kind. Any other value
// returns before a setting or the view is touched.
void TEditing::SetPanSelectMode(int Mode) {
  if (Mode < 0 || Mode > 3)
    return;
  TImgView &Img = R.W().Img;
  TProgramSettings &S = R.App().Settings();
  if (Mode > 0) {
    // The hint is shown once: the setting is cleared after the message closes, and panning never
    // triggers it.
    if (S.ShowSelectionHint) {
      R.W().Messager->MessageDlg(R.App().Msg(6), mtInformation, mbOKOnly);
      S.ShowSelectionHint = false;
    }
    R.ViewInput().SetPanMode(false);
    R.ViewInput().SetSelectKind(Mode);
    // A selection is drawn only while Ctrl is held.
    if (!(Img.MouseInteract() & miScroll))
      Img.SetMouseInteract(miScroll);
    R.ViewInput().UpdateViewCursor();
    Img.SelectionOptions |= pxsoMoveable;
  } else {
    R.ViewInput().SetPanMode(true);
    // A selection does not survive the switch to panning, and below only the moveable bit is
    // cleared, so other selection options stay as they were.
    if (Img.Selected())
      Img.DeSelect();
    R.ViewInput().UpdateViewCursor();
    R.App().OwnerWindow()->skSkinMainMenuBar1MouseEnter();
    Img.SelectionOptions &= ~TPxSelectionOptions(pxsoMoveable);
  }
  S.PanSelect = Mode;
  R.ViewInput().ShowPanSelectMode(Mode);
}

void TEditing::ClearSelection1Click() {
  TImgView &Img = R.W().Img;
  if (Img.Selected())
    Img.DeSelect();
}

void TEditing::InvertSelection1Click() {
  R.Form().EnsurePreviewShown(true);
  TImgView &Img = R.W().Img;
  if (Img.Selected())
    Img.InvertSelection();
}

void TEditing::ZoomIn2Click() {
  TImgView &Img = R.W().Img;
  if (!Img.Selected())
    return;
  // The empty catch lets control reach UnlockUpdate even when the zoom throws; otherwise the view
  // would stay locked.
  Img.LockUpdate();
  try {
    Img.ZoomSelection();
  } catch (...) {
  }
  Img.UnlockUpdate();
}

// Copy keeps the wider rule: a 1 x N image is copied too.
void TEditing::CopytoClip1Click() {
  R.Form().EnsurePreviewShown(true);
  TImgView &Img = R.W().Img;
  try {
    // A selection takes precedence over the whole image. Without one, a 1 x 1 image is left out,
    // while 1 x 5 is copied because its height reaches 2.
    if (Img.Selected()) {
      TWhitePaintHold Hold(Img);
      Img.Proc()->SelCopyToClip();
    } else if (TPxBitmap *B = Img.PxBitmap(); !B->IsEmpty() && (B->GetWidth() >= 2 || B->GetHeight() >= 2)) {
      Img.Proc()->CopyToClipboard();
    }
  } catch (...) {
  }
}

void TEditing::CopyBitmap1Click() {
  CopytoClip1Click();
}

// Cut (to the clipboard first) or delete the selected area: a hole in an image with an alpha
// channel, else the white background.
void TEditing::RemoveSelectedArea(bool Cut) {
  TImgView &Img = R.W().Img;
  try {
    if (Img.PxBitmap()->HasAlphaChannel()) {
      if (Cut) {
        // The hold ends with this inner block, so the old background is back before the
        // transparency step. Only the clipboard copy needs white.
        TWhitePaintHold Hold(Img);
        Img.Proc()->SelCopyToClip();
      }
      Img.Proc()->SetTransparentColors(TPxPixelBGR24{0, 0, 0}, TPxPixelBGR24{255, 255, 255}, 0);
    } else {
      TWhitePaintHold Hold(Img);
      if (Cut)
        Img.Proc()->SelCutToClip();
      else
        Img.Proc()->ClearSel();
    }
    R.App().Viewer().UpdateMagnifierSource(true);
  } catch (...) {
  }
  // Stands after the catch, so the undo and redo commands are refreshed even when the removal
  // failed part way.
  UpdateUndoRedoCommands();
}

void TEditing::CuttoClipboard1Click() {
  R.Form().EnsurePreviewShown(true);
  if (R.W().Img.Selected() && ImageEditableSize())
    RemoveSelectedArea(true);
}

void TEditing::Delete1Click() {
  if (!R.W().Img.Selected())
    return;
  // Pending updates are flushed before the size test, so that ImageEditableSize judges the
  // finished image. With no selection the method returns earlier and flushes nothing.
  R.App().Viewer().FlushDelayedImageUpdates(true);
  if (ImageEditableSize())
    RemoveSelectedArea(false);
}

void TEditing::Paste1Click() {
  TViewerDocument &Viewer = R.App().Viewer();
  TImgView &Img = R.W().Img;
  try {
    if (Viewer.IsBrowserView() && Viewer.PreviewIsMinimized())
      R.W().PreviewSwitch->SetRolled(true);
    Viewer.FlushDelayedImageUpdates(true);
    TPxBitmap *B = Img.PxBitmap();
    // The product is widened to 64 bits before multiplying: 50000 x 50000 gives 2500000000, more
    // than a 32-bit int holds. An empty bitmap counts as 0.
    const int64_t OldPixels = B->IsEmpty() ? 0 : int64_t(B->GetWidth()) * B->GetHeight();
    Img.Proc()->PasteFromClipboard();
    // Read through the same pointer as before the paste, so this relies on the view keeping its
    // bitmap object.
    const int64_t NewPixels = B->IsEmpty() ? 0 : int64_t(B->GetWidth()) * B->GetHeight();
    // The zoom changes only with the pixel count: pasting over 800 x 600 (480000) to get 1024 x
    // 768 (786432) refits, while an unchanged count keeps the user's zoom.
    if (NewPixels != OldPixels) {
      if (Viewer.IsBrowserView() || R.App().Settings().BestFitWhenOpen != 0)
        Viewer.ZoomBestFit(true);
      else
        Viewer.ZoomToOriginalSize(false);
    }
    Viewer.UpdateMagnifierSource(true);
  } catch (...) {
  }
  UpdateUndoRedoCommands();
}

void TEditing::Paste2Click() {
  Paste1Click();
}

void TEditing::Crop1Click() {
  R.Form().EnsurePreviewShown(true);
  TImgView &Img = R.W().Img;
  if (!Img.Selected() || !ImageEditableSize())
    return;
  try {
    TWhitePaintHold Hold(Img);
    // For these two kinds the user's previous clipboard content is replaced; every other kind is
    // cropped in place by CropSel.
    if (R.ViewInput().SelectKind() == 2 || R.ViewInput().SelectKind() == 3) {
      // Through the clipboard, which then holds the cropped image.
      Img.Proc()->SelCopyToClip();
      Img.Proc()->PasteFromClipboard();
    } else {
      Img.Proc()->CropSel();
    }
    Img.Update();
    R.App().Viewer().UpdateMagnifierSource(true);
  } catch (...) {
  }
  UpdateUndoRedoCommands();
}

void TEditing::ImgSelectionChange() {
  // Selection events that arrive before the main window is ready are dropped, not queued.
  if (!R.Form().MainWinReady())
    return;
  R.ViewInput().SelectionChanged(R.W().Img.SelectionRect());
}

void TEditing::BindSelectionCommands() {
  SetQuickOpsTexts();
  TImgView &Img = R.W().Img;
  // A handler that is already set is kept, so a repeated call changes nothing here. The lambda
  // holds this object's address, so the object must outlive the handler.
  if (!Img.OnSelectionChange)
    Img.OnSelectionChange = [this](QObject *) { ImgSelectionChange(); };
}
