#pragma once
// TMorphEffect ("Morph"): a morphological closing of the viewer's image or selection. GUI
// thread.

#include "editing/EffectDialog.h"

class TMorphEffect : public TEffectDialog {
  Q_OBJECT

public:
  TMorphEffect(TAppServices &App, QWidget *Owner);
  TSliderPair *X;
  TEngineOp Effect(double Scale) const override;
  void SetDefaults(int Width, int Height) override;
};
