/*
 * Ties five sliders and a colour box to the engine's BumpMapping call. SetDefaults fits the ranges
 * to the image, and Effect packs the current values into an operation that can run later.
 */
#include "editing/BumpMapEffect.h"

#include <cmath>

#include <QGridLayout>

#include "controls/HSVBox.h"
#include "controls/ImgView.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxColorRoutines.h"

TBumpMapEffect::TBumpMapEffect(TAppServices &App, QWidget *Owner)
    : TEffectDialog(App, Owner, QStringLiteral("BumpMapEffect"), QStringLiteral("Bump Map"), {517, 376}) {
  X = XPair = AddEffectPair(0, "X:", "X");
  Y = YPair = AddEffectPair(1, "Y:", "Y");
  W = AddEffectPair(2, " Width:", "W");
  H = AddEffectPair(3, "Height:", "H");
  T = AddEffectPair(4, "Opacity:", "T");
  HSVBox = new THSVBox(this);
  HSVBox->setObjectName(QStringLiteral("HSVBox"));
  HSVBox->SetColor(clWhite);
  HSVBox->OnChange = [this](QObject *) {
    ValuesChanged();
    RefreshAfter();
  };
  ParamGrid->addWidget(HSVBox, 0, 4, 5, 1);
  Img2->setToolTip(QStringLiteral("Click to set XY values"));
}

void TBumpMapEffect::SetDefaults(int Width, int Height) {
  // For an 800 x 600 image the light starts at (400, 300), with width and height both 560.
  const int M = std::max(Width, Height), Wd = int(std::nearbyint(M * 0.7));
  SetPairRange(*X, 0, Width, Width / 2);
  SetPairRange(*Y, 0, Height, Height / 2);
  SetPairRange(*W, 0, M, Wd);
  SetPairRange(*H, 0, M, Wd);
  SetPairRange(*T, 0, 100, 0);
  HSVBox->SetColor(clWhite);
}

std::vector<int> TBumpMapEffect::CurrentKey() const {
  std::vector<int> Key = TEffectDialog::CurrentKey();
  // Without the colour, two states differing only in it would have equal keys.
  Key.push_back(int(HSVBox->Color()));
  return Key;
}

TEditDialog::TEngineOp TBumpMapEffect::Effect(double Scale) const {
  const auto S = [Scale](TSliderPair *P) { return int(std::nearbyint(Scale * P->Value())); };
  // Values are copied, so the operation does not read the controls later. Positions and sizes
  // follow Scale; opacity is a percentage and does not.
  return [Lx = S(X), Ly = S(Y), Lw = S(W), Lh = S(H), Opacity = T->Value(),
          Color = ColorToRGBPixel(HSVBox->Color())](TImgProc &P) {
    P.BumpMapping(Lx, Ly, Lw, Lh, Opacity, Color);
  };
}
