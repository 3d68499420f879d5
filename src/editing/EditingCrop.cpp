// The lossless JPEG crop of the viewer's selection and the draw board's reopening on the image
// of its kept objects.

#include "editing/Editing.h"

#include <algorithm>
#include <cmath>

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "app/AppServices.h"
#include "app/MainWin.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/LosslessJpeg.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"
#include "browser/BrowserFolder.h"
#include "viewer/ViewerDocument.h"
#include "settings/ProgramSettings.h"
#include "settings/StringCollection10.h"
#include "controls/ImgDialogs.h"
#include "controls/ImgVect.h"
#include "editing/CropSelection.h"
#include "editing/DrawBoard.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "platform/base/Stream.h"

namespace {

// A newest undo caption that starts with this prefix names a draw-board state. The text up to the
// first '*' is its key, and a key after a '*' is what FindDrawBoardUndoEntry looks for in the
// older captions.
const QString DrawBoardKeyPrefix = QStringLiteral("17688_");

// The viewer's selection as the lossless crop takes it: inclusive corners on the full image
// (also while a reduced first stage is shown), that image's size and the orientation it is
// shown turned by.
struct TShownCrop {
  // Right and Bottom are the last pixels inside, so a box from 40 to 79 is 40 pixels wide.
  TRect Rect;
  int Width = 0, Height = 0, Orientation = 1;
};

// Scales the selection from the shown bitmap up to the full image. With 1000 pixels shown of 4000,
// Sx is 4 and a selection from 10 to 19 becomes 40 to 79. Without a reduced stage the selection
// passes through unchanged.
TShownCrop ShownCropOfSelection(TImgView &Img, TViewerDocument &Viewer, bool AutoOrientation) {
  TShownCrop C;
  const TRect Sel = Img.SelectionRect();
  TPxBitmap *B = Img.PxBitmap();
  C.Width = B->GetWidth();
  C.Height = B->GetHeight();
  C.Rect = Sel;
  const int ReducedFromWidth = Viewer.GetReducedFromWidth(),
            ReducedFromHeight = Viewer.GetReducedFromHeight();
  if (ReducedFromWidth > 0 && ReducedFromHeight > 0 && C.Width > 0 && C.Height > 0) {
    const double Sx = double(ReducedFromWidth) / C.Width, Sy = double(ReducedFromHeight) / C.Height;
    // Near edges round down and far edges round up, so a fractional scale can widen the crop but
    // not cut off a selected pixel: at 2.5 a Left of 3 gives 7.5 and becomes 7.
    C.Rect.Left = int(std::floor(Sel.Left * Sx));
    C.Rect.Top = int(std::floor(Sel.Top * Sy));
    // Adding 1 turns the inclusive corner into the edge after it before scaling, and taking 1 off
    // turns it back. The min keeps the corner inside the full image.
    C.Rect.Right = std::min(ReducedFromWidth, int(std::ceil((Sel.Right + 1) * Sx))) - 1;
    C.Rect.Bottom = std::min(ReducedFromHeight, int(std::ceil((Sel.Bottom + 1) * Sy))) - 1;
    C.Width = ReducedFromWidth;
    C.Height = ReducedFromHeight;
  }
  // With automatic orientation off the image is taken as stored, which EXIF writes as 1.
  C.Orientation = AutoOrientation ? Img.IO()->IOParams()->EXIF_ORIENTATION : 1;
  return C;
}

// A line under the save dialog's name when the blocks move the crop's area.
void AddLosslessNote(TSaveImgDialog &Dialog, const TShownCrop &C) {
  const QString Note =
      cropsel::LosslessCropNote(C.Rect, LosslessCropArea(C.Rect, C.Width, C.Height, C.Orientation));
  // The cast gives null when the dialog's layout is no grid; the note is then left out.
  auto *Grid = qobject_cast<QGridLayout *>(Dialog.layout());
  if (Note.isEmpty() || !Grid)
    return;
  auto *Label = new QLabel(Note, &Dialog);
  Label->setObjectName(QStringLiteral("LosslessNote"));
  Label->setWordWrap(true);
  // The row at rowCount() is the first one below the existing rows, and the label spans all
  // columns. The dialog is the label's parent and deletes it.
  Grid->addWidget(Label, Grid->rowCount(), 0, 1, Grid->columnCount());
}

} // namespace

// Entry 0 is the newest. A match at entry 3 returns 2, the state saved right after it; the search
// starts at 1 because entry 0 has no newer neighbour.
int TEditing::FindDrawBoardUndoEntry(TImgView *View, const QString &Key) {
  const TImgProc *Proc = View ? View->Proc() : nullptr;
  if (!Proc || Proc->UndoCount() < 2)
    return -1;
  const QString Marked = u'*' + Key;
  for (int I = 1; I < Proc->UndoCount(); ++I)
    if (Proc->GetUndoCaption(I).contains(Marked))
      return I - 1;
  return -1;
}

// Key is filled even when the answer is -1 because its objects are no longer kept. The caller must
// therefore go by the returned index, not by Key.
int TEditing::DrawBoardUndoEntry(TImgView *View, const std::function<bool(const QString &Key)> &IsKept,
                                 QString &Key) {
  Key.clear();
  const TImgProc *Proc = View ? View->Proc() : nullptr;
  if (!Proc || Proc->UndoCount() == 0)
    return -1;
  const QString Newest = Proc->GetUndoCaption(0);
  // "17688_500*17688_400" yields "17688_500".
  if (Newest.startsWith(DrawBoardKeyPrefix))
    Key = Newest.section(u'*', 0, 0).trimmed();
  if (Key.isEmpty() || !IsKept || !IsKept(Key))
    return -1;
  const int N = FindDrawBoardUndoEntry(View, Key);
  // When no older caption names the key, the oldest entry, at UndoCount() - 1, is the start.
  return N >= 0 ? N : Proc->UndoCount() - 1;
}

void TEditing::OpenDrawBoard() {
  try {
    R.Form().EnsurePreviewShown(true);
    if (!ViewerImageNotEmpty())
      return;
    ShowProcessingPanel(true); // the board hides it once shown
    TImgView &Img = R.W().Img;
    auto Board = std::make_unique<TDrawBoard>(&R.App(), R.App().OwnerWindow());
    R.App().LoadCursors();
    TImgVect *View = Board->ImgV;
    View->SetZoom(100);
    View->Clear();
    QString Key;
    const int Entry = DrawBoardUndoEntry(
        &Img, [this](const QString &K) { return FKeptObjectStreams.count(K) > 0; }, Key);
    // A reopening starts from the image before the kept objects; the viewer's stacks stay.
    if (Entry >= 0) {
      // The entry is unpacked into the board's view, not into the viewer.
      Img.Proc()->UndoAtIntoView(Entry, View);
      // The map keeps ownership and the board only borrows the pointer. An Entry of 0 or more
      // means the key was found in the map, so the lookup adds no empty element.
      Board->SetKeptStream(FKeptObjectStreams[Key].get());
    } else {
      View->IO()->AssignParams(Img.IO());
      View->PxBitmap()->Assign(Img.PxBitmap());
    }
    View->SetDpi(Img.DpiX(), Img.DpiY());
    View->Update();
    View->SetBackground(0xC0C0C0);
    R.App().ShowModalForm(Board.get());
    Board.reset();
    ShowProcessingPanel(false);
    R.App().LoadCursors();
  } catch (...) {
    // An exception may come before or after the panel was shown; hiding it again does no harm.
    ShowProcessingPanel(false);
  }
}

// The selection saved as a JPEG through the lossless tool: offered for an unedited JPEG file.
void TEditing::JPEGLosslessCrop1Click() {
  if (!R.W().Img.Selected())
    return;
  try {
    R.App().Viewer().FlushDelayedImageUpdates(true);
    if (std::unique_ptr<TSaveImgDialog> Dialog = CreateSaveDialog(&R.Form().FormWidget())) {
      // Passing no view limits the filter to the entries that do not need one.
      PrepareSaveDialog(Dialog.get(), R.App().Msg(46), nullptr);
      Dialog->AdvancedButton()->hide();
      AddLosslessNote(*Dialog,
                      ShownCropOfSelection(R.W().Img, R.App().Viewer(), R.App().Settings().AutoOrientation));
      ProposeSelectionName(Dialog.get(), QStringLiteral(".jpg"));
      if (Dialog->Execute()) {
        const QString Target = Dialog->FileName;
        RememberSelectionFolder(Target);
        LosslessCropSelection(Target);
      }
    }
  } catch (...) {
  }
  AfterImageSaved();
}

// The geometry is worked out again here instead of being handed over from the dialog's note, so
// the function can be called with nothing but a target.
bool TEditing::LosslessCropSelection(const QString &Target) {
  TImgView &Img = R.W().Img;
  TViewerDocument &Viewer = R.App().Viewer();
  const QString CurrentFile = Viewer.GetCurrentFile();
  if (!Img.Selected() || CurrentFile.isEmpty())
    return false;
  const TShownCrop C = ShownCropOfSelection(Img, Viewer, R.App().Settings().AutoOrientation);
  // Height goes before width in this call, and the corners are inclusive.
  if (!R.App().Browser().LosslessCropJPEG(CurrentFile, Target, true, true, 0, 0, C.Orientation, C.Height,
                                          C.Width, C.Rect.Left, C.Rect.Top, C.Rect.Right, C.Rect.Bottom)) {
    R.W().Messager->MessageDlg(LosslessFailText(R.App().OwnerWindow()->MyStringCollection->S01()), mtError,
                               mbOKOnly);
    return false;
  }
  R.App().Browser().MarkQuietRescan();
  // The target was just written, so a preloaded image of the same name is out of date.
  if (Target == Viewer.GetPreloadedFile())
    Viewer.ClearNextImageCache();
  // When the crop replaced the shown file, it is loaded again to show the new content.
  if (Target == CurrentFile)
    Viewer.ShowImageFile(CurrentFile, 0, 0, 0, 0, 0, true, QString(), 0, 0, false, false, false, false);
  return true;
}
