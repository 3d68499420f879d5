#pragma once
// TRotateWindow ("Rotate"): turns the viewer's image by any angle (a tenth of a degree), by -90,
// 90 or 180 degrees, or flips it; "Before" and "After" views with two movable reference lines;
// holding "Hold Down to Preview" shows the result in the viewer with the lines. GUI thread.

#include "editing/EditDialog.h"

class QCheckBox;
class QRadioButton;

// What a rotation code asks of the engine: 10000 a horizontal flip, -10000 a vertical one, 0
// nothing, any other code a turn by -Code degrees (cropped with Auto Crop, except quarter and
// half turns).
struct TRotateOp {
  enum TKind { None, FlipHorizontal, FlipVertical, Rotate, RotateAndCrop } Kind = None;
  double Angle = 0;
  bool operator==(const TRotateOp &) const = default;
};
TRotateOp RotationOfCode(double Code, bool AutoCrop);
// Op on P's image: Quality 0..2, Background for the uncovered corners.
void RunRotateOp(TImgProc &P, const TRotateOp &Op, int Quality, TColor Background);
// The angle to a tenth of a degree, halves to even.
double RoundAngle(double Angle);

class TRotateWindow : public TEditDialog {
  Q_OBJECT

public:
  TRotateWindow(TAppServices &App, QWidget *Owner);
  ~TRotateWindow() override;

  QRadioButton *AngleAny, *Angle_90, *Angle90, *Angle180, *FlipH, *FlipV;
  TSkinSlider *BrightSlide;
  QDoubleSpinBox *BrightEdit;
  QCheckBox *ChkAutoCrop;
  TColorPanel *ColorSelector;
  QLabel *ColorLabel;
  TImgView *Img1, *Img2;
  QPushButton *BntOK, *BntCancel;
  QLabel *Tips, *ProcessingLabel;
  bool Shown = false;
  int LineX = 0, LineY = 0; // the reference lines, Img2 client coordinates

  // Applies Code to View (HighQuality: quality 2, else 0); the "After" view is fitted.
  void ApplyRotation(TImgView &View, bool HighQuality, double Code);
  // The code of the current choice.
  double CurrentCode() const;
  void ApplyChain(TImgView &Target, bool Final) override;
  TEngineOp FinalOp() const override;
  bool IsNeutral() const override { return CurrentCode() == 0; }
  void StoreSettings() override;

  void FormShow();
  void BrightSlideChange();
  void BrightEditChange();
  void ChoiceClick(QRadioButton *Choice);
  void ChkAutoCropClick();
  void ColorSelectorClick();
  void Img2MouseDown(int X, int Y);
  void Img2MouseMove(bool ButtonDown, int X, int Y);
  void BntPreviewDown();
  void BntOKClick();

protected:
  void showEvent(QShowEvent *Event) override;

private:
  void RestoreAfterView();
  void DrawLines();
  void SetColorPanelVisibility();
  bool FAutoUndoWas = true;
  int FTagWas = 0;
  bool FSettingSlider = false;
};
