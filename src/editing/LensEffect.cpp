/*
 * Offers five sliders for a lens distortion and turns their values into an operation for the image
 * engine.
 */
#include "editing/LensEffect.h"

#include <cmath>

#include "controls/ImgView.h"
#include "imagecore/ImgProc.h"

TLensEffect::TLensEffect(TAppServices &App, QWidget *Owner)
    : TEffectDialog(App, Owner, QStringLiteral("LensEffect"), QStringLiteral("Lens"), {517, 376}) {
  X = XPair = AddEffectPair(0, "X:", "X");
  Y = YPair = AddEffectPair(1, "Y:", "Y");
  W = AddEffectPair(2, " Width:", "W");
  H = AddEffectPair(3, "Height:", "H");
  T = AddEffectPair(4, "Reflect:", "T");
  Img2->setToolTip(QStringLiteral("Click to set XY values"));
}

// The height starts at half the width, capped at the image height: 400 x 100 gives a lens of 200 x
// 100.
void TLensEffect::SetDefaults(int Width, int Height) {
  const int Wd = int(std::nearbyint(Width * 0.5));
  SetPairRange(*X, 0, Width, Width / 2);
  SetPairRange(*Y, 0, Height, Height / 2);
  SetPairRange(*W, 0, Width, Wd);
  SetPairRange(*H, 0, Height, std::min(Wd, Height));
  SetPairRange(*T, 1, 10, 2);
}

// Position and size follow Scale, refraction does not. Values are captured now, so later slider
// moves leave the returned operation unchanged.
TEditDialog::TEngineOp TLensEffect::Effect(double Scale) const {
  const auto S = [Scale](TSliderPair *P) { return int(std::nearbyint(Scale * P->Value())); };
  return [Lx = S(X), Ly = S(Y), Lw = S(W), Lh = S(H), Refraction = double(T->Value())](TImgProc &P) {
    P.Lens(Lx, Ly, Lw, Lh, Refraction);
  };
}
