// The lossless JPEG crop of the viewer's selection and the draw board's reopening on the image
// of its kept objects.

#include "editing/Editing.h"

#include <algorithm>
#include <cmath>

#include <QPushButton>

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
#include "browser/BrowserFolder.h"
#include "viewer/ViewerDocument.h"
#include "settings/ProgramSettings.h"
#include "settings/StringCollection10.h"
#include "controls/ImgDialogs.h"
#include "controls/ImgVect.h"
#include "editing/DrawBoard.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "platform/base/Stream.h"

namespace {

const QString DrawBoardKeyPrefix = QStringLiteral("17688_");

} // namespace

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

int TEditing::DrawBoardUndoEntry(TImgView *View, const std::function<bool(const QString &Key)> &IsKept,
                                 QString &Key) {
  Key.clear();
  const TImgProc *Proc = View ? View->Proc() : nullptr;
  if (!Proc || Proc->UndoCount() == 0)
    return -1;
  const QString Newest = Proc->GetUndoCaption(0);
  if (Newest.startsWith(DrawBoardKeyPrefix))
    Key = Newest.section(u'*', 0, 0).trimmed();
  if (Key.isEmpty() || !IsKept || !IsKept(Key))
    return -1;
  const int N = FindDrawBoardUndoEntry(View, Key);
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
      Img.Proc()->UndoAtIntoView(Entry, View);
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
      PrepareSaveDialog(Dialog.get(), R.App().Msg(46), nullptr);
      Dialog->AdvancedButton()->hide();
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

bool TEditing::LosslessCropSelection(const QString &Target) {
  TImgView &Img = R.W().Img;
  TViewerDocument &Viewer = R.App().Viewer();
  const QString CurrentFile = Viewer.GetCurrentFile();
  const int ReducedFromWidth = Viewer.GetReducedFromWidth(), ReducedFromHeight = Viewer.GetReducedFromHeight();
  if (!Img.Selected() || CurrentFile.isEmpty())
    return false;
  const TRect Sel = Img.SelectionRect();
  TPxBitmap *B = Img.PxBitmap();
  int Width = B->GetWidth(), Height = B->GetHeight();
  int Left = Sel.Left, Top = Sel.Top, Right = Sel.Right, Bottom = Sel.Bottom;
  // Still shown reduced: the tool works on the full image.
  if (ReducedFromWidth > 0 && ReducedFromHeight > 0 && Width > 0 && Height > 0) {
    const double Sx = double(ReducedFromWidth) / Width, Sy = double(ReducedFromHeight) / Height;
    Left = int(std::floor(Left * Sx));
    Top = int(std::floor(Top * Sy));
    Right = std::min(ReducedFromWidth, int(std::ceil((Right + 1) * Sx))) - 1;
    Bottom = std::min(ReducedFromHeight, int(std::ceil((Bottom + 1) * Sy))) - 1;
    Width = ReducedFromWidth;
    Height = ReducedFromHeight;
  }
  const int Orientation = R.App().Settings().AutoOrientation ? Img.IO()->IOParams()->EXIF_ORIENTATION : 1;
  if (!R.App().Browser().LosslessCropJPEG(CurrentFile, Target, true, true, 0, 0, Orientation, Height, Width,
                                          Left, Top, Right, Bottom)) {
    R.W().Messager->MessageDlg(R.App().OwnerWindow()->MyStringCollection->S01(), mtError, mbOKOnly);
    return false;
  }
  R.App().Browser().MarkQuietRescan();
  if (Target == Viewer.GetPreloadedFile())
    Viewer.ClearNextImageCache();
  if (Target == CurrentFile)
    Viewer.ShowImageFile(CurrentFile, 0, 0, 0, 0, 0, true, QString(), 0, 0, false, false, false, false);
  return true;
}
