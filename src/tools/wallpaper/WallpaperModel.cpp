/*
 * Does the arithmetic behind a small model of the screen. The taskbar is found by comparing the
 * screen with what ExcludeTaskbar leaves of it, and its size is then scaled to a strip on the
 * model. Each style's resampling compares the image's shape with the target's and fixes one side.
 * The comparisons cross-multiply in 64 bits, so no rounding or overflow can tip the choice.
 */
#include "WallpaperModel.h"

#include <algorithm>
#include <cmath>

namespace wallpaper {

TRect ExcludeTaskbar(const TRect &S, const TRect &T) {
  const bool Inside = T.Left >= S.Left && T.Right <= S.Right && T.Top >= S.Top && T.Bottom <= S.Bottom;
  if (!Inside)
    return S;
  const bool FullWidth = T.Left == S.Left && T.Right == S.Right;
  const bool FullHeight = T.Top == S.Top && T.Bottom == S.Bottom;
  if (FullWidth && T.Bottom == S.Bottom)
    return {S.Left, S.Top, S.Right, T.Top};
  if (FullWidth && T.Top == S.Top)
    return {S.Left, T.Bottom, S.Right, S.Bottom};
  if (FullHeight && T.Left == S.Left)
    return {T.Right, S.Top, S.Right, S.Bottom};
  if (FullHeight && T.Right == S.Right)
    return {S.Left, S.Top, T.Left - 1, S.Bottom};
  return S;
}

TTaskbar FindTaskbar(const TRect &S, const TRect &T) {
  // Four times -1 stands for no taskbar and gives Size 0.
  if (T == TRect{-1, -1, -1, -1})
    return {};
  const TRect R = ExcludeTaskbar(S, T);
  // The order gives the edge number: bottom, right, top, left. For a 1920 x 1080 screen with a
  // taskbar from 1040 down, the first difference is 40, so the result is {0, 40}.
  const int Differences[] = {S.Bottom - R.Bottom, S.Right - R.Right, R.Top - S.Top, R.Left - S.Left};
  for (int Edge = 0; Edge < 4; ++Edge)
    if (Differences[Edge] > 20 && Differences[Edge] < 400)
      return {Edge, Differences[Edge]};
  return {};
}

QSize ModelSize(QSize Screen, QSize Box) {
  if (Screen.isEmpty() || Box.width() <= 2 || Box.height() <= 2)
    return {};
  // The larger ratio is the divisor, so both sides fit: 1920 x 1080 in 322 x 202 divides by
  // max(5.4, 6) and gives 320 x 180.
  const double A = std::max(double(Screen.height()) / (Box.height() - 2), double(Screen.width()) / (Box.width() - 2));
  return {int(std::lround(Screen.width() / A)), int(std::lround(Screen.height() / A))};
}

int StripThickness(int ModelWidth, int TaskbarSize, int ScreenWidth) {
  return ScreenWidth > 0 ? int(std::lround(double(ModelWidth) * TaskbarSize / ScreenWidth)) : 0;
}

QRect StripRect(const TTaskbar &T, int S, QSize M) {
  switch (T.Edge) {
  case 0: return {0, M.height() - S, M.width(), S};
  case 1: return {M.width() - S, 0, S, M.height()};
  case 2: return {0, 0, M.width(), S};
  default: return {0, 0, S, M.height()};
  }
}

namespace {

TResample ToWidth(int W) {
  return {false, std::max(1, W), -1};
}
TResample ToHeight(int H) {
  return {false, -1, std::max(1, H)};
}

} // namespace

TResample CenterResample(QSize I, QSize Screen, double X) {
  // An image no larger than the screen keeps its relative size; a larger one is first limited to
  // the screen, by its width when it is relatively wider.
  if (I.width() <= Screen.width() && I.height() <= Screen.height())
    return ToWidth(int(std::floor(I.width() * X)));
  if (int64_t(I.height()) * Screen.width() < int64_t(I.width()) * Screen.height())
    return ToWidth(int(std::floor(X * Screen.width())));
  return ToHeight(int(std::floor(X * Screen.height())));
}

TResample FitResample(QSize I, QSize M) {
  if (I == M)
    return {};
  if (int64_t(I.height()) * M.width() >= int64_t(I.width()) * M.height())
    return ToHeight(M.height());
  return ToWidth(M.width());
}

TResample CoverResample(QSize I, QSize M) {
  if (I == M)
    return {};
  // The reverse of Fit: a relatively wider image takes the model's height, so its width overhangs
  // instead of leaving a gap.
  if (int64_t(I.height()) * M.width() < int64_t(I.width()) * M.height())
    return ToHeight(M.height());
  return ToWidth(M.width());
}

TResample TileResample(QSize I, QSize M) {
  if (I.width() <= M.width() && I.height() <= M.height())
    return {};
  if (int64_t(I.height()) * M.width() < int64_t(I.width()) * M.height())
    return ToWidth(M.width());
  return ToHeight(M.height());
}

TCoverView CoverView(int ViewX, int ViewY, double Zoom, QSize Picture, int ImageWidth, int ScreenWidth,
                     int ModelWidth) {
  // Written as a negation so that a NaN zoom is refused too.
  if (!(Zoom > 0) || Picture.isEmpty() || ImageWidth <= 0 || ModelWidth <= 0)
    return {};
  TCoverView V;
  V.HorzFraction = ViewX * 100.0 / Zoom / Picture.width();
  V.VertFraction = ViewY * 100.0 / Zoom / Picture.height();
  V.Scale = (Picture.width() * Zoom / 100.0 / ImageWidth) * (double(ScreenWidth) / ModelWidth);
  return V;
}

double CoverZoomStep(double Zoom, double Initial, bool In) {
  return In ? Zoom * 1.03 : std::max(Initial, Zoom * 0.97);
}

} // namespace wallpaper
