#pragma once
// What the I/O engine needs of the image view it is attached to. The view widget implements
// this interface; the engine (which has no widgets) reaches the view only through it. The
// view's object (ViewObject) receives posted messages, and its destroyed() signal tells the
// engine the view is gone. Called on the user-interface thread only.

#include <functional>

#include "platform/base/Colors.h"

class QObject;
class TBitmap;
class TPxBitmap;
class TPxMask;
class TStream;
struct TPoint;

// Posted to the view by work on an I/O thread instead of updating it there.
constexpr unsigned IOM_VIEWUPDATE = 8024;

class TIOAttachedView {
public:
  virtual ~TIOAttachedView() = default;

  virtual QObject *ViewObject() = 0;
  // The view's pixels: a platform bitmap, a pixel container, or both (either may be null).
  virtual TBitmap *ViewTBitmap() = 0;
  virtual TPxBitmap *ViewPxBitmap() = 0;
  virtual int DpiX() = 0;
  virtual int DpiY() = 0;
  virtual void SetDpiX(int Value) = 0;
  virtual void SetDpiY(int Value) = 0;
  virtual void SetDpi(int X, int Y) = 0;
  virtual TColor Background() = 0;
  virtual void SetBackground(TColor Value) = 0;
  // Repaint request and image-changed notice.
  virtual void Update() = 0;
  virtual void ImageChange() = 0;
  // A multi-image view never takes Background from the engine.
  virtual bool IsMultiView() = 0;

  // Called with Detaching true when the view lets go of its users, else after its pixels
  // changed.
  using TChangeCallback = std::function<void(bool Detaching)>;
  // Returns a handle for RemoveChangeCallback.
  virtual int RegisterChangeCallback(TChangeCallback Callback) = 0;
  virtual void RemoveChangeCallback(int Handle) = 0;

  // The selection, which only an image view (IsImageView) has; the processing engine reads it.
  // The mask is as large as the image (nullptr while there is none); Selected is true while a
  // selection exists; the outline is Count points.
  virtual bool IsImageView() { return false; }
  virtual TPxMask *SelectionMask() { return nullptr; }
  virtual bool Selected() { return false; }
  virtual const TPoint *SelectionPoints(int &Count) {
    Count = 0;
    return nullptr;
  }
  // Writes the selection (outline, mask, selected flag) in the view's own layout, and reads it
  // back in place of the current one (the undo entries of selections).
  virtual void SaveSelectionToStream(TStream *) {}
  virtual void LoadSelectionFromStream(TStream *) {}
};
