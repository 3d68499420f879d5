#pragma once
// The wallpaper window's screen model without widgets: the model's size in the preview box, the
// taskbar found on the screen and the strip that shows it, the size each style resamples the
// image to, and the Cover style's view turned into the wallpaper maker's offsets and scale.
// Pure functions; any thread.

#include <QRect>
#include <QSize>

#include "platform/base/Types.h"

namespace wallpaper {

// The screen without the taskbar: Screen unless Taskbar lies inside it and spans a whole edge.
TRect ExcludeTaskbar(const TRect &Screen, const TRect &Taskbar);

// Which edge the taskbar lies on (0 bottom, 1 right, 2 top, 3 left) and its thickness in screen
// pixels; Size 0 when none was found or it is not between 21 and 399 pixels.
struct TTaskbar {
  int Edge = 0;
  int Size = 0;
};
TTaskbar FindTaskbar(const TRect &Screen, const TRect &Taskbar);

// The model of Screen fitted into Box less a 1-pixel frame, in whole pixels.
QSize ModelSize(QSize Screen, QSize Box);

// The taskbar's strip on a model (thickness scaled by the model's width for every edge).
int StripThickness(int ModelWidth, int TaskbarSize, int ScreenWidth);
QRect StripRect(const TTaskbar &Taskbar, int Thickness, QSize Model);

// A resampling request: Unchanged, or one side given (the other -1, the aspect kept).
struct TResample {
  bool Unchanged = true;
  int Width = -1, Height = -1;
};
// Center (x = model width / screen width), Fit, Cover and Tile.
TResample CenterResample(QSize Image, QSize Screen, double X);
TResample FitResample(QSize Image, QSize Model);
TResample CoverResample(QSize Image, QSize Model);
TResample TileResample(QSize Image, QSize Model);

// The Cover style's view (scroll position in zoomed pixels, zoom in percent, the picture it
// shows) as the wallpaper maker takes it: the offsets as fractions of the picture and the scale
// from image pixels to screen pixels.
struct TCoverView {
  double Scale = 0, VertFraction = 0, HorzFraction = 0;
};
TCoverView CoverView(int ViewX, int ViewY, double Zoom, QSize Picture, int ImageWidth, int ScreenWidth,
                     int ModelWidth);

// The next zoom of the Cover style: In by 3 %, out by 3 % but never below Initial.
double CoverZoomStep(double Zoom, double Initial, bool In);

} // namespace wallpaper
