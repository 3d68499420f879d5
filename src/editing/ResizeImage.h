#pragma once
// TResizeImage ("Resize / Resample"): resamples the viewer's image to a size in pixels, percent,
// print size or a standard size, with a chosen filter; an unchanged pixel size changes only the
// resolution (written into the file too). The engine records the undo entry. GUI thread.

#include <memory>

#include "editing/EditDialog.h"

class QCheckBox;
class QComboBox;
class QRadioButton;
class QSpinBox;

class TResizeImage : public TEditDialog {
  Q_OBJECT

public:
  TResizeImage(TAppServices &App, QWidget *Owner);
  ~TResizeImage() override;

  QRadioButton *ChkPixel, *ChkPercent, *ChkPrint, *ChkStandard;
  QSpinBox *PixelWidth, *PixelHeight;
  QDoubleSpinBox *PercentWidth, *PercentHeight, *PrintWidth, *PrintHeight;
  QComboBox *PrintUnit, *PrintDPI, *StandardSize, *FilterList;
  QCheckBox *ChkAR;
  QLabel *LBLOriginalSize, *OldMP, *LBLNewSize, *NewMP, *ProcessingLabel;
  QPushButton *BntOK, *BntCancel;
  std::unique_ptr<TImgView> te; // hidden; the resolution writer may load into it

  int W0 = 0, H0 = 0;
  QString RememberedUnit;
  int RememberedResolution = 300;
  QString Guard;
  bool Shown = false;

  void FormShow();
  void ModeClick(QRadioButton *Mode);
  void SetNewWidth(double Px);
  void SetNewHeight(double Px);
  void PixelWidthChange();
  void PixelHeightChange();
  void PercentWidthChange();
  void PercentHeightChange();
  void PrintWidthChange();
  void PrintHeightChange();
  void PrintUnitChange();
  void PrintDPIChange();
  void StandardSizeClick();
  void ChkARClick();
  void BntOKClick();
  // The resolution the conversions use now.
  int Resolution() const;
  double UnitK() const;

  void ApplyChain(TImgView &Target, bool Final) override;

protected:
  void showEvent(QShowEvent *Event) override;
  bool FormKeyDown(int Key, Qt::KeyboardModifiers Modifiers) override;

private:
  void ShowNewSize();
  // Sets the guard for a scope; false when one is set already.
  bool TakeGuard(const QString &Name);
  int FNewW = 0, FNewH = 0;
};
