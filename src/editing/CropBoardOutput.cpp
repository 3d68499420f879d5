// The crop board's results: crop in the viewer, to the clipboard and to a file (re-encoded, or
// losslessly through the JPEG tool), and stepping through the viewer's images.

#include "CropBoard.h"

#include <cmath>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "settings/StringCollection10.h"
#include "app/WaitingMessageWindow.h"
#include "browser/LosslessJpeg.h"
#include "app/AppServices.h"
#include "app/ImageFileRoutines.h"
#include "browser/BrowserFolder.h"
#include "viewer/ViewerDocument.h"
#include "controls/ImgDialogs.h"
#include "controls/ImgView.h"
#include "editing/CropBoardView.h"
#include "editing/CropSelection.h"
#include "editing/ViewerImageCopy.h"
#include "imagecore/FormatDetect.h"
#include "imagecore/FormatRegistry.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "platform/base/Colors.h"
#include "platform/base/OstrelUtils.h"
#include "viewer/FullScreenWindow.h"
#include "tools/common/PxImageBridge.h"

namespace {

// Goes by the extension alone and never opens the file, so it also works for a target that does
// not exist yet. An unregistered extension gives ioUnknown.
int FileTypeOfName(const QString &FileName) {
  const TPxFileFormatEntry *E = FindFormatEntryByExt(QFileInfo(FileName).suffix());
  return E ? E->FileType : ioUnknown;
}

void SetAllDpi(TIOParamsVals *P, int Dpi) {
  P->SetDpiX(Dpi);
  P->SetDpiY(Dpi);
  P->SetDpi(Dpi);
}

} // namespace

// The lossless crop reads the current file from disk, not the viewer's pixels. It is therefore
// offered only when that file exists, is a JPEG, a tool is found and the undo list is empty; with
// pending edits the result would lack them.
void TCropBoard::DecideLosslessMode() {
  TImgView &Img = FApp->Viewer().GetImg();
  const bool On = !FindLosslessTool(FApp->Browser().GetLosslessTool()).isEmpty() &&
                  Img.IO()->IOParams()->FILETYPE == ioJPEG &&
                  FileExistsNotDir(FApp->Viewer().GetCurrentFile()) && Img.Proc()->UndoCount() == 0;
  ChkJPEGLossless->setChecked(On);
  LosslessNote->setVisible(On);
  UpdateLosslessNote();
  const QString Caption = Msg(On ? 1 : 2);
  BntSaveAs->setText(Caption);
  CropToFile1->setText(Caption);
  if (SmallScreenShift > 0) {
    BntSaveAs->setToolTip(Caption);
    BntCopy->setToolTip(BntCopy->text());
  }
}

void TCropBoard::ChkJPEGLosslessClick() {
  // The user may tick the box by hand, so the undo condition of DecideLosslessMode is enforced
  // again here.
  if (ChkJPEGLossless->isChecked() && FApp->Viewer().GetImg().Proc()->UndoCount() > 0)
    ChkJPEGLossless->setChecked(false);
  LosslessNote->setVisible(ChkJPEGLossless->isChecked());
  UpdateLosslessNote();
}

void TCropBoard::UpdateLosslessNote() {
  QString Note;
  if (ChkJPEGLossless->isChecked() && ImgView1->Selected()) {
    TImgView &Img = FApp->Viewer().GetImg();
    // Orientation 1 is the upright EXIF value, used when automatic orientation is off because the
    // picture is then shown as stored.
    const int Orientation = FApp->Settings().AutoOrientation ? Img.IO()->IOParams()->EXIF_ORIENTATION : 1;
    const TRect S = ImgView1->SelectionRect();
    // The text is empty when the selection already equals the area the lossless crop would write,
    // so the label shows something only when the two differ.
    Note = cropsel::LosslessCropNote(
        S, LosslessCropArea(S, Img.PxBitmap()->GetWidth(), Img.PxBitmap()->GetHeight(), Orientation));
  }
  LosslessNote->setText(Note);
}

// Crops the viewer's own image, using the board's selection coordinates unchanged; this relies on
// both views holding a picture of the same size. The dialog is accepted even when nothing was
// selected.
void TCropBoard::BntOKClick() {
  try {
    if (ImgView1->Selected()) {
      TImgView &Img = FApp->Viewer().GetImg();
      const TRect S = ImgView1->SelectionRect();
      Img.LockUpdate();
      // The inner try makes sure UnlockUpdate runs after a failed crop; otherwise the viewer would
      // stay locked.
      try {
        Img.Select(S.Left, S.Top, S.Right + 1, S.Bottom + 1);
        Img.Proc()->CropSel();
        Img.DeSelect();
        FApp->Viewer().UpdateMagnifierSource(true);
        FApp->Viewer().ZoomBestFit();
      } catch (...) {
      }
      Img.UnlockUpdate();
      TPxBitmap *B = Img.PxBitmap();
      if (PaperWidthInches > 0 && PaperHeightInches > 0 && B->GetWidth() > 0 && B->GetHeight() > 0) {
        // The resolution comes from the width alone and is used for both axes: 1200 pixels on 4
        // inches give 300. A result that rounds to 0, such as 1 pixel on 4 inches, leaves the old
        // resolution in place.
        const int Dpi = cropsel::RoundEven(B->GetWidth() / PaperWidthInches);
        if (Dpi > 0) {
          SetAllDpi(Img.IO()->IOParams(), Dpi);
          Img.SetDpi(Dpi, Dpi);
          FApp->Viewer().UpdateImageCaption();
        }
      }
      FApp->Viewer().UpdateUndoRedoCommands();
    }
  } catch (...) {
  }
  accept();
}

void TCropBoard::BntCopyClick() {
  try {
    boardview::CopySelection(*ImgView1);
  } catch (...) {
  }
}

// isHidden reports whether the button itself was hidden, regardless of whether its window is
// currently shown.
bool TCropBoard::NextVisibleAndEnabled() const {
  return !BntNext->isHidden() && BntNext->isEnabled();
}

void TCropBoard::BntSaveAsClick() {
  try {
    BntOK->setDefault(false);
    // Both flags must be cleared before CropToFile, which sets SavedOverCurrent when the target
    // was the viewer's current file. StepImage sets SteppedAfterSave once it has really changed
    // the image.
    SavedOverCurrent = false;
    SteppedAfterSave = false;
    const bool Saved = CropToFile();
    if (FApp->Settings().CropBoardAutoLoad && Saved && NextVisibleAndEnabled())
      StepImage(true);
    // If the step already loaded another image, the board is up to date. If there was no step, or
    // the viewer stayed on the same file, the overwritten picture has to be fetched again.
    if (SavedOverCurrent && !SteppedAfterSave)
      ReloadImageKeepingSelection();
  } catch (...) {
  }
}

// Returns true only when a file was written; no selection, a cancelled dialog and a failed save
// all give false. The pixels to encode live in the temporary view Work, so the viewer's image is
// not altered by the alpha and resolution changes. Exceptions are caught so that the buttons,
// timer and cursor are restored on the way out.
bool TCropBoard::CropToFile() {
  if (!ImgView1->Selected())
    return false;
  TAppServices &F = *FApp;
  TProgramSettings &S = F.Settings();
  TImgView &Img = F.Viewer().GetImg();
  Timer1->stop();
  for (QWidget *W : {static_cast<QWidget *>(BntCopy), static_cast<QWidget *>(BntSaveAs),
                     static_cast<QWidget *>(BntOK), static_cast<QWidget *>(BntCancel)})
    W->setEnabled(false);
  BntOK->setDefault(false);
  bool Result = false, LosslessFailed = false;
  auto Work = std::make_unique<TImgView>();
  std::unique_ptr<TSaveImgDialog> Dialog;
  std::unique_ptr<TWaitingMessageWindow> Waiting;
  const bool Lossless = ChkJPEGLossless->isChecked();
  TMainWin *Owner = F.OwnerWindow();
  try {
    if (Owner)
      Owner->ShowBusyCursor();
    // In lossless mode the pixels are not copied yet, because a JPEG target will not need them.
    // They are fetched further down if the user picks another format.
    if (!Lossless)
      CopySelectionTo(*ImgView1, *Work);
    // Drops an alpha channel that the copy has but the viewer's image does not, so the file gains
    // no transparency its source lacked.
    if (!Img.PxBitmap()->HasAlphaChannel() && Work->PxBitmap()->HasAlphaChannel())
      Work->PxBitmap()->RemoveAlphaChannel();
    TIOParamsVals *P = Work->IO()->IOParams();
    // The source's parameters are taken over first; the JPEG settings and the resolution are then
    // written on top. Assigning later would undo them.
    P->Assign(Img.IO()->IOParams());
    QString Ext = QStringLiteral(".jpg");
    if (!Lossless) {
      Ext = F.NewImageExtension(S.NewImageSaveFormat);
      S.NewImageSaveFormat = Ext;
    }
    Dialog = F.CreateSaveDialog(this);
    if (Dialog) {
      Dialog->AttachedImgIO = Work->IO();
      F.PrepareSaveDialog(Dialog.get(), BntSaveAs->text(), Work.get());
      F.ProposeSelectionName(Dialog.get(), Ext);
      if (Lossless)
        Dialog->AdvancedButton()->hide();
    }
    if (Owner)
      Owner->HideBusyCursor();
    // Only 0 and 1 pass through from the settings; any other stored value becomes 2.
    P->JPEG_CROMASUBSAMPLING =
        uint8_t(S.JPEGSubsampling == 0 || S.JPEGSubsampling == 1 ? S.JPEGSubsampling : 2);
    P->JPEG_OPTIMALHUFFMAN = S.JPEGHuffman;
    if (Dialog && Dialog->Execute()) {
      const QString Target = Dialog->FileName;
      // The waiting window belongs to the full-screen window while that is in use, otherwise to
      // the main window.
      QWidget *WaitOwner = F.Viewer().IsFullScreen() && F.Viewer().GetFullScreenWindow()
                               ? F.Viewer().GetFullScreenWindow()
                               : static_cast<QWidget *>(Owner);
      Waiting = std::make_unique<TWaitingMessageWindow>(WaitOwner);
      Waiting->MessageLabel->setText(QStringLiteral("Processing ..."));
      Waiting->show();
      Waiting->repaint();
      F.RememberSelectionFolder(Target);
      repaint();
      const TRect Sel = ImgView1->SelectionRect();
      // The ticked box is not enough: the target must have a JPEG extension too. A ticked box with
      // a .png name goes to the re-encoding branch.
      if (Lossless && FileTypeOfName(Target) == ioJPEG) {
        TPxBitmap *B = Img.PxBitmap();
        const int Orientation = S.AutoOrientation ? Img.IO()->IOParams()->EXIF_ORIENTATION : 1;
        // The argument order is easy to get wrong: height comes before width for both the paper
        // and the image, and the selection is passed with inclusive right and bottom.
        if (F.Browser().LosslessCropJPEG(F.Viewer().GetCurrentFile(), Target, true, true, PaperHeightInches,
                                         PaperWidthInches, Orientation, B->GetHeight(), B->GetWidth(),
                                         Sel.Left, Sel.Top, Sel.Right, Sel.Bottom)) {
          F.Browser().MarkQuietRescan();
          // The viewer may hold this very file decoded in advance. The cache is dropped so that
          // the next step shows the new content, not the old.
          if (Target == F.Viewer().GetPreloadedFile())
            F.Viewer().ClearNextImageCache();
          Result = true;
        } else {
          LosslessFailed = true;
        }
      } else {
        if (Lossless) {
          CopySelectionTo(*ImgView1, *Work);
          if (!Img.PxBitmap()->HasAlphaChannel() && Work->PxBitmap()->HasAlphaChannel())
            Work->PxBitmap()->RemoveAlphaChannel();
          // Work was empty when the dialog was prepared, so the PDF page size is set now that the
          // pixels exist. Pixels count as 96 per inch and points as 72: 960 pixels become 720
          // points.
          if (P->DPIX > 0 && P->DPIY > 0) {
            P->PDF_PAPERWIDTH = int(std::nearbyint(Work->PxBitmap()->GetWidth() / 96.0 * 72));
            P->PDF_PAPERHEIGHT = int(std::nearbyint(Work->PxBitmap()->GetHeight() / 96.0 * 72));
          }
        }
        TPxBitmap *WB = Work->PxBitmap();
        if (PaperWidthInches > 0 && PaperHeightInches > 0 && WB->GetWidth() > 0 && WB->GetHeight() > 0) {
          const int Dpi = cropsel::RoundEven(WB->GetWidth() / PaperWidthInches);
          if (Dpi > 0)
            SetAllDpi(P, Dpi);
        }
        const int Type = FileTypeOfName(Target);
        if (Type == ioTIFF && WB->HasAlphaChannel())
          WB->RemoveAlphaChannel();
        bool Saved = false;
        // A save that throws is treated as one that returned false, so the error message below
        // still appears; the outer catch would skip it.
        try {
          // When source and target are both JPEG, the main window's routine is used, which also
          // gets the source path to carry the EXIF data over. The source is judged by
          // FindFileFormat, the target by its extension.
          if (Type == ioJPEG && FileExistsNotDir(F.Viewer().GetCurrentFile()) &&
              FindFileFormat(F.Viewer().GetCurrentFile(), false) == ioJPEG) {
            Saved = Owner &&
                    Owner->SaveJpegKeepExif(Work.get(), F.Viewer().GetCurrentFile(), Target, true, false);
          } else {
            Saved = SaveImageByExtension(Work->IO(), Target, S.AutoOrientation);
          }
        } catch (...) {
          Saved = false;
        }
        if (Saved) {
          if (Target == F.Viewer().GetPreloadedFile())
            F.Viewer().ClearNextImageCache();
          // Remembers the extension actually saved, which the next re-encoding crop proposes.
          S.NewImageSaveFormat = F.NewImageExtension(u'.' + QFileInfo(Target).suffix());
          Result = true;
        }
      }
      if (!Result && Owner) {
        // The waiting window has to go before the message box opens, or it would stay up until the
        // message is answered.
        Waiting.reset();
        const QString Head = Owner->MyStringCollection->S01();
        F.GetMessager()->MessageDlg(LosslessFailed ? LosslessFailText(Head) : SaveFailText(Head, Work->IO()),
                                    mtError, mbOKOnly);
      }
      // The viewer still shows the picture from before the overwrite, so it loads the file again.
      // The flag tells BntSaveAsClick that the board's copy is outdated as well.
      if (Result && Target == F.Viewer().GetCurrentFile()) {
        F.Viewer().ShowImageFile(F.Viewer().GetCurrentFile(), 0, 0, 0, 0, 0, true, QString(), 0, 0, false,
                                 false, false, false);
        SavedOverCurrent = true;
      }
    }
  } catch (...) {
  }
  // The dialog keeps a raw pointer to Work's IO object, so it is destroyed before Work.
  Dialog.reset();
  Waiting.reset();
  for (QWidget *W : {static_cast<QWidget *>(BntPrev), static_cast<QWidget *>(BntNext),
                     static_cast<QWidget *>(BntCopy), static_cast<QWidget *>(BntSaveAs),
                     static_cast<QWidget *>(BntOK), static_cast<QWidget *>(BntCancel)})
    W->setEnabled(true);
  BntOK->setDefault(true);
  Timer1->start(550);
  Work.reset();
  F.AfterImageSaved();
  F.LoadCursors();
  if (Owner)
    Owner->HideBusyCursor();
  raise();
  activateWindow();
  return Result;
}

// Takes the cursor from screen to viewport to bitmap coordinates, so the answer holds at any zoom
// and scroll position. The rectangle is inclusive, hence <= on the right and bottom.
bool TCropBoard::CursorInSelection() {
  if (!ImgView1->Selected())
    return false;
  const QPoint P = ImgView1->viewport()->mapFromGlobal(QCursor::pos());
  const int X = ImgView1->ScrToBmpX(P.x()), Y = ImgView1->ScrToBmpY(P.y());
  const TRect S = ImgView1->SelectionRect();
  return X >= S.Left && X <= S.Right && Y >= S.Top && Y <= S.Bottom;
}

void TCropBoard::DoubleClickSave() {
  // CropToFile keeps BntSaveAs disabled while it runs, so a double-click during a save does not
  // start a second one.
  if (!ImgView1->Selected() || !CursorInSelection() || !BntSaveAs->isEnabled())
    return;
  const bool Saved = CropToFile();
  if (FApp->Settings().CropBoardAutoLoad && Saved && NextVisibleAndEnabled())
    StepImage(true);
}

void TCropBoard::StepImage(bool Forward) {
  try {
    const QString Old = FApp->Viewer().GetCurrentFile();
    if (Forward)
      FApp->Viewer().ShowNextImage(false);
    else
      FApp->Viewer().ShowPreviousImage(false);
    // The viewer may have nowhere to go, for instance at the end of a folder. The board reloads
    // only if the current file's name has changed.
    if (FApp->Viewer().GetCurrentFile() != Old) {
      SteppedAfterSave = true;
      ReloadImageKeepingSelection();
    }
    ImgView1->setFocus();
  } catch (...) {
  }
}

// Copies the viewer's current picture into the board and tries to keep the selection. BoardReady
// stays false until the end, so handlers that test it ignore the intermediate states.
void TCropBoard::ReloadImageKeepingSelection() {
  BoardReady = false;
  TPxBitmap *B = ImgView1->PxBitmap();
  const bool Had = ImgView1->Selected();
  // B is the board's own bitmap and is overwritten by Assign below, so the old size must be read
  // first.
  const int OW = B->GetWidth(), OH = B->GetHeight();
  TRect Old;
  if (Had) {
    const TRect S = ImgView1->SelectionRect();
    // CarrySelection works with exclusive edges, so the inclusive rectangle is widened by one
    // here.
    Old = Rect(S.Left, S.Top, S.Right + 1, S.Bottom + 1);
  }
  ImgView1->LockUpdate();
  try {
    ImgView1->DeSelect();
    B->Assign(FApp->Viewer().GetImg().PxBitmap());
    ImgView1->IO()->AssignParams(FApp->Viewer().GetImg().IO());
    ImgView1->Update();
    RestoreBackground();
    RefreshForNewImage();
    TRect New;
    // RefreshForNewImage may already have made a selection for a chosen paper ratio, and that one
    // wins. The old rectangle is carried over only for entry 0 or no entry, with nothing selected
    // yet.
    if (PaperSizeList->currentIndex() <= 0 && Had && !ImgView1->Selected() &&
        cropsel::CarrySelection(OW, OH, Old, B->GetWidth(), B->GetHeight(), New)) {
      ImgView1->Select(New.Left, New.Top, New.Right, New.Bottom);
      FillFieldsFromSelection();
    }
  } catch (...) {
  }
  ImgView1->UnlockUpdate();
  BoardReady = true;
  UpdateCaption();
}

// Leaves BoardReady false; the caller sets it to true once its own work is finished.
void TCropBoard::RefreshForNewImage() {
  BoardReady = false;
  BuildTitle();
  TPxBitmap *B = ImgView1->PxBitmap();
  // Lowering a spin box's maximum also lowers its value and signals a change: 3000 becomes 2000
  // for an image 2000 wide. ChangeSource marks that as coming from the view.
  ChangeSource = QStringLiteral("ImgView1");
  SWidth->setMaximum(B->GetWidth());
  SHeight->setMaximum(B->GetHeight());
  RatioTolerance = cropsel::RatioTolerance(B->GetWidth(), B->GetHeight());
  ChangeSource.clear();
  Fit();
  DecideLosslessMode();
  PaperSizeListClick();
  ImgView1SelectionChange();
}
