#pragma once
// TDropShadowWindow ("Drop Shadow"): a soft shadow below and to the right of the viewer's image
// on a chosen background, enlarging the canvas or keeping the image's pixel size. The preview,
// a copy of the whole image, is recomputed only by "Preview". Settings are stored by OK only.
// GUI thread.

#include "editing/EditDialog.h"

class QCheckBox;

// The crop that "Preserve Original Size" makes before the shadow enlarges the image again:
// b = 5 r + 2 d, c = round(b / 2); left/top inclusive, right/bottom exclusive.
QRect PreserveSizeCrop(int Width, int Height, int Radius, int Depth);

class TDropShadowWindow : public TEditDialog {
  Q_OBJECT

public:
  TDropShadowWindow(TAppServices &App, QWidget *Owner);
  ~TDropShadowWindow() override;

  TSliderPair *Radius, *Depth;
  TColorPanel *ShadowColor, *BackgroundColor;
  QCheckBox *ChkPreserveSize;
  QPushButton *BntTry, *BntOK, *BntCancel;
  TImgView *ImgView1;
  QLabel *ProcessPanel;

  void ApplyShadow(TImgView &View);
  void ApplyChain(TImgView &Target, bool Final) override;
  void PairChanged(TSliderPair &Pair) override;
  void FormShow();
  void BntTryClick();
  void BntOKClick();
  void UpdateCaption();

protected:
  void showEvent(QShowEvent *Event) override;
  bool FormKeyDown(int Key, Qt::KeyboardModifiers Modifiers) override;

private:
  void SetBusy(bool Busy);
  QString FDesignedCaption;
  bool FShown = false;
};
