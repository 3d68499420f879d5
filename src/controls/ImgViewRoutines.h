#pragma once
// The shared image routines applied to the image of a view: the view's processing engine does
// the work (the view's background plays the effect's) and the view repaints. GUI thread.

#include <memory>

#include <QImage>

#include "imagecore/BorderEffects.h"

class TImgView;
class TPxBitmap;

// Nothing for nullptr or an empty view.
void DrawBorderEffects(TImgView *View, const TBorderOptions &Options);
// 1 for nullptr or a view without an I/O engine.
int GetImagePageCount(TImgView *View);

// A 24-bit bitmap with its alpha channel (opaque without one) as an ARGB32 image; other formats
// go through their RGB value. Empty for nullptr or an empty bitmap.
QImage PxBitmapToArgb(TPxBitmap *Bitmap);
// An image as a 24-bit bitmap with an alpha channel.
std::unique_ptr<TPxBitmap> ArgbToPxBitmap(const QImage &Image);
