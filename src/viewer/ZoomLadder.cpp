/*
 * Steps the zoom along a fixed ascending table, with the image's fit zoom standing in for its
 * nearest entry, and converts between combo text and percentages. No state is kept: callers pass
 * in the zoom and widths each time.
 */
#include "ZoomLadder.h"

#include <algorithm>
#include <cmath>

namespace zoomladder {

const double ZoomLevels[ZoomLevelCount] = {2,   5,   10,  15,  20,  30,  40,   50,   60,   80,   100,
                                           125, 150, 175, 200, 300, 500, 700, 1000, 2000, 3000, 5000};

int ReplacedStep(double Fit) {
  // The negated form also turns away NaN.
  if (!(Fit > 2 && Fit < 5000))
    return -1;
  // A tie goes to the upper step: a fit of 35 replaces 40, so the ladder runs 30, 35, 50.
  for (int I = 0; I < ZoomLevelCount - 1; ++I)
    if (ZoomLevels[I] <= Fit && Fit <= ZoomLevels[I + 1])
      return ZoomLevels[I + 1] - Fit <= Fit - ZoomLevels[I] ? I + 1 : I;
  return -1;
}

double NextZoomInLevel(double Fit, double Current) {
  const int Replaced = ReplacedStep(Fit);
  for (int I = 0; I < ZoomLevelCount; ++I) {
    const double Step = I == Replaced ? Fit : ZoomLevels[I];
    if (Current < Step)
      return Step;
  }
  return Current;
}

double NextZoomOutLevel(double Fit, double Current) {
  const int Replaced = ReplacedStep(Fit);
  for (int I = ZoomLevelCount - 1; I >= 0; --I) {
    const double Step = I == Replaced ? Fit : ZoomLevels[I];
    if (Current > Step)
      return Step;
  }
  return Current;
}

int ComboTextValue(const QString &Text) {
  int Value = 0, Digits = 0;
  for (QChar C : Text) {
    if (C < u'0' || C > u'9')
      continue;
    // Leading zeros count as digits too. Other characters are skipped, so "12.5%" reads as 125.
    if (++Digits > 4)
      return -1;
    Value = Value * 10 + (C.unicode() - u'0');
  }
  return Value;
}

QString ZoomText(double Zoom, int BitmapWidth, int ReducedFromWidth) {
  double Percent = Zoom;
  if (ReducedFromWidth >= 1)
    Percent = double(BitmapWidth) * Zoom / ReducedFromWidth;
  if (!std::isfinite(Percent) || std::fabs(Percent) > 1e9)
    Percent = 0;
  return QString::number(std::llround(Percent)) + u'%';
}

// At 2000 of 6000 pixels, 100 becomes 300; the cap keeps the result within int.
int ToShownScale(int Value, int BitmapWidth, int ReducedFromWidth) {
  if (ReducedFromWidth <= 0 || BitmapWidth <= 0)
    return Value;
  return int(std::min(1e9, std::floor(double(Value) * ReducedFromWidth / BitmapWidth)));
}

} // namespace zoomladder
