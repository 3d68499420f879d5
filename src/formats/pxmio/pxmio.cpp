/*
 * Keeps a list of parameter objects parallel to the images of an attached view. The view reports
 * inserts, deletes, moves and exchanges through one callback, and each is repeated on the list, so
 * an index means the same image on both sides. Acquiring and the options dialog both rely on that
 * match. Detaching drops the view but keeps the parameters.
 */
#include "formats/pxmio/pxmio.h"

#include <algorithm>

#include "formats/pxmio/IOPreviews.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxWia.h"

TImgMIO::TImgMIO(QObject *AOwner) : TComponent(AOwner) {}

TImgMIO::~TImgMIO() {
  Detach();
}

// FViewObject turns null when the view's object is destroyed, so the callback is removed only from
// a living view.
void TImgMIO::Detach() {
  if (FView && FViewObject && FCallback >= 0)
    FView->RemoveMViewChange(FCallback);
  if (FDestroyed)
    QObject::disconnect(FDestroyed);
  FCallback = -1;
  FView = nullptr;
  FViewObject = nullptr;
}

void TImgMIO::SetAttachedMView(TIOAttachedMView *View) {
  Detach();
  FView = View;
  if (!View)
    return;
  FViewObject = View->MViewObject();
  // Covers a view destroyed without reporting kind 0; clearing FCallback keeps Detach from using
  // the old registration.
  FDestroyed = QObject::connect(FViewObject, &QObject::destroyed, this, [this] {
    FView = nullptr;
    FCallback = -1;
  });
  FCallback = View->RegisterMViewChange([this](int Kind, int Index, int Index2) { ViewChanged(Kind, Index, Index2); });
  // Only adds: surplus parameters from an earlier view stay.
  while (ParamsCount() < View->ImageCount())
    FParams.push_back(std::make_unique<TIOParamsVals>());
}

TIOParamsVals *TImgMIO::Params(int Index) const {
  return Index >= 0 && Index < ParamsCount() ? FParams[size_t(Index)].get() : nullptr;
}

void TImgMIO::ViewChanged(int Kind, int Index, int Index2) {
  switch (Kind) {
  case 0:
    FView = nullptr; // the view is going: only forget it
    FCallback = -1;
    break;
  case 1: InsertParams(Index); break;
  case 2: DeleteParams(Index); break;
  case 3: MoveParams(Index, Index2); break;
  case 4: SwapParams(Index, Index2); break;
  default: break;
  }
}

// The new entry takes its compression settings from the one now at Index, or the nearest existing
// one: with 3 entries, Index 5 copies from entry 2 and is appended.
void TImgMIO::InsertParams(int Index) {
  auto P = std::make_unique<TIOParamsVals>();
  if (!FParams.empty())
    P->AssignCompressionInfo(FParams[size_t(std::clamp(Index, 0, ParamsCount() - 1))].get());
  if (Index >= 0 && Index < ParamsCount())
    FParams.insert(FParams.begin() + Index, std::move(P));
  else
    FParams.push_back(std::move(P));
}

void TImgMIO::DeleteParams(int Index) {
  if (Index >= 0 && Index < ParamsCount())
    FParams.erase(FParams.begin() + Index);
}

// NewIndex counts after the removal: moving 0 to 2 in A, B, C leaves B, C and appends A.
void TImgMIO::MoveParams(int Index, int NewIndex) {
  if (Index < 0 || Index >= ParamsCount() || NewIndex < 0 || Index == NewIndex)
    return;
  std::unique_ptr<TIOParamsVals> P = std::move(FParams[size_t(Index)]);
  FParams.erase(FParams.begin() + Index);
  if (NewIndex >= ParamsCount())
    FParams.push_back(std::move(P));
  else
    FParams.insert(FParams.begin() + NewIndex, std::move(P));
}

void TImgMIO::SwapParams(int Index, int Index2) {
  if (Index >= 0 && Index2 >= 0 && Index < ParamsCount() && Index2 < ParamsCount())
    std::swap(FParams[size_t(Index)], FParams[size_t(Index2)]);
}

void TImgMIO::DoAcquireBitmap(TPxBitmap *Bitmap, TIOParamsVals *&Params) {
  bool Handled = false;
  if (OnAcquireBitmap)
    OnAcquireBitmap(this, Bitmap, Handled);
  if (Handled || !FView)
    return;
  // Images may have been deleted since the last acquisition, so the running index is brought back
  // into range.
  FInsertIndex = std::clamp(FInsertIndex, 0, FView->ImageCount());
  const int Index = FView->InsertImage(FInsertIndex);
  // Looked up after InsertImage, because the new image's parameters are added through ViewChanged.
  Params = this->Params(Index);
  std::unique_ptr<TPxBitmap> Equal;
  if (AutoAdjustDPI && Params)
    Equal = EqualizeBitmapDPI(Bitmap, *Params, FilteredAdjustDPI);
  FView->SetImage(Index, Equal ? Equal.get() : Bitmap);
  FView->SetImageProgress(Index, 100);
  FInsertIndex = Index + 1;
}

bool TImgMIO::DoPreviews(int Index, int Pages) {
  if (!FView || FView->ImageCount() == 0)
    return false;
  if (FView->SelectedImage() < 0)
    FView->SetSelectedImage(0);
  TIOParamsVals *P = Params(Index < 0 ? 0 : Index);
  // The dialog works on a copy, so the view's own image is not touched by previewing.
  std::unique_ptr<TPxBitmap> Copy = FView->ImageCopy(FView->SelectedImage());
  if (!P || !Copy)
    return false;
  TIOPreviewsRequest R;
  R.Image = Copy.get();
  R.Params = P;
  R.Pages = Pages;
  SetPreviewsOptions(R, PreviewsParams, SimplifiedParamsDialogs, PreviewFont, 3.4375);
  const bool Ok = RunIOPreviews(R);
  // Starts at 1, as a negative Index had entry 0 edited.
  if (Ok && Index < 0)
    for (int I = 1; I < ParamsCount(); ++I)
      FParams[size_t(I)]->AssignCompressionInfo(FParams[0].get());
  FView->UpdateView();
  return Ok;
}

TPxWia *TImgMIO::GetWIA() {
  if (!FWIA) {
    FWIA = std::make_unique<TPxWia>();
    // Returning false asks the camera object to stop.
    FWIA->OnProgress = [this](int Percent) {
      if (OnProgress)
        OnProgress(this, Percent);
      return !FAborting;
    };
  }
  return FWIA.get();
}

void TImgMIO::DoFinishWork() {
  if (OnProgress)
    OnProgress(this, 100);
  if (OnFinishWork)
    OnFinishWork(this);
}
