// TImgIO: the object, its attachment to a view, picture holder or bitmap, and the steps every
// load and save shares.

#include "imagecore/ImgIO.h"

#include "imagecore/IOAttachedView.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO_p.h"
#include "imagecore/PxBitmap.h"
#include "platform/Bitmap.h"
#include "platform/MediaReader.h"

namespace {

// A view change keeps the alpha channel of a wrapped bitmap and records the view's platform
// bitmap; a borrowed bitmap gives way to an own empty one when the view goes.
constexpr TPxAttachment::TPolicy IOAttachment{/*RewrapFreesOld*/ false, /*ChangeKeepsViewTBitmap*/ true,
                                              /*OwnBitmapWhenViewGoes*/ true};

} // namespace

TImgIO::TImgIO(QObject *AOwner) : TComponent(AOwner), TPxAttachment(this, IOAttachment) {
  FParams = std::make_unique<TIOParamsVals>(this);
}

// No thread outlives its engine; an open PDF document is written and open videos released.
TImgIO::~TImgIO() {
  WaitThreads(false);
  ClosePDFFile();
  CloseMediaFile();
  CloseAVIFile();
}

// The view's DPI follows it into the parameters.
void TImgIO::ViewPixelsChanged() {
  FParams->DPIX = FAttachedImg->DpiX();
  FParams->DPIY = FAttachedImg->DpiY();
}

void TImgIO::Notification(TComponent *AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  AttachmentNotification(AComponent, Operation);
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
  return FAttachedImg && !IsInIOThread() ? FAttachedImg->Background() : FBackground;
}

void TImgIO::SetBackground(TColor Value) {
  if (IsInIOThread()) {
    if (!FAttachedImg)
      FBackground = Value;
    return;
  }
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

void TImgIO::ApplyDefaultDPI() {
  // The EXIF resolution that only mirrors the replaced value (an aspect ratio of 1:1) follows it,
  // so every writer takes the default.
  TIOParamsVals &P = *FParams;
  if (P.DPIX < 2) {
    if (P.EXIF_XRESOLUTION == P.DPIX)
      P.EXIF_XRESOLUTION = DefaultDPIX;
    P.DPIX = DefaultDPIX;
  }
  if (P.DPIY < 2) {
    if (P.EXIF_YRESOLUTION == P.DPIY)
      P.EXIF_YRESOLUTION = DefaultDPIY;
    P.DPIY = DefaultDPIY;
  }
}

void TImgIO::SetViewDpi() {
  if (FAttachedImg && !IsInIOThread())
    FAttachedImg->SetDpi(FParams->DPIX, FParams->DPIY);
}

TIOProgressState TImgIO::NewProgress() {
  TIOProgressState P;
  P.OnProgress = OnProgress;
  P.Sender = this;
  P.Aborting = &FAbortFlag;
  P.Reason = &FLastError;
  return P;
}

void TImgIO::KeepError(const QString &Why) {
  if (FLastError.isEmpty())
    FLastError = Why;
}
