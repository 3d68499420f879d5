#pragma once
// TPxAttachment: what an engine works on and how it stays in step with it. WorkBitmap is the
// engine's own pixel container, one borrowed from an attached image view or given by the
// caller, or an own one wrapping the platform bitmap (AttachedBitmap) of a view or picture
// holder. The view's change callback and destroyed() signal and the holder's free notification
// keep it current. The I/O and the processing engine derive from it; how they differ is in
// TPolicy and in ViewPixelsChanged. Threads: the owner's thread only.

#include <initializer_list>

#include <QMetaObject>

#include "imagecore/PxDefs.h"
#include "platform/base/Component.h"

class TBitmap;
class TImage;
class TIOAttachedView;
class TPxBitmap;

class TPxAttachment {
public:
  // How an engine's attachment differs.
  struct TPolicy {
    // A view change re-wraps the view's platform bitmap with FreeOld (false keeps the alpha).
    bool RewrapFreesOld;
    // A view change records the view's platform bitmap even while a borrowed container stays.
    bool ChangeKeepsViewTBitmap;
    // A borrowed container is replaced by an own empty one when the view goes (else none).
    bool OwnBitmapWhenViewGoes;
  };

  TPxAttachment(TComponent *Self, const TPolicy &Policy);
  virtual ~TPxAttachment();
  TPxAttachment(const TPxAttachment &) = delete;
  TPxAttachment &operator=(const TPxAttachment &) = delete;

  TIOAttachedView *AttachedImg() const { return FAttachedImg; }
  void SetAttachedImg(TIOAttachedView *View);
  TImage *AttachedTImage() const { return FAttachedTImage; }
  void SetAttachedTImage(TImage *Image);
  TPxBitmap *WorkBitmap() const { return FWorkBitmap; }
  bool OwnsBitmap() const { return FOwnsBitmap; }
  TBitmap *AttachedBitmap() const { return FAttachedBitmap; }

protected:
  // The caller's container (not owned); nothing when Bitmap is nullptr while a picture holder
  // or a view is attached.
  void SetAttachedPxBitmap(TPxBitmap *Bitmap);
  // The view's change callback: its pixels changed (false) or it lets go of its users (true).
  void ViewChanged(bool Detaching);
  // After a view change took the view's new pixels.
  virtual void ViewPixelsChanged() {}
  // True while running on one of the engine's I/O threads (the view is not touched there).
  virtual bool InIOThread() const { return false; }
  // The owner's Notification: the picture holder's end.
  void AttachmentNotification(TComponent *AComponent, TOperation Operation);
  // False without a WorkBitmap; re-wraps AttachedBitmap; with formats, true only for those.
  bool MakeConsistentBitmap(std::initializer_list<TPxPixelFormatId> Formats = {});
  // After the pixels changed: drops the alpha a platform bitmap cannot hold, tells the view
  // (update and image-changed notice) or marks the picture holder modified.
  void UpdateAttached();

  void CreateOwnBitmap();
  void DropWorkBitmap();
  void DetachView();

  TPxBitmap *FWorkBitmap = nullptr;
  bool FOwnsBitmap = false;
  TBitmap *FAttachedBitmap = nullptr;
  TIOAttachedView *FAttachedImg = nullptr;
  TImage *FAttachedTImage = nullptr;

private:
  // The view is gone (or lets go): its pixels must not be used any more.
  void ViewGone();
  void ReleaseTImage();

  TComponent *FSelf;
  const TPolicy FPolicy;
  int FViewCallback = -1;
  QMetaObject::Connection FViewDestroyed;
};
