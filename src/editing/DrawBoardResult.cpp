// The draw board's result: merging the objects into the viewer's image behind one undo entry,
// keeping them under a key for a later reopening, and loading them back.

#include "editing/DrawBoard.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QTimer>

#include "app/MainWin.h"
#include "settings/StringCollection10.h"
#include "app/WaitingMessageWindow.h"
#include "app/AppServices.h"
#include "viewer/ViewerDocument.h"
#include "controls/ImgVect.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/Stream.h"

// Turns the board's objects into a change of the viewer's picture and keeps them for later
// editing. BntOKClick first saves the objects to a stream under a new key, then ties that key to
// the undo captions, and last has MergeInto paint them and copy the touched rectangle back;
// merging removes the objects, so the save must come before it. LoadLastObjectsTimer brings kept
// objects back and clears FModified. HasChanges therefore asks that flag on a reopened board and
// the object count on a new one, and takes a failure to end the text edit for a change.
bool TDrawBoard::HasChanges() {
  try {
    ImgV->EndTextEdit();
  } catch (...) {
    return true;
  }
  return FKeptStream ? FModified : ImgV->ObjectsCount() > 0;
}

// Starts from the clock in milliseconds, cut to 32 bits, and counts up while the key is already in
// use: if the number 5000 is taken, 5001 is tried next.
QString TDrawBoard::MakeKey() const {
  auto Tick = uint32_t(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
  QString Key;
  do
    Key = QStringLiteral("17688_") + QString::number(Tick++);
  while (FApp && FApp->Viewer().GetKeptObjectStreams().count(Key));
  return Key;
}

void TDrawBoard::ReplaceInUndoCaptions(TImgProc *Proc, const QString &Old, const QString &New) {
  if (!Proc || Old.isEmpty())
    return;
  for (int I = 0; I < Proc->UndoCount(); ++I) {
    QString C = Proc->GetUndoCaption(I);
    // A match at the very start of a caption does not count, so the text looked for must have
    // something in front of it, as in a caption followed by '*' and a key.
    if (C.indexOf(Old, 1) >= 1) {
      C.replace(Old, New);
      Proc->SetUndoCaption(I, C);
    }
  }
}

namespace {

// Colour drawn on a grey picture: its saves carry three samples, so the colour stays.
void MakeGreyParamsColour(TIOParamsVals *P) {
  // Applies to grey with one sample of more than one bit; one-bit pictures and those with a colour
  // map keep their parameters.
  if (P->SAMPLESPERPIXEL != 1 || P->BITSPERSAMPLE <= 1 || P->COLORMAPCOUNT > 0)
    return;
  P->SAMPLESPERPIXEL = 3;
  P->BITSPERSAMPLE = 8;
  if (P->JPEG_COLORSPACE == 1)
    P->JPEG_COLORSPACE = 2;
  if (P->TIFF_PHOTOMETINTEPRET <= 1)
    P->TIFF_PHOTOMETINTEPRET = 2;
}

} // namespace

// Returns true when the merged part is 24-bit and holds colour, which tells the caller that grey
// save parameters no longer fit. The board's own picture is cropped on the way and its objects are
// gone afterwards.
bool TDrawBoard::MergeInto(TPxBitmap *Target) {
  TPxBitmap *Board = ImgV->PxBitmap();
  const int W = Board->GetWidth(), H = Board->GetHeight();
  TRect R = ImgV->GetObjectsBounds();
  R.Left = std::max(0, R.Left);
  R.Top = std::max(0, R.Top);
  R.Right = std::min(W - 1, R.Right);
  R.Bottom = std::min(H - 1, R.Bottom);
  // Objects wholly outside the image leave nothing to merge.
  if (R.Right < R.Left || R.Bottom < R.Top) {
    ImgV->RemoveAllObjects();
    return false;
  }
  // A part that ends before the picture's edge and is not tiny is copied back one column short,
  // and likewise one row short. In a picture 1000 wide, bounds from 100 to 300 give SX = 1, while
  // a right edge of 999 gives 0.
  const int SX = R.Right < W - 1 && R.Right - R.Left > 5 ? 1 : 0;
  const int SY = R.Bottom < H - 1 && R.Bottom - R.Top > 5 ? 1 : 0;
  // Cropping moves the picture's origin to the bounds' corner, so the objects move by the same
  // amount: with Left at 100, one at 120 lands at 20.
  ImgV->OffsetAllObjects(-R.Left, -R.Top);
  ImgV->Proc()->Crop(R.Left, R.Top, R.Right, R.Bottom);
  ImgV->MergeObjectsIntoImage(ChkAntialias->isChecked());
  ImgV->RemoveAllObjects();
  TPxBitmap *Part = ImgV->PxBitmap();
  if (Part->GetPixelFormat() != Target->GetPixelFormat())
    Part->ConvertTo(Target->GetPixelFormat());
  Part->CopyRectTo(Target, 0, 0, R.Left, R.Top, Part->GetWidth() - SX, Part->GetHeight() - SY);
  return Part->GetPixelFormat() == pxRGB24 && !BitmapIsGray(Part);
}

void TDrawBoard::BntOKClick() {
  // Read before the merge, since cropping the board's picture may change its view.
  const int OriginX = ImgV->ViewX(), OriginY = ImgV->ViewY();
  if (FApp && HasChanges()) {
    TImgView &Viewer = FApp->Viewer().GetImg();
    TImgProc *Proc = Viewer.Proc();
    auto Wait = std::make_unique<TWaitingMessageWindow>(FOwner);
    Wait->MessageLabel->setText(MyStringCollection->S02());
    Wait->ShowPainted();
    const QString Key = MakeKey();
    // Caught on its own, so a failure to keep the objects does not stop them from being merged.
    try {
      auto Stream = std::make_unique<TMemoryStream>();
      ImgV->SaveObjectsToStream(Stream.get());
      FApp->Viewer().GetKeptObjectStreams()[Key] = std::move(Stream);
    } catch (...) {
    }
    try {
      if (FKeptStream) {
        for (auto It = FApp->Viewer().GetKeptObjectStreams().begin();
             It != FApp->Viewer().GetKeptObjectStreams().end(); ++It)
          if (It->second.get() == FKeptStream) {
            // The map owns the stream and FKeptStream merely points to it. Erasing the entry ends
            // both the iterator and the pointer, hence the break and the reset to null.
            FApp->Viewer().GetKeptObjectStreams().erase(It);
            break;
          }
        FKeptStream = nullptr;
        const QString Old = Proc->GetUndoCaption(0);
        ReplaceInUndoCaptions(Proc, u'*' + Old, u'*' + Key);
        Proc->SetUndoCaption(0, Key);
        // A reopened board adds no undo entry. The viewer's picture is replaced by the board's
        // before the objects are merged again, so that they are not painted over their earlier
        // state.
        Viewer.PxBitmap()->Assign(ImgV->PxBitmap());
      } else {
        Proc->SaveUndoWithCaption(Key, 1);
        // The entry before the new one gets '*' and the key appended, so that both captions lead
        // to the kept objects.
        if (Proc->UndoCount() > 1 && !Proc->GetUndoCaption(1).contains(Key))
          Proc->SetUndoCaption(1, Proc->GetUndoCaption(1) + u'*' + Key);
      }
    } catch (...) {
    }
    if (ImgV->ObjectsCount() > 0 && MergeInto(Viewer.PxBitmap()))
      MakeGreyParamsColour(Viewer.IO()->IOParams());
    Viewer.Update();
    FApp->Viewer().InvalidateMagnifierSource();
    FApp->Viewer().UpdateUndoRedoCommands();
    Wait.reset();
  }
  try {
    if (FApp && std::lround(ImgV->Zoom()) == 100 &&
        (FApp->Viewer().IsFullScreen() || FApp->Viewer().IsWindowedViewer())) {
      TImgView &Viewer = FApp->Viewer().GetImg();
      if (Viewer.Zoom() != 100)
        Viewer.SetZoom(100);
      Viewer.SetViewXY(int(std::lround(OriginX * Viewer.Zoom() / 100.0)),
                       int(std::lround(OriginY * Viewer.Zoom() / 100.0)));
    }
  } catch (...) {
  }
  done(QDialog::Accepted);
}

void TDrawBoard::LoadLastObjectsTimer() {
  LoadLastObjects->stop();
  try {
    if (FKeptStream) {
      // Saving leaves the stream's position at its end, so reading has to begin from the start.
      FKeptStream->Seek(0, soBeginning);
      ImgV->LoadObjectsFromStream(FKeptStream);
      for (int N = 0; N < ImgV->ObjectsCount(); ++N)
        if (CalloutShapeOf(ImgV->GetObjectByIndex(N)) >= 0) {
          LoadCallouts();
          break;
        }
    }
  } catch (...) {
  }
  FModified = false;
}
