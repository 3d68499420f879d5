#pragma once
// What the multi-image I/O component needs of the multi-image view it serves. The view widget
// implements this interface; tw_imaging reaches the view only through it. User-interface thread
// only.

#include <functional>
#include <memory>

class QObject;
class TPxBitmap;

class TIOAttachedMView {
public:
  virtual ~TIOAttachedMView() = default;

  // The view's object; its destroyed() signal tells users the view is gone.
  virtual QObject *MViewObject() = 0;
  virtual int ImageCount() = 0;
  // Inserts an empty entry at Index (at or past the end: appends); returns its index.
  virtual int InsertImage(int Index) = 0;
  // Stores a copy of Bitmap as the entry's picture.
  virtual void SetImage(int Index, TPxBitmap *Bitmap) = 0;
  virtual void SetImageProgress(int Index, int Percent) = 0;
  // A copy of the entry's picture, or none.
  virtual std::unique_ptr<TPxBitmap> ImageCopy(int Index) = 0;
  // -1 when nothing is selected.
  virtual int SelectedImage() = 0;
  virtual void SetSelectedImage(int Index) = 0;
  virtual void UpdateView() = 0;

  // Kind: 1 inserted at Index, 2 deleted at Index, 3 moved from Index to Index2, 4 Index and
  // Index2 exchanged, 0 the view is being destroyed.
  using TMViewChange = std::function<void(int Kind, int Index, int Index2)>;
  // Returns a handle for RemoveMViewChange.
  virtual int RegisterMViewChange(TMViewChange Callback) = 0;
  virtual void RemoveMViewChange(int Handle) = 0;
};
