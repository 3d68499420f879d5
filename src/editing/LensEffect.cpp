#include "editing/LensEffect.h"

#include <cmath>

#include "controls/ImgView.h"
#include "imagecore/ImgProc.h"

TLensEffect::TLensEffect(TMainFrame &Frame, QWidget *Owner)
    : TEffectDialog(Frame, Owner, QStringLiteral("LensEffect"), QStringLiteral("Lens"), {517, 376}) {
  const auto Pair = [this](int Row, const char *Caption, const char *P) {
    const QString N = QString::fromLatin1(P);
    return &AddPair(ParamGrid, Row, QString::fromLatin1(Caption), N + QStringLiteral("Label"),
                    N + QStringLiteral("Slide"), N + QStringLiteral("Edit"), N + QStringLiteral("Reset"), 0, 100, 10, 0);
  };
  X = XPair = Pair(0, "X:", "X");
  Y = YPair = Pair(1, "Y:", "Y");
  W = Pair(2, " Width:", "W");
  H = Pair(3, "Height:", "H");
  T = Pair(4, "Reflect:", "T");
  Img2->setToolTip(QStringLiteral("Click to set XY values"));
}

void TLensEffect::SetDefaults(int Width, int Height) {
  const int Wd = int(std::nearbyint(Width * 0.5));
  SetPairRange(*X, 0, Width, Width / 2);
  SetPairRange(*Y, 0, Height, Height / 2);
  SetPairRange(*W, 0, Width, Wd);
  SetPairRange(*H, 0, Height, std::min(Wd, Height));
  SetPairRange(*T, 1, 10, 2);
}

void TLensEffect::RunEffect(TImgView &View, double Scale) {
  const auto S = [Scale](TSliderPair *P) { return int(std::nearbyint(Scale * P->Value())); };
  View.Proc()->Lens(S(X), S(Y), S(W), S(H), double(T->Value()));
}
