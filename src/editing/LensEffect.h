#pragma once
// TLensEffect ("Lens"): a lens distortion of the viewer's image or selection. GUI thread.

#include "editing/EffectDialog.h"

class TLensEffect : public TEffectDialog {
  Q_OBJECT

public:
  TLensEffect(TAppServices &App, QWidget *Owner);
  TSliderPair *X, *Y, *W, *H, *T;
  TEngineOp Effect(double Scale) const override;
  void SetDefaults(int Width, int Height) override;
};
