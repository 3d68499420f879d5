#pragma once
// Fixtures of the lossless and timestamp tests: JPEG files of flat 16-pixel blocks with or
// without EXIF (orientation and date taken set through our writer), their decoded pixels, the
// file's stamp, and fake lossless tools.

#include <memory>

#include <QString>

#include "browser/LosslessJpeg.h"

class TPxBitmap;

namespace losslesstest {

struct TJpegShape {
  int Width = 64, Height = 48;
  int Orientation = 0;       // 0: no EXIF block
  QString DateTaken;         // EXIF "yyyy:MM:dd hh:mm:ss", empty: none
  QString Comment;           // a comment segment, empty: none
};
inline TJpegShape Oriented(int Orientation) {
  TJpegShape S;
  S.Orientation = Orientation;
  return S;
}
// Every 16 x 16 block its own colour.
void MakeBlockJpeg(const QString &FileName, const TJpegShape &Shape = {});
// The stored pixels, pxRGB24; Oriented: as shown (the EXIF orientation applied).
std::unique_ptr<TPxBitmap> DecodeStored(const QString &FileName, bool Oriented = false);
// The EXIF orientation in the file, 0 without EXIF.
int ExifOrientationOf(const QString &FileName);
// The largest difference of any channel of any pixel; 255 when the sizes differ.
int MaxDifference(TPxBitmap &A, TPxBitmap &B);
// A crop of a pxRGB24 bitmap (inclusive corners).
std::unique_ptr<TPxBitmap> CropOf(TPxBitmap &B, int Left, int Top, int Right, int Bottom);
// An executable shell script in Folder running Body (its arguments in "$@").
QString MakeScript(const QString &Folder, const QString &Name, const QString &Body);
// A stamp set on the file first, so the rule's arithmetic shows to the nanosecond.
TFileStamp SetKnownStamp(const QString &FileName);

} // namespace losslesstest
