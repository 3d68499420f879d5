/*
 * Gives an image's I/O parameters their defaults, clears what a file brought with it, and keeps
 * fields that hold the same value equal. Image index, image count, thumbnail flag, resolution and
 * orientation each exist in several copies, so they should be changed through their setters; the
 * resolution setters also pass the value to the owner's attached view. The colour map,
 * annotations, EXIF thumbnail and colour profiles belong to the object and are created on request.
 * ConvertColorRun takes the two profiles from here when colours are managed.
 */
#include "imagecore/IOParamsVals.h"

#include <algorithm>
#include <cmath>

#include "imagecore/ColorConvert.h"
#include "imagecore/IOAttachedView.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxICC.h"
#include "imagecore/PxImagingAnnot.h"
#include "platform/Bitmap.h"

namespace {

constexpr TPxPixelBGR24 Black{0, 0, 0};
constexpr TPxPixelBGR24 White{255, 255, 255};

// NaN gives 0, and clamping comes before the cast because casting a double outside int's range is
// undefined. In the default rounding mode ties go to the even number: 72.5 gives 72 and 73.5 gives
// 74.
int RoundHalfEven(double V) {
  if (std::isnan(V))
    return 0;
  return int(std::clamp(std::nearbyint(V), -2147483648.0, 2147483647.0));
}

// An index outside the array reads as zero, and Put ignores such a write, so the indexed EXIF
// accessors below need no checks of their own.
template <typename T, size_t N> T Get(const T (&A)[N], int I) {
  return I >= 0 && size_t(I) < N ? A[I] : T();
}
template <typename T, size_t N> void Put(T (&A)[N], int I, T V) {
  if (I >= 0 && size_t(I) < N)
    A[I] = V;
}

} // namespace

// Owner may be null. When it is not, SetDefaultParams already calls its GetTBitmap and
// AttachedImg, so both must work by the time this object is constructed.
TIOParamsVals::TIOParamsVals(TImgIO *Owner) : FOwner(Owner) {
  SetDefaultParams();
}

// Defined here, where the classes behind the unique_ptr members are complete, as deleting them
// requires.
TIOParamsVals::~TIOParamsVals() = default;

void TIOParamsVals::SetDefaultParams() {
  FreeColorMap();
  FILENAME.clear();
  FILETYPE = 0;
  BITSPERSAMPLE = 8;
  SAMPLESPERPIXEL = 3;
  NativePixelFormat = false;
  JPEG_SKIPMETADATA = false;
  if (FOwner) {
    // Without a platform bitmap WIDTH and HEIGHT keep the values they had.
    if (TBitmap *B = FOwner->GetTBitmap()) {
      WIDTH = B->Width();
      HEIGHT = B->Height();
    }
    // Because these are the setters, restoring the defaults also changes the attached view's
    // resolution. Without an owner DPIX and DPIY are not touched.
    SetDpiX(DefaultDPIX);
    SetDpiY(DefaultDPIY);
  }
  IMAGEINDEX = 0;
  IMAGECOUNT = 0;
  GETTHUMBNAIL = false;
  GIF_VERSION = QStringLiteral("GIF89a");
  SetImageIndex(0);

  GIF_XPOS = GIF_YPOS = 0;
  GIF_DELAYTIME = 0;
  GIF_TRANSPARENT = false;
  GIF_TRANSPCOLOR = Black;
  GIF_BACKGROUND = Black;
  GIF_INTERLACED = false;
  GIF_WINWIDTH = GIF_WINHEIGHT = 0;
  GIF_RATIO = 0;
  // A copy of the global's present value: a later change of the global reaches this object only
  // when the defaults are set again. The TIFF pair below behaves alike.
  GIF_LZWDECODER = GIFLZWDecompressor;
  GIF_LZWENCODER = GIFLZWCompressor;
  GIF_IMAGECOUNT = 0;
  GIF_COMMENTS.Clear();
  GIF_DISPOSAL = 0;

  TIFF_COMPRESSION = 0;
  TIFF_PHOTOMETINTEPRET = 2;
  TIFF_PLANARCONF = 1;
  TIFF_XPOS = TIFF_YPOS = 0;
  TIFF_DOCUMENTNAME.clear();
  TIFF_IMAGEDESCRIPTION.clear();
  TIFF_PAGENAME.clear();
  TIFF_PAGENUMBER = TIFF_PAGECOUNT = 0;
  SetTIFFOrientation(1);
  TIFF_LZWDECODER = TIFFLZWDecompressor;
  TIFF_LZWENCODER = TIFFLZWCompressor;
  TIFF_IMAGECOUNT = 0;
  TIFF_AUTOORIENT = false;
  TIFF_JPEGQUALITY = 80;
  TIFF_JPEGCOLORSPACE = 2;
  TIFF_FILLORDER = 1;

  JPEG_COLORSPACE = 2;
  JPEG_QUALITY = 80;
  JPEG_DCTMETHOD = 0;
  JPEG_CROMASUBSAMPLING = 2;
  JPEG_OPTIMALHUFFMAN = true;
  JPEG_SMOOTH = 0;
  JPEG_PROGRESSIVE = false;
  JPEG_SCALE = 1;
  JPEG_MARKERS.Clear();
  JPEG_SCALEUSED = 1;
  JPEG_FILEWIDTH = JPEG_FILEHEIGHT = 0;
  JPEG_ENABLEADJUSTORIENTATION = false;
  SetGetThumbnail(false);

  J2000_COLORSPACE = 1;
  J2000_RATE = 1.0;
  J2000_SCALABLEBY = 0;
  BMP_COMPRESSION = 0;
  BMP_VERSION = 1;
  PCX_VERSION = 5;
  PCX_COMPRESSION = 1;

  ICO_BACKGROUND = White;
  for (TIcoSize &S : ICO_SIZES)
    S = TIcoSize();
  // Only the first slot starts with a chosen size and depth, 64 by 64 at 8 bits; the remaining
  // depths are 0.
  ICO_SIZES[0] = TIcoSize{64, 64};
  std::fill(std::begin(ICO_BITCOUNT), std::end(ICO_BITCOUNT), 0);
  ICO_BITCOUNT[0] = 8;
  CUR_XHOTSPOT = CUR_YHOTSPOT = 0;
  CUR_BACKGROUND = White;

  PNG_INTERLACED = false;
  PNG_BACKGROUND = Black;
  PNG_FILTER = 0;
  PNG_COMPRESSION = 9;
  PNG_TEXTKEYS.Clear();
  PNG_TEXTVALUES.Clear();

  TGA_XPOS = TGA_YPOS = 0;
  TGA_COMPRESSED = true;
  TGA_DESCRIPTOR.clear();
  TGA_AUTHOR.clear();
  TGA_DATE = Date();
  TGA_IMAGENAME.clear();
  TGA_BACKGROUND = Black;
  TGA_ASPECTRATIO = 1.0;
  TGA_GAMMA = 2.2;
  TGA_GRAYLEVEL = false;

  AVI_FRAMECOUNT = AVI_FRAMEDELAY = 0;
  IPTC_DATASETS.Clear();
  PNM_COMMENTS.Clear();
  // Comes after the resolution and orientation setters, so the EXIF copies end at 0 while DPIX,
  // DPIY and TIFF_ORIENTATION keep their defaults.
  ResetEXIF();

  PS_PAPERWIDTH = 595;
  PS_PAPERHEIGHT = 842;
  PS_COMPRESSION = 1;
  PS_TITLE = QStringLiteral("No Title");
  PDF_PAPERWIDTH = 595;
  PDF_PAPERHEIGHT = 842;
  PDF_COMPRESSION = 2;
  PDF_TITLE.clear();
  PDF_AUTHOR.clear();
  PDF_SUBJECT.clear();
  PDF_KEYWORDS.clear();
  PDF_CREATOR.clear();
  PDF_PRODUCER.clear();

  FreeImagingAnnot();
  FInputICC.reset();
  FOutputICC.reset();

  RAW_HALFSIZE = false;
  RAW_GAMMA = 0.6;
  RAW_BRIGHT = RAW_REDSCALE = RAW_BLUESCALE = 1.0;
  RAW_QUICKINTERPOLATE = true;
  RAW_USEAUTOWB = RAW_USECAMERAWB = RAW_FOURCOLORRGB = false;
  RAW_CAMERA.clear();
  RAW_GETEXIFTHUMBNAIL = false;
  RAW_AUTOADJUSTCOLORS = false;
  XMP_INFO.clear();
}

// Writes the fields directly instead of through the setters, so clearing EXIF data does not
// disturb DPIX, DPIY, TIFF_ORIENTATION or the attached view.
void TIOParamsVals::ResetEXIF() {
  EXIF_HASEXIF = false;
  EXIF_THUMBNAIL.reset();
  EXIF_IMAGEDESCRIPTION.clear();
  EXIF_MAKE.clear();
  EXIF_MODEL.clear();
  EXIF_ORIENTATION = 0;
  EXIF_XRESOLUTION = EXIF_YRESOLUTION = 0;
  EXIF_RESOLUTIONUNIT = 0;
  EXIF_SOFTWARE.clear();
  EXIF_ARTIST.clear();
  EXIF_DATETIME.clear();
  std::fill(std::begin(EXIF_WHITEPOINT), std::end(EXIF_WHITEPOINT), 0.0);
  std::fill(std::begin(EXIF_PRIMARYCHROMATICITIES), std::end(EXIF_PRIMARYCHROMATICITIES), 0.0);
  std::fill(std::begin(EXIF_YCBCRCOEFFICIENTS), std::end(EXIF_YCBCRCOEFFICIENTS), 0.0);
  EXIF_YCBCRPOSITIONING = 0;
  std::fill(std::begin(EXIF_REFERENCEBLACKWHITE), std::end(EXIF_REFERENCEBLACKWHITE), 0.0);
  EXIF_COPYRIGHT.clear();
  EXIF_EXPOSURETIME = EXIF_FNUMBER = 0;
  EXIF_EXPOSUREPROGRAM = 0;
  EXIF_ISOSPEEDRATINGS[0] = EXIF_ISOSPEEDRATINGS[1] = 0;
  EXIF_EXIFVERSION.clear();
  EXIF_DATETIMEORIGINAL.clear();
  EXIF_DATETIMEDIGITIZED.clear();
  EXIF_COMPRESSEDBITSPERPIXEL = EXIF_SHUTTERSPEEDVALUE = EXIF_APERTUREVALUE = 0;
  EXIF_BRIGHTNESSVALUE = EXIF_EXPOSUREBIASVALUE = EXIF_MAXAPERTUREVALUE = EXIF_SUBJECTDISTANCE = 0;
  EXIF_METERINGMODE = EXIF_LIGHTSOURCE = EXIF_FLASH = 0;
  EXIF_FOCALLENGTH = 0;
  EXIF_SUBSECTIME.clear();
  EXIF_SUBSECTIMEORIGINAL.clear();
  EXIF_SUBSECTIMEDIGITIZED.clear();
  EXIF_FLASHPIXVERSION.clear();
  EXIF_COLORSPACE = EXIF_EXIFIMAGEWIDTH = EXIF_EXIFIMAGEHEIGHT = 0;
  EXIF_RELATEDSOUNDFILE.clear();
  EXIF_FOCALPLANEXRESOLUTION = EXIF_FOCALPLANEYRESOLUTION = 0;
  EXIF_FOCALPLANERESOLUTIONUNIT = 0;
  EXIF_EXPOSUREINDEX = 0;
  EXIF_SENSINGMETHOD = EXIF_FILESOURCE = EXIF_SCENETYPE = 0;
  EXIF_USERCOMMENT.clear();
  EXIF_USERCOMMENTCODE.clear();
  EXIF_TAGS.Clear();
  EXIF_XPTITLE.clear();
  EXIF_XPCOMMENT.clear();
  EXIF_XPAUTHOR.clear();
  EXIF_XPKEYWORDS.clear();
  EXIF_XPSUBJECT.clear();
}

// Clears descriptive data only: compression, quality, DPIX and DPIY stay. The input profile goes
// with it, but the output profile is kept.
void TIOParamsVals::ResetInfo() {
  IPTC_DATASETS.Clear();
  FreeImagingAnnot();
  JPEG_MARKERS.Clear();
  ResetEXIF();
  GIF_COMMENTS.Clear();
  PNG_TEXTKEYS.Clear();
  PNG_TEXTVALUES.Clear();
  TIFF_DOCUMENTNAME.clear();
  TIFF_IMAGEDESCRIPTION.clear();
  TIFF_PAGENAME.clear();
  TGA_DESCRIPTOR.clear();
  TGA_AUTHOR.clear();
  TGA_IMAGENAME.clear();
  PNM_COMMENTS.Clear();
  XMP_INFO.clear();
  FreeInputICCProfile();
}

void TIOParamsVals::SetDpi(int Value) {
  SetDpiX(Value);
  SetDpiY(Value);
}

void TIOParamsVals::SetDpiX(int Value) {
  DPIX = Value;
  // The EXIF copy follows, but EXIF_RESOLUTIONUNIT is left as it is.
  EXIF_XRESOLUTION = Value;
  if (FOwner)
    if (TIOAttachedView *V = FOwner->AttachedImg())
      V->SetDpiX(Value);
}

void TIOParamsVals::SetDpiY(int Value) {
  DPIY = Value;
  EXIF_YRESOLUTION = Value;
  if (FOwner)
    if (TIOAttachedView *V = FOwner->AttachedImg())
      V->SetDpiY(Value);
}

// One image index serves every format, so code that reads its own format's field sees a choice
// made through another.
void TIOParamsVals::SetImageIndex(int Value) {
  IMAGEINDEX = TIFF_IMAGEINDEX = DCX_IMAGEINDEX = GIF_IMAGEINDEX = ICO_IMAGEINDEX = CUR_IMAGEINDEX = Value;
}

void TIOParamsVals::SetImageCount(int Value) {
  IMAGECOUNT = TIFF_IMAGECOUNT = AVI_FRAMECOUNT = GIF_IMAGECOUNT = MEDIAFILE_FRAMECOUNT = Value;
}

void TIOParamsVals::SetGetThumbnail(bool Value) {
  GETTHUMBNAIL = JPEG_GETEXIFTHUMBNAIL = RAW_GETEXIFTHUMBNAIL = Value;
}

void TIOParamsVals::SetTIFFOrientation(int Value) {
  TIFF_ORIENTATION = EXIF_ORIENTATION = Value;
}

void TIOParamsVals::SetEXIFOrientation(int Value) {
  TIFF_ORIENTATION = EXIF_ORIENTATION = Value;
}

// The fraction is lost in the EXIF field as well, since SetDpiX writes the rounded value back to
// it.
void TIOParamsVals::SetEXIFXResolution(double Value) {
  SetDpiX(RoundHalfEven(Value));
}

void TIOParamsVals::SetEXIFYResolution(double Value) {
  SetDpiY(RoundHalfEven(Value));
}

void TIOParamsVals::SetEXIFISOSpeedRating(int Index, int Value) {
  Put(EXIF_ISOSPEEDRATINGS, Index, int32_t(Value));
}
int TIOParamsVals::GetEXIFISOSpeedRating(int Index) const {
  return Get(EXIF_ISOSPEEDRATINGS, Index);
}
void TIOParamsVals::SetEXIFWhitePoint(int Index, double Value) {
  Put(EXIF_WHITEPOINT, Index, Value);
}
double TIOParamsVals::GetEXIFWhitePoint(int Index) const {
  return Get(EXIF_WHITEPOINT, Index);
}
void TIOParamsVals::SetEXIFPrimaryChromaticities(int Index, double Value) {
  Put(EXIF_PRIMARYCHROMATICITIES, Index, Value);
}
double TIOParamsVals::GetEXIFPrimaryChromaticities(int Index) const {
  return Get(EXIF_PRIMARYCHROMATICITIES, Index);
}
void TIOParamsVals::SetEXIFYCbCrCoefficients(int Index, double Value) {
  Put(EXIF_YCBCRCOEFFICIENTS, Index, Value);
}
double TIOParamsVals::GetEXIFYCbCrCoefficients(int Index) const {
  return Get(EXIF_YCBCRCOEFFICIENTS, Index);
}
void TIOParamsVals::SetEXIFReferenceBlackWhite(int Index, double Value) {
  Put(EXIF_REFERENCEBLACKWHITE, Index, Value);
}
double TIOParamsVals::GetEXIFReferenceBlackWhite(int Index) const {
  return Get(EXIF_REFERENCEBLACKWHITE, Index);
}

// Creates the object when there is none, so calling this is no test for annotations. The object
// keeps ownership: the pointer dies with FreeImagingAnnot, ResetInfo or SetDefaultParams.
TPxImagingAnnot *TIOParamsVals::GetImagingAnnot() {
  if (!IMAGING_ANNOTATIONS)
    IMAGING_ANNOTATIONS = std::make_unique<TPxImagingAnnot>();
  return IMAGING_ANNOTATIONS.get();
}

void TIOParamsVals::FreeImagingAnnot() {
  IMAGING_ANNOTATIONS.reset();
}

// Made empty on first request; ResetEXIF deletes it, which ends the life of any pointer returned
// here.
TPxBitmap *TIOParamsVals::GetExifThumbnail() {
  if (!EXIF_THUMBNAIL)
    EXIF_THUMBNAIL = std::make_unique<TPxBitmap>();
  return EXIF_THUMBNAIL.get();
}

// Any earlier map is freed first, even when Count is zero or less; in that case the result is
// nullptr and COLORMAPCOUNT stays 0. The entries of a new map start zeroed.
TPxPixelBGR24 *TIOParamsVals::AllocColorMap(int Count) {
  FreeColorMap();
  if (Count > 0) {
    FColorMap = std::make_unique<TPxPixelBGR24[]>(size_t(Count));
    COLORMAPCOUNT = Count;
  }
  return FColorMap.get();
}

void TIOParamsVals::FreeColorMap() {
  FColorMap.reset();
  COLORMAPCOUNT = 0;
}

TPxICC *TIOParamsVals::GetInputICCProfile() {
  if (!FInputICC)
    FInputICC = std::make_unique<TPxICC>();
  return FInputICC.get();
}

TPxICC *TIOParamsVals::GetOutputICCProfile() {
  if (!FOutputICC) {
    FOutputICC = std::make_unique<TPxICC>();
    // A new output profile starts as sRGB, whereas a new input profile starts without one being
    // loaded.
    FOutputICC->LoadSRGB();
  }
  return FOutputICC.get();
}

void TIOParamsVals::FreeInputICCProfile() {
  FInputICC.reset();
}

// Makes both profiles match S, absence included: one that S lacks is dropped here instead of being
// left over. S must not be null.
void TIOParamsVals::AssignProfiles(const TIOParamsVals *S) {
  if (S->InputICCProfile())
    GetInputICCProfile()->Assign(S->InputICCProfile());
  else
    FInputICC.reset();
  if (S->OutputICCProfile())
    GetOutputICCProfile()->Assign(S->OutputICCProfile());
  else
    FOutputICC.reset();
}

void ConvertColorRun(const void *Source, int SourceCode, void *Dest, TIOParamsVals *Params, int Count,
                     int DestCode) {
  TPxICC *Input = Params ? Params->InputICCProfile() : nullptr;
  // Management needs the global switch and a valid input profile; otherwise both profiles are
  // passed as null. Params may be null, which also means unmanaged.
  const bool Managed = EnableColorManagement && Input && Input->IsValid();
  // The output profile is requested only when managed, so the first managed run may add an sRGB
  // profile to Params, while unmanaged runs leave Params unchanged.
  ColorConvertProc(Source, SourceCode, Dest, Managed ? Input : nullptr,
                   Managed ? Params->GetOutputICCProfile() : nullptr, Count, DestCode);
}
