/*
 * Builds a one-slider effect dialog and turns the slider's value into the closing that is run on
 * the image.
 */
#include "editing/MorphEffect.h"

#include "controls/ImgView.h"
#include "imagecore/ImgProc.h"

TMorphEffect::TMorphEffect(TAppServices &App, QWidget *Owner)
    : TEffectDialog(App, Owner, QStringLiteral("MorphEffect"), QStringLiteral("Morph"), {517, 303}) {
  X = AddEffectPair(0, " Window Size:", "X", 1, 10, 2);
}

void TMorphEffect::SetDefaults(int Width, int Height) {
  Q_UNUSED(Width);
  Q_UNUSED(Height);
  SetPairRange(*X, 1, 10, 2);
}

TEditDialog::TEngineOp TMorphEffect::Effect(double Scale) const {
  Q_UNUSED(Scale); // the window size is not scaled
  // The value is captured here, so running the operation later does not read the slider.
  return [Size = X->Value()](TImgProc &P) { P.Closing(Size); };
}
