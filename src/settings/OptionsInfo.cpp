/*
 * Copies the border settings between the batch options and the structure used by the border
 * effect. The two functions mirror each other field by field, so a new border field needs a line
 * in both, or its value is lost on the way.
 */
#include "OptionsInfo.h"

#include "imagecore/BorderEffects.h"

TOptionsInfo::TOptionsInfo(QObject *AOwner) : TComponent(AOwner) {}

// UseBorder is not carried over, so the caller has to test it separately.
TBorderOptions BorderOptionsOf(const TOptionsInfo &I) {
  TBorderOptions O;
  O.InFrame = I.InFrame;
  O.InFD = I.InFD;
  O.InFW = I.InFW;
  O.InFC = I.InFC;
  O.InFO = I.InFO;
  O.InFFC = I.InFFC;
  O.Frame3 = I.Frame3;
  O.F3W = I.F3W;
  O.F3C = I.F3C;
  O.Frame2 = I.Frame2;
  O.F2W = I.F2W;
  O.F2C = I.F2C;
  O.Frame1 = I.Frame1;
  O.F1W = I.F1W;
  O.F1C = I.F1C;
  O.BorderShadow = I.BorderShadow;
  O.RadiusEdit = I.RadiusEdit;
  O.DepthEdit = I.DepthEdit;
  O.ShadowColor = I.ShadowColor;
  O.ShadowBK = I.ShadowBK;
  return O;
}

// Leaves UseBorder as it was; writing border values does not switch the border step on.
void SetBorderOptions(TOptionsInfo &I, const TBorderOptions &O) {
  I.InFrame = O.InFrame;
  I.InFD = O.InFD;
  I.InFW = O.InFW;
  I.InFC = O.InFC;
  I.InFO = O.InFO;
  I.InFFC = O.InFFC;
  I.Frame3 = O.Frame3;
  I.F3W = O.F3W;
  I.F3C = O.F3C;
  I.Frame2 = O.Frame2;
  I.F2W = O.F2W;
  I.F2C = O.F2C;
  I.Frame1 = O.Frame1;
  I.F1W = O.F1W;
  I.F1C = O.F1C;
  I.BorderShadow = O.BorderShadow;
  I.RadiusEdit = O.RadiusEdit;
  I.DepthEdit = O.DepthEdit;
  I.ShadowColor = O.ShadowColor;
  I.ShadowBK = O.ShadowBK;
}
