#pragma once
// Pixels between the image core's container and QImage, for tools that draw with QPainter and
// save through the I/O engine. Any thread (each call on its own bitmaps).

#include <QImage>

class TPxBitmap;

// The bitmap as Format_ARGB32 (opaque without an alpha channel); any pixel format.
QImage PxToQImage(TPxBitmap &Bitmap);
// Fills Bitmap (pxRGB24) from Image; WithAlpha also keeps Image's alpha as its alpha channel.
void QImageToPx(const QImage &Image, TPxBitmap &Bitmap, bool WithAlpha);
// The colour 0x00BBGGRR as a QColor (system colours are not resolved).
QColor ColorOfTColor(int Color);
