#pragma once
// TEnhanceColors: brightness, contrast, gamma, hue, saturation and the red, green and blue levels
// of the viewer's image (or its selection), previewed over the whole monitor: fitted, at actual
// size, or side by side with the unprocessed image. GUI thread.

#include "editing/EditDialog.h"

class QCheckBox;
class QLabel;
class QTimer;

// The level offsets brightness adds to the three channels, each clamped to -255..255.
struct TColorOffsets {
  int R, G, B;
  bool operator==(const TColorOffsets &) const = default;
};
TColorOffsets ColorOffsets(int Brightness, int Red, int Green, int Blue);

class TEnhanceColors : public TEditDialog {
  Q_OBJECT

public:
  TEnhanceColors(TAppServices &App, QWidget *Owner);
  ~TEnhanceColors() override;

  enum TPreviewMode { pmFit, pmActual, pmSideBySide };

  TImgView *Img, *Img0;
  QWidget *ViewPanel, *CP2;
  QLabel *ProcessPanel, *TipLabel;
  TSliderPair *B, *C, *G, *Red, *Gr, *Blue, *H, *S;
  QPushButton *BntReset, *BntOK, *BntCancel;
  QCheckBox *ChkKeepSettings;
  QToolButton *BntOriginalSize1, *BntBestFit1, *BntSideBySide;
  bool Shown = false;
  TPreviewMode Mode = pmFit;

  // The chain on View: levels, contrast, hue and saturation, gamma.
  static void ApplyAdjustments(TImgView &View, int Brightness, int Contrast, int Hue, int Saturation, double Gamma,
                               int R, int G, int B);
  void ApplyChain(TImgView &Target, bool Final) override;
  bool IsNeutral() const override;
  void StoreSettings() override;

  void FormShow();
  void SetMode(TPreviewMode NewMode);
  void BntOKClick();
  // The compact layout of a monitor at most 800 pixels wide.
  bool Compact() const { return FCompact; }

protected:
  void showEvent(QShowEvent *Event) override;
  void resizeEvent(QResizeEvent *Event) override;
  bool FormKeyDown(int Key, Qt::KeyboardModifiers Modifiers) override;

private:
  void PlaceViews();
  void DrawCaption(TImgView *View, bool Before);
  void ViewKeyDown(int &Key);
  bool FCompact = false;
};
