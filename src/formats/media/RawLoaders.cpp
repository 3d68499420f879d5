/*
 * Loads camera RAW pictures into an I/O engine, either preview first for a quick picture or by
 * view size through one loader per file family. For view sizes other than 0 those loaders end in
 * DevelopRawIntoIO, which tries an external developer program and then falls back to the engine's
 * own read. Results travel in the engine: its work bitmap holds the picture, its IOParams hold
 * options, size and EXIF, and AbortFlag tells whether a load failed. The parameters outlive a
 * load, so each option a load depends on has to be set before the load call. DevelopRawIntoIO does
 * not test RawPluginReady itself; the loaders above it do.
 */
#include "formats/media/RawLoaders.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QFileInfo>

#include "imagecore/FormatRegistry.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxExifOrientation.h"
#include "platform/WorkerJob.h"
#include "platform/base/OstrelUtils.h"

std::atomic<bool> RawPluginReady{false};

// Sets just these seven fields. Half size, thumbnail, four-colour and colour adjustment keep what
// an earlier load left in P, so callers that depend on them set them after this call.
void ApplyRawOptions(TIOParamsVals &P, const TRawOptions &O) {
  P.RAW_GAMMA = O.Gamma;
  P.RAW_BRIGHT = O.Bright;
  P.RAW_REDSCALE = O.Red;
  P.RAW_BLUESCALE = O.Blue;
  P.RAW_QUICKINTERPOLATE = O.Quick;
  P.RAW_USEAUTOWB = O.AutoWhite;
  P.RAW_USECAMERAWB = O.CameraWhite;
}

// The suffix is the part after the last dot, so "a.b.cr2" gives ".CR2". A name without a suffix
// gives an empty string, not a lone dot.
QString RawUpperExtension(const QString &FileName) {
  const QString Suffix = QFileInfo(FileName).suffix();
  return Suffix.isEmpty() ? QString() : QLatin1Char('.') + Suffix.toUpper();
}

// True means only that the plug-in was ready and a bitmap existed, not that a picture was read. A
// bitmap at most 1 pixel wide is the sign of "nothing loaded", both for the steps here and for the
// caller.
bool LoadRawIntoIO(const QString &FileName, TImgIO *IO, const TRawOptions &O, int &Width, int &Height) {
  Width = Height = 0;
  TPxBitmap *B = IO->WorkBitmap();
  if (!B)
    return false;
  // Done before the plug-in test, so that a false return still leaves a 1 x 1 image and not the
  // previous picture.
  B->Allocate(1, 1, pxRGB24);
  if (!RawPluginReady)
    return false;
  const QString Ext = RawUpperExtension(FileName);
  TIOParamsVals *P = IO->IOParams();
  // 2., 3.
  ApplyRawOptions(*P, O);
  // Overrides O.Quick, which ApplyRawOptions has just stored; the order of the two matters.
  P->RAW_QUICKINTERPOLATE = true;
  P->RAW_AUTOADJUSTCOLORS = false;
  P->RAW_FOURCOLORRGB = Ext == QLatin1String(".MRW") || Ext == QLatin1String(".X3F");
  P->SetGetThumbnail(true);
  P->RAW_HALFSIZE = true;
  IO->LoadFromFile(FileName);
  if (IO->AbortFlag())
    B->Allocate(1, 1, pxRGB24);
  // 4. No preview: developed at half size, or a CR2's own TIFF image.
  if (B->GetWidth() <= 1) {
    // The first attempt may have found the picture's size although it gave no pixels. The second
    // load can put a smaller size in its place, so the larger value of each side is kept: 6000 x
    // 4000 followed by a half-size 3000 x 2000 stays 6000 x 4000.
    const int W0 = P->WIDTH, H0 = P->HEIGHT;
    if (Ext != QLatin1String(".CR2")) {
      P->SetGetThumbnail(false);
      P->RAW_HALFSIZE = true;
      P->RAW_FOURCOLORRGB = true;
      IO->LoadFromFile(FileName);
    } else {
      P->RAW_HALFSIZE = false;
      P->SetImageIndex(0);
      // The setting belongs to the engine, so it is switched on for this load only and then put
      // back. The orientation becomes 1 afterwards, or the turn further down would be applied to
      // an image that is already upright.
      const bool AutoOrient = P->TIFF_AUTOORIENT;
      P->TIFF_AUTOORIENT = true;
      IO->LoadFromFileFormat(FileName, ioTIFF);
      P->TIFF_AUTOORIENT = AutoOrient;
      P->SetEXIFOrientation(1);
    }
    if (IO->AbortFlag())
      B->Allocate(1, 1, pxRGB24);
    P->WIDTH = std::max(W0, P->WIDTH);
    P->HEIGHT = std::max(H0, P->HEIGHT);
  }
  // 5. Nothing read: the size from the parameters alone.
  if (P->WIDTH == 0 || P->HEIGHT == 0)
    if (const TPxFileFormatEntry *E = FindFormatEntryByExt(QFileInfo(FileName).suffix()))
      IO->ParamsFromFileFormat(FileName, E->FileType);
  // 6., 7.
  Width = P->WIDTH;
  Height = P->HEIGHT;
  // EXIF orientations 6 and 8 are quarter turns, so the reported sides swap with the pixels: 6000
  // x 4000 is returned as 4000 x 6000. Without a real picture neither the size nor the orientation
  // is touched.
  if ((P->EXIF_ORIENTATION == 6 || P->EXIF_ORIENTATION == 8) && B->GetWidth() > 1) {
    ApplyExifOrientation(B, P->EXIF_ORIENTATION);
    std::swap(Width, Height);
    P->SetEXIFOrientation(1);
  }
  return true;
}

// EXIF_ORIENTATION is not in this group, so T keeps its own. A new EXIF field has to be added
// here, or it is lost wherever only the group is carried over.
void CopyExifGroup(const TIOParamsVals &S, TIOParamsVals &T) {
  T.EXIF_HASEXIF = S.EXIF_HASEXIF;
  T.EXIF_IMAGEDESCRIPTION = S.EXIF_IMAGEDESCRIPTION;
  T.EXIF_MAKE = S.EXIF_MAKE;
  T.EXIF_MODEL = S.EXIF_MODEL;
  T.SetEXIFXResolution(S.EXIF_XRESOLUTION);
  T.SetEXIFYResolution(S.EXIF_YRESOLUTION);
  T.EXIF_RESOLUTIONUNIT = S.EXIF_RESOLUTIONUNIT;
  T.EXIF_SOFTWARE = S.EXIF_SOFTWARE;
  T.EXIF_ARTIST = S.EXIF_ARTIST;
  T.EXIF_DATETIME = S.EXIF_DATETIME;
  T.EXIF_COPYRIGHT = S.EXIF_COPYRIGHT;
  T.EXIF_EXPOSURETIME = S.EXIF_EXPOSURETIME;
  T.EXIF_FNUMBER = S.EXIF_FNUMBER;
  T.EXIF_EXPOSUREPROGRAM = S.EXIF_EXPOSUREPROGRAM;
  T.EXIF_ISOSPEEDRATINGS[0] = S.EXIF_ISOSPEEDRATINGS[0];
  T.EXIF_ISOSPEEDRATINGS[1] = S.EXIF_ISOSPEEDRATINGS[1];
  T.EXIF_EXIFVERSION = S.EXIF_EXIFVERSION;
  T.EXIF_DATETIMEORIGINAL = S.EXIF_DATETIMEORIGINAL;
  T.EXIF_DATETIMEDIGITIZED = S.EXIF_DATETIMEDIGITIZED;
  T.EXIF_COMPRESSEDBITSPERPIXEL = S.EXIF_COMPRESSEDBITSPERPIXEL;
  T.EXIF_SHUTTERSPEEDVALUE = S.EXIF_SHUTTERSPEEDVALUE;
  T.EXIF_APERTUREVALUE = S.EXIF_APERTUREVALUE;
  T.EXIF_BRIGHTNESSVALUE = S.EXIF_BRIGHTNESSVALUE;
  T.EXIF_EXPOSUREBIASVALUE = S.EXIF_EXPOSUREBIASVALUE;
  T.EXIF_MAXAPERTUREVALUE = S.EXIF_MAXAPERTUREVALUE;
  T.EXIF_SUBJECTDISTANCE = S.EXIF_SUBJECTDISTANCE;
  T.EXIF_METERINGMODE = S.EXIF_METERINGMODE;
  T.EXIF_LIGHTSOURCE = S.EXIF_LIGHTSOURCE;
  T.EXIF_FLASH = S.EXIF_FLASH;
  T.EXIF_FOCALLENGTH = S.EXIF_FOCALLENGTH;
  T.EXIF_SUBSECTIME = S.EXIF_SUBSECTIME;
  T.EXIF_SUBSECTIMEORIGINAL = S.EXIF_SUBSECTIMEORIGINAL;
  T.EXIF_SUBSECTIMEDIGITIZED = S.EXIF_SUBSECTIMEDIGITIZED;
  T.EXIF_FLASHPIXVERSION = S.EXIF_FLASHPIXVERSION;
  T.EXIF_FOCALPLANEXRESOLUTION = S.EXIF_FOCALPLANEXRESOLUTION;
  T.EXIF_FOCALPLANEYRESOLUTION = S.EXIF_FOCALPLANEYRESOLUTION;
  T.EXIF_FOCALPLANERESOLUTIONUNIT = S.EXIF_FOCALPLANERESOLUTIONUNIT;
  T.EXIF_EXPOSUREINDEX = S.EXIF_EXPOSUREINDEX;
  T.EXIF_SENSINGMETHOD = S.EXIF_SENSINGMETHOD;
  T.EXIF_FILESOURCE = S.EXIF_FILESOURCE;
  T.EXIF_SCENETYPE = S.EXIF_SCENETYPE;
  T.EXIF_USERCOMMENT = S.EXIF_USERCOMMENT;
  T.EXIF_USERCOMMENTCODE = S.EXIF_USERCOMMENTCODE;
}

// Developed and Target may be the same object, as in DevelopRawIntoIO. That works because Raw is
// completed from Developed before anything is written to Target. When Raw has no EXIF, Target
// keeps its values apart from the software text.
void MergeDevelopedExif(TIOParamsVals &Raw, const TIOParamsVals &Developed, TIOParamsVals &Target) {
  if (Raw.EXIF_HASEXIF && Developed.EXIF_HASEXIF) {
    const TIOParamsVals &D = Developed;
    // A value of 0 or less counts as missing here: an f-number of 0 takes the developed 2.8, while
    // 4.0 stays. Exposure bias can be negative, so it is filled only when it is exactly 0.
    if (Raw.EXIF_FNUMBER <= 0)
      Raw.EXIF_FNUMBER = D.EXIF_FNUMBER;
    if (Raw.EXIF_EXPOSURETIME <= 0)
      Raw.EXIF_EXPOSURETIME = D.EXIF_EXPOSURETIME;
    if (Raw.EXIF_MAXAPERTUREVALUE <= 0)
      Raw.EXIF_MAXAPERTUREVALUE = D.EXIF_MAXAPERTUREVALUE;
    if (Raw.EXIF_EXPOSUREBIASVALUE == 0)
      Raw.EXIF_EXPOSUREBIASVALUE = D.EXIF_EXPOSUREBIASVALUE;
    if (Raw.EXIF_EXPOSUREPROGRAM < 1)
      Raw.EXIF_EXPOSUREPROGRAM = D.EXIF_EXPOSUREPROGRAM;
    if (Raw.EXIF_ISOSPEEDRATINGS[0] < 1)
      Raw.EXIF_ISOSPEEDRATINGS[0] = D.EXIF_ISOSPEEDRATINGS[0];
    if (Raw.EXIF_FLASH < 1)
      Raw.EXIF_FLASH = D.EXIF_FLASH;
    if (Raw.EXIF_METERINGMODE < 1)
      Raw.EXIF_METERINGMODE = D.EXIF_METERINGMODE;
    if (Raw.EXIF_FOCALLENGTH <= 0)
      Raw.EXIF_FOCALLENGTH = D.EXIF_FOCALLENGTH;
    // EXIF dates are written like "2004:05:01 10:00:00", so a text without a colon holds no date.
    // Both dates are replaced together and so come from one source.
    if (!Raw.EXIF_DATETIMEORIGINAL.contains(QLatin1Char(':'))) {
      Raw.EXIF_DATETIMEORIGINAL = D.EXIF_DATETIMEORIGINAL;
      Raw.EXIF_DATETIMEDIGITIZED = D.EXIF_DATETIMEDIGITIZED;
    }
    CopyExifGroup(Raw, Target);
  } else if (Raw.EXIF_HASEXIF) {
    // The developed image's type, name and size stay.
    const int Type = Target.FILETYPE, W = Target.WIDTH, H = Target.HEIGHT;
    const int Bits = Target.BITSPERSAMPLE, Samples = Target.SAMPLESPERPIXEL;
    Target.Assign(&Raw);
    Target.FILETYPE = Type, Target.WIDTH = W, Target.HEIGHT = H;
    Target.BITSPERSAMPLE = Bits, Target.SAMPLESPERPIXEL = Samples;
  }
  if (Target.EXIF_SOFTWARE.toUpper().contains(QLatin1String("DCRAW")))
    Target.EXIF_SOFTWARE.clear();
}

namespace {

void ClearBitmap(TImgIO *IO) {
  if (TPxBitmap *B = IO->WorkBitmap())
    B->FreeImage(true);
}

// A width of 1 counts as empty too, because a 1 x 1 bitmap stands for "no picture" in these
// loaders.
bool IsEmptyBitmap(TImgIO *IO) {
  TPxBitmap *B = IO->WorkBitmap();
  return !B || B->IsEmpty() || B->GetWidth() <= 1;
}

// A load through the engine; a failed one leaves an empty bitmap.
void LoadOrClear(TImgIO *IO, const std::function<void()> &Load) {
  Load();
  if (IO->AbortFlag())
    ClearBitmap(IO);
}

} // namespace

// Brightness is rounded to thousandths before the comparison, so a value that differs from 1 only
// by floating-point noise adds no option. 1.25 becomes 1250 and is passed as "-b 1.25". Gamma and
// the red and blue scales are not passed on.
QStringList RawDeveloperArguments(const TRawOptions &O, bool HalfSize, const QString &RawCopy) {
  QStringList Args{QStringLiteral("-T")};
  if (O.CameraWhite)
    Args << QStringLiteral("-w");
  if (O.AutoWhite)
    Args << QStringLiteral("-a");
  const int Bright = int(std::lround(O.Bright * 1000));
  if (Bright != 1000)
    Args << QStringLiteral("-b") << QString::number(Bright / 1000.0, 'f', 2);
  Args << QStringLiteral("-q") << (O.Quick ? QStringLiteral("0") : QStringLiteral("3"));
  if (HalfSize)
    Args << QStringLiteral("-h");
  Args << RawCopy;
  return Args;
}

// The bitmap is emptied first, so a picture found in it after the developer's part can only come
// from the developer. The options for the plug-in fallback must already be in IO's parameters;
// only thumbnail and half size are set here.
void DevelopRawIntoIO(TImgIO *IO, const QString &FileName, bool HalfSize, const TRawDeveloper &D) {
  TIOParamsVals *P = IO->IOParams();
  ClearBitmap(IO);
  if (D.Allowed && QFileInfo(D.Tool).isExecutable()) {
    // A private folder: no other user sees or replaces the copies, and it goes with them.
    QTemporaryDir Temp(QDir(D.TempFolder.isEmpty() ? QDir::tempPath() : D.TempFolder).filePath(QStringLiteral("twpx-XXXXXX")));
    const QString RawCopy = Temp.filePath(QStringLiteral("TWPX357.raw"));
    // The program is told only the copy's path, and its result is looked for beside it under the
    // same base name. The two names must be changed together.
    const QString Developed = Temp.filePath(QStringLiteral("TWPX357.tiff"));
    // The copy and the run on a worker when called from a window; Cancel ends the developer.
    bool Ran = false;
    // Without a temporary folder Ran stays false and the plug-in read below takes over. Ran is
    // captured by reference and read right after Run, so the job has to be finished when Run
    // returns.
    if (Temp.isValid())
      TWorkerJob::Run(nullptr, {QStringLiteral("Processing..."), true, {}}, [&](TJobState &S) {
        // The developer starts only after a complete copy, and only exit code 0 counts as success.
        Ran = QFile::copy(FileName, RawCopy) &&
              RunJobProgram(D.Tool, RawDeveloperArguments(D.Options, HalfSize, RawCopy), D.TimeoutMs, S) == 0;
      });
    if (Ran && QFileInfo(Developed).isFile())
      LoadOrClear(IO, [&] { IO->LoadFromFileTIFF(Developed); });
    QFile::remove(RawCopy);
    QFile::remove(Developed);
    if (!IsEmptyBitmap(IO)) {
      // The RAW file's own EXIF through the plug-in, completed from the developed image's.
      TImgIO RawReader;
      // Declared after RawReader and therefore destroyed before it, which is why it is detached
      // below before the scope ends.
      TPxBitmap Unused;
      RawReader.SetAttachedPxBitmap(&Unused);
      if (const TPxFileFormatEntry *E = FindFormatEntryByExt(QFileInfo(FileName).suffix()))
        if (E->FileType >= 4096)
          RawReader.ParamsFromFileFormat(FileName, E->FileType);
      MergeDevelopedExif(*RawReader.IOParams(), *P, *P);
      RawReader.SetAttachedPxBitmap(nullptr);
      // The picture came from a temporary TIFF that is already deleted, so the parameters have to
      // name the RAW file.
      P->FILENAME = FileName;
      return;
    }
  }
  // Reached when the developer may not run, is not executable, failed, or left no usable picture.
  P->SetGetThumbnail(false);
  P->RAW_HALFSIZE = HalfSize;
  LoadOrClear(IO, [&] { IO->LoadFromFile(FileName); });
}

void LoadRawFileIntoIO(TImgIO *IO, const QString &FileName, int ViewSize, const TRawDeveloper &D) {
  TIOParamsVals *P = IO->IOParams();
  if (!RawPluginReady) {
    ClearBitmap(IO);
    return;
  }
  ApplyRawOptions(*P, D.Options);
  P->RAW_AUTOADJUSTCOLORS = false;
  P->RAW_FOURCOLORRGB = false;
  // The order is the reverse of LoadRawIntoIO: the half-size development comes first, and the
  // embedded preview is read only when that gives nothing.
  if (ViewSize == 0) {
    P->SetGetThumbnail(false);
    P->RAW_HALFSIZE = true;
    P->RAW_FOURCOLORRGB = true;
    LoadOrClear(IO, [&] { IO->LoadFromFile(FileName); });
    if (IsEmptyBitmap(IO)) {
      ClearBitmap(IO);
      P->SetGetThumbnail(true);
      P->RAW_FOURCOLORRGB = false;
      LoadOrClear(IO, [&] { IO->LoadFromFile(FileName); });
    }
  } else {
    DevelopRawIntoIO(IO, FileName, ViewSize == 1, D);
  }
  // No turning is done here; 1 tells later users of P to leave the picture as it is.
  P->SetEXIFOrientation(1);
}

void LoadCr2FileIntoIO(TImgIO *IO, const QString &FileName, int ViewSize, const TRawDeveloper &D) {
  TIOParamsVals *P = IO->IOParams();
  ClearBitmap(IO);
  if (!RawPluginReady)
    return;
  // Gamma and the red and blue scales are not taken from D.Options, so P keeps the values it had.
  P->RAW_BRIGHT = D.Options.Bright;
  P->RAW_QUICKINTERPOLATE = D.Options.Quick;
  P->RAW_USEAUTOWB = D.Options.AutoWhite;
  P->RAW_USECAMERAWB = D.Options.CameraWhite;
  if (ViewSize != 0) {
    DevelopRawIntoIO(IO, FileName, ViewSize == 1, D);
    P->SetEXIFOrientation(1);
    return;
  }
  // The CR2's own TIFF image (its first page), upright; only its EXIF group stays.
  P->SetGetThumbnail(true);
  P->RAW_HALFSIZE = false;
  P->SetImageIndex(0);
  LoadOrClear(IO, [&] { IO->LoadFromFileFormat(FileName, ioTIFF); });
  if (IsEmptyBitmap(IO)) {
    ClearBitmap(IO);
    return;
  }
  P->SetImageCount(1);
  P->SAMPLESPERPIXEL = 3;
  P->BITSPERSAMPLE = 8;
  if (P->EXIF_ORIENTATION == 6 || P->EXIF_ORIENTATION == 8) {
    ApplyExifOrientation(IO->WorkBitmap(), P->EXIF_ORIENTATION);
    P->SetEXIFOrientation(1);
  }
  // SetDefaultParams would wipe the EXIF values, so they wait in a temporary object. The
  // orientation is not part of the group, so the turn above has to come before the reset.
  TIOParamsVals Exif;
  CopyExifGroup(*P, Exif);
  P->SetDefaultParams();
  CopyExifGroup(Exif, *P);
}

void LoadCrwFileIntoIO(TImgIO *IO, const QString &FileName, int ViewSize, const TRawDeveloper &D) {
  TIOParamsVals *P = IO->IOParams();
  ClearBitmap(IO);
  if (!RawPluginReady)
    return;
  ApplyRawOptions(*P, D.Options);
  if (ViewSize == 0) {
    P->SetGetThumbnail(true);
    P->RAW_HALFSIZE = false;
    LoadOrClear(IO, [&] { IO->LoadJpegPreviewFromCRW(FileName); });
  } else {
    P->SetGetThumbnail(false);
    P->RAW_HALFSIZE = ViewSize == 1;
    DevelopRawIntoIO(IO, FileName, ViewSize == 1, D);
  }
  // The second chance uses the same view size. At 0 it is a plug-in read instead of the CRW
  // preview; at 1 or 2 DevelopRawIntoIO runs again with four-colour and colour adjustment off.
  if (IsEmptyBitmap(IO))
    LoadRawFileIntoIO(IO, FileName, ViewSize, D);
  P->SetEXIFOrientation(1);
}
