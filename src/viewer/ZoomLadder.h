#pragma once
// The viewer's zoom ladder, in which the fit zoom takes the place of its nearest step, and the
// zoom combo's text.

#include <QString>

namespace zoomladder {

inline constexpr int ZoomLevelCount = 22;
extern const double ZoomLevels[ZoomLevelCount];
inline constexpr double MaxZoom = 5000;

// Index of the step the fit zoom replaces, or -1 when none is.
int ReplacedStep(double Fit);
double NextZoomInLevel(double Fit, double Current);
double NextZoomOutLevel(double Fit, double Current);

// The digits of a combo text as a percentage; -1 when there are more than four digits (out of
// range), 0 when there are none.
int ComboTextValue(const QString &Text);
// The combo text for a zoom; percentages are of the full-resolution width when the image is
// shown reduced (ReducedFromWidth > 0).
QString ZoomText(double Zoom, int BitmapWidth, int ReducedFromWidth);
// A percentage of the full-resolution image converted to the shown bitmap's scale.
int ToShownScale(int Value, int BitmapWidth, int ReducedFromWidth);

} // namespace zoomladder
