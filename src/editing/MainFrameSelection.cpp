// Pan and select modes, and the commands on the viewer's selection and the clipboard: select none,
// invert, zoom to the selection, copy, cut, paste, delete and crop.

#include "browser/MainFrame.h"

#include "app/MainWin.h"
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
  explicit TWhitePaintHold(TImgView &View) : FView(View), FOld(View.Background()) {
    FView.LockUpdate();
    FView.SetBackground(clWhite);
  }
  ~TWhitePaintHold() {
    FView.SetBackground(FOld);
    FView.UnlockUpdate();
  }
  TWhitePaintHold(const TWhitePaintHold &) = delete;
  TWhitePaintHold &operator=(const TWhitePaintHold &) = delete;

private:
  TImgView &FView;
  TColor FOld;
};

} // namespace

void TMainFrame::SetPanSelectMode(int Mode) {
  if (Mode < 0 || Mode > 3)
    return;
  TProgramSettings &S = Settings();
  if (Mode > 0) {
    if (S.ShowSelectionHint) {
      Messager->MessageDlg(Msg(6), mtInformation, mbOKOnly);
      S.ShowSelectionHint = false;
    }
    Rooms().ViewInput().SetPanMode(false);
    Rooms().ViewInput().SetSelectKind(Mode);
    // A selection is drawn only while Ctrl is held.
    if (!(Img.MouseInteract() & miScroll))
      Img.SetMouseInteract(miScroll);
    Rooms().ViewInput().UpdateViewCursor();
    Img.SelectionOptions |= pxsoMoveable;
  } else {
    Rooms().ViewInput().SetPanMode(true);
    if (Img.Selected())
      Img.DeSelect();
    Rooms().ViewInput().UpdateViewCursor();
    FOwner->skSkinMainMenuBar1MouseEnter();
    Img.SelectionOptions &= ~TPxSelectionOptions(pxsoMoveable);
  }
  S.PanSelect = Mode;
  Rooms().ViewInput().ShowPanSelectMode(Mode);
}

void TMainFrame::ClearSelection1Click() {
  if (Img.Selected())
    Img.DeSelect();
}

void TMainFrame::InvertSelection1Click() {
  EnsurePreviewShown(true);
  if (Img.Selected())
    Img.InvertSelection();
}

void TMainFrame::ZoomIn2Click() {
  if (!Img.Selected())
    return;
  Img.LockUpdate();
  try {
    Img.ZoomSelection();
  } catch (...) {
  }
  Img.UnlockUpdate();
}

// Copy keeps the wider rule: a 1 x N image is copied too.
void TMainFrame::CopytoClip1Click() {
  EnsurePreviewShown(true);
  try {
    if (Img.Selected()) {
      TWhitePaintHold Hold(Img);
      Img.Proc()->SelCopyToClip();
    } else if (TPxBitmap *B = Img.PxBitmap(); !B->IsEmpty() && (B->GetWidth() >= 2 || B->GetHeight() >= 2)) {
      Img.Proc()->CopyToClipboard();
    }
  } catch (...) {
  }
}

void TMainFrame::CopyBitmap1Click() {
  CopytoClip1Click();
}

// Cut (to the clipboard first) or delete the selected area: a hole in an image with an alpha
// channel, else the white background.
void TMainFrame::RemoveSelectedArea(bool Cut) {
  try {
    if (Img.PxBitmap()->HasAlphaChannel()) {
      if (Cut) {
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
    UpdateMagnifierSource(true);
  } catch (...) {
  }
  UpdateUndoRedoCommands();
}

void TMainFrame::CuttoClipboard1Click() {
  EnsurePreviewShown(true);
  if (Img.Selected() && ImageEditableSize())
    RemoveSelectedArea(true);
}

void TMainFrame::Delete1Click() {
  if (!Img.Selected())
    return;
  FlushDelayedImageUpdates(true);
  if (ImageEditableSize())
    RemoveSelectedArea(false);
}

void TMainFrame::Paste1Click() {
  try {
    if (IsBrowserView() && PreviewIsMinimized())
      PreviewSwitch->SetRolled(true);
    FlushDelayedImageUpdates(true);
    TPxBitmap *B = Img.PxBitmap();
    const int64_t OldPixels = B->IsEmpty() ? 0 : int64_t(B->GetWidth()) * B->GetHeight();
    Img.Proc()->PasteFromClipboard();
    const int64_t NewPixels = B->IsEmpty() ? 0 : int64_t(B->GetWidth()) * B->GetHeight();
    if (NewPixels != OldPixels) {
      if (IsBrowserView() || Settings().BestFitWhenOpen != 0)
        ZoomBestFit(true);
      else
        ZoomToOriginalSize(false);
    }
    UpdateMagnifierSource(true);
  } catch (...) {
  }
  UpdateUndoRedoCommands();
}

void TMainFrame::Paste2Click() {
  Paste1Click();
}

void TMainFrame::Crop1Click() {
  EnsurePreviewShown(true);
  if (!Img.Selected() || !ImageEditableSize())
    return;
  try {
    TWhitePaintHold Hold(Img);
    if (Rooms().ViewInput().SelectKind() == 2 || Rooms().ViewInput().SelectKind() == 3) {
      // Through the clipboard, which then holds the cropped image.
      Img.Proc()->SelCopyToClip();
      Img.Proc()->PasteFromClipboard();
    } else {
      Img.Proc()->CropSel();
    }
    Img.Update();
    UpdateMagnifierSource(true);
  } catch (...) {
  }
  UpdateUndoRedoCommands();
}

void TMainFrame::ImgSelectionChange() {
  if (!MainWinReady())
    return;
  Rooms().ViewInput().SelectionChanged(Img.SelectionRect());
}

void TMainFrame::BindSelectionCommands() {
  SetQuickOpsTexts();
  if (!Img.OnSelectionChange)
    Img.OnSelectionChange = [this](QObject *) { ImgSelectionChange(); };
}
