#pragma once
// The main window's image file routines on a pixel container, without a view or a window: the
// view forms of TMainWin call these, and the batch converter calls them on its work image. No
// message is shown; any thread, one call per engine at a time.

#include "platform/base/DateTime.h"

#include <QString>

class TImgIO;
class TPxBitmap;
class TStream;

// The date the photo was taken (EXIF DateTimeOriginal, else DateTimeDigitized); 0 when the file
// has none or cannot be read.
TDateTime ExifDateTimeOfFile(const QString &FileName);
// The EXIF date of a ".jpg" or ".jpeg" file, else (or without one) the file's time.
TDateTime ImageDateTimeOfFile(const QString &FileName);
// The estimated quality of a file that is JPEG by content; -1 for other or missing files.
int JpegFileQualityOf(const QString &FileName);
// An EXIF version that is not four digits becomes "0210" (only while IO has EXIF).
void FixExifVersionOf(TImgIO *IO);
// Bitmap as JPEG without EXIF, with the JPEG parameters of ParamsIO: into Stream when given,
// else to FileName (atomically). False on an error.
bool SaveImageAsJpeg(TPxBitmap *Bitmap, TImgIO *ParamsIO, const QString &FileName, TStream *Stream);
// Bitmap (IO's work bitmap) as JPEG to Target; with KeepExif the EXIF of Source (only when
// Source is JPEG by content) goes along with the new pixel size, IO's DPI and, with
// ResetOrientation, Orientation 1. False on an error; Target is never half-written.
bool SaveImageAsJpegKeepExif(TPxBitmap *Bitmap, TImgIO *IO, const QString &Source, const QString &Target,
                             bool KeepExif, bool ResetOrientation);
// IO's work bitmap to Target in the format of its extension (atomically). With
// ResetOrientation (the pixels were turned upright by it) the EXIF and TIFF orientation written
// is 1; IO's own parameters keep the file's. False on an error.
bool SaveImageByExtension(TImgIO *IO, const QString &Target, bool ResetOrientation);
