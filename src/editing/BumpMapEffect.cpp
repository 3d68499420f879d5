#include "editing/BumpMapEffect.h"

#include <cmath>

#include <QGridLayout>

#include "controls/HSVBox.h"
#include "controls/ImgView.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxColorRoutines.h"

TBumpMapEffect::TBumpMapEffect(TMainFrame &Frame, QWidget *Owner)
    : TEffectDialog(Frame, Owner, QStringLiteral("BumpMapEffect"), QStringLiteral("Bump Map"), {517, 376}) {
  const auto Pair = [this](int Row, const char *Caption, const char *P) {
    const QString N = QString::fromLatin1(P);
    return &AddPair(ParamGrid, Row, QString::fromLatin1(Caption), N + QStringLiteral("Label"),
                    N + QStringLiteral("Slide"), N + QStringLiteral("Edit"), N + QStringLiteral("Reset"), 0, 100, 10, 0);
  };
  X = XPair = Pair(0, "X:", "X");
  Y = YPair = Pair(1, "Y:", "Y");
  W = Pair(2, " Width:", "W");
  H = Pair(3, "Height:", "H");
  T = Pair(4, "Opacity:", "T");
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
  Key.push_back(int(HSVBox->Color()));
  return Key;
}

void TBumpMapEffect::RunEffect(TImgView &View, double Scale) {
  const auto S = [Scale](TSliderPair *P) { return int(std::nearbyint(Scale * P->Value())); };
  View.Proc()->BumpMapping(S(X), S(Y), S(W), S(H), T->Value(), ColorToRGBPixel(HSVBox->Color()));
}
