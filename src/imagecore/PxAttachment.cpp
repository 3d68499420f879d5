/*
 * Keeps FWorkBitmap pointing at the pixels to work on, whether they are its own, a view's, a
 * TImage's or a caller's bitmap. FOwnsBitmap tells whether the container is deleted here or only
 * borrowed, and FAttachedBitmap is the platform bitmap an own container wraps. Attaching a new
 * source releases the old links, and callbacks from the view keep the pointer current until the
 * view goes. MakeConsistentBitmap is the check before work on the pixels, and UpdateAttached
 * passes the result on to whatever shows it.
 */
#include "imagecore/PxAttachment.h"

#include "imagecore/IOAttachedView.h"
#include "imagecore/PxBitmap.h"
#include "platform/Bitmap.h"
#include "platform/Image.h"
#include "platform/base/Messages.h"

TPxAttachment::TPxAttachment(TComponent *Self, const TPolicy &Policy) : FSelf(Self), FPolicy(Policy) {
  CreateOwnBitmap();
}

// The view is detached first, because its callbacks hold this object's address and must not fire
// once the bitmap is gone.
TPxAttachment::~TPxAttachment() {
  DetachView();
  ReleaseTImage();
  DropWorkBitmap();
}

void TPxAttachment::CreateOwnBitmap() {
  DropWorkBitmap();
  FWorkBitmap = new TPxBitmap();
  FOwnsBitmap = true;
}

// A borrowed bitmap is only forgotten, never deleted. Clearing both fields makes a second call
// harmless.
void TPxAttachment::DropWorkBitmap() {
  if (FOwnsBitmap)
    delete FWorkBitmap;
  FWorkBitmap = nullptr;
  FOwnsBitmap = false;
}

void TPxAttachment::DetachView() {
  if (!FAttachedImg)
    return;
  QObject::disconnect(FViewDestroyed);
  if (FViewCallback >= 0)
    FAttachedImg->RemoveChangeCallback(FViewCallback);
  FViewCallback = -1;
  FAttachedImg = nullptr;
}

void TPxAttachment::ReleaseTImage() {
  if (!FAttachedTImage)
    return;
  FAttachedTImage->RemoveFreeNotification(FSelf);
  FAttachedTImage = nullptr;
}

void TPxAttachment::SetAttachedImg(TIOAttachedView *View) {
  DetachView();
  DropWorkBitmap();
  FAttachedBitmap = nullptr;
  if (!View) {
    CreateOwnBitmap();
    return;
  }
  FAttachedImg = View;
  if (TPxBitmap *B = View->ViewPxBitmap()) {
    FWorkBitmap = B;
  } else {
    // A view that keeps only a platform bitmap: an own pixel container wraps it.
    CreateOwnBitmap();
    FAttachedBitmap = View->ViewTBitmap();
    if (FAttachedBitmap)
      FWorkBitmap->EncapsulateTBitmap(FAttachedBitmap, true);
  }
  ReleaseTImage();
  // A view without a QObject has no destroyed signal to connect to, and then only the change
  // callback with Detaching set reports its end.
  if (QObject *O = View->ViewObject())
    FViewDestroyed = QObject::connect(O, &QObject::destroyed, FSelf, [this] { ViewGone(); });
  FViewCallback = View->RegisterChangeCallback([this](bool Detaching) { ViewChanged(Detaching); });
}

void TPxAttachment::ViewChanged(bool Detaching) {
  if (!FAttachedImg)
    return;
  if (Detaching) {
    ViewGone();
    return;
  }
  TBitmap *T = FAttachedImg->ViewTBitmap();
  // An own container means the view supplied only a platform bitmap, so that is wrapped again. A
  // borrowed container is simply fetched anew, since the view may have replaced it.
  if (FOwnsBitmap) {
    FAttachedBitmap = T;
    if (T)
      FWorkBitmap->EncapsulateTBitmap(T, FPolicy.RewrapFreesOld);
  } else if (TPxBitmap *B = FAttachedImg->ViewPxBitmap()) {
    FWorkBitmap = B;
    FAttachedBitmap = nullptr;
  } else if (FPolicy.ChangeKeepsViewTBitmap) {
    FAttachedBitmap = T;
  }
  ViewPixelsChanged();
}

// Unlike DetachView this makes no call on the view, which may already be in destruction. A
// borrowed bitmap went with the view and is not freed here.
void TPxAttachment::ViewGone() {
  QObject::disconnect(FViewDestroyed);
  FAttachedImg = nullptr;
  FViewCallback = -1;
  FAttachedBitmap = nullptr;
  if (FOwnsBitmap)
    FWorkBitmap->FreeImage(true);
  else if (FPolicy.OwnBitmapWhenViewGoes)
    CreateOwnBitmap();
  else
    FWorkBitmap = nullptr;
}

void TPxAttachment::SetAttachedTImage(TImage *Image) {
  DetachView();
  if (FAttachedTImage)
    FAttachedTImage->RemoveFreeNotification(FSelf);
  FAttachedTImage = Image;
  // Wrapping needs a container of its own; a borrowed one would have its owner's pixels replaced.
  if (!FOwnsBitmap || !FWorkBitmap)
    CreateOwnBitmap();
  if (Image) {
    FAttachedBitmap = Image->Bitmap();
    FWorkBitmap->EncapsulateTBitmap(FAttachedBitmap, true);
    Image->FreeNotification(FSelf);
  } else {
    FAttachedBitmap = nullptr;
    FWorkBitmap->FreeImage(true);
  }
}

void TPxAttachment::SetAttachedPxBitmap(TPxBitmap *Bitmap) {
  // Passing null clears only a directly attached bitmap and does not disturb an attached view or
  // TImage.
  if (!Bitmap && (FAttachedTImage || FAttachedImg))
    return;
  DetachView();
  FAttachedBitmap = nullptr;
  DropWorkBitmap();
  // The caller keeps ownership, as FOwnsBitmap is false after the drop. With null there is no work
  // bitmap, and MakeConsistentBitmap returns false.
  FWorkBitmap = Bitmap;
  ReleaseTImage();
}

void TPxAttachment::AttachmentNotification(TComponent *AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent == FAttachedTImage) {
    // The holder's bitmap is gone with it: let go of its pixels.
    FAttachedTImage = nullptr;
    FAttachedBitmap = nullptr;
    if (FOwnsBitmap && FWorkBitmap)
      FWorkBitmap->FreeImage(true);
  }
}

bool TPxAttachment::MakeConsistentBitmap(std::initializer_list<TPxPixelFormatId> Formats) {
  if (!FWorkBitmap)
    return false;
  // Wrapped again before the format is read, so that the check sees the platform bitmap as it is
  // now.
  if (FAttachedBitmap && FOwnsBitmap)
    FWorkBitmap->EncapsulateTBitmap(FAttachedBitmap, false);
  // An empty list accepts any format.
  if (Formats.size() == 0)
    return true;
  const TPxPixelFormatId F = FWorkBitmap->GetPixelFormat();
  for (TPxPixelFormatId X : Formats)
    if (X == F)
      return true;
  return false;
}

void TPxAttachment::UpdateAttached() {
  if (FAttachedBitmap && FWorkBitmap)
    FWorkBitmap->RemoveAlphaChannel();
  if (FAttachedImg) {
    if (InIOThread()) {
      // The view's own thread updates it.
      PostMessage(FAttachedImg->ViewObject(), IOM_VIEWUPDATE);
      return;
    }
    FAttachedImg->Update();
    FAttachedImg->ImageChange();
  } else if (FAttachedBitmap && FAttachedTImage) {
    FAttachedTImage->Modified();
  }
}
