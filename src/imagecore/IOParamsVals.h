#pragma once
// TIOParamsVals: everything known about one image apart from its pixels: file, type, size,
// resolution and colour layout, the palette, page indexes, one group of options per format and
// the metadata blocks. Readers fill it, writers take their options from it, and TImgIO owns one
// and resets it before every load. Fields carry their by-name keys (GetProperty/SetProperty);
// linked fields are set through their setters, which keep the partners in step.
//
// Ownership: the record owns its lists, blocks, thumbnail, colour map and profiles; not the owner
// and not RAW_PREVIEWSTREAM. Threads: one thread at a time, nothing locked. Nothing raises or
// reports: indexes outside an array read 0 and are ignored when set.

#include <cstdint>
#include <memory>

#include <QString>
#include <QStringList>

#include "imagecore/ImgIODefs.h"
#include "imagecore/PxIPTCInfoList.h"
#include "imagecore/PxMarkerList.h"
#include "imagecore/PxTagsHandler.h"
#include "platform/base/DateTime.h"
#include "platform/base/StringList.h"

class TImgIO;
class TPxBitmap;
class TPxICC;
class TPxImagingAnnot;
class TStream;

struct TIcoSize {
  int32_t Width = 0;
  int32_t Height = 0;
};

class TIOParamsVals {
public:
  explicit TIOParamsVals(TImgIO *Owner = nullptr);
  ~TIOParamsVals();
  TIOParamsVals(const TIOParamsVals &) = delete;
  TIOParamsVals &operator=(const TIOParamsVals &) = delete;

  TImgIO *Owner() const { return FOwner; }

  // Every field to its default; with an owner WIDTH/HEIGHT take its platform bitmap's size and
  // the DPI become DefaultDPIX/DefaultDPIY. MEDIAFILE_* and the JPEG warnings stay.
  void SetDefaultParams();
  // Forgets what the last read left (metadata, texts, comments, annotations, input profile);
  // every saving option stays.
  void ResetInfo();
  // Empties the EXIF group (not DPIX/DPIY, not TIFF_ORIENTATION).
  void ResetEXIF();
  // A copy of Source's parameters (not the owner, the JPEG warnings, MEDIAFILE_*,
  // JPEG_SKIPMETADATA, RAW_PREVIEWSTREAM, NativePixelFormat). Every image index ends at
  // Source's CUR_IMAGEINDEX; a thumbnail is kept when Source has none.
  void Assign(const TIOParamsVals *Source);
  // Only the saving options of Source.
  void AssignCompressionInfo(const TIOParamsVals *Source);
  // The EXIF fields Source holds as plain values: all but EXIF_HASEXIF, the thumbnail, the
  // description, the orientation and the resolutions.
  void AssignExifValues(const TIOParamsVals *Source);

  void SetDpi(int Value);
  // DPIX and EXIF_XRESOLUTION := Value, and the attached view's resolution.
  void SetDpiX(int Value);
  void SetDpiY(int Value);
  void SetImageIndex(int Value);
  void SetImageCount(int Value);
  void SetGetThumbnail(bool Value);
  void SetTIFFOrientation(int Value);
  void SetEXIFOrientation(int Value);
  // SetDpiX of Value rounded (halves to even); the EXIF field takes the same rounded value.
  void SetEXIFXResolution(double Value);
  void SetEXIFYResolution(double Value);

  // EXIF arrays by index (ISO 0..1, white point 0..1, chromaticities 0..5, YCbCr coefficients
  // 0..2, reference black and white 0..5).
  void SetEXIFISOSpeedRating(int Index, int Value);
  int GetEXIFISOSpeedRating(int Index) const;
  void SetEXIFWhitePoint(int Index, double Value);
  double GetEXIFWhitePoint(int Index) const;
  void SetEXIFPrimaryChromaticities(int Index, double Value);
  double GetEXIFPrimaryChromaticities(int Index) const;
  void SetEXIFYCbCrCoefficients(int Index, double Value);
  double GetEXIFYCbCrCoefficients(int Index) const;
  void SetEXIFReferenceBlackWhite(int Index, double Value);
  double GetEXIFReferenceBlackWhite(int Index) const;

  // Lazily created parts.
  TPxImagingAnnot *GetImagingAnnot();
  TPxImagingAnnot *ImagingAnnot() const { return IMAGING_ANNOTATIONS.get(); }
  void FreeImagingAnnot();
  TPxBitmap *GetExifThumbnail(); // created empty on first use
  TPxBitmap *ExifThumbnail() const { return EXIF_THUMBNAIL.get(); }
  // The profile embedded in the file read (created empty on first use), and the output
  // device's (created on first use as the built-in sRGB).
  TPxICC *GetInputICCProfile();
  TPxICC *GetOutputICCProfile();
  TPxICC *InputICCProfile() const { return FInputICC.get(); }
  TPxICC *OutputICCProfile() const { return FOutputICC.get(); }
  void FreeInputICCProfile();

  // Colour map: COLORMAPCOUNT entries (B, G, R), or none.
  TPxPixelBGR24 *ColorMap() const { return FColorMap.get(); }
  // A new zeroed map of Count entries (none for Count <= 0).
  TPxPixelBGR24 *AllocColorMap(int Count);
  void FreeColorMap();

  // By name (IOParamsByName.cpp).
  QString GetProperty(const QString &Name);
  void SetProperty(const QString &Name, const QString &Value);
  QString GetFileTypeStr() const;
  // Every key, in table order (COLORMAPITEM stands for the entry keys).
  static const QStringList &PropertyNames();

  // Common.
  int32_t BITSPERSAMPLE = 0;
  QString FILENAME;
  int32_t SAMPLESPERPIXEL = 0;
  int32_t WIDTH = 0;
  int32_t HEIGHT = 0;
  int32_t DPIX = 0;
  int32_t DPIY = 0;
  int32_t FILETYPE = 0;
  int32_t IMAGEINDEX = 0;
  int32_t IMAGECOUNT = 0;
  bool GETTHUMBNAIL = false;

  // TIFF.
  uint8_t TIFF_COMPRESSION = 0;
  int32_t TIFF_IMAGEINDEX = 0;
  uint8_t TIFF_PHOTOMETINTEPRET = 0;
  int32_t TIFF_PLANARCONF = 0;
  int32_t TIFF_XPOS = 0;
  int32_t TIFF_YPOS = 0;
  QString TIFF_DOCUMENTNAME;
  QString TIFF_IMAGEDESCRIPTION;
  QString TIFF_PAGENAME;
  int32_t TIFF_PAGENUMBER = 0;
  int32_t TIFF_PAGECOUNT = 0;
  int32_t TIFF_ORIENTATION = 0;
  TTIFFLZWDecompressorProc TIFF_LZWDECODER = nullptr;
  TTIFFLZWCompressorProc TIFF_LZWENCODER = nullptr;
  bool TIFF_AUTOORIENT = false;
  int32_t TIFF_JPEGQUALITY = 0;
  uint8_t TIFF_JPEGCOLORSPACE = 0;
  int32_t TIFF_IMAGECOUNT = 0;
  int32_t TIFF_FILLORDER = 0;
  int32_t DCX_IMAGEINDEX = 0;

  // GIF.
  QString GIF_VERSION;
  int32_t GIF_IMAGEINDEX = 0;
  int32_t GIF_XPOS = 0;
  int32_t GIF_YPOS = 0;
  int32_t GIF_DELAYTIME = 0;
  bool GIF_TRANSPARENT = false;
  TPxPixelBGR24 GIF_TRANSPCOLOR;
  bool GIF_INTERLACED = false;
  int32_t GIF_WINWIDTH = 0;
  int32_t GIF_WINHEIGHT = 0;
  TPxPixelBGR24 GIF_BACKGROUND;
  uint32_t GIF_RATIO = 0;
  TStringList GIF_COMMENTS;
  uint8_t GIF_DISPOSAL = 0;
  TGIFLZWDecompressorProc GIF_LZWDECODER = nullptr;
  TGIFLZWCompressorProc GIF_LZWENCODER = nullptr;
  int32_t GIF_IMAGECOUNT = 0;

  // JPEG.
  uint8_t JPEG_COLORSPACE = 0;
  int32_t JPEG_QUALITY = 0;
  uint8_t JPEG_DCTMETHOD = 0;
  uint8_t JPEG_CROMASUBSAMPLING = 0;
  bool JPEG_OPTIMALHUFFMAN = false;
  int32_t JPEG_SMOOTH = 0;
  bool JPEG_PROGRESSIVE = false;
  uint8_t JPEG_SCALE = 0;
  TPxMarkerList JPEG_MARKERS;
  int32_t JPEG_SCALEUSED = 0;
  int32_t JPEG_WARNINGCOUNT = 0;
  int32_t JPEG_WARNINGCODE = 0;
  int32_t JPEG_FILEWIDTH = 0;
  int32_t JPEG_FILEHEIGHT = 0;
  bool JPEG_ENABLEADJUSTORIENTATION = false;
  bool JPEG_GETEXIFTHUMBNAIL = false;

  // JPEG 2000, PCX, BMP, ICO, CUR.
  uint8_t J2000_COLORSPACE = 0;
  double J2000_RATE = 0;
  uint8_t J2000_SCALABLEBY = 0;
  int32_t PCX_VERSION = 0;
  uint8_t PCX_COMPRESSION = 0;
  uint8_t BMP_VERSION = 0;
  uint8_t BMP_COMPRESSION = 0;
  int32_t ICO_IMAGEINDEX = 0;
  TPxPixelBGR24 ICO_BACKGROUND;
  int32_t CUR_IMAGEINDEX = 0;
  int32_t CUR_XHOTSPOT = 0;
  int32_t CUR_YHOTSPOT = 0;
  TPxPixelBGR24 CUR_BACKGROUND;

  // PNG, TGA.
  bool PNG_INTERLACED = false;
  TPxPixelBGR24 PNG_BACKGROUND;
  uint8_t PNG_FILTER = 0;
  int32_t PNG_COMPRESSION = 0;
  TStringList PNG_TEXTKEYS;
  TStringList PNG_TEXTVALUES;
  int32_t TGA_XPOS = 0;
  int32_t TGA_YPOS = 0;
  bool TGA_COMPRESSED = false;
  QString TGA_DESCRIPTOR;
  QString TGA_AUTHOR;
  TDateTime TGA_DATE = 0;
  QString TGA_IMAGENAME;
  TPxPixelBGR24 TGA_BACKGROUND;
  double TGA_ASPECTRATIO = 0;
  double TGA_GAMMA = 0;
  bool TGA_GRAYLEVEL = false;

  // Metadata blocks.
  TPxIPTCInfoList IPTC_DATASETS;
  std::unique_ptr<TPxImagingAnnot> IMAGING_ANNOTATIONS;
  TStringList PNM_COMMENTS;
  bool EXIF_HASEXIF = false;
  std::unique_ptr<TPxBitmap> EXIF_THUMBNAIL;
  QString EXIF_IMAGEDESCRIPTION;
  QString EXIF_MAKE;
  QString EXIF_MODEL;
  int32_t EXIF_ORIENTATION = 0;
  double EXIF_XRESOLUTION = 0;
  double EXIF_YRESOLUTION = 0;
  int32_t EXIF_RESOLUTIONUNIT = 0;
  QString EXIF_SOFTWARE;
  QString EXIF_ARTIST;
  QString EXIF_DATETIME;
  double EXIF_WHITEPOINT[2] = {};
  double EXIF_PRIMARYCHROMATICITIES[6] = {};
  double EXIF_YCBCRCOEFFICIENTS[3] = {};
  int32_t EXIF_YCBCRPOSITIONING = 0;
  double EXIF_REFERENCEBLACKWHITE[6] = {};
  QString EXIF_COPYRIGHT;
  double EXIF_EXPOSURETIME = 0;
  double EXIF_FNUMBER = 0;
  int32_t EXIF_EXPOSUREPROGRAM = 0;
  int32_t EXIF_ISOSPEEDRATINGS[2] = {};
  QString EXIF_EXIFVERSION;
  QString EXIF_DATETIMEORIGINAL;
  QString EXIF_DATETIMEDIGITIZED;
  double EXIF_COMPRESSEDBITSPERPIXEL = 0;
  double EXIF_SHUTTERSPEEDVALUE = 0;
  double EXIF_APERTUREVALUE = 0;
  double EXIF_BRIGHTNESSVALUE = 0;
  double EXIF_EXPOSUREBIASVALUE = 0;
  double EXIF_MAXAPERTUREVALUE = 0;
  double EXIF_SUBJECTDISTANCE = 0;
  int32_t EXIF_METERINGMODE = 0;
  int32_t EXIF_LIGHTSOURCE = 0;
  int32_t EXIF_FLASH = 0;
  double EXIF_FOCALLENGTH = 0;
  QString EXIF_SUBSECTIME;
  QString EXIF_SUBSECTIMEORIGINAL;
  QString EXIF_SUBSECTIMEDIGITIZED;
  QString EXIF_FLASHPIXVERSION;
  int32_t EXIF_COLORSPACE = 0;
  int32_t EXIF_EXIFIMAGEWIDTH = 0;
  int32_t EXIF_EXIFIMAGEHEIGHT = 0;
  QString EXIF_RELATEDSOUNDFILE;
  double EXIF_FOCALPLANEXRESOLUTION = 0;
  double EXIF_FOCALPLANEYRESOLUTION = 0;
  int32_t EXIF_FOCALPLANERESOLUTIONUNIT = 0;
  double EXIF_EXPOSUREINDEX = 0;
  int32_t EXIF_SENSINGMETHOD = 0;
  int32_t EXIF_FILESOURCE = 0;
  int32_t EXIF_SCENETYPE = 0;
  QString EXIF_USERCOMMENT;
  QString EXIF_USERCOMMENTCODE;
  TPxTagsHandler EXIF_TAGS;
  QString EXIF_XPTITLE;
  QString EXIF_XPCOMMENT;
  QString EXIF_XPAUTHOR;
  QString EXIF_XPKEYWORDS;
  QString EXIF_XPSUBJECT;

  // Media, document and RAW.
  int32_t AVI_FRAMECOUNT = 0;
  int32_t AVI_FRAMEDELAY = 0;
  int32_t MEDIAFILE_FRAMECOUNT = 0;
  int32_t MEDIAFILE_FRAMEDELAYTIME = 0;
  int32_t PS_PAPERWIDTH = 0;
  int32_t PS_PAPERHEIGHT = 0;
  uint8_t PS_COMPRESSION = 0;
  QString PS_TITLE;
  int32_t PDF_PAPERWIDTH = 0;
  int32_t PDF_PAPERHEIGHT = 0;
  uint8_t PDF_COMPRESSION = 0;
  QString PDF_TITLE;
  QString PDF_AUTHOR;
  QString PDF_SUBJECT;
  QString PDF_KEYWORDS;
  QString PDF_CREATOR;
  QString PDF_PRODUCER;
  bool RAW_HALFSIZE = false;
  double RAW_GAMMA = 0;
  double RAW_BRIGHT = 0;
  double RAW_REDSCALE = 0;
  double RAW_BLUESCALE = 0;
  bool RAW_QUICKINTERPOLATE = false;
  bool RAW_USEAUTOWB = false;
  bool RAW_USECAMERAWB = false;
  bool RAW_FOURCOLORRGB = false;
  QString RAW_CAMERA;
  bool RAW_GETEXIFTHUMBNAIL = false;
  bool RAW_AUTOADJUSTCOLORS = false;
  QString XMP_INFO;
  bool JPEG_SKIPMETADATA = false;
  TStream *RAW_PREVIEWSTREAM = nullptr; // not owned
  bool NativePixelFormat = false;
  int32_t COLORMAPCOUNT = 0;
  TIcoSize ICO_SIZES[16];
  int32_t ICO_BITCOUNT[16] = {};

private:
  void AssignProfiles(const TIOParamsVals *Source);

  TImgIO *FOwner;
  std::unique_ptr<TPxPixelBGR24[]> FColorMap;
  std::unique_ptr<TPxICC> FInputICC;
  std::unique_ptr<TPxICC> FOutputICC;
};

// The colour-run conversion the codecs call (through ColorConvertProc): through Params' input
// profile towards its output profile when colour management is on and the file brought a
// usable profile, else by the fixed formulas. Codes as in ColorConvert.h.
void ConvertColorRun(const void *Source, int SourceCode, void *Dest, TIOParamsVals *Params, int Count,
                     int DestCode);
