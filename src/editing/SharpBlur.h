#pragma once
// TSharpBlur: one slider sharpens (positive) or blurs (negative) the viewer's image or its
// selection, previewed at full resolution over the whole monitor; OK hands over the finished
// preview when it holds the current value. GUI thread.

#include "editing/EditDialog.h"
#include "imagecore/ImgProc.h"

class QCheckBox;

// The dialog's value on Proc's image (or selection): below 1 Blur(-Value), else
// Sharpen(Value, 4).
inline void SharpBlurImage(TImgProc &Proc, int Value) {
  if (Value < 1)
    Proc.Blur(-Value);
  else
    Proc.Sharpen(Value, 4);
}

class TSharpBlur : public TEditDialog {
  Q_OBJECT

public:
  TSharpBlur(TAppServices &App, QWidget *Owner);
  ~TSharpBlur() override;

  TImgView *Img;
  QWidget *CP2;
  TSliderPair *BPair;
  QPushButton *BntOK, *BntCancel;
  QCheckBox *ChkKeepSettings;
  QToolButton *BntOriginalSize1, *BntBestFit1;
  bool Shown = false;

  // Value below 1: Blur(-Value); else Sharpen(Value, 4); the gauge follows.
  void ApplySharpBlur(TImgView &View, int Value);
  void ApplyChain(TImgView &Target, bool Final) override;
  bool IsNeutral() const override;
  TEngineOp FinalOp() const override;
  void StoreSettings() override;

  void FormShow();
  void ActualSize();
  void BestFit();
  void BntOKClick();

protected:
  void showEvent(QShowEvent *Event) override;
  bool FormKeyDown(int Key, Qt::KeyboardModifiers Modifiers) override;
};
