// TImgIO: the object, its attachment to a view, picture holder or bitmap, and the steps every
// load and save shares.

#include "imagecore/ImgIO.h"

#include "imagecore/IOAttachedView.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO_p.h"
#include "imagecore/PxBitmap.h"
#include "platform/Bitmap.h"
#include "platform/Image.h"

TImgIO::TImgIO(QObject *AOwner) : TComponent(AOwner) {
  CreateOwnBitmap();
  FParams = std::make_unique<TIOParamsVals>(this);
}

TImgIO::~TImgIO() {
  DetachView();
  if (FAttachedTImage)
    FAttachedTImage->RemoveFreeNotification(this);
  FParams.reset();
  DropWorkBitmap();
}

void TImgIO::CreateOwnBitmap() {
  DropWorkBitmap();
  FWorkBitmap = new TPxBitmap();
  FOwnsBitmap = true;
}

void TImgIO::DropWorkBitmap() {
  if (FOwnsBitmap)
    delete FWorkBitmap;
  FWorkBitmap = nullptr;
}

void TImgIO::DetachView() {
  if (!FAttachedImg)
    return;
  QObject::disconnect(FViewDestroyed);
  if (FViewCallback >= 0)
    FAttachedImg->RemoveChangeCallback(FViewCallback);
  FViewCallback = -1;
  FAttachedImg = nullptr;
}

void TImgIO::SetAttachedImg(TIOAttachedView *View) {
  DetachView();
  FAttachedBitmap = nullptr;
  if (!View) {
    CreateOwnBitmap();
    return;
  }
  FAttachedImg = View;
  DropWorkBitmap();
  FAttachedBitmap = View->ViewTBitmap();
  if (TPxBitmap *B = View->ViewPxBitmap()) {
    FWorkBitmap = B;
    FOwnsBitmap = false;
    FAttachedBitmap = nullptr;
  } else {
    CreateOwnBitmap();
    if (FAttachedBitmap)
      FWorkBitmap->EncapsulateTBitmap(FAttachedBitmap, true);
  }
  if (FAttachedTImage) {
    FAttachedTImage->RemoveFreeNotification(this);
    FAttachedTImage = nullptr;
  }
  if (QObject *O = View->ViewObject())
    FViewDestroyed = QObject::connect(O, &QObject::destroyed, this, [this] { ViewDestroyed(); });
  FViewCallback = View->RegisterChangeCallback([this](bool Detaching) { ViewChanged(Detaching); });
}

void TImgIO::ViewChanged(bool Detaching) {
  if (!FAttachedImg)
    return;
  if (Detaching) {
    ViewDestroyed();
    return;
  }
  FAttachedBitmap = FAttachedImg->ViewTBitmap();
  if (FOwnsBitmap) {
    if (FAttachedBitmap)
      FWorkBitmap->EncapsulateTBitmap(FAttachedBitmap, false);
  } else if (TPxBitmap *B = FAttachedImg->ViewPxBitmap()) {
    FWorkBitmap = B;
    FAttachedBitmap = nullptr;
  }
  FParams->DPIX = FAttachedImg->DpiX();
  FParams->DPIY = FAttachedImg->DpiY();
}

// The view is gone (or lets go): its pixels must not be used any more.
void TImgIO::ViewDestroyed() {
  QObject::disconnect(FViewDestroyed);
  FAttachedImg = nullptr;
  FViewCallback = -1;
  FAttachedBitmap = nullptr;
  if (FOwnsBitmap)
    FWorkBitmap->FreeImage(true);
  else
    CreateOwnBitmap();
}

void TImgIO::SetAttachedTImage(TImage *Image) {
  DetachView();
  if (FAttachedTImage)
    FAttachedTImage->RemoveFreeNotification(this);
  FAttachedTImage = Image;
  if (!FOwnsBitmap || !FWorkBitmap)
    CreateOwnBitmap();
  if (Image) {
    FAttachedBitmap = Image->Bitmap();
    FWorkBitmap->EncapsulateTBitmap(FAttachedBitmap, true);
    Image->FreeNotification(this);
  } else {
    FAttachedBitmap = nullptr;
    FWorkBitmap->FreeImage(true);
  }
}

void TImgIO::SetAttachedPxBitmap(TPxBitmap *Bitmap) {
  DetachView();
  if (!Bitmap && FAttachedTImage)
    return;
  FAttachedBitmap = nullptr;
  DropWorkBitmap();
  FOwnsBitmap = false;
  FWorkBitmap = Bitmap;
  if (Bitmap && FAttachedTImage) {
    FAttachedTImage->RemoveFreeNotification(this);
    FAttachedTImage = nullptr;
  }
}

void TImgIO::Notification(TComponent *AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FAttachedTImage) {
    // The holder's bitmap is gone with it: let go of its pixels.
    FAttachedTImage = nullptr;
    FAttachedBitmap = nullptr;
    if (FOwnsBitmap && FWorkBitmap)
      FWorkBitmap->FreeImage(true);
  }
}

TBitmap *TImgIO::GetTBitmap() {
  if (FWorkBitmap && FWorkBitmap->Location() == pxTBitmap)
    return FWorkBitmap->GetVclBitmap();
  return FAttachedBitmap;
}

void TImgIO::AssignParams(TImgIO *Source) {
  if (Source)
    FParams->Assign(Source->IOParams());
}

void TImgIO::AssignParams(const TIOParamsVals *Source) {
  FParams->Assign(Source);
}

TColor TImgIO::Background() const {
  return FAttachedImg ? FAttachedImg->Background() : FBackground;
}

void TImgIO::SetBackground(TColor Value) {
  if (!FAttachedImg)
    FBackground = Value;
  else if (!FAttachedImg->IsMultiView() && FApplyBackgroundToView)
    FAttachedImg->SetBackground(Value);
}

bool TImgIO::NativePixelFormat() const {
  return FParams->NativePixelFormat;
}

void TImgIO::SetNativePixelFormat(bool Value) {
  FParams->NativePixelFormat = Value;
}

void TImgIO::DoFinishWork() {
  if (OnProgress)
    OnProgress(this, 100);
  if (OnFinishWork)
    OnFinishWork(this);
}

void TImgIO::NotAvailable() {
  FAbortFlag = true;
  DoFinishWork();
}

bool TImgIO::MakeConsistentBitmap(std::initializer_list<TPxPixelFormatId> Formats) {
  if (!FWorkBitmap)
    return false;
  if (FAttachedBitmap && FOwnsBitmap)
    FWorkBitmap->EncapsulateTBitmap(FAttachedBitmap, false);
  if (Formats.size() == 0)
    return true;
  const TPxPixelFormatId F = FWorkBitmap->GetPixelFormat();
  for (TPxPixelFormatId X : Formats)
    if (X == F)
      return true;
  return false;
}

void TImgIO::UpdateAttached() {
  if (FAttachedBitmap && FWorkBitmap)
    FWorkBitmap->RemoveAlphaChannel();
  if (FAttachedImg) {
    FAttachedImg->Update();
    FAttachedImg->ImageChange();
  } else if (FAttachedBitmap && FAttachedTImage) {
    FAttachedTImage->Modified();
  }
}

void TImgIO::ApplyDefaultDPI() {
  if (FParams->DPIX < 2)
    FParams->DPIX = DefaultDPIX;
  if (FParams->DPIY < 2)
    FParams->DPIY = DefaultDPIY;
}

void TImgIO::WaitThreads(bool) {}

void TImgIO::SetViewDpi() {
  if (FAttachedImg)
    FAttachedImg->SetDpi(FParams->DPIX, FParams->DPIY);
}

void TImgIO::EqualizeDpi() {
  // Resampling to equal resolutions is not built yet: report the step as failed.
  if (FParams->DPIX != FParams->DPIY)
    FAbortFlag = true;
}

TIOProgressState TImgIO::NewProgress() {
  TIOProgressState P;
  P.OnProgress = OnProgress;
  P.Sender = this;
  P.Aborting = &FAbortFlag;
  return P;
}
