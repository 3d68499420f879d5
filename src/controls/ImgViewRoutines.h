#pragma once
// The shared image routines applied to the image of a view: the view's processing engine does
// the work (the view's background plays the effect's) and the view repaints. GUI thread.

#include "imagecore/BorderEffects.h"

class TImgView;

// Nothing for nullptr or an empty view.
void DrawBorderEffects(TImgView *View, const TBorderOptions &Options);
// 1 for nullptr or a view without an I/O engine.
int GetImagePageCount(TImgView *View);
