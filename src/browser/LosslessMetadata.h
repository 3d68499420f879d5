#pragma once
// The metadata of a JPEG carried over a rewrite by the lossless tool: read from the source
// before the tool runs and written in place of what the tool's output holds, so every segment
// stays, in its order, once (the tool adds a JFIF header to files without one). The EXIF
// thumbnail is turned with the image, or made anew from a cropped one. Nothing here raises; any
// thread (no widgets).

#include <QByteArray>
#include <QString>

class TimgData;

// Reads every section of FileName before its scan into Data; false when it is no whole JPEG.
bool ReadJpegLayout(TimgData &Data, const QString &FileName);
// The EXIF orientation that shows what the transform code does (0 for none).
int OrientationOfLosslessCode(int Code);
// A JPEG thumbnail turned as the transform code turns the image; empty on failure.
QByteArray TurnedJpegThumbnail(const QByteArray &Thumbnail, int Code);
// A thumbnail made anew from the JPEG file Jpeg (its stored orientation), its longer side that
// of Thumbnail, which it replaces; empty on failure.
QByteArray RebuiltJpegThumbnail(const QByteArray &Thumbnail, const QString &Jpeg);
// Writes Data's metadata over the tool's output Temp: the EXIF orientation 1 and the
// thumbnail turned by Code (ltNone: neither). True when Temp holds it; a source that was no
// whole JPEG leaves Temp as the tool wrote it.
bool RestoreJpegMetadata(TimgData &Data, const QString &Temp, int Code);
