#pragma once
// TImgMIO: the I/O component of a multi-image view. It keeps one TIOParamsVals per image of the
// view, in step with the view's changes, puts acquired images into the view, and opens the
// file-format options dialog for the view's images. It reaches the view through
// TIOAttachedMView only. User-interface thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include <QPointer>

#include "imagecore/IOAttachedMView.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxTWainParams.h"
#include "platform/Graphics.h"
#include "platform/base/Component.h"

class TIOParamsVals;
class TPxBitmap;
class TPxWia;

class TImgMIO : public TComponent {
  Q_OBJECT

public:
  explicit TImgMIO(QObject *AOwner = nullptr);
  ~TImgMIO() override;

  TIOAttachedMView *AttachedMView() const { return FView; }
  // Detaches from the old view, attaches to the new one and adds parameter objects until there
  // is one per image.
  void SetAttachedMView(TIOAttachedMView *View);

  int ParamsCount() const { return static_cast<int>(FParams.size()); }
  // Nil outside 0..count - 1.
  TIOParamsVals *Params(int Index) const;
  // The view's change callback: 1 insert, 2 delete, 3 move, 4 exchange; 0 the view goes.
  void ViewChanged(int Kind, int Index, int Index2);
  void InsertParams(int Index);
  void DeleteParams(int Index);
  void MoveParams(int Index, int NewIndex);
  void SwapParams(int Index, int Index2);

  // Fires OnAcquireBitmap; unless handled, inserts the image into the view at the running
  // index (equalising its DPI when AutoAdjustDPI is set) and returns its parameters there.
  virtual void DoAcquireBitmap(TPxBitmap *Bitmap, TIOParamsVals *&Params);
  // The file-format options dialog for the view's current image with the params of Index (0 when
  // negative; then image 0's saving parameters go to every image). False without images, without
  // the dialog, or when it was cancelled.
  bool DoPreviews(int Index, int Pages);
  virtual void ResetAbort() { FAborting = false; }
  virtual void DoFinishWork();
  // The camera object, made on first use and owned; its progress goes to OnProgress and the
  // abort flag stops it.
  virtual TPxWia *GetWIA();
  TPxTWainParams *TWainParams() { return &FTWainParams; }

  bool Aborting() const { return FAborting; }
  TMsgLanguage MsgLanguage = msSystem;
  uint8_t PreviewsParams = 0;
  TFont PreviewFont;
  bool AutoAdjustDPI = false;
  bool FilteredAdjustDPI = false;
  bool SimplifiedParamsDialogs = true;
  TImgIO::TPxDialogsMeasureUnit DialogsMeasureUnit = TImgIO::pxduInches;
  TPxProgressEvent OnProgress;
  TPxAcquireBitmapEvent OnAcquireBitmap;
  TNotifyEvent OnFinishWork;

private:
  void Detach();

  TIOAttachedMView *FView = nullptr;
  QPointer<QObject> FViewObject;
  QMetaObject::Connection FDestroyed;
  int FCallback = -1;
  std::vector<std::unique_ptr<TIOParamsVals>> FParams;
  TPxTWainParams FTWainParams;
  std::unique_ptr<TPxWia> FWIA;
  int FInsertIndex = 0;
  bool FAborting = false;
};
