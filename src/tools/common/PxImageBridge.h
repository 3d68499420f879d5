#pragma once
// Pixels between the image core's container and QImage, for tools that draw with QPainter and
// save through the I/O engine. Any thread (each call on its own bitmaps).

#include <QImage>

class TImgIO;
class TPxBitmap;

// The bitmap as Format_ARGB32 (opaque without an alpha channel); any pixel format.
QImage PxToQImage(TPxBitmap &Bitmap);
// Fills Bitmap (pxRGB24) from Image; WithAlpha also keeps Image's alpha as its alpha channel.
void QImageToPx(const QImage &Image, TPxBitmap &Bitmap, bool WithAlpha);
// The colour 0x00BBGGRR as a QColor (system colours are not resolved).
QColor ColorOfTColor(int Color);
// Why IO could not save: its own reason, else the save stream's, else Otherwise, else "the file
// could not be written".
QString SaveFailReason(const TImgIO &IO, const QString &Otherwise = QString());
// Head, then on the next line why the save failed: IO's reason (SaveFailReason) when IO is given,
// else the save stream's, else Otherwise.
QString SaveFailText(const QString &Head, const TImgIO *IO, const QString &Otherwise = QString());
// Why File could not be read as a picture, in plain words: missing, empty, IO's own reason, else
// "the file cannot be read as a picture".
QString LoadFailReason(const TImgIO *IO, const QString &File);
