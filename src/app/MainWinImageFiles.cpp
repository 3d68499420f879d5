// The main window's image file routines: JPEG quality, the date for names made from dates, and
// saving a view's image as JPEG with the EXIF block of the file it came from.

#include "MainWin.h"

#include <QFileInfo>
#include <QScopeGuard>

#include "app/ImageFileRoutines.h"
#include "app/JpegFileRoutines.h"
#include "settings/ProgramSettings.h"
#include "settings/StringCollection10.h"
#include "controls/ImgView.h"
#include "formats/exif/ImageInfo.h"
#include "formats/exif/ImgData.h"
#include "imagecore/FormatDetect.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxSaveStream.h"
#include "platform/base/Stream.h"
#include "tools/common/PxImageBridge.h"

namespace {

// The content decides, not the extension, so a JPEG with another suffix passes. The isFile test
// keeps folders and missing files away from the format detection.
bool IsJpegByContent(const QString &FileName) {
  return QFileInfo(FileName).isFile() && FindFileFormat(FileName, false) == ioJPEG;
}

// Accepts exactly four ASCII digits: "0230" passes, while "2.30", "230" and an empty text fail.
bool IsExifVersionText(const QString &V) {
  if (V.size() != 4)
    return false;
  for (const QChar C : V)
    if (C < u'0' || C > u'9')
      return false;
  return true;
}

// The parameters a JPEG save of a view takes over from the view's own.
void CopyJpegSaveParams(const TIOParamsVals &From, TIOParamsVals &To) {
  // A parameter not listed here keeps the value of the target's own TImgIO, so a further JPEG
  // option needs its own line to reach the saved file.
  To.BITSPERSAMPLE = From.BITSPERSAMPLE;
  To.FILENAME = From.FILENAME;
  To.FILETYPE = From.FILETYPE;
  To.SAMPLESPERPIXEL = From.SAMPLESPERPIXEL;
  To.WIDTH = From.WIDTH;
  To.HEIGHT = From.HEIGHT;
  To.DPIX = From.DPIX;
  To.DPIY = From.DPIY;
  To.JPEG_COLORSPACE = From.JPEG_COLORSPACE;
  To.JPEG_QUALITY = From.JPEG_QUALITY;
  To.JPEG_CROMASUBSAMPLING = From.JPEG_CROMASUBSAMPLING;
  To.JPEG_DCTMETHOD = From.JPEG_DCTMETHOD;
  To.JPEG_OPTIMALHUFFMAN = From.JPEG_OPTIMALHUFFMAN;
  To.JPEG_SMOOTH = From.JPEG_SMOOTH;
  To.JPEG_PROGRESSIVE = From.JPEG_PROGRESSIVE;
  To.JPEG_SCALE = From.JPEG_SCALE;
  To.JPEG_FILEWIDTH = From.JPEG_FILEWIDTH;
  To.JPEG_FILEHEIGHT = From.JPEG_FILEHEIGHT;
  To.JPEG_ENABLEADJUSTORIENTATION = From.JPEG_ENABLEADJUSTORIENTATION;
}

// Stream's whole content to FileName through a save stream.
bool WriteStreamToFile(TStream *Stream, const QString &FileName) {
  TPxSaveStream Out(FileName);
  // The stream was filled just before and stands at its end, so it is rewound before the copy.
  Stream->SetPosition(0);
  Out.CopyFrom(Stream, Stream->Size());
  return Out.Commit();
}

} // namespace

int TMainWin::GetJpegFileQuality(const QString &FileName) {
  return JpegFileQualityOf(FileName);
}

int JpegFileQualityOf(const QString &FileName) {
  // Returns -1 for anything that is not a JPEG by content, including a missing file.
  return IsJpegByContent(FileName) ? JpegQualityOfFile(FileName) : -1;
}

TDateTime TMainWin::GetImageDateTime(const QString &FileName) {
  return ImageDateTimeOfFile(FileName);
}

TDateTime ImageDateTimeOfFile(const QString &FileName) {
  // Here the file name decides, not the content. A JPEG without a usable EXIF date, and any other
  // suffix, falls through to the file's own date.
  const QString Ext = QFileInfo(FileName).suffix().toUpper();
  if (Ext == "JPG" || Ext == "JPEG") {
    const TDateTime D = ExifDateTimeOfFile(FileName);
    if (D > 0)
      return D;
  }
  return GetFileDateTime(FileName);
}

void TMainWin::FixExifVersion(TImgIO *IO) {
  FixExifVersionOf(IO);
}

void FixExifVersionOf(TImgIO *IO) {
  try {
    TImgIO Copy;
    Copy.AssignParams(IO);
    IO->AssignParams(&Copy);
    // The reference is taken after the parameters have gone out to the copy and back, so the test
    // and the change apply to what IO holds now. Without EXIF the version is left alone. Errors
    // end in the catch, and the caller goes on with the parameters as they are.
    TIOParamsVals &P = *IO->IOParams();
    if (P.EXIF_HASEXIF && !IsExifVersionText(P.EXIF_EXIFVERSION))
      P.EXIF_EXIFVERSION = QStringLiteral("0210");
  } catch (...) {
  }
}

bool TMainWin::SaveViewAsJpeg(TImgView *View, const QString &FileName, TStream *Stream) {
  return SaveImageAsJpeg(View->PxBitmap(), View->IO(), FileName, Stream);
}

bool SaveImageAsJpeg(TPxBitmap *Bitmap, TImgIO *ParamsIO, const QString &FileName, TStream *Stream) {
  try {
    // A TImgIO of its own takes the bitmap and a copy of the parameters, so that switching EXIF
    // off below does not change the view's parameters.
    TImgIO IO;
    IO.SetAttachedPxBitmap(Bitmap);
    CopyJpegSaveParams(*ParamsIO->IOParams(), *IO.IOParams());
    // The JPEG written here carries no EXIF; SaveImageAsJpegKeepExif puts the source's block in
    // afterwards.
    IO.IOParams()->EXIF_HASEXIF = false;
    // With a stream given, FileName is not used at all.
    if (Stream)
      IO.SaveToStreamJpeg(Stream);
    else
      IO.SaveToFileJpeg(FileName);
    // An aborted save need not throw, so the flag is asked as well; the catch covers the errors
    // that do.
    return !IO.AbortFlag();
  } catch (...) {
    return false;
  }
}

bool TMainWin::SaveJpegKeepExif(TImgView *View, const QString &Source, const QString &Target, bool KeepExif,
                                bool ShowError) {
  const bool Result = SaveImageAsJpegKeepExif(View->PxBitmap(), View->IO(), Source, Target, KeepExif,
                                              FProgramSettings && FProgramSettings->AutoOrientation);
  if (!Result && ShowError)
    MessageDlg(SaveFailText(MyStringCollection->S01(), View->IO()), mtError, mbOKOnly);
  return Result;
}

bool SaveImageAsJpegKeepExif(TPxBitmap *Bitmap, TImgIO *IO, const QString &Source, const QString &Target,
                             bool KeepExif, bool ResetOrientation) {
  // There are three ways out: a plain save when EXIF is not wanted, a direct save by IO when its
  // parameters hold no EXIF, and otherwise a JPEG built in memory that is joined with the source's
  // EXIF while Target is written.
  if (!KeepExif)
    return SaveImageAsJpeg(Bitmap, IO, Target, nullptr);
  FixExifVersionOf(IO);
  try {
    if (!IO->IOParams()->EXIF_HASEXIF) {
      IO->SaveToFileJpeg(Target);
      return !IO->AbortFlag();
    }
    TMemoryStream Jpeg;
    if (!SaveImageAsJpeg(Bitmap, IO, Target, &Jpeg))
      return false;
    TimgData Data;
    // EXIF only from a source that is JPEG by content; anything else gets the plain JPEG.
    if (IsJpegByContent(Source) && ReadFileMetadata(Data, Source)) {
      if (TImageInfo *Exif = Data.ExifObj()) {
        // The block was read from Source and still describes that picture. If a 4000 by 3000
        // original is saved at 800 by 600, the size and resolution must be those of the new image.
        Exif->SetResolution(IO->IOParams()->DPIX, IO->IOParams()->DPIY);
        Exif->SetImageSize(Bitmap->GetWidth(), Bitmap->GetHeight());
        // In EXIF, orientation 1 means that the rows and columns are already upright, so other
        // programs do not turn the saved picture.
        if (ResetOrientation)
          Exif->SetTagValue(QStringLiteral("Orientation"), 1);
      }
      return Data.WriteJpegStreamWithExif(&Jpeg, Target);
    }
    return WriteStreamToFile(&Jpeg, Target);
  } catch (...) {
    return false;
  }
}

bool SaveImageByExtension(TImgIO *IO, const QString &Target, bool ResetOrientation) {
  TIOParamsVals &P = *IO->IOParams();
  // Both values are kept because both are put back below, whichever of them the reset or the save
  // changes.
  const int Orientation = P.EXIF_ORIENTATION, TiffOrientation = P.TIFF_ORIENTATION;
  if (ResetOrientation)
    P.SetEXIFOrientation(1);
  // The viewer goes on using the file's orientation (lossless crop maps by it).
  const auto Restore = qScopeGuard([&] {
    // The guard runs on a normal return and also when SaveToFile throws. This function has no
    // catch, so such an error goes on to the caller with the orientations already restored.
    P.EXIF_ORIENTATION = Orientation;
    P.TIFF_ORIENTATION = TiffOrientation;
  });
  IO->SaveToFile(Target);
  return !IO->AbortFlag();
}
