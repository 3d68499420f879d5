#pragma once
// TBorderEffectsWin ("Border Effects"): up to three plain frames, an inner frame and a soft
// shadow around the viewer's image, previewed on the sample picture. It edits the border fields
// of the batch converter's option object (ResizerSettings3), which it loads at construction:
// other windows create it hidden to read Options(), or show it with OptionsOnly set, in which
// OK stores the options and leaves the viewer alone. GUI thread.

#include <memory>

#include "editing/EditDialog.h"
#include "imagecore/BorderEffects.h"

class QCheckBox;
class QSpinBox;
class TOptionsInfo;

class TBorderEffectsWin : public TEditDialog {
  Q_OBJECT

public:
  TBorderEffectsWin(TAppServices &App, QWidget *Owner);
  ~TBorderEffectsWin() override;

  // The loaded option object, owned by the dialog; OK writes the controls into it.
  TOptionsInfo *Options() const { return FOptions.get(); }
  bool OptionsOnly = false;

  QCheckBox *Frame1, *Frame2, *Frame3, *InFrame, *BorderShadow;
  QSpinBox *F1W, *F2W, *F3W, *InFD, *InFW, *InFO, *RadiusEdit, *DepthEdit;
  TColorPanel *F1C, *F2C, *F3C, *InFC, *InFFC, *ShadowBK, *ShadowColor;
  QPushButton *BntReset2, *BntOK, *BntCancel;
  QLabel *Label1, *Label2;
  TImgView *Img3;

  TBorderOptions Values() const;
  void SetValues(const TBorderOptions &Values);
  void UpdateVisibility();
  void UpdatePreview();
  void BntReset2Click();
  void BntOKClick();
  // The controls into the option object, the object into ResizerSettings3 (through the batch
  // window's object while that window exists).
  void StoreOptions();
  void ApplyChain(TImgView &Target, bool Final) override;

protected:
  void showEvent(QShowEvent *Event) override;
  void resizeEvent(QResizeEvent *Event) override;
  bool FormKeyDown(int Key, Qt::KeyboardModifiers Modifiers) override;

private:
  void LoadOptions();
  void PlacePreview();
  std::unique_ptr<TOptionsInfo> FOptions;
  QWidget *FPreviewPanel = nullptr;
  QWidget *FGroups[5] = {};
  bool FShown = false;
  bool FLoading = false;
};
