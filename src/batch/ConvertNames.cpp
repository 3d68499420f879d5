// The converter's output names and save parameters: template names, output extensions, the
// lossless-crop decision, the run's watermark check and the output-format options.

#include "batch/ConvertFile.h"

#include <QDir>
#include <QFileInfo>

#include "settings/IOParas.h"
#include "app/ImageFileRoutines.h"
#include "settings/OptionsInfo.h"
#include "settings/ResizerSettings.h"
#include "batch/BatchOverlays.h"
#include "batch/ConvertChain.h"
#include "batch/TemplateName.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxColorRoutines.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"

// Takes the next number before building the name, so a counter reset to the start number minus one
// hands out the start number first. TConvertRun::ProcessFile calls this again while the name was
// already written in this run, which uses up one number per try.
QString TBatchConverter::BuildTemplateName(const QString &Source, const QString &Template) {
  ++Counter;
  const QString Ext = GetOutputExt();
  // Case 1 upper-cases the extension and every other value lower-cases it; the base name is left
  // as TemplateBaseName returns it.
  return TemplateBaseName(Template, Counter, Source, Source) + (FChoices.CaseNo == 1 ? Ext.toUpper() : Ext.toLower());
}

// Without renaming, only the last suffix is replaced: "a.b.png" saved as JPEG becomes "a.b.jpg".
// With renaming, each call advances Counter, so a second call for the same file is not a plain
// repeat.
QString TBatchConverter::OutputNameOf(const QString &Source) {
  if (FChoices.UseRename)
    return BuildTemplateName(Source, FChoices.Template);
  return QFileInfo(Source).completeBaseName() + GetOutputExt();
}

QString TBatchConverter::GetOutputExt(int OutputFormat) {
  switch (OutputFormat) {
  case bofBMP:
    return QStringLiteral(".bmp");
  case bofGIF:
    return QStringLiteral(".gif");
  case bofPNG:
    return QStringLiteral(".png");
  case bofJP2:
    return QStringLiteral(".jp2");
  case bofTIFF:
    return QStringLiteral(".tif");
  default:
    return QStringLiteral(".jpg");
  }
}

// ProcessInputList calls this for its side effect: the answer stays in LosslessCrop for the run.
// Absent settings give false.
bool TBatchConverter::CanCropLossless() {
  const TOptionsInfo *Options = FChoices.Settings ? FChoices.Settings->AdvancedOptions() : nullptr;
  LosslessCrop = Options && CanCropLossless(FChoices.OutputFormat, FChoices.UseAdvancedOptions, *Options);
  return LosslessCrop;
}

// Loads the watermark once as a trial and drops the pixels. False means it could not be loaded; a
// run without a watermark answers true.
bool TBatchConverter::CheckWatermark() {
  const TOptionsInfo *O = FChoices.Settings ? FChoices.Settings->AdvancedOptions() : nullptr;
  if (!FChoices.UseAdvancedOptions || !O || !O->UseWatermark)
    return true;
  TPxBitmap Probe;
  QString Reason;
  if (LoadWatermarkImage(O->ImageFilename, Probe, &Reason))
    return true;
  if (FCallbacks.ShowWarning)
    FCallbacks.ShowWarning(FillMessageArgs(FTexts.S30, O->ImageFilename, Reason));
  return false;
}

// Crop must be the only active step, because every other one listed here rules the lossless path
// out. Method 0 combined with CropUseXY is refused too.
bool TBatchConverter::CanCropLossless(int OutputFormat, bool UseAdvancedOptions, const TOptionsInfo &O) {
  return OutputFormat == bofJPEG && UseAdvancedOptions && O.UseCrop && O.CropLossless &&
         (O.CropMethod != 0 || !O.CropUseXY) && !O.UseResize && !O.UseRotate && !O.UseCanvasResize &&
         !O.UseEffects && !O.UseText && !O.UseWatermark && !O.UseColorDepth && !O.UseBorder;
}

// Sets only the fields of the chosen format. A colour choice outside its table leaves the bit
// layout in P as it was.
void TBatchConverter::ApplyOutputParams(int OutputFormat, const TIOParas &O, TIOParamsVals &P) {
  const auto Layout = [&P](int Bits, int Samples) {
    P.BITSPERSAMPLE = Bits;
    P.SAMPLESPERPIXEL = Samples;
  };
  switch (OutputFormat) {
  case bofBMP: {
    P.BMP_COMPRESSION = O.BMPCompression != 0 ? 1 : 0;
    // Parallel tables indexed by BMPColor: 0 gives 3 samples of 8 bits (24 bits a pixel), 1 gives
    // 3 of 5 (15 bits), 4 gives a single bit.
    static const int Bits[] = {8, 5, 8, 4, 1}, Samples[] = {3, 3, 1, 1, 1};
    if (O.BMPColor >= 0 && O.BMPColor <= 4)
      Layout(Bits[O.BMPColor], Samples[O.BMPColor]);
    break;
  }
  case bofGIF:
    if (O.GIFColor >= 0 && O.GIFColor <= 7)
      Layout(8 - O.GIFColor, 1);
    P.GIF_TRANSPARENT = O.GIFTransparent;
    if (O.GIFTransparent)
      P.GIF_TRANSPCOLOR = ColorToRGBPixel(O.GIFTransColor);
    P.GIF_INTERLACED = O.GIFInterlaced;
    break;
  case bofPNG: {
    static const int Bits[] = {8, 8, 1}, Samples[] = {3, 1, 1};
    if (O.PNGColor >= 0 && O.PNGColor <= 2)
      Layout(Bits[O.PNGColor], Samples[O.PNGColor]);
    P.PNG_COMPRESSION = O.PNGCompression;
    P.PNG_FILTER = static_cast<uint8_t>(O.PNGFilter == 0 ? 0 : O.PNGFilter == 1 ? 1 : 2);
    P.PNG_INTERLACED = O.PNGInterlaced;
    P.PNG_BACKGROUND = ColorToRGBPixel(O.PNGBackground);
    break;
  }
  case bofJP2:
    // The option is in thousandths: 1500 becomes 1.5.
    P.J2000_RATE = O.JPEG2000Rate / 1000.0;
    P.J2000_COLORSPACE = O.JPEG2000Photometric != 0 ? 0 : 1;
    break;
  case bofTIFF: {
    static const int Compression[] = {0, 5, 7, 8, 2, 3, 4};
    P.TIFF_COMPRESSION =
        static_cast<uint8_t>(O.TIFFCompression >= 1 && O.TIFFCompression <= 6 ? Compression[O.TIFFCompression] : 0);
    // Slot 0 is filler, as choice 0 keeps the layout in P. Choice 3 gives photometric 5 with 4
    // samples of 8 bits.
    static const int Photometric[] = {0, 2, 3, 5, 6, 7}, Bits[] = {0, 8, 8, 8, 8, 8}, Samples[] = {0, 3, 1, 4, 3, 3};
    if (O.TIFFPhotometric >= 1 && O.TIFFPhotometric <= 5) {
      P.TIFF_PHOTOMETINTEPRET = static_cast<uint8_t>(Photometric[O.TIFFPhotometric]);
      Layout(Bits[O.TIFFPhotometric], Samples[O.TIFFPhotometric]);
    }
    break;
  }
  default:
    P.JPEG_QUALITY = O.JPEGQuality;
    P.JPEG_DCTMETHOD = 0;
    P.JPEG_CROMASUBSAMPLING = static_cast<uint8_t>(O.JPEGSubSampling == 0 ? 0 : O.JPEGSubSampling == 1 ? 1 : 2);
    // Out-of-range smoothing is switched off, not clamped: 150 gives 0.
    P.JPEG_SMOOTH = O.JPEGSmoothing >= 0 && O.JPEGSmoothing <= 100 ? O.JPEGSmoothing : 0;
    P.JPEG_OPTIMALHUFFMAN = O.JPEGOptimalHuffman;
    P.JPEG_PROGRESSIVE = O.JPEGProgressive;
    if (O.JPEGPhotometric > 0)
      P.JPEG_COLORSPACE = static_cast<uint8_t>(O.JPEGPhotometric - 1);
    break;
  }
}
