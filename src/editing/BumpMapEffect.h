#pragma once
// TBumpMapEffect ("Bump Map"): a coloured light on a bump-mapped relief of the viewer's image
// or selection. GUI thread.

#include "editing/EffectDialog.h"

class THSVBox;

class TBumpMapEffect : public TEffectDialog {
  Q_OBJECT

public:
  TBumpMapEffect(TAppServices &App, QWidget *Owner);
  TSliderPair *X, *Y, *W, *H, *T;
  THSVBox *HSVBox;
  TEngineOp Effect(double Scale) const override;
  void SetDefaults(int Width, int Height) override;
  std::vector<int> CurrentKey() const override;
};
